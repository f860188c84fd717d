#pragma once

#include <QObject>
#include <QString>

// Whether the application starts with the desktop session: an XDG autostart
// entry "com.velmora.app.desktop". Main thread only.
class LaunchAtLogin : public QObject
{
    Q_OBJECT
public:
    enum class Status { enabled, notRegistered };

    explicit LaunchAtLogin(Status status, QObject *parent = nullptr);

    Status status() const { return m_status; }
    // Stores a status read from the session; observers hear of changes only.
    void setStatus(Status status);

    // The autostart entry's path, and what the session says now.
    static QString entryPath();
    static Status currentStatus();

Q_SIGNALS:
    void statusChanged();

private:
    Status m_status;
};
