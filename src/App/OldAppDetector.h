#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

// Finds running copies of the application's earlier edition, which listens
// to the same dictation shortcut, and asks them to quit. Main thread only.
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
        // Every running copy of the earlier edition, never this process.
        std::function<QList<RunningApp>()> scan;
        // Asks one process to quit; false when it could not be signalled.
        std::function<bool(qint64 pid)> terminate;
        std::chrono::milliseconds rescanDelay{1000};
    };

    // The earlier edition's executable name.
    static constexpr const char *watchedExecutable = "pevrin";

    explicit OldAppDetector(System system = processTable(), QObject *parent = nullptr);
    // Scans /proc for `watchedExecutable`; signals with SIGTERM.
    static System processTable();

    const QList<RunningApp> &running() const { return m_running; }
    // Re-reads the running copies; notifies only when the list changed.
    void refresh();
    // Asks every running copy to quit, then scans again after the delay.
    void quitOldApps();

Q_SIGNALS:
    void runningChanged();

private:
    System m_system;
    QList<RunningApp> m_running;
};
