#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

// Where a popup (a menu, a popover) opens against the control it belongs
// to, by its window alone: the screen under the window plays no part, so
// the popup stands in the same place on every platform, the offscreen one
// of the previews included. All rectangles are in global coordinates.
namespace PopupPlacement {

constexpr int gap = 4;

// The top left of a popup of `size` for `anchor` inside `window`: `gap`
// under the anchor with their left edges lined up; lined up with the
// anchor's right edge instead where it would run past the window's right,
// and held inside the window's left; above the anchor where the window has
// no room for it below but more above.
QPoint against(const QRect &anchor, const QSize &size, const QRect &window);

// Opens `menu` against `control` by that rule, inside the control's window.
void popUp(QMenu &menu, const QWidget &control);

} // namespace PopupPlacement
