#pragma once

#include "Learning/EditWatcher.h"
#include "Output/AppIdentity.h"

#include <QString>
#include <optional>

// The program whose window has the focus in sway, as the compositor's own
// command socket (SWAYSOCK) tells it: it names every program, also one the
// accessibility bus does not know. Asked anew each time, one short request;
// main thread.
class SwayFrontProgram
{
public:
    explicit SwayFrontProgram(QString socketPath);

    std::optional<FrontApp> current();
    // The focused window's process id in a reply to the tree request.
    static std::optional<qint64> focusedPid(const QByteArray &tree);

private:
    QString m_socketPath;
    // Read on first use: the installed applications change rarely.
    std::optional<AppIdentity::DesktopEntries> m_entries;
};
