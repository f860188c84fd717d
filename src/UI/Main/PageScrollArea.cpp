/*
 * Keeps keyboard focus near a control that is disabled or hidden while focused, instead of letting
 * it jump to the next control. focusNextPrevChild() detects the case, keepFocusBeside() parks the
 * focus, and eventFilter() returns it once the control is enabled again.
 */
#include "UI/Main/PageScrollArea.h"

#include <QApplication>
#include <QEvent>

bool PageScrollArea::focusNextPrevChild(bool next)
{
    QWidget *current = QApplication::focusWidget();
    if (current && widget() && widget()->isAncestorOf(current) &&
        (!current->isEnabled() || !current->isVisible())) {
        keepFocusBeside(current);
        return true;
    }
    return QScrollArea::focusNextPrevChild(next);
}

void PageScrollArea::keepFocusBeside(QWidget *leaving)
{
    QWidget *holder = leaving->parentWidget();
    while (holder && holder != widget() && (!holder->isVisible() || !holder->isEnabled()))
        holder = holder->parentWidget();
    // Without a usable parent inside the page, the scroll area itself takes the focus.
    if (!holder || holder == widget())
        holder = this;
    // Only one control is waited for at a time.
    if (m_left)
        m_left->removeEventFilter(this);
    m_left = leaving;
    m_holder = holder;
    // Only a control that may come back waits for its focus.
    if (!leaving->isEnabled() && leaving->isVisible())
        leaving->installEventFilter(this);
    holder->setFocus(Qt::OtherFocusReason);
}

bool PageScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_left && event->type() == QEvent::EnabledChange && m_left->isEnabled()) {
        m_left->removeEventFilter(this);
        // If the focus has moved on from the holder meanwhile, it is not pulled back.
        if (m_holder && QApplication::focusWidget() == m_holder && m_left->isVisible())
            m_left->setFocus(Qt::OtherFocusReason);
        m_left = nullptr;
        m_holder = nullptr;
    }
    return QScrollArea::eventFilter(watched, event);
}
