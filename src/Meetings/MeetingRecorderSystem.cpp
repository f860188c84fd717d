// The supervision of the system track and the watch of the output route.
#include "Meetings/MeetingRecorder.h"

#include "App/Base/Log.h"
#include "Audio/AudioLog.h"
#include "Meetings/MeetingTrackFeed.h"
#include "Support/Clock/Uptime.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"

#include <QCoreApplication>
#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <chrono>

// The session number is copied into the sink, so its blocks keep the number they began with even
// after rebuildSystem raises m_systemSession. The feed and the watch are held by shared pointer
// because the sink runs on the source's thread and may outlive the recorder; self is tested and
// used only in the queued call below.
MeetingAudioSource::OnSamples
MeetingRecorder::makeSystemSink(std::shared_ptr<MeetingTrackFeed> feed)
{
    const int64_t session = m_systemSession;
    auto expecting = m_env.expectingSystemAudio;
    auto watch = m_systemWatch;
    QPointer<MeetingRecorder> self(this);
    return [feed, session, expecting, watch, self](const std::vector<float> &samples) {
        feed->deliver(samples, session, systemUptime());
        const bool allZero = SilenceWatchdog::allZero(samples);
        // The callback is asked only about a block that is all zeros, and an unset callback counts
        // as nothing else playing.
        const bool otherPlaying = allZero && expecting && expecting();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        SystemTrackWatch::Report report;
        {
            // The lock is needed because systemRebuildFailed reads and changes the same watch; the
            // report is a copy that can be used after it is released.
            std::lock_guard guard(watch->lock);
            report = watch->value.observe(samples, session, allZero, otherPlaying, now);
        }
        if (report.isEmpty())
            return;
        // Queued to the application object's thread, so recorder state is not touched from the
        // thread that delivers samples.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, report] {
                if (self)
                    self->handle(report);
            },
            Qt::QueuedConnection);
    };
}

// Reports arrive queued, so recording may have ended in the meantime; such late ones are dropped.
// One report can carry several findings, and each is applied in turn.
void MeetingRecorder::handle(const SystemTrackWatch::Report &report)
{
    if (m_phase.kind != Phase::Kind::recording)
        return;
    const QUuid meetingID = m_phase.meetingID;
    const QDateTime startedAt = m_phase.startedAt;
    const auto issueIs = [this](SystemAudioIssue::Kind kind) {
        return m_systemAudioIssue && m_systemAudioIssue->kind == kind;
    };
    // First audio disproves only the missing access; an issue of another kind stays.
    if (report.firstAudio && issueIs(SystemAudioIssue::Kind::noAccess))
        setSystemAudioIssue(std::nullopt);
    if (report.noAccess) {
        qCCritical(Log::audio(),
                   "System audio is silent while other apps play: no access to system audio?");
        if (!m_systemAudioIssue)
            setSystemAudioIssue(SystemAudioIssue{SystemAudioIssue::Kind::noAccess, {}});
    }
    if (report.gap)
        keepGap(*report.gap, startedAt);
    // The warning has three states: true raises the issue unless one is already shown, false
    // clears only a silent issue, and empty changes nothing. A plain truth test of the optional
    // would treat false as a warning.
    if (report.warning == true) {
        qCCritical(Log::audio(), "System audio still silent after a tap rebuild while other apps "
                                 "play");
        if (!m_systemAudioIssue)
            setSystemAudioIssue(SystemAudioIssue{SystemAudioIssue::Kind::silent, {}});
    } else if (report.warning == false && issueIs(SystemAudioIssue::Kind::silent)) {
        setSystemAudioIssue(std::nullopt);
    }
    if (report.rebuild)
        rebuildSystem(meetingID);
}

void MeetingRecorder::keepGap(const QDateTime &at, const QDateTime &startedAt)
{
    // A gap 65,500 ms after the start is kept as 65.5; one dated before the start becomes 0.
    const double offset = std::max(0.0, double(startedAt.msecsTo(at)) / 1000.0);
    m_interruptions.append(offset);
    qCInfo(Log::audio(), "System audio gap kept at %.*f s", 1, offset);
}

void MeetingRecorder::rebuildSystem(QUuid meetingID)
{
    const auto feed = m_feeds.find(MeetingTrack::them);
    if (!m_system || feed == m_feeds.end())
        return;
    qCCritical(Log::audio(),
               "System audio is only zeros while other apps play, rebuilding the tap");
    // Raised before makeSystemSink, which copies the number. Going from 1 to 2 makes the feed see
    // a new session and interrupt its timeline at the first block of the rebuilt tap.
    m_systemSession += 1;
    auto sink = makeSystemSink(feed->second);
    auto system = m_system;
    QPointer<MeetingRecorder> self(this);
    auto rebuilt = m_control.run([system, sink, self, meetingID] {
        system->stop();
        try {
            system->start(sink);
        } catch (const MeetingAudioError &error) {
            const QString message = error.description();
            qCCritical(Log::audio(), "System audio tap rebuild failed: %s", error.what());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, message, meetingID] {
                    if (self)
                        self->systemRebuildFailed(message, meetingID);
                },
                Qt::QueuedConnection);
        }
    });
    Q_UNUSED(rebuilt);
}

void MeetingRecorder::systemRebuildFailed(const QString &message, QUuid meetingID)
{
    // The failure comes back queued, so it may belong to a meeting that has ended and must not
    // mark the one now recording.
    if (m_phase.kind != Phase::Kind::recording || m_phase.meetingID != meetingID)
        return;
    // Unlike the issues raised in handle, this one replaces whatever issue is set.
    setSystemAudioIssue(SystemAudioIssue{SystemAudioIssue::Kind::unavailable, message});
    std::optional<QDateTime> gap;
    {
        std::lock_guard guard(m_systemWatch->lock);
        auto &run = m_systemWatch->value.run;
        if (run && run->rebuilds >= 1)
            gap = m_systemWatch->value.keepGap();
    }
    if (gap)
        keepGap(*gap, m_phase.startedAt);
}

void MeetingRecorder::watchOutputRoute()
{
    if (m_routeCancelled)
        *m_routeCancelled = true;
    // Every watch gets its own flag. The old loop still holds the old one and ends on it; setting
    // the same flag back to false would let two loops run.
    m_routeCancelled = std::make_shared<bool>(false);
    auto loop = routeLoop(m_routeCancelled);
    Q_UNUSED(loop);
}

void MeetingRecorder::stopWatchingOutputRoute()
{
    if (m_routeCancelled)
        *m_routeCancelled = true;
    m_routeCancelled.reset();
    setUsesBuiltInSpeakers(false);
}

QCoro::Task<void> MeetingRecorder::routeLoop(std::shared_ptr<bool> cancelled)
{
    QPointer<MeetingRecorder> self(this);
    auto query = m_env.outputUsesBuiltInSpeakers;
    if (!query)
        co_return;
    // Each round asks once and then pauses for about 4 s, as 40 steps of 100 ms. The recorder may
    // go or the watch may be cancelled during any await, so both are checked before self is used.
    while (!*cancelled) {
        auto asking = FutureResult::detached([query] { return query(); });
        const bool speakers = co_await asking;
        if (*cancelled || !self)
            co_return;
        self->setUsesBuiltInSpeakers(speakers);
        // Short steps, so that a cancelled watch ends soon after.
        for (int step = 0; step < 40 && !*cancelled; ++step) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            if (!self)
                co_return;
        }
    }
}
