#pragma once

#include "Meetings/Detection/BrowserCallWindows.h"

// The titles of other applications' top-level windows, read over X11: the
// windows the window manager lists (_NET_CLIENT_LIST), or the root's
// children when no window manager keeps that list, matched to a process by
// _NET_WM_PID and titled by _NET_WM_NAME (else WM_NAME). It sees no tabs,
// so a browser check over it answers `call` or `unknown`. The windows are
// read once, when the object is made: one object per check. Any thread.
class EwmhWindowTitles final : public AccessibleDesktop
{
public:
    EwmhWindowTitles();
    std::optional<QList<std::shared_ptr<AccessibleElement>>> windows(qint64 pid) override;

    // Whether the display can be read at all.
    static bool readable();

private:
    struct Titled
    {
        qint64 pid = -1;
        std::optional<QString> title;
    };
    bool m_readable = false;
    QList<Titled> m_windows;
};
