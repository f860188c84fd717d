/*
 * Records a meeting from two audio sources, microphone and system, through one feed per track into
 * a track file and an optional live transcriber. start() creates the database row, then the
 * transcriber, the feeds and the sources; stop() takes them down in the opposite direction of the
 * audio flow and hands the meeting to post-processing. The transcriber's updates return through a
 * stream that applyUpdates() reads until it ends. Many steps suspend, so the coroutines keep a
 * QPointer to the recorder and look at it after waits.
 */
#include "Meetings/MeetingRecorder.h"

#include "App/Base/AppLanguage.h"
#include "App/Base/Log.h"
#include "Audio/AudioLog.h"
#include "Audio/OnQueue.h"
#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Meetings/Audio/TrackFileWriter.h"
#include "Meetings/Calendar/CalendarLog.h"
#include "Meetings/EchoFilter.h"
#include "Meetings/MeetingDateText.h"
#include "Meetings/MeetingLabel.h"
#include "Meetings/MeetingTrackFeed.h"
#include "Support/Clock/LocalTimeZone.h"
#include "Support/Clock/Uptime.h"
#include "Support/ErrorText.h"
#include "Support/FutureResult.h"
#include "Transcription/TranscriptionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace {

// Fixed names for the log, independent of the interface language.
const char *rawTrack(MeetingTrack track)
{
    return track == MeetingTrack::me ? "me" : "them";
}

QString errorText(const std::exception_ptr &error)
{
    return errorLogText(error);
}

// Microphone first.
void stopSources(const std::shared_ptr<MeetingAudioSource> &mic,
                 const std::shared_ptr<MeetingAudioSource> &system)
{
    if (mic)
        mic->stop();
    if (system)
        system->stop();
}

// What the user is shown of a source that failed to start.
QString sourceErrorText(const std::exception_ptr &error)
{
    try {
        // Rethrowing is how the type behind an exception_ptr is found: an audio error has one text
        // for the log and another for the user, anything else gets the general text.
        std::rethrow_exception(error);
    } catch (const MeetingAudioError &audio) {
        qCCritical(Log::audio(), "Meeting source could not start: %s", audio.what());
        return audio.description();
    } catch (...) {
        return errorText(error);
    }
}

// Already started, so applyUpdates() has only to finish it to release whoever awaits the future.
std::shared_ptr<QPromise<void>> startedPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

} // namespace

// Runs `work` on the m_control queue and resumes when it is done. startSource() relies on an
// exception from the work coming out of this co_await.
template<typename Work>
QCoro::Task<void> MeetingRecorder::run(Work work)
{
    auto task = onQueue(m_control, std::move(work));
    co_await task;
}

MeetingRecorder::MeetingRecorder(MeetingEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_unsaved(std::make_shared<std::pair<std::mutex, QSet<QUuid>>>())
    , m_isEcho([](const MeetingSegmentRecord &segment, const QList<MeetingSegmentRecord> &list) {
        // The default echo test, with EchoFilter's own window and threshold.
        return EchoFilter::isEcho(segment, list, EchoFilter::window, EchoFilter::threshold);
    })
{}

// Blocks until the sources have stopped, because a destructor cannot suspend. The feeds are closed
// after that, so that the sources are not left delivering into closed feeds.
MeetingRecorder::~MeetingRecorder()
{
    stopWatchingOutputRoute();
    auto mic = std::move(m_mic);
    auto system = std::move(m_system);
    m_control.run([mic, system] { stopSources(mic, system); }).waitForFinished();
    closeFeeds();
    cancelUpdates();
}

// Ends the live-updates loop without finishing the transcriber: its stream
// is closed, so the waiting loop resumes and ends.
void MeetingRecorder::cancelUpdates()
{
    // The flag is set before the stream is closed: the loop checks it on waking, so an update
    // already on its way is dropped instead of applied.
    if (m_updatesCancelled)
        *m_updatesCancelled = true;
    if (m_transcriber)
        m_transcriber->updates().finish();
    m_updatesTask.reset();
}

// --- observable state -------------------------------------------------------

template<typename T>
void MeetingRecorder::assign(T &field, T value, void (MeetingRecorder::*changed)())
{
    // An equal value gives no signal, so callers can set a field freely without causing needless
    // updates of the view.
    if (field == value)
        return;
    // Stored before the signal, so slots read the new value.
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void MeetingRecorder::setPhase(Phase phase)
{
    assign(m_phase, std::move(phase), &MeetingRecorder::phaseChanged);
}

void MeetingRecorder::setLastError(std::optional<QString> error)
{
    assign(m_lastError, std::move(error), &MeetingRecorder::lastErrorChanged);
}

void MeetingRecorder::setSystemAudioIssue(std::optional<SystemAudioIssue> issue)
{
    assign(m_systemAudioIssue, std::move(issue), &MeetingRecorder::systemAudioIssueChanged);
}

void MeetingRecorder::setTranscriptionProblem(std::optional<MeetingLiveUpdate::Problem> problem)
{
    assign(m_transcriptionProblem, std::move(problem),
           &MeetingRecorder::transcriptionProblemChanged);
}

void MeetingRecorder::setLiveSegments(QList<MeetingSegmentRecord> segments)
{
    assign(m_liveSegments, std::move(segments), &MeetingRecorder::liveSegmentsChanged);
}

void MeetingRecorder::setIsStarting(bool value)
{
    assign(m_isStarting, std::move(value), &MeetingRecorder::isStartingChanged);
}

void MeetingRecorder::setLinkedEvent(std::optional<CalendarEvent> event)
{
    assign(m_linkedEvent, std::move(event), &MeetingRecorder::linkedEventChanged);
}

void MeetingRecorder::clearPartials()
{
    if (m_partials.isEmpty())
        return;
    m_partials.clear();
    Q_EMIT partialsChanged();
}

void MeetingRecorder::setNeedsSpeechModel(bool value)
{
    assign(m_needsSpeechModel, std::move(value), &MeetingRecorder::needsSpeechModelChanged);
}

void MeetingRecorder::setShowsConsentReminder(bool value)
{
    assign(m_showsConsentReminder, std::move(value), &MeetingRecorder::showsConsentReminderChanged);
}

void MeetingRecorder::setUsesBuiltInSpeakers(bool value)
{
    assign(m_usesBuiltInSpeakers, std::move(value), &MeetingRecorder::usesBuiltInSpeakersChanged);
}

float MeetingRecorder::level(MeetingTrack track) const
{
    // A track whose source is not running, or failed to start, reads as silence.
    const auto &source = track == MeetingTrack::me ? m_mic : m_system;
    return source ? source->level() : 0.0f;
}

// --- start ------------------------------------------------------------------

void MeetingRecorder::refuseWithoutSpeechModel()
{
    setNeedsSpeechModel(true);
    setLastError(QCoreApplication::translate("MeetingRecorder",
                                             "Brakuje modelu mowy. Pobierz go w zakładce Modele."));
    qCCritical(Log::audio(), "Meeting not started: the speech model is not downloaded");
}

std::shared_ptr<TrackFileWriter> MeetingRecorder::makeWriter(const QUuid &meetingID,
                                                             MeetingTrack track)
{
    QPointer<MeetingRecorder> self(this);
    auto onFailure = [self, meetingID, track](const QString &error) {
        // The failure is handled later, from the application's event loop. The application object
        // is the context, not the recorder, which may be gone by then; that is checked through the
        // QPointer when the call runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, meetingID, track, error] {
                if (self)
                    self->trackWriteFailed(meetingID, track, error);
            },
            Qt::QueuedConnection);
    };
    try {
        return std::make_shared<TrackFileWriter>(m_env.trackURL(meetingID, track), onFailure);
    } catch (const std::exception &error) {
        qCCritical(Log::audio(), "Meeting track file could not be created (%s): %s",
                   rawTrack(track), error.what());
        // A null writer does not stop the meeting: start() passes it on to the feed and continues.
        return nullptr;
    }
}

void MeetingRecorder::trackWriteFailed(QUuid meetingID, MeetingTrack track, const QString &error)
{
    // The report is queued and can arrive late. One that belongs to an earlier meeting, or arrives
    // once stopping has begun, must not show up as the current error.
    if (m_phase.kind != Phase::Kind::recording || m_phase.meetingID != meetingID)
        return;
    // The two-argument arg() fills both places in one pass, so a "%1" inside the error text is not
    // replaced.
    setLastError(QCoreApplication::translate("MeetingRecorder",
                                             "Nie udało się zapisać nagrania ścieżki %1: %2")
                     .arg(MeetingLabel::defaultLabel(track), error));
}

// Makes the function the transcriber stores segments with. It captures the database and the set of
// failed ids instead of the recorder, so it does not depend on the recorder's lifetime. A failed
// save is noted by id and does not throw; saveAgainWhatFailed() tries it once more at stop. The
// coroutine reads its captures after the wait, so the returned function must live until its task
// ends.
MeetingTranscribing::Save MeetingRecorder::makeSave()
{
    auto database = m_env.database;
    auto unsaved = m_unsaved;
    return [database, unsaved](MeetingSegmentRecord segment) -> QCoro::Task<void> {
        try {
            auto saving = FutureResult::await(database->appendSegment(segment));
            co_await saving;
        } catch (...) {
            qCCritical(Log::data(), "Meeting segment could not be saved: %s",
                       qUtf8Printable(errorText(std::current_exception())));
            std::lock_guard guard(unsaved->first);
            unsaved->second.insert(segment.id);
        }
    };
}

// Goes from idle to recording. One working source is enough; with none, everything done so far is
// undone by abort(). m_isStarting stays set through the waits and is what keeps a second start
// out, since the phase is still idle until the end.
QCoro::Task<void> MeetingRecorder::start(std::optional<QString> title,
                                         std::optional<QString> appName,
                                         std::optional<CalendarEvent> event)
{
    if (m_phase.kind != Phase::Kind::idle || m_isStarting)
        co_return;
    // Without a check function in the environment the model is taken as ready.
    if (m_env.speechModelReady && !m_env.speechModelReady()) {
        refuseWithoutSpeechModel();
        co_return;
    }
    setNeedsSpeechModel(false);
    setIsStarting(true);
    QPointer<MeetingRecorder> self(this);
    if (m_recovery) {
        // A recovery under way is finished before the new meeting's row is created. The recorder
        // can be destroyed during the wait, hence the check after it.
        auto recovering = *m_recovery;
        co_await recovering;
        if (!self)
            co_return;
    }
    // Both clocks are read together, before the transcriber and the sources start. `now` becomes
    // the creation time and the start that stop() measures the duration from; `uptime` is the
    // common time base of both feeds.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const double uptime = systemUptime();

    std::optional<CalendarEvent> linked = event;
    // The calendar is asked only when the caller gave neither an event nor a title; a title alone
    // means the meeting stays unlinked.
    if (!linked && !title && m_env.currentEvent)
        linked = m_env.currentEvent();
    std::optional<QString> application = appName;
    if (!application && linked)
        application = linked->callApp;
    QString meetingTitle;
    // A given title wins even when it is empty; an event's title counts only when it has text;
    // otherwise the title is made from the app and the date.
    if (title)
        meetingTitle = *title;
    else if (linked && !linked->title.isEmpty())
        meetingTitle = linked->title;
    else
        meetingTitle = defaultTitle(application, now);

    MeetingRecord record;
    record.id = QUuid::createUuid();
    record.createdAt = now;
    record.title = meetingTitle;
    record.status = MeetingStatus::recording;
    record.appName = application;
    record.hasAudio = true;
    if (linked) {
        record.calendarEventID = linked->id;
        record.participants = linked->participants;
        qCInfo(Log::calendar(), "Meeting linked to a calendar event with %ld participant(s)",
               long(linked->participants.size()));
    }
    const QUuid meetingID = record.id;

    // The row is created first, so the segments saved during the recording have a meeting to
    // belong to. If this fails nothing else has been started, and leaving the starting state is
    // enough.
    try {
        auto creating = FutureResult::await(m_env.database->createMeeting(record));
        co_await creating;
    } catch (...) {
        const QString message = errorText(std::current_exception());
        if (!self)
            co_return;
        setLastError(message);
        qCCritical(Log::data(), "Meeting could not be created: %s", qUtf8Printable(message));
        setIsStarting(false);
        co_return;
    }
    if (!self)
        co_return;

    // What the previous meeting left on display is cleared only now, so a failed creation leaves
    // its transcript in view.
    setLastError(std::nullopt);
    setSystemAudioIssue(std::nullopt);
    setTranscriptionProblem(std::nullopt);
    setLiveSegments({});
    clearPartials();
    m_interruptions.clear();
    {
        // The watch state is guarded by a lock here and in stop(), and starts afresh for each
        // recording.
        std::lock_guard guard(m_systemWatch->lock);
        m_systemWatch->value = SystemTrackWatch{};
    }
    {
        std::lock_guard guard(m_unsaved->first);
        m_unsaved->second.clear();
    }
    // Stays on for the whole recording; stop(), abort() and abortForTermination() each switch it
    // off again.
    if (m_env.setMuteSuppressed)
        m_env.setMuteSuppressed(true);

    if (m_env.makeTranscriber) {
        const std::optional<QString> language =
            m_env.language ? m_env.language() : std::optional<QString>();
        m_transcriber = m_env.makeTranscriber(meetingID, language, makeSave());
    }
    if (m_transcriber) {
        // The local pointer keeps the transcriber alive through the wait even if the recorder is
        // destroyed meanwhile.
        auto transcriber = m_transcriber;
        auto starting = transcriber->start();
        co_await starting;
        if (!self)
            co_return;
        // `done` is finished when the update loop ends. stop() and abort() await its future to
        // know that the last update has been applied.
        auto done = startedPromise();
        m_updatesTask = UpdatesDone{done, done->future()};
        // The loop runs at once up to its first wait, which also sets m_updatesCancelled. The task
        // itself is not needed; the coroutine goes on without it.
        auto applying = applyUpdates(transcriber, done);
        Q_UNUSED(applying);
    }

    // Created after the transcriber, because each feed receives it, and before the sources,
    // because their callbacks need a feed to deliver to.
    auto meWriter = makeWriter(meetingID, MeetingTrack::me);
    auto themWriter = makeWriter(meetingID, MeetingTrack::them);
    auto meFeed =
        std::make_shared<MeetingTrackFeed>(MeetingTrack::me, meWriter, m_transcriber, uptime);
    auto themFeed =
        std::make_shared<MeetingTrackFeed>(MeetingTrack::them, themWriter, m_transcriber, uptime);
    m_feeds = {{MeetingTrack::me, meFeed}, {MeetingTrack::them, themFeed}};

    std::shared_ptr<MeetingAudioSource> mic;
    if (m_env.makeMic)
        mic = m_env.makeMic();
    if (mic) {
        // The callback holds the feed and not the recorder, so arriving samples do not touch the
        // recorder's members.
        auto starting = startSource(mic, [meFeed](const std::vector<float> &samples) {
            meFeed->deliver(samples, 0, systemUptime());
        });
        const std::optional<QString> failure = co_await starting;
        if (!self)
            co_return;
        // A microphone failure is shown but not fatal. m_mic is set only on success, so the check
        // further down can tell whether anything is recording.
        if (failure) {
            setLastError(*failure);
            qCCritical(Log::audio(), "Meeting mic could not start: %s", qUtf8Printable(*failure));
        } else {
            m_mic = mic;
        }
    }

    std::shared_ptr<MeetingAudioSource> system;
    if (m_env.makeSystem)
        system = m_env.makeSystem();
    if (system) {
        m_systemSession += 1;
        auto starting = startSource(system, makeSystemSink(themFeed));
        const std::optional<QString> failure = co_await starting;
        if (!self)
            co_return;
        // Kept apart from m_lastError, so a microphone error from just before is not overwritten.
        if (failure) {
            setSystemAudioIssue(SystemAudioIssue{SystemAudioIssue::Kind::unavailable, *failure});
            qCCritical(Log::audio(), "System audio could not start: %s", qUtf8Printable(*failure));
        } else {
            m_system = system;
        }
    }

    // The starting state ends only after abort() is through, so a new start cannot mix with the
    // clean-up.
    if (!m_mic && !m_system) {
        auto aborting = abort(meetingID);
        co_await aborting;
        if (self)
            setIsStarting(false);
        co_return;
    }
    // The phase changes before m_isStarting is cleared at the end; the other way round, a slot
    // could call start() while both still allow it.
    setPhase(Phase::recording(meetingID, now));
    setLinkedEvent(linked);
    setShowsConsentReminder(true);
    watchOutputRoute();
    qCInfo(Log::audio(), "Meeting recording started");
    setIsStarting(false);
}

QCoro::Task<std::optional<QString>>
MeetingRecorder::startSource(std::shared_ptr<MeetingAudioSource> source,
                             MeetingAudioSource::OnSamples onSamples)
{
    // Turns the exception of a failed start into a text; no value means the source is running.
    std::optional<QString> failure;
    try {
        auto starting = run([source, onSamples] { source->start(onSamples); });
        co_await starting;
    } catch (...) {
        failure = sourceErrorText(std::current_exception());
    }
    co_return failure;
}

// Reads the transcriber's updates in order until the stream ends, the recorder is gone or
// cancelUpdates() was called. The transcriber is held by value, so the stream outlives the
// recorder's own pointer to it.
QCoro::Task<void> MeetingRecorder::applyUpdates(std::shared_ptr<MeetingTranscribing> transcriber,
                                                std::shared_ptr<QPromise<void>> done)
{
    QPointer<MeetingRecorder> self(this);
    // A flag of its own for each recording, so cancelling a later loop does not affect this one.
    auto cancelled = std::make_shared<bool>(false);
    m_updatesCancelled = cancelled;
    for (;;) {
        auto next = transcriber->updates().next();
        std::optional<MeetingLiveUpdate> update = co_await next;
        if (!update || !self || *cancelled)
            break;
        self->apply(*update);
    }
    // Reached on every way out of the loop; without it stop() would wait for ever on the future.
    done->finish();
}

void MeetingRecorder::apply(const MeetingLiveUpdate &update)
{
    if (const auto *segment = std::get_if<MeetingSegmentRecord>(&update.value)) {
        // The new segment can also remove older ones, so the whole list is computed again and set.
        setLiveSegments(liveTranscript(*segment, m_liveSegments, m_isEcho));
    } else if (const auto *partial = std::get_if<MeetingLiveUpdate::Partial>(&update.value)) {
        // Only utterances in progress have an entry; an empty text takes the track's entry away.
        if (partial->text.isEmpty())
            m_partials.remove(partial->track);
        else
            m_partials.insert(partial->track, partial->text);
        Q_EMIT partialsChanged();
    } else if (const auto *change = std::get_if<MeetingLiveUpdate::ProblemChange>(&update.value)) {
        if (change->problem) {
            qCCritical(Log::transcription(), "Meeting speech is not turning into lines: %s",
                       *change->problem == MeetingLiveUpdate::Problem::speechDetector
                           ? "speechDetector"
                           : "speechModel");
        }
        // A change without a problem clears the one shown, and nothing is logged for it.
        setTranscriptionProblem(change->problem);
    }
}

// Gives the list with `adding` in its place and without microphone segments that turn out to be
// echoes. Echoes are looked for both ways: a new microphone segment is tested against the list,
// and a new segment of the others can expose earlier microphone ones.
QList<MeetingSegmentRecord> MeetingRecorder::liveTranscript(const MeetingSegmentRecord &adding,
                                                            QList<MeetingSegmentRecord> to,
                                                            const EchoTest &isEcho)
{
    const auto echo = [&isEcho](const MeetingSegmentRecord &s,
                                const QList<MeetingSegmentRecord> &list) {
        // With an empty test function nothing counts as an echo.
        return isEcho && isEcho(s, list);
    };
    if (adding.track == MeetingTrack::me && echo(adding, to))
        return to;
    // Searches from the end and goes in after equal starts: with starts 1, 4, 4, 9 a new segment
    // at 4 gets index 3.
    qsizetype at = to.size();
    while (at > 0 && to[at - 1].start > adding.start)
        --at;
    to.insert(at, adding);
    if (adding.track == MeetingTrack::me)
        return to;
    // Only microphone segments near the new one are tested again. For a new segment from 10 to 12
    // s these are the ones that end at 8.5 or later and start at 13.5 or earlier.
    constexpr double window = 1.5;
    // Ids are collected first and removed afterwards, so each test sees the complete list and the
    // loop does not change what it iterates over.
    QSet<QUuid> echoed;
    for (const MeetingSegmentRecord &element : to) {
        if (element.track == MeetingTrack::me && element.end >= adding.start - window &&
            element.start <= adding.end + window && echo(element, to))
            echoed.insert(element.id);
    }
    if (echoed.isEmpty())
        return to;
    to.removeIf([&echoed](const MeetingSegmentRecord &s) { return echoed.contains(s.id); });
    return to;
}

QString MeetingRecorder::defaultTitle(const std::optional<QString> &appName, const QDateTime &date)
{
    const QLocale locale = AppLocale::current();
    const QTimeZone zone = localTimeZone();
    const QString dateText =
        MeetingDateText::bySkeleton(date, QStringLiteral("dMMMM"), locale, zone) +
        QLatin1Char(' ') + MeetingDateText::bySkeleton(date, QStringLiteral("jmm"), locale, zone);
    // Both values go into one arg() call, so a percent sign with a digit in the app's name is not
    // taken for a place to fill.
    if (appName && !appName->isEmpty())
        return QCoreApplication::translate("MeetingRecorder", "Spotkanie w %1, %2")
            .arg(*appName, dateText);
    return QCoreApplication::translate("MeetingRecorder", "Spotkanie, %1").arg(dateText);
}

// --- stop, abort, quit --------------------------------------------------------

void MeetingRecorder::closeFeeds()
{
    // A second call finds no feeds and does nothing, so the destructor can follow a stop() or an
    // abort.
    for (auto &[track, feed] : m_feeds)
        feed->close();
    m_feeds.clear();
}

// Second and last try for segments whose live save failed. `segments` is a reference held across
// waits, so the caller must keep the list alive until the task ends, as stop() does.
QCoro::Task<void> MeetingRecorder::saveAgainWhatFailed(const QList<MeetingSegmentRecord> &segments)
{
    QSet<QUuid> unsaved;
    {
        std::lock_guard guard(m_unsaved->first);
        // The set is taken and emptied under the lock, which is released before the first wait: a
        // mutex must not be held while the coroutine is suspended.
        unsaved = std::exchange(m_unsaved->second, {});
    }
    auto database = m_env.database;
    for (const MeetingSegmentRecord &segment : segments) {
        if (!unsaved.contains(segment.id))
            continue;
        try {
            auto saving = FutureResult::await(database->appendSegment(segment));
            co_await saving;
        } catch (...) {
            qCCritical(Log::data(), "Meeting segment could not be saved: %s",
                       qUtf8Printable(errorText(std::current_exception())));
        }
    }
}

// Ends the recording in the order of the audio flow: sources, feeds, transcriber, then the record
// and post-processing. Failures of the saves are logged and do not stop the sequence, so the phase
// gets back to idle.
QCoro::Task<void> MeetingRecorder::stop()
{
    if (m_phase.kind != Phase::Kind::recording)
        co_return;
    // Copied first, because setPhase() below replaces the phase they are read from.
    const QUuid meetingID = m_phase.meetingID;
    const QDateTime startedAt = m_phase.startedAt;
    // If the system clock was set back during the meeting the difference is negative and counts as
    // 0. A difference of 90500 ms gives 90.5 s.
    const double duration =
        std::max(0.0, double(startedAt.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0);
    // Set before the first wait, so a second stop() returns at the check above.
    setPhase(Phase::finishing(meetingID));
    setLinkedEvent(std::nullopt);
    stopWatchingOutputRoute();
    setShowsConsentReminder(false);
    setLastError(std::nullopt);

    QPointer<MeetingRecorder> self(this);
    // Taken out of the members at once, so level() reads 0 while the sources are still stopping.
    auto mic = std::exchange(m_mic, nullptr);
    auto system = std::exchange(m_system, nullptr);
    // An exception from stopping a source is dropped on purpose: what was recorded still has to be
    // finished and stored.
    try {
        auto stopping = run([mic, system] { stopSources(mic, system); });
        co_await stopping;
    } catch (...) {
    }
    if (!self)
        co_return;

    // An open run counts only once it has become a warning. The gap is taken under the lock and
    // kept after its release, which keeps the locked part short.
    std::optional<QDateTime> gap;
    {
        std::lock_guard guard(m_systemWatch->lock);
        auto &run = m_systemWatch->value.run;
        if (run && run->isWarning)
            gap = m_systemWatch->value.keepGap();
    }
    if (gap)
        keepGap(*gap, startedAt);
    // Closed before the transcriber is finished, so that no more audio follows into it.
    closeFeeds();
    if (m_env.setMuteSuppressed)
        m_env.setMuteSuppressed(false);

    if (auto transcriber = m_transcriber) {
        auto finishing = transcriber->finish();
        const MeetingTranscription result = co_await finishing;
        if (!self)
            co_return;
        // Missing segments are stored before the echo changes are written, so the changes come
        // after the rows they belong to.
        auto resaving = saveAgainWhatFailed(result.segments);
        co_await resaving;
        try {
            auto marking = FutureResult::await(m_env.database->updateSegments(result.echoChanges));
            co_await marking;
        } catch (...) {
            qCCritical(Log::data(), "Meeting echo marks could not be saved: %s",
                       qUtf8Printable(errorText(std::current_exception())));
        }
        if (m_updatesTask) {
            // Waits for the update loop to drain. Otherwise a late update could still be inserted
            // into the final list set below.
            auto applied = m_updatesTask->future;
            co_await applied;
        }
        if (!self)
            co_return;
        // The final list replaces the live one, which was filtered with less of the meeting known.
        // It follows the transcriber's own echo marks.
        QList<MeetingSegmentRecord> shown;
        for (const MeetingSegmentRecord &segment : result.segments) {
            if (!segment.isEcho)
                shown.append(segment);
        }
        setLiveSegments(shown);
    }
    m_updatesTask.reset();
    m_transcriber.reset();
    clearPartials();
    setTranscriptionProblem(std::nullopt);

    const QList<double> interruptions = m_interruptions;
    auto updating = updateMeeting(meetingID, [duration, interruptions](MeetingRecord &meeting) {
        // From here the record counts as processing. If the app ends before the steps are done,
        // this status is what the resume chain goes by.
        meeting.status = MeetingStatus::processing;
        meeting.duration = duration;
        meeting.interruptions = interruptions;
    });
    co_await updating;
    if (!self)
        co_return;
    if (m_lastFinishedMeetingID != meetingID) {
        m_lastFinishedMeetingID = meetingID;
        Q_EMIT lastFinishedMeetingIDChanged();
    }
    // Idle comes after the record is updated, so a new recording cannot start before that.
    // Post-processing is queued last and does not hold up the next meeting.
    setPhase(Phase::idle());
    qCInfo(Log::audio(), "Meeting recording finished");
    enqueuePostProcessing(meetingID, m_env.postProcessors, false);
}

// Logs a failure instead of passing it on, so callers continue in either case and cannot tell from
// the task whether the change was stored.
QCoro::Task<void> MeetingRecorder::updateMeeting(QUuid meetingID,
                                                 std::function<void(MeetingRecord &)> change)
{
    try {
        auto modifying = FutureResult::await(m_env.database->modifyMeeting(meetingID, change));
        co_await modifying;
    } catch (...) {
        qCCritical(Log::data(), "Meeting could not be updated: %s",
                   qUtf8Printable(errorText(std::current_exception())));
    }
}

// Undoes a start in which no source came up: feeds, mute suppression, transcriber, the row and the
// track files. The phase never left idle, so only m_isStarting remains for start() to clear.
QCoro::Task<void> MeetingRecorder::abort(QUuid meetingID)
{
    QPointer<MeetingRecorder> self(this);
    // Closes the feeds, and with them their use of the track files, before those files are deleted
    // below.
    closeFeeds();
    if (m_env.setMuteSuppressed)
        m_env.setMuteSuppressed(false);
    if (auto transcriber = m_transcriber) {
        auto finishing = transcriber->finish();
        co_await finishing;
        if (!self)
            co_return;
        if (m_updatesTask) {
            auto applied = m_updatesTask->future;
            co_await applied;
        }
        if (!self)
            co_return;
    }
    m_updatesTask.reset();
    m_transcriber.reset();
    setLiveSegments({});
    clearPartials();
    setTranscriptionProblem(std::nullopt);
    // If the row cannot be deleted, the files are removed all the same.
    try {
        auto deleting = FutureResult::await(m_env.database->deleteMeeting(meetingID));
        co_await deleting;
    } catch (...) {
        qCCritical(Log::data(), "Meeting that never started could not be removed: %s",
                   qUtf8Printable(errorText(std::current_exception())));
    }
    if (!self)
        co_return;
    const QString meFile = m_env.trackURL(meetingID, MeetingTrack::me);
    QFile::remove(meFile);
    QFile::remove(m_env.trackURL(meetingID, MeetingTrack::them));
    const QDir folder = QFileInfo(meFile).dir();
    // Only an empty folder is removed; if anything besides the two tracks is in it, it stays.
    if (folder.exists() && folder.isEmpty())
        QDir().rmdir(folder.absolutePath());
    qCCritical(Log::audio(), "Meeting recording could not start: no audio source");
}

// The short way out at quit, without a single co_await, so it is complete when it returns. It
// blocks until the sources have stopped and does not finish the transcriber or update the record,
// whose status stays as start() stored it.
void MeetingRecorder::abortForTermination()
{
    if (m_phase.kind != Phase::Kind::recording)
        return;
    qCInfo(Log::app(), "Meeting recording cut short by quit");
    stopWatchingOutputRoute();
    auto mic = std::exchange(m_mic, nullptr);
    auto system = std::exchange(m_system, nullptr);
    m_control.run([mic, system] { stopSources(mic, system); }).waitForFinished();
    closeFeeds();
    if (m_env.setMuteSuppressed)
        m_env.setMuteSuppressed(false);
    // Must come before the transcriber is released, since it closes that transcriber's stream to
    // wake the update loop.
    cancelUpdates();
    m_transcriber.reset();
    clearPartials();
    setTranscriptionProblem(std::nullopt);
    setLinkedEvent(std::nullopt);
    setPhase(Phase::idle());
}
