#pragma once

#include "Meetings/Calendar/CalendarEvent.h"
#include "Meetings/Detection/BrowserCallWindows.h"
#include "Meetings/Detection/CallScan.h"
#include "Meetings/Detection/DetectionTracker.h"
#include "Meetings/Detection/MeetingAppCatalog.h"
#include "Meetings/MeetingLoop.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MeetingRecorderControl;
class ToastPresenting;

// Notices calls and their end without help from the call application:
// every 2 s it lists the processes that use audio input, keeps the call
// applications and the browsers that show a call, and feeds a tracker. A
// started call is offered for recording; the end of a call that belongs to
// the running recording is offered as its stop, which follows 15 s later
// unless the user goes on. Main thread only; the scan runs elsewhere.
class MeetingDetector : public QObject
{
    Q_OBJECT
public:
    using Scan = std::function<QCoro::Task<CallScan>(QSet<QString> keep)>;
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    struct Collaborators
    {
        // Both outlive the detector.
        MeetingRecorderControl *recorder = nullptr;
        ToastPresenting *toasts = nullptr;
        std::function<bool()> isEnabled;
        std::function<void()> openMeetings;
        Scan scan;
        // Seconds the computer has been awake: the tracker's time base.
        std::function<double()> clock;
        // The calendar event that matches a call now.
        std::function<std::optional<CalendarEvent>()> currentEvent;
        // The wall clock.
        std::function<QDateTime()> now;
        // Waits on the continuous clock: the poll pause and the countdown.
        Sleep sleep;
        // Whether a process still exists.
        std::function<bool(qint64 pid)> isRunning;
    };

    // One process that uses audio input, named by its application identity.
    struct InputProcess
    {
        qint64 pid = -1;
        QString bundleID;
    };
    // What one poll asks of the system; the functions may block.
    struct ScanSystem
    {
        std::function<QList<InputProcess>()> usingInput;
        qint64 ownPid = -1;
        // Whether windows and tabs of other applications can be read.
        std::function<bool()> trusted;
        // The call check of one window owner, `fallbackPID` used when no
        // process of that owner is found.
        std::function<BrowserCallWindows::Check(const QString &owner, qint64 fallbackPID)>
            checkWindows;
    };

    MeetingDetector(Collaborators collaborators, DetectionTracker tracker,
                    std::chrono::milliseconds stopDelay, QObject *parent = nullptr);
    ~MeetingDetector() override;

    // Starts the polling loop; once.
    void start();
    // Ends the loop and forgets every call.
    void stop();
    // One poll; the loop runs it every 2 s.
    QCoro::Task<void> tick();

    // When the calendar reminder last asked.
    void setRecentReminder(std::function<std::optional<QDateTime>()> recentReminder)
    {
        m_recentReminder = std::move(recentReminder);
    }
    const std::optional<QDateTime> &lastOfferAt() const { return m_lastOfferAt; }
    const QSet<QString> &inCall() const { return m_inCall; }
    bool hasPendingStop() const { return m_pendingStop.has_value(); }
    bool isRunning() const { return m_loop.isRunning(); }

    // One poll of the system: the call applications in a call. `keep`: the
    // names already in a call. Blocking; any thread.
    static CallScan appsInCalls(const ScanSystem &system, const QSet<QString> &keep);
    // appsInCalls on a worker thread.
    static Scan liveScan(std::shared_ptr<const ScanSystem> system);

private:
    struct Link
    {
        QUuid meetingID;
        QSet<QString> apps;
    };
    struct PendingStop
    {
        QUuid meetingID;
        QString appName;
        std::shared_ptr<bool> cancelled;
    };

    void reset();
    QList<MeetingApp> dropIdleBrowsers(const CallScan &scan, double now);
    std::optional<CalendarEvent> overrunEvent() const;
    void linkCalls(const QSet<QString> &present);
    void noteQuitApps();
    void rememberMainProcesses(const CallScan &scan, const QSet<QString> &present);
    void resumeCheck(const QSet<QString> &present);

    void offerToRecord(const MeetingApp &app);
    void offerDeferred();
    void record(const MeetingApp &app, const std::optional<CalendarEvent> &event);
    void offerToStop(const MeetingApp &app, const std::optional<CalendarEvent> &overrun);
    QCoro::Task<void> countdown(QUuid meetingID, std::shared_ptr<bool> cancelled);
    QCoro::Task<void> stopAfterCall(QUuid meetingID);
    void cancelPendingStop();

    Collaborators m_c;
    const DetectionTracker m_freshTracker;
    DetectionTracker m_tracker;
    const std::chrono::milliseconds m_stopDelay;
    std::function<std::optional<QDateTime>()> m_recentReminder;
    std::optional<QDateTime> m_lastOfferAt;
    QSet<QString> m_inCall;
    std::optional<Link> m_link;
    std::optional<PendingStop> m_pendingStop;
    QList<MeetingApp> m_deferredOffers;
    QSet<QString> m_quitSincePoll;
    QMap<QString, double> m_browserWithoutCallSince;
    // Per app in a call, the processes of the application itself.
    QMap<QString, QSet<qint64>> m_mainProcesses;
    MeetingLoop m_loop;
    // Grows with every reset: a poll that outlived one drops its answer.
    quint64 m_generation = 0;
};
