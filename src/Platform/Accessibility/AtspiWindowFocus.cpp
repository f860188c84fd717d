/*
 * Passes the worker's focused process on as a window id, which is therefore a pid; none when no
 * process is focused.
 */
#include "Platform/Accessibility/AtspiWindowFocus.h"

#include "Platform/Accessibility/AtspiWorker.h"

AtspiWindowFocus::AtspiWindowFocus(AtspiWorker &worker, qint64 ownPid)
    : m_worker(worker)
    , m_ownPid(ownPid)
{}

std::optional<WindowFocus::WindowId> AtspiWindowFocus::activeWindow()
{
    const std::optional<qint64> pid = m_worker.focusedProcess();
    if (!pid)
        return std::nullopt;
    return WindowId(*pid);
}
