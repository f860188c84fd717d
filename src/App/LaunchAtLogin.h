#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Whether the application starts with the desktop session: an XDG autostart
// entry "com.velmora.app.desktop" whose Exec is the running binary. Main
// thread only.
class LaunchAtLogin : public QObject
{
    Q_OBJECT
public:
    // requiresApproval never happens on Linux; it stays for the views.
    enum class Status { notRegistered, enabled, requiresApproval, notFound };

    // Where the entry lives and what it starts.
    struct Location
    {
        QString entryPath;
        QString executable;
        QString home;
        // $XDG_CONFIG_HOME/autostart, the running binary, the home folder.
        static Location session();
    };

    explicit LaunchAtLogin(Location location = Location::session(), QObject *parent = nullptr);

    Status status() const { return m_status; }
    bool isEnabled() const { return m_status == Status::enabled; }
    // Stores a status; observers hear of changes only.
    void setStatus(Status status);
    // Reads the entry again (when the application becomes active).
    void refreshStatus();
    // The text of the last failed change; none after a successful one.
    const std::optional<QString> &lastError() const { return m_lastError; }

    // Writes or removes the entry; failures end in lastError() and the log.
    void setEnabled(bool enabled);

    // Present without Hidden=true: enabled; absent while the binary lies
    // outside the installed prefixes: notFound; else notRegistered.
    static Status readStatus(const Location &location);
    // True when the item was not found and the cleaned binary path starts
    // with none of "/usr/", "/opt/" and the home's "/.local/".
    static bool isUnavailable(Status status, const QString &executable, const QString &home);
    bool isUnavailable() const;
    // The entry's text; Exec is quoted as desktop entries want it.
    static QByteArray entryText(const QString &executable);

Q_SIGNALS:
    void statusChanged();
    void lastErrorChanged();

private:
    std::optional<QString> write(bool enabled) const;
    void setLastError(std::optional<QString> error);

    Location m_location;
    Status m_status;
    std::optional<QString> m_lastError;
};
