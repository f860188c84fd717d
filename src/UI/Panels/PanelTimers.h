#pragma once

#include <functional>
#include <memory>

// A pending piece of work of a panel; destroying it cancels the work.
class PendingWork
{
public:
    virtual ~PendingWork() = default;
};

// The waits of the floating panels (hover delays, fades, toast lifetimes).
// The application uses the continuous clock; tests step a clock of their
// own. Main thread only.
class PanelTimers
{
public:
    virtual ~PanelTimers() = default;
    // Runs `work` once, `seconds` from now (at once for zero or less),
    // unless the returned handle is destroyed first.
    virtual std::unique_ptr<PendingWork> after(double seconds, std::function<void()> work) = 0;

    // Timers on the continuous clock, delivered by the event loop.
    static std::shared_ptr<PanelTimers> continuous();
};
