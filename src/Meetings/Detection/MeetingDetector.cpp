/*
 * Polls for applications in calls and turns the result into two questions: whether to record a
 * call that began, and whether to stop a recording whose call ended. Each tick takes a scan,
 * filters idle browsers, feeds the tracker and acts on its events, then updates the links, process
 * lists and pending stop. The live scan runs on a worker and touches none of the detector's state.
 * A generation number, raised by each reset, makes a tick discard a scan that was overtaken.
 * Stopping a meeting is a separate countdown that shares a cancel flag with the detector.
 */
#include "Meetings/Detection/MeetingDetector.h"

#include "Audio/AudioLog.h"
#include "Dictation/ToastPresenting.h"
#include "Meetings/MeetingRecorderControl.h"
#include "Support/DetachedTask.h"
#include "Support/WorkerPool.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <map>

namespace {

// The end delay once the linked calendar event is over.
constexpr double overrunEndAfter = 15;
// How long a browser may stay in a call without a call window.
constexpr double idleBrowserSeconds = 30;
// An event that ended this long ago makes its calls end sooner.
constexpr qint64 overrunSeconds = 300;
// The detector and the reminder keep this far apart.
constexpr qint64 quietSeconds = 120;
constexpr std::chrono::seconds pollPause{2};

} // namespace

// The tracker is kept twice: an untouched copy for reset() and the one in use. The reminder source
// starts as a function returning nothing, so it can be called without a check.
MeetingDetector::MeetingDetector(Collaborators collaborators, DetectionTracker tracker,
                                 std::chrono::milliseconds stopDelay, QObject *parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
    , m_freshTracker(tracker)
    , m_tracker(tracker)
    , m_stopDelay(stopDelay)
    , m_recentReminder([] { return std::optional<QDateTime>(); })
{}

MeetingDetector::~MeetingDetector()
{
    stop();
}

void MeetingDetector::start()
{
    m_loop.start(
        this, [this] { return tick(); }, m_c.sleep, pollPause);
}

// The reset also raises the generation, which makes a tick still waiting for its scan give up, and
// cancels a running countdown.
void MeetingDetector::stop()
{
    m_loop.stop();
    reset();
}

void MeetingDetector::reset()
{
    m_tracker = m_freshTracker;
    m_inCall.clear();
    m_deferredOffers.clear();
    m_quitSincePoll.clear();
    m_browserWithoutCallSince.clear();
    m_mainProcesses.clear();
    m_link.reset();
    cancelPendingStop();
    ++m_generation;
}

// After the co_await, `self` has to be tested before any member is read, since the detector may be
// gone by then. The second isEnabled() question catches a switch-off during the scan, which does
// not raise the generation by itself.
QCoro::Task<void> MeetingDetector::tick()
{
    const QPointer<MeetingDetector> self(this);
    if (!m_c.isEnabled()) {
        reset();
        co_return;
    }
    const quint64 generation = m_generation;
    auto scanning = m_c.scan(m_inCall);
    const CallScan scan = co_await scanning;
    // Stopped, switched off or destroyed while the scan ran.
    if (!self || generation != m_generation)
        co_return;
    if (!m_c.isEnabled()) {
        reset();
        co_return;
    }
    const double now = m_c.clock();
    noteQuitApps();
    const QSet<QString> quit = std::exchange(m_quitSincePoll, {});
    const QList<MeetingApp> apps = dropIdleBrowsers(scan, now);
    QSet<QString> present;
    for (const MeetingApp &app : apps)
        present.insert(app.name);
    const std::optional<CalendarEvent> overrun = overrunEvent();
    const QList<DetectionTracker::Event> events = m_tracker.update(
        apps, now, quit, overrun ? std::optional<double>(overrunEndAfter) : std::nullopt);
    // Ended calls leave m_inCall before offerToStop() looks at it, because a linked call still in
    // there holds the question back. When two linked calls end in one tick, the first is passed
    // over and the second asks.
    for (const DetectionTracker::Event &event : events) {
        if (event.kind == DetectionTracker::Event::Kind::ended) {
            m_inCall.remove(event.app.name);
            m_browserWithoutCallSince.remove(event.app.name);
            m_mainProcesses.remove(event.app.name);
            offerToStop(event.app, overrun);
        } else {
            m_inCall.insert(event.app.name);
            offerToRecord(event.app);
        }
    }
    offerDeferred();
    // linkCalls() follows the events so that a call started in this tick is linked at once.
    // resumeCheck() comes last, so it also sees a stop asked for in this tick and cancels it if
    // the application is present again, as after a quick restart.
    linkCalls(present);
    rememberMainProcesses(scan, present);
    resumeCheck(present);
}

// Linux announces no quitting application: an app in a call whose own
// processes are all gone has quit.
void MeetingDetector::noteQuitApps()
{
    for (auto it = m_mainProcesses.begin(); it != m_mainProcesses.end();) {
        QSet<qint64> &pids = it.value();
        pids.removeIf([this](qint64 pid) { return !m_c.isRunning(pid); });
        // An application seen only through helpers has no entry here, so its call ends by the
        // tracker's delay.
        if (pids.isEmpty() && m_inCall.contains(it.key())) {
            m_quitSincePoll.insert(it.key());
            it = m_mainProcesses.erase(it);
        } else {
            ++it;
        }
    }
}

// Processes are added, not replaced: one that let go of the input but still runs keeps the
// application from counting as quit.
void MeetingDetector::rememberMainProcesses(const CallScan &scan, const QSet<QString> &present)
{
    for (auto it = scan.mainProcesses.begin(); it != scan.mainProcesses.end(); ++it) {
        if (present.contains(it.key()))
            m_mainProcesses[it.key()].unite(it.value());
    }
    for (auto it = m_mainProcesses.begin(); it != m_mainProcesses.end();) {
        if (!m_inCall.contains(it.key()) && !present.contains(it.key()))
            it = m_mainProcesses.erase(it);
        else
            ++it;
    }
}

// Starts a clock when a browser in a call stops showing it, and leaves the browser out after 30 s.
// One first idle at 100 is still passed on at 128 and dropped at 130; the tracker then counts its
// end delay from 128. Showing a call again, or leaving the scan, clears the clock.
QList<MeetingApp> MeetingDetector::dropIdleBrowsers(const CallScan &scan, double now)
{
    const QSet<QString> idle = m_inCall & scan.browsersWithoutCallWindow;
    for (auto it = m_browserWithoutCallSince.begin(); it != m_browserWithoutCallSince.end();) {
        if (!idle.contains(it.key()))
            it = m_browserWithoutCallSince.erase(it);
        else
            ++it;
    }
    QSet<QString> dropped;
    for (const QString &name : idle) {
        const auto since = m_browserWithoutCallSince.constFind(name);
        if (since == m_browserWithoutCallSince.constEnd())
            m_browserWithoutCallSince.insert(name, now);
        else if (now - *since >= idleBrowserSeconds)
            dropped.insert(name);
    }
    QList<MeetingApp> apps;
    for (const MeetingApp &app : scan.apps) {
        if (!dropped.contains(app.name))
            apps.append(app);
    }
    return apps;
}

std::optional<CalendarEvent> MeetingDetector::overrunEvent() const
{
    if (m_c.recorder->phase().kind != MeetingRecorder::Phase::Kind::recording)
        return std::nullopt;
    const std::optional<CalendarEvent> event = m_c.recorder->linkedEvent();
    // The comparison is strict: an event that ended at 10:00:00 counts from 10:05:01 on.
    if (!event || event->end.secsTo(m_c.now()) <= overrunSeconds)
        return std::nullopt;
    return event;
}

// Gathers the calls that were live during the current recording; offerToStop() reacts to those
// alone. The set only grows while the meeting stays the same. An application missing from this
// scan is not added, even if its end delay still holds it in m_inCall.
void MeetingDetector::linkCalls(const QSet<QString> &present)
{
    const MeetingRecorder::Phase phase = m_c.recorder->phase();
    if (phase.kind != MeetingRecorder::Phase::Kind::recording) {
        m_link.reset();
        return;
    }
    if (!m_link || m_link->meetingID != phase.meetingID)
        m_link = Link{phase.meetingID, {}};
    m_link->apps.unite(present & m_inCall);
}

void MeetingDetector::resumeCheck(const QSet<QString> &present)
{
    if (!m_pendingStop)
        return;
    const MeetingRecorder::Phase phase = m_c.recorder->phase();
    const bool sameMeeting = phase.kind != MeetingRecorder::Phase::Kind::idle &&
                             phase.meetingID == m_pendingStop->meetingID;
    if (!sameMeeting) {
        cancelPendingStop();
        return;
    }
    // Being seen in one scan is enough to call off the stop; the tracker's start delay is not
    // awaited.
    if (present.contains(m_pendingStop->appName)) {
        qCInfo(Log::audio(), "Call resumed in %s, meeting keeps recording",
               qUtf8Printable(m_pendingStop->appName));
        cancelPendingStop();
    }
}

// The sleeping countdown is not interrupted; it reads the shared flag when it wakes and returns.
// The flag is set first because the reset drops the detector's hold on it.
void MeetingDetector::cancelPendingStop()
{
    if (!m_pendingStop)
        return;
    *m_pendingStop->cancelled = true;
    m_pendingStop.reset();
}

void MeetingDetector::offerToRecord(const MeetingApp &app)
{
    const MeetingRecorder::Phase phase = m_c.recorder->phase();
    if (phase.kind == MeetingRecorder::Phase::Kind::finishing) {
        if (!m_deferredOffers.contains(app))
            m_deferredOffers.append(app);
        return;
    }
    if (phase.kind == MeetingRecorder::Phase::Kind::recording)
        return;
    if (m_c.recorder->isStarting())
        return;
    const std::optional<CalendarEvent> event = m_c.currentEvent();
    qCInfo(Log::audio(), "Call detected in %s%s", qUtf8Printable(app.name),
           event ? ", a calendar event matches" : "");
    const QDateTime now = m_c.now();
    // The reminder silences only calls that match an event. One given at 10:00:00 silences an
    // offer at 10:01:59 but not at 10:02:00.
    if (event) {
        const std::optional<QDateTime> reminder = m_recentReminder();
        if (reminder && std::abs(reminder->secsTo(now)) < quietSeconds) {
            qCInfo(Log::audio(), "Call offer skipped: the calendar reminder asked just now");
            return;
        }
    }
    const QString message =
        event && !event->title.isEmpty()
            ? tr("Wygląda na spotkanie „%1” w %2. Nagrać notatki?").arg(event->title, app.name)
            : tr("Wygląda na spotkanie w %1. Nagrać notatki?").arg(app.name);
    m_lastOfferAt = now;
    // The button may be pressed much later, so the callback holds copies and a guarded pointer,
    // and record() checks the recorder again.
    const QPointer<MeetingDetector> self(this);
    m_c.toasts->showAction(message, tr("Nagraj"), std::nullopt, [self, app, event] {
        if (self)
            self->record(app, event);
    });
}

void MeetingDetector::record(const MeetingApp &app, const std::optional<CalendarEvent> &event)
{
    MeetingRecorderControl *recorder = m_c.recorder;
    if (recorder->phase().kind != MeetingRecorder::Phase::Kind::idle || recorder->isStarting())
        return;
    m_c.openMeetings();
    detachTask([&] { return recorder->start(std::nullopt, app.name, event); });
}

void MeetingDetector::offerDeferred()
{
    if (m_deferredOffers.isEmpty())
        return;
    m_deferredOffers.removeIf(
        [this](const MeetingApp &app) { return !m_inCall.contains(app.name); });
    if (m_c.recorder->phase().kind == MeetingRecorder::Phase::Kind::finishing)
        return;
    // Emptied before the loop, since offerToRecord() may append to the same list.
    const QList<MeetingApp> offers = std::exchange(m_deferredOffers, {});
    for (const MeetingApp &app : offers)
        offerToRecord(app);
}

void MeetingDetector::offerToStop(const MeetingApp &app,
                                  const std::optional<CalendarEvent> &overrun)
{
    if (m_pendingStop)
        return;
    const MeetingRecorder::Phase phase = m_c.recorder->phase();
    if (phase.kind != MeetingRecorder::Phase::Kind::recording)
        return;
    const QUuid id = phase.meetingID;
    // A call not linked to this recording, such as one already missing when it began, does not
    // stop it.
    if (!m_link || m_link->meetingID != id || !m_link->apps.contains(app.name))
        return;
    // Another call of this recording goes on.
    if (!(m_link->apps & m_inCall).isEmpty())
        return;
    qCInfo(Log::audio(), "Call ended in %s%s, asking to stop the meeting", qUtf8Printable(app.name),
           overrun ? " after its calendar event" : "");
    const QString message =
        overrun && !overrun->title.isEmpty()
            ? tr("„%1” już się skończyło? Kończę notatki za 15 s.").arg(overrun->title)
            : tr("Spotkanie w %1 zakończone? Kończę notatki za 15 s.").arg(app.name);
    const QPointer<MeetingDetector> self(this);
    m_c.toasts->showAction(message, tr("Nagrywaj dalej"), 15.0, [self] {
        if (self)
            self->cancelPendingStop();
    });
    auto cancelled = std::make_shared<bool>(false);
    m_pendingStop = PendingStop{id, app.name, cancelled};
    detachTask([&] { return countdown(id, cancelled); });
}

QCoro::Task<void> MeetingDetector::countdown(QUuid meetingID, std::shared_ptr<bool> cancelled)
{
    const QPointer<MeetingDetector> self(this);
    auto waiting = m_c.sleep(m_stopDelay);
    co_await waiting;
    if (*cancelled || !self)
        co_return;
    auto stopping = self->stopAfterCall(meetingID);
    co_await stopping;
}

QCoro::Task<void> MeetingDetector::stopAfterCall(QUuid meetingID)
{
    // The countdown that runs this is the pending one; it ends here.
    m_pendingStop.reset();
    // Checked again after the wait: the meeting may have been stopped by hand, or another one with
    // a different ID may be running.
    const MeetingRecorder::Phase phase = m_c.recorder->phase();
    if (phase.kind != MeetingRecorder::Phase::Kind::recording || phase.meetingID != meetingID)
        co_return;
    qCInfo(Log::audio(), "Stopping the meeting after its call ended");
    auto stopping = m_c.recorder->stop();
    co_await stopping;
}

// Walks the processes using input and keeps the applications that are in a call. `keep` names
// those already in one: a browser whose windows cannot be judged may stay in a call but cannot
// enter one. liveScan() runs this on a worker, so it works from its arguments alone.
CallScan MeetingDetector::appsInCalls(const ScanSystem &system, const QSet<QString> &keep)
{
    CallScan scan;
    const QList<InputProcess> processes = system.usingInput();
    if (processes.isEmpty())
        return scan;
    const bool trusted = system.trusted();
    std::map<QString, BrowserCallWindows::Check> checks;
    for (const InputProcess &process : processes) {
        if (process.pid == system.ownPid)
            continue;
        const MeetingAppCatalog::Entry *entry = MeetingAppCatalog::entry(process.bundleID);
        if (!entry)
            continue;
        const MeetingApp &app = entry->app;
        const bool isMain = MeetingAppCatalog::isMainApp(process.bundleID);
        if (scan.apps.contains(app)) {
            if (isMain)
                scan.mainProcesses[app.name].insert(process.pid);
            continue;
        }
        bool inCall = !app.isBrowser;
        if (app.isBrowser && !trusted) {
            inCall = keep.contains(app.name);
        } else if (app.isBrowser) {
            const QString owner = entry->windowOwner.value_or(process.bundleID);
            // The windows are checked once per owner and scan, so several processes of one browser
            // share an answer.
            auto found = checks.find(owner);
            if (found == checks.end())
                found = checks.emplace(owner, system.checkWindows(owner, process.pid)).first;
            switch (found->second) {
            case BrowserCallWindows::Check::call:
                inCall = true;
                break;
            // Only this answer marks the browser as idle and lets the 30 s clock run; `unknown`
            // and the untrusted case keep it without one.
            case BrowserCallWindows::Check::noCall:
                inCall = keep.contains(app.name);
                if (inCall)
                    scan.browsersWithoutCallWindow.insert(app.name);
                break;
            case BrowserCallWindows::Check::unknown:
                inCall = keep.contains(app.name);
                break;
            }
        }
        if (!inCall)
            continue;
        scan.apps.append(app);
        if (isMain)
            scan.mainProcesses[app.name].insert(process.pid);
    }
    return scan;
}

MeetingDetector::Scan MeetingDetector::liveScan(std::shared_ptr<const ScanSystem> system)
{
    // The worker's lambda copies `system` and `keep`, so the scan itself needs neither this
    // closure nor the detector. A capture lives in the closure, not in the coroutine frame, which
    // is why nothing after the co_await reads `system`.
    return [system](QSet<QString> keep) -> QCoro::Task<CallScan> {
        QFuture<CallScan> future =
            WorkerPool::run([system, keep] { return MeetingDetector::appsInCalls(*system, keep); });
        const CallScan scan = co_await future;
        co_return scan;
    };
}
