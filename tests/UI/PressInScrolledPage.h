#pragma once

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

// Presses a button of a scrolled page the way a user does (focus on it, the
// space bar) and tells where the page and the focus are once `settled`
// holds: the page must not move, and the focus stays on the button or on
// what shows its outcome.
struct PressInScrolledPage
{
    int offsetBefore = -1;
    int offsetAfter = -1;
    QPointer<QWidget> focusAfter;

    static PressInScrolledPage press(QScrollArea &area, QAbstractButton &button,
                                     const std::function<bool()> &settled)
    {
        PressInScrolledPage outcome;
        QWidget *window = area.window();
        window->activateWindow();
        if (!TestSupport::waitUntil([&] { return window->isActiveWindow(); }))
            return outcome;
        area.ensureWidgetVisible(&button, 0, area.viewport()->height() / 3);
        QCoreApplication::processEvents();
        button.setFocus(Qt::TabFocusReason);
        outcome.offsetBefore = area.verticalScrollBar()->value();
        QTest::keyClick(&button, Qt::Key_Space);
        if (!TestSupport::waitUntil(settled))
            return outcome;
        QCoreApplication::processEvents();
        outcome.offsetAfter = area.verticalScrollBar()->value();
        outcome.focusAfter = QApplication::focusWidget();
        return outcome;
    }
    // The focus is on `button` or inside `result`.
    bool focusOnButtonOr(const QWidget *button, const QWidget *result) const
    {
        return focusAfter && (focusAfter == button || focusAfter == result ||
                              (result && result->isAncestorOf(focusAfter)));
    }
};
