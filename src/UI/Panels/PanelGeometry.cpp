/*
 * Works out where a floating panel goes, from the pointer, the screens and a bottom margin. live()
 * wraps Qt's queries in callbacks that ask anew at each call, so changed screens are noticed;
 * nothing is cached here.
 */
#include "UI/Panels/PanelGeometry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

PanelDesktop PanelDesktop::live()
{
    const auto toPanel = [](const QScreen *screen) {
        return PanelScreen{screen->geometry(), screen->availableGeometry()};
    };
    return {
        [] { return QCursor::pos(); },
        [toPanel] {
            QList<PanelScreen> out;
            for (const QScreen *screen : QGuiApplication::screens())
                out.append(toPanel(screen));
            return out;
        },
        [toPanel]() -> std::optional<PanelScreen> {
            if (const QScreen *screen = QGuiApplication::primaryScreen())
                return toPanel(screen);
            return std::nullopt;
        },
    };
}

namespace PanelGeometry {

// With axis 900, a rectangle at y 20 and 100 high moves to y 780; flipping again returns it to 20.
QRectF flip(const QRectF &rect, double axis)
{
    return {rect.x(), axis - rect.y() - rect.height(), rect.width(), rect.height()};
}

double roundPoint(double value)
{
    return std::round(value);
}

std::optional<PanelScreen> screenUnderPointer(const PanelDesktop &desktop)
{
    // Callbacks may be empty: no pointer counts as 0,0, and no screen list leads to the primary.
    const QPoint pointer = desktop.pointer ? desktop.pointer() : QPoint();
    if (desktop.screens)
        for (const PanelScreen &screen : desktop.screens())
            if (screen.frame.contains(pointer))
                return screen;
    return desktop.primary ? desktop.primary() : std::nullopt;
}

QRect availableUnderPointer(const PanelDesktop &desktop)
{
    if (const std::optional<PanelScreen> screen = screenUnderPointer(desktop))
        return screen->available;
    return {0, 0, 1440, 900};
}

QPoint bottomCentred(const QRect &area, QSize size, double bottomMargin)
{
    // In the area's own bottom-up frame, then flipped once.
    const QRectF bottomUp(roundPoint(area.width() / 2.0 - size.width() / 2.0),
                          roundPoint(bottomMargin), size.width(), size.height());
    const QRectF topDown = flip(bottomUp, area.height());
    // For a 1440x900 area at 0,25, a 400x100 window with margin 20 lands at 520,780 inside it, so
    // at 520,805 globally.
    return area.topLeft() + topDown.topLeft().toPoint();
}

} // namespace PanelGeometry
