#include "UI/Recorder/FloatingWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace FloatingWindow {

std::unique_ptr<QWidget> make(const QString &objectName)
{
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                         Qt::WindowStaysOnTopHint |
                                                         Qt::WindowDoesNotAcceptFocus);
    // Shown without activation, and the window manager is asked never to
    // give it the focus: a take's paste must land where the user types.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    window->setObjectName(objectName);
    return window;
}

void placeAtTopCentre(QWidget &window, int topMargin)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window.move(area.center().x() - window.sizeHint().width() / 2, area.top() + topMargin);
}

} // namespace FloatingWindow
