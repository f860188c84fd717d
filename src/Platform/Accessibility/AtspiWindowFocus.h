#pragma once

#include "Output/WindowFocus.h"

class AtspiWorker;

// Which program has the keyboard in a Wayland session, as the
// accessibility bus tells it: the window system names its windows to no
// other program, so a "window" here is the process whose element holds the
// focus. A Wayland client cannot hand the focus to another one: activation
// is asked of no one, and a take's paste waits for its program to have the
// focus back. Main thread; the worker outlives it.
class AtspiWindowFocus : public WindowFocus
{
public:
    AtspiWindowFocus(AtspiWorker &worker, qint64 ownPid);

    std::optional<WindowId> activeWindow() override;
    bool isOwnWindow(WindowId window) override { return qint64(window) == m_ownPid; }
    void requestActivation(WindowId) override {}
    bool hasInputFocus(WindowId window) override { return activeWindow() == window; }

private:
    AtspiWorker &m_worker;
    const qint64 m_ownPid;
};
