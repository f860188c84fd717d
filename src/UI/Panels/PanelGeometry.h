#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <functional>
#include <optional>

// One screen: its whole frame and the part free of panels and docks, in
// Qt's global coordinates.
struct PanelScreen
{
    QRect frame;
    QRect available;
    bool operator==(const PanelScreen &) const = default;
};

// Where the floating panels read the pointer and the screens from; the
// application reads the desktop, tests hand in fixed answers.
struct PanelDesktop
{
    std::function<QPoint()> pointer;
    // In the system's order.
    std::function<QList<PanelScreen>()> screens;
    std::function<std::optional<PanelScreen>()> primary;

    static PanelDesktop live();
};

// The floating windows' layouts are given with the origin at the bottom
// left and y growing upwards; this is the one place that turns them into
// Qt's top-left, y-down coordinates and back.
namespace PanelGeometry {

// Flips `rect` about the horizontal line `axis` (in the other system's
// coordinates): the bottom-up rectangle inside a box of height `axis`
// becomes the top-down one and vice versa.
QRectF flip(const QRectF &rect, double axis);

// Rounds halves away from zero, as the layouts ask.
double roundPoint(double value);

// The first screen whose frame contains the pointer, else the primary.
std::optional<PanelScreen> screenUnderPointer(const PanelDesktop &desktop);
// The available area of that screen, or 0,0 1440x900 when there is none.
QRect availableUnderPointer(const PanelDesktop &desktop);

// A window of `size` centred on `area`, its bottom edge `bottomMargin`
// above the area's bottom edge (negative: below).
QPoint bottomCentred(const QRect &area, QSize size, double bottomMargin);

} // namespace PanelGeometry
