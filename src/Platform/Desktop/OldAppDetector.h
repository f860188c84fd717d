#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// Finds running copies of another dictation application that listens to the
// same shortcut (the interface calls it the old version), and asks them to
// quit. It is known by one desktop-entry id, a build setting. Only the
// user's own processes count, never this one. Linux sends no launch
// notices, so once started it looks again on a timer and on activation.
// Main thread only.
class OldAppDetector : public QObject
{
    Q_OBJECT

public:
    struct RunningApp
    {
        qint64 pid = 0;
        // The entry's Name; empty when it has none.
        QString name;
        QString id;
        // Clock ticks after boot (/proc/<pid>/stat): a reused pid differs.
        quint64 startTime = 0;
        bool operator==(const RunningApp &) const = default;
    };
    struct System
    {
        // Every running copy of the watched application, never this process.
        std::function<QList<RunningApp>()> scan;
        // Asks one process to quit; false when it could not be signalled.
        std::function<bool(qint64 pid)> terminate;
        std::chrono::milliseconds rescanDelay{1000};
        std::chrono::milliseconds pollInterval{5000};
        // Whether the pid still runs the listed copy; none: always.
        std::function<bool(const RunningApp &)> isSameProcess;
    };

    // The watched desktop-entry id, a build setting (VELMORA_COMPETING_APP);
    // empty when none is configured, and then nothing is ever listed.
    static QString watchedID();

    // Watches `watchedID()` in the process table.
    OldAppDetector();
    explicit OldAppDetector(System system, QObject *parent = nullptr);
    // Scans /proc for the user's processes whose application identity is
    // `watched`; re-checks identity and start time before SIGTERM.
    static System processTable(const QString &watched);
    // Field 22 of /proc/<pid>/stat; none when the process is gone.
    static std::optional<quint64> startTime(qint64 pid);

    const QList<RunningApp> &running() const { return m_running; }
    bool isRunning() const { return !m_running.isEmpty(); }
    // The first listed copy's name; none when none runs or it has no name.
    std::optional<QString> oldAppName() const;
    // Re-reads the running copies; notifies only when the list changed.
    void refresh();
    // Follows applications starting and quitting from now on; once.
    void start();
    bool isStarted() const { return m_poll.isActive(); }
    // Asks every running copy to quit, then scans again after the delay.
    void quitOldApps();

Q_SIGNALS:
    void runningChanged();

private:
    System m_system;
    QList<RunningApp> m_running;
    QTimer m_poll;
};
