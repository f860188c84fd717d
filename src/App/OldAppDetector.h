#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

// Finds running copies of another dictation application that listens to the
// same shortcut (the interface calls it the old version), and asks them to
// quit. Linux sends no launch notices, so once started it looks again on a
// timer. Main thread only.
class OldAppDetector : public QObject
{
    Q_OBJECT

public:
    struct RunningApp
    {
        qint64 pid = 0;
        QString name;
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
    };

    // The watched executable, a build setting (VELMORA_COMPETING_APP);
    // empty when none is configured, and then nothing is ever listed.
    static QString watchedExecutable();

    explicit OldAppDetector(System system = processTable(), QObject *parent = nullptr);
    // Scans /proc for `watchedExecutable()`; signals with SIGTERM.
    static System processTable();

    const QList<RunningApp> &running() const { return m_running; }
    bool isRunning() const { return !m_running.isEmpty(); }
    // Re-reads the running copies; notifies only when the list changed.
    void refresh();
    // Follows applications starting and quitting from now on.
    void start();
    // Asks every running copy to quit, then scans again after the delay.
    void quitOldApps();

Q_SIGNALS:
    void runningChanged();

private:
    System m_system;
    QList<RunningApp> m_running;
    QTimer m_poll;
};
