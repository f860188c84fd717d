#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Names an application the way the desktop does: the desktop-entry id of
// its menu entry (a Flatpak's application id), else the name of its
// executable. Lists of known applications (call apps, excluded apps, the
// other dictation tool) compare against `Identity::id`. Any thread.
namespace AppIdentity {

struct Identity
{
    QString id;   // "org.mozilla.firefox", "us.zoom.Zoom", else "zoom"
    QString name; // the entry's Name, else the id
    bool operator==(const Identity &) const = default;
};

// The installed menu entries (*.desktop), read when made: make one per
// lookup round, not one per process.
class DesktopEntries
{
public:
    // $XDG_DATA_HOME and $XDG_DATA_DIRS, in their order of precedence.
    static DesktopEntries installed();
    static DesktopEntries fromFolders(const QStringList &applicationFolders);

    std::optional<Identity> byId(const QString &id) const;
    // The entry whose Exec runs `executable`: the same path, else the same
    // file name.
    std::optional<Identity> byExecutable(const QString &executable) const;
    // The entry whose StartupWMClass is the class, else whose id is the
    // class or the instance (ignoring case).
    std::optional<Identity> byWindowClass(const QString &instance,
                                          const QString &windowClass) const;

private:
    struct Entry
    {
        QString id;
        QString name;
        QString program;
        QString startupWMClass;
    };
    QList<Entry> m_entries;
};

// The applications the desktop's menus show (entries of type Application,
// neither Hidden nor NoDisplay), one per id as the search path has them,
// ordered by name. A name is the entry's Name in `languageCode` ("pl",
// "en") where it has one (Name[pl], else Name[pl_PL] and the like).
QList<Identity> entries(const QString &languageCode);
QList<Identity> entries(const QStringList &applicationFolders, const QString &languageCode);

// A running process: its Flatpak application id, else the entry that runs
// its executable, else the executable's file name (its command name when
// /proc hides the executable). Empty for a process that is gone.
Identity ofProcess(qint64 pid);
Identity ofProcess(qint64 pid, const DesktopEntries &entries,
                   const QString &procRoot = QStringLiteral("/proc"));

} // namespace AppIdentity
