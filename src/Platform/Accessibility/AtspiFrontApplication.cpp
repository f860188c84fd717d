/*
 * Turns the process that last took the focus into a FrontApp by looking its identity up in the
 * installed desktop entries, and answers none when either is missing.
 */
#include "Platform/Accessibility/AtspiFrontApplication.h"

#include "Platform/Accessibility/AtspiWorker.h"

AtspiFrontApplication::AtspiFrontApplication(AtspiWorker &worker)
    : m_worker(worker)
{}

std::optional<FrontApp> AtspiFrontApplication::current()
{
    const std::optional<qint64> pid = m_worker.lastFocusedProcess();
    // Tested first, so no desktop entries are read before a process has had the focus.
    if (!pid)
        return std::nullopt;
    if (!m_entries)
        m_entries = AppIdentity::DesktopEntries::installed();
    const AppIdentity::Identity identity = AppIdentity::ofProcess(*pid, *m_entries);
    // A process gone since its focus is no program in front.
    if (identity.id.isEmpty())
        return std::nullopt;
    return FrontApp{*pid, identity.id, identity.name, std::nullopt};
}
