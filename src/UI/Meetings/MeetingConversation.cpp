/*
 * Keeps a column of entry widgets in a transparent scroll area: setEntries() swaps all of them,
 * and scrollToEnd() moves to the last one after the layout has caught up.
 */
#include "UI/Meetings/MeetingConversation.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Main/ScrollLines.h"
#include "UI/Meetings/MeetingEdgeFade.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

MeetingConversation::MeetingConversation(int spacing, QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_column(new QVBoxLayout(m_content))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_column->setContentsMargins(0, 6, 0, 18);
    m_column->setSpacing(spacing);
    // Holds a short conversation at the top. It stays the last item of the column, which
    // setEntries() relies on.
    m_column->addStretch(1);
    setWidget(m_content);
    // QScrollArea::setWidget() turns the background fill on, so it is turned off again here.
    m_content->setAutoFillBackground(false);
    MeetingEdgeFade::apply(viewport());
}

void MeetingConversation::setEntries(const QList<QWidget *> &entries)
{
    // Stops at one item, the stretch. takeAt() gives up the layout item but not its widget, so
    // each is disposed of separately.
    while (m_column->count() > 1) {
        QLayoutItem *item = m_column->takeAt(0);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (QWidget *entry : entries)
        m_column->insertWidget(m_column->count() - 1, entry);
}

void MeetingConversation::scrollToEnd()
{
    // Waits for the event loop, so that entries added just before are measured.
    QTimer::singleShot(0, this, [this] {
        m_content->adjustSize();
        ScrollLines::showEnd(*this);
    });
}
