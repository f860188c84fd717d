#include "Output/WindowFocus.h"

#include <QCoroTimer>

QCoro::Task<bool> WindowFocus::waitUntilActive(WindowFocus &focus, WindowId window,
                                               std::chrono::milliseconds bound)
{
    // The window manager tells no one when it is done: the state is asked
    // again every few milliseconds, within the bound.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (focus.activeWindow() == window && focus.hasInputFocus(window))
            co_return true;
        if (std::chrono::steady_clock::now() >= deadline)
            co_return false;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
}
