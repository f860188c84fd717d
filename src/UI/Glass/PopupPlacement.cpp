/*
 * Works out where a popup opens from plain rectangles, then opens a menu at that point.
 */
#include "UI/Glass/PopupPlacement.h"

#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace PopupPlacement {

QPoint against(const QRect &anchor, const QSize &size, const QRect &window)
{
    int x = anchor.left();
    if (x + size.width() - 1 > window.right())
        x = anchor.right() - size.width() + 1;
    x = std::max(x, window.left());
    // QRect's bottom() is the last row inside, hence the 1: an anchor with top 100 and height 30
    // ends at 129, so the popup starts at 129 + 1 + 4 = 134.
    const int below = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - size.height();
    const bool fitsBelow = below + size.height() - 1 <= window.bottom();
    const bool moreRoomAbove = anchor.top() - window.top() > window.bottom() - anchor.bottom();
    const int y = !fitsBelow && moreRoomAbove ? std::max(above, window.top()) : below;
    return {x, y};
}

void popUp(QMenu &menu, const QWidget &control)
{
    const QWidget &window = *control.window();
    menu.popup(against(QRect(control.mapToGlobal(QPoint(0, 0)), control.size()), menu.sizeHint(),
                       QRect(window.mapToGlobal(QPoint(0, 0)), window.size())));
}

} // namespace PopupPlacement
