#pragma once

#include "Learning/EditWatcher.h"
#include "Output/AppIdentity.h"

#include <optional>

class AtspiWorker;

// The program in front of a Wayland session, whose window system names it
// to no one else: the process that last gained the focus on the
// accessibility bus, named by the desktop's application identity. It has
// no window id. Main thread; the worker outlives it.
class AtspiFrontApplication
{
public:
    explicit AtspiFrontApplication(AtspiWorker &worker);

    std::optional<FrontApp> current();

private:
    AtspiWorker &m_worker;
    // Read on first use: the installed applications change rarely.
    std::optional<AppIdentity::DesktopEntries> m_entries;
};
