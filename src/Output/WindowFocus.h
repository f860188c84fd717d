#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <chrono>
#include <optional>

// Which window has the keyboard, as text delivery checks it before a paste.
// Main thread.
class WindowFocus
{
public:
    using WindowId = quint64;

    virtual ~WindowFocus() = default;
    // The window the window manager calls active; none when no window is.
    virtual std::optional<WindowId> activeWindow() = 0;
    // Whether the window belongs to this program.
    virtual bool isOwnWindow(WindowId window) = 0;
    // Asks the window manager to activate the window.
    virtual void requestActivation(WindowId window) = 0;
    // Whether the keyboard input goes to the window or one inside it.
    virtual bool hasInputFocus(WindowId window) = 0;

    // Waits, at most `bound`, until `window` is active and has the keyboard;
    // true when it does. `focus` must outlive the wait.
    static QCoro::Task<bool> waitUntilActive(WindowFocus &focus, WindowId window,
                                             std::chrono::milliseconds bound);
};
