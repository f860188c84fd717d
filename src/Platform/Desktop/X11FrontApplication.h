#pragma once

#include "Learning/EditWatcher.h"
#include "Output/AppIdentity.h"

#include <functional>
#include <optional>

struct _XDisplay;

// The application of the active window: _NET_ACTIVE_WINDOW (else the X
// input focus) and its _NET_WM_PID, named by `identify` (by default the
// desktop's application identity). Its own X connection; main thread.
class X11FrontApplication
{
public:
    using Identify = std::function<FrontApp(_XDisplay *display, unsigned long window, qint64 pid)>;

    explicit X11FrontApplication(Identify identify = {});
    ~X11FrontApplication();
    X11FrontApplication(const X11FrontApplication &) = delete;
    X11FrontApplication &operator=(const X11FrontApplication &) = delete;

    std::optional<FrontApp> current();

private:
    std::optional<unsigned long> activeWindow();
    std::optional<qint64> pidOf(unsigned long window);

    FrontApp identified(unsigned long window, qint64 pid);

    Identify m_identify;
    // Read on first use: the installed applications change rarely.
    std::optional<AppIdentity::DesktopEntries> m_entries;
    _XDisplay *m_display = nullptr;
};
