/*
 * Takes one dictation from the microphone to its destination: start() opens a session and the
 * capture, stop() sends the recording through transcription, text processing and optional AI, and
 * the result is pasted or put in a note. The phase and m_session are shared by these coroutines
 * and can change while one of them is suspended. Hence the checks after awaits, of the
 * controller's existence, the take's id or the stop token. cancel() empties the session and cleans
 * up itself, so a stop that finds its token set leaves without touching anything.
 */
#include "Dictation/DictationController.h"

#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "Audio/AudioLog.h"
#include "Audio/SampleBuffer.h"
#include "Data/Base/DataLog.h"
#include "Dictation/DictationError.h"
#include "Enhancement/CleanupPrompt.h"
#include "Enhancement/EnhancementLog.h"
#include "Enhancement/EnhancementOutcome.h"
#include "Enhancement/Enhancer.h"
#include "Notes/NoteTake.h"
#include "Output/OutputLog.h"
#include "Support/Cancellation.h"
#include "Support/ErrorText.h"
#include "Support/StoredMessage.h"
#include "Text/DictionaryStore.h"
#include "Text/TextProcessor.h"
#include "Transcription/ErrorMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

// Compared with <=, so the warning covers free space strictly below 1,000,000,000 bytes, the 1 GB
// its text names.
constexpr qint64 lowDiskBytes = 999'999'999;
constexpr qint64 diskWarningInterval = 600; // seconds

QByteArray idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUtf8();
}

} // namespace

DictationController::DictationController(DictationEnvironment env, QObject *parent)
    : QObject(parent)
    , m_env(std::move(env))
{
    // One reveal per take: start() arms this timer anew, and cancelSideTasks() stops it if the
    // take ends first.
    m_revealTimer.setSingleShot(true);
    m_clockTimer.setInterval(250);
    connect(&m_clockTimer, &QTimer::timeout, this, &DictationController::tick);
}

DictationController::~DictationController() = default;

// The setters here store the value before they emit, so a slot that reads the controller sees the
// new state. An unchanged value emits nothing, which lets callers set without comparing first.
void DictationController::setPhase(DictationPhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

void DictationController::setPartialText(const QString &text)
{
    if (m_partialText == text)
        return;
    m_partialText = text;
    Q_EMIT partialTextChanged(text);
}

void DictationController::setElapsed(double seconds)
{
    if (m_elapsed == seconds)
        return;
    m_elapsed = seconds;
    Q_EMIT elapsedChanged(seconds);
}

void DictationController::setShowLivePreview(bool show)
{
    if (m_showLivePreview == show)
        return;
    m_showLivePreview = show;
    Q_EMIT showLivePreviewChanged(show);
}

// Time since startedAt without the pauses, the one still running included. With now 100, startedAt
// 80, pausedTotal 3 and pausedAt 95 the running pause is 5, so the result is 100 - 80 - 8 = 12,
// and it stays 12 until the take resumes. Never negative.
double DictationController::recordedSeconds(const Session &session) const
{
    const double now = m_env.uptime();
    const double pause = session.pausedAt ? now - *session.pausedAt : 0;
    return std::max(0.0, now - session.startedAt - (session.pausedTotal + pause));
}

std::optional<QString> DictationController::refusal() const
{
    // Only a local model that is not installed refuses a take. One that is installed but not ready
    // yet gets a notice in start() and the take goes on.
    if (m_env.settings->sttEngine() == STTEngine::local && !m_env.isLocalModelInstalled())
        return DictationError::of(DictationError::Kind::modelNotReady).message();
    return std::nullopt;
}

QCoro::Task<> DictationController::start(TakeDestination destination)
{
    // The phase stays idle through the microphone request, so m_isStarting is what keeps a second
    // start() out in that time. Every return below that still has a controller must clear it, or
    // no later take could begin.
    if (m_phase != DictationPhase::idle || m_isStarting)
        co_return;
    m_isStarting = true;
    // The controller may be destroyed while this coroutine is suspended; after an await no member
    // may be touched before this pointer is checked.
    const QPointer<DictationController> self(this);
    m_env.pasteWatcher->flush();
    if (destination.kind == TakeDestination::Kind::paste)
        m_env.pasteWatcher->prepare();

    if (refusal()) {
        qCInfo(Log::app(), "Dictation not started: the local speech model is not installed");
        if (m_env.settings->onboardingDone()) {
            m_env.toasts->showError(DictationError::of(DictationError::Kind::modelNotReady));
            m_env.openModels();
        } else {
            // The models page is not on screen yet: the guide's own step is.
            m_env.toasts->showErrorMessage(tr("Model lokalny nie jest gotowy. Wróć przyciskiem "
                                              "„Wstecz” do kroku „Model” i pobierz go."));
        }
        m_isStarting = false;
        co_return;
    }
    if (m_env.settings->sttEngine() == STTEngine::local) {
        if (!m_env.isLocalModelReady())
            m_env.toasts->showInfo(tr("Model lokalny jeszcze się przygotowuje. Jeśli to możliwe, "
                                      "tym razem użyję chmury."));
    }
    if (const auto free = m_env.availableDiskBytes(); free && *free <= lowDiskBytes) {
        const QDateTime now = m_env.now();
        // At most one warning in ten minutes: after one at 10:00:00, a start at 10:09:59 (599 s)
        // is silent and one at 10:10:00 warns again. The take itself goes on either way.
        if (!m_lastDiskWarning || m_lastDiskWarning->secsTo(now) >= diskWarningInterval) {
            m_lastDiskWarning = now;
            m_env.toasts->showErrorMessage(tr("Na dysku zostało mniej niż 1 GB. Zwolnij miejsce, "
                                              "inaczej nagrania i model mogą przestać działać."));
        }
    }
    auto permission = m_env.requestMicrophone();
    const bool granted = co_await permission;
    if (!self)
        co_return;
    if (!granted) {
        m_env.toasts->showAction(tr("Brak dostępu do mikrofonu. Włącz go w Ustawieniach "
                                    "systemowych."),
                                 tr("Otwórz ustawienia"), std::nullopt,
                                 m_env.openMicrophoneSettings);
        m_isStarting = false;
        co_return;
    }
    const std::optional<QString> device = m_env.resolveInput();
    if (!device) {
        m_env.toasts->showError(DictationError::noMicrophone(m_env.isLidClosed()));
        m_isStarting = false;
        co_return;
    }
    Session session;
    session.id = QUuid::createUuid();
    session.buffer = std::make_shared<SampleBuffer>(960'000);
    session.filePath = m_env.recordingPath(session.id);
    session.destination = destination;
    // The paste target is taken now, at the start, and handed to the delivery at the end of the
    // take.
    if (destination.kind == TakeDestination::Kind::paste)
        session.target = m_env.output->pasteTarget();
    // Provisional: the clock is set again once the capture runs, so the time the device takes to
    // open does not count as recording.
    session.startedAt = m_env.uptime();
    // The session and the phase are in place before the capture is awaited, so that stop() and
    // cancel() already have a take to act on while the device opens.
    m_session = session;
    setPhase(DictationPhase::recording);
    setPartialText({});
    setElapsed(0);
    setShowLivePreview(m_env.settings->livePreview());
    m_env.setEscapeArmed(true);

    const QUuid id = session.id;
    try {
        Log::Interval interval(Log::IntervalName::dictationStart);
        auto starting = m_env.capture->start(*device, session.filePath, session.buffer);
        co_await starting;
    } catch (...) {
        if (!self)
            co_return;
        const QString message = userMessage(std::current_exception());
        qCCritical(Log::audio(), "Capture start failed: %s", qUtf8Printable(message));
        // If the take is no longer live, whoever ended it has done the cleaning up, and the
        // capture's failure is only logged.
        if (isLive(id)) {
            m_session.reset();
            m_env.setEscapeArmed(false);
            setPhase(DictationPhase::idle);
            m_env.toasts->showErrorMessage(message);
        }
        m_isStarting = false;
        co_return;
    }
    if (!self)
        co_return;
    // A take cancelled or stopped while the capture was starting gets no timers, preview or engine
    // feed here.
    if (isLive(id) && m_phase == DictationPhase::recording) {
        m_session->startedAt = m_env.uptime();
        // performStop() counts clock time only when this is set; without it a take stopped before
        // the capture ran is not mistaken for a silent input.
        m_session->isCapturing = true;
        qCInfo(Log::app(), "Dictation %s started", idText(id).constData());
        // The timer outlives the take. Without this the connections of earlier takes would pile
        // up, and each timeout would call reveal() once for every one of them.
        m_revealTimer.disconnect();
        connect(&m_revealTimer, &QTimer::timeout, this, [this, id] { reveal(id); });
        // The cue, the widget and the mute wait 150 ms, so a take ended sooner than that passes
        // without them; performStop() then shows the widget itself if the take is long enough.
        m_revealTimer.start(150);
        m_clockTimer.start();
        if (m_env.settings->aiEnabled())
            m_env.enhancer->prewarm(); // runs on by itself; its result does not matter
        // The preview needs the local model ready, whichever engine will transcribe the finished
        // take.
        if (m_env.settings->livePreview() && m_env.isLocalModelReady())
            startPreview(id, session.buffer);
        if (m_env.prepareTake)
            m_session->engineFeed = m_env.prepareTake(session.buffer);
    }
    m_isStarting = false;
}

// The id is the one captured when the timer was armed, so a timeout cannot reveal a take other
// than its own. A paused take is still revealed.
void DictationController::reveal(QUuid id)
{
    if (!isLive(id) || (m_phase != DictationPhase::recording && m_phase != DictationPhase::paused))
        return;
    m_env.sounds->play(SoundCue::Start);
    m_env.widget->show();
    m_env.systemMute->muteIfEnabled(220ms);
}

void DictationController::tick()
{
    // While paused this goes on running, but recordedSeconds() then stands still, so setElapsed()
    // emits nothing new.
    if (!m_session || (m_phase != DictationPhase::recording && m_phase != DictationPhase::paused))
        return;
    setElapsed(recordedSeconds(*m_session));
}

void DictationController::startPreview(QUuid id, std::shared_ptr<SampleBuffer> buffer)
{
    // The stream belongs to the controller until cancelSideTasks() stops and drops it. The lambda
    // carries the take's id, so a text that arrives late is compared with the live take in
    // showPreview().
    m_preview =
        m_env.livePreview->updates(std::move(buffer), m_env.settings->transcriptionLanguage());
    connect(m_preview.get(), &LivePreviewStream::update, this,
            [this, id](const QString &text) { showPreview(id, text); });
}

void DictationController::showPreview(const QUuid &id, const QString &text)
{
    // Texts that arrive while paused are dropped, not held back.
    if (isLive(id) && m_phase == DictationPhase::recording)
        setPartialText(text);
}

// Ends what runs beside a recording: the pending reveal, the clock and the preview. Harmless when
// none of them is active, so performStop() and both ways of aborting call it unconditionally.
void DictationController::cancelSideTasks()
{
    m_revealTimer.stop();
    m_clockTimer.stop();
    if (m_preview) {
        m_preview->stop();
        m_preview.reset();
    }
}

// Only asks: the running stop notices the token at its next check after an await. Forgetting the
// task here also keeps a later stop() from joining it.
void DictationController::cancelStop()
{
    if (!m_stopTask)
        return;
    m_stopTask->cancel.request_stop();
    m_stopTask.reset();
}

// Acts only in the recording and paused phases; in any later phase the capture is left alone.
void DictationController::togglePause()
{
    if (!m_session)
        return;
    const double now = m_env.uptime();
    if (m_phase == DictationPhase::paused) {
        m_env.capture->setPaused(false);
        // The finished pause moves into pausedTotal and pausedAt is emptied in the same step, so
        // that recordedSeconds() does not count it twice. Paused at 95 and resumed at 98 adds 3.
        if (m_session->pausedAt)
            m_session->pausedTotal += now - *std::exchange(m_session->pausedAt, std::nullopt);
        setPhase(DictationPhase::recording);
    } else if (m_phase == DictationPhase::recording) {
        m_env.capture->setPaused(true);
        m_session->pausedAt = now;
        setPhase(DictationPhase::paused);
    }
}

QCoro::Task<> DictationController::cancel()
{
    if (m_phase == DictationPhase::idle && !m_session)
        co_return;
    qCInfo(Log::app(), "Dictation cancelled in phase %s",
           qUtf8Printable(dictationPhaseName(m_phase)));
    // The stop goes first, before the await below, so a transcription or enhancement that ends
    // meanwhile finds its token set and does not deliver.
    cancelStop();
    cancelSideTasks();
    // Taken out before the await: from here stop() and togglePause() find no session. The phase
    // stays as it was until the capture has been aborted, which keeps start() from opening a new
    // take over the old one.
    const std::optional<Session> session = std::exchange(m_session, std::nullopt);
    const QPointer<DictationController> self(this);
    auto abort = m_env.capture->abort();
    co_await abort;
    if (!self)
        co_return;
    // The recording is deleted only after the abort has been awaited; the copy taken above still
    // knows its path.
    if (session)
        removeFile(session->filePath);
    m_env.systemMute->restore();
    m_env.widget->hide();
    m_env.setEscapeArmed(false);
    setPhase(DictationPhase::idle);
    setPartialText({});
}

// The counterpart of cancel() for quitting. It awaits nothing, as the event loop may not run again
// to resume a coroutine.
void DictationController::abortForTermination()
{
    // Comes before the idle check, so the mute is lifted even when no take is running.
    m_env.systemMute->restore();
    if (m_phase == DictationPhase::idle && !m_session)
        return;
    qCInfo(Log::app(), "Dictation aborted by quit in phase %s",
           qUtf8Printable(dictationPhaseName(m_phase)));
    cancelStop();
    cancelSideTasks();
    const std::optional<Session> session = std::exchange(m_session, std::nullopt);
    m_env.capture->abortSynchronously();
    if (session)
        removeFile(session->filePath);
    m_env.widget->hide();
    m_env.setEscapeArmed(false);
    setPhase(DictationPhase::idle);
}

QCoro::Task<> DictationController::stop()
{
    if (m_phase != DictationPhase::recording && m_phase != DictationPhase::paused)
        co_return;
    if (!m_session)
        co_return;
    const QUuid id = m_session->id;
    // A second stop() of the same take waits for the first instead of stopping the capture twice.
    // The local pointer keeps the task alive even if cancelStop() drops the member meanwhile.
    if (m_stopTask && m_stopTask->id == id) {
        auto joined = m_stopTask->task;
        co_await *joined;
        co_return;
    }
    std::stop_source cancel;
    // The session is passed by value, because m_session may be emptied while the stop is
    // suspended.
    auto task = std::make_shared<QCoro::Task<>>(performStop(*m_session, cancel.get_token()));
    m_stopTask = StopTask{id, cancel, task};
    const QPointer<DictationController> self(this);
    // The task starts running at the call and may have ended already, in which case there is
    // nothing to wait for.
    if (!task->isReady())
        co_await *task;
    // Cleared only if it is still this take's task: a cancel followed by a new take may have put
    // another one there.
    if (self && m_stopTask && m_stopTask->id == id)
        m_stopTask.reset();
}

QCoro::Task<> DictationController::performStop(Session session, std::stop_token cancel)
{
    // The first step, since it makes a repeated stop() return at its phase check and turns
    // togglePause() into a no-op.
    setPhase(DictationPhase::transcribing);
    cancelSideTasks();
    Log::Interval interval(Log::IntervalName::dictationStop);
    AppSettings &settings = *m_env.settings;
    if (settings.aiEnabled() && recordedSeconds(session) > longTakeSeconds)
        m_env.enhancer->prewarm(); // runs on by itself
    DictationRecord record;
    record.id = session.id;
    record.createdAt = m_env.now();
    record.audioFileName = QFileInfo(session.filePath).fileName();
    record.language = settings.transcriptionLanguage();
    if (session.destination.kind == TakeDestination::Kind::paste)
        m_env.output->prepareDelivery();

    // The clock counts from the moment the capture ran.
    const double clockSeconds = session.isCapturing ? recordedSeconds(session) : 0;
    double seconds = 0;
    TranscriptionResult result;
    std::exception_ptr failure;
    try {
        auto stopping = m_env.capture->stop();
        // The length the capture reports, not the clock's, decides from here on how long the take
        // was; clockSeconds, read before this await, serves only to recognise a silent input.
        seconds = co_await stopping;
        // Sound comes back as soon as the capture has ended, without waiting for the
        // transcription. If the stop throws, fail() restores it.
        m_env.systemMute->restore();
        throwIfStopped(cancel);
        record.audioDuration = seconds;
        // A source without a writer, suspended or dead delivers nothing while
        // the clock runs: that is a failed input, not a short take.
        if (seconds <= 0 && session.buffer->count() == 0 && clockSeconds >= minimumTakeSeconds) {
            // The status stays here; the user is told what it means.
            qCCritical(Log::audio(), "No audio captured in %.2f s of recording (status %d)",
                       clockSeconds, DictationError::noDataStatus);
            throw DictationError::silentInput();
        }
        // Too short to be meant as a dictation: nothing is transcribed, no message is shown and
        // the recording is deleted.
        if (seconds < minimumTakeSeconds) {
            qCInfo(Log::app(), "Dictation %s discarded: %.2f s", idText(session.id).constData(),
                   seconds);
            finishTake(session.id);
            removeFile(session.filePath);
            co_return;
        }
        // A stop within the 150 ms before the reveal has cancelled it, so the widget may not be on
        // screen yet while the transcription runs.
        if (!m_env.widget->isVisible())
            m_env.widget->show();
        CapturedAudio audio{session.id, session.filePath, session.buffer->snapshot(), seconds};
        auto transcribing = m_env.router->transcribe(std::move(audio), settings.sttEngine(),
                                                     settings.transcriptionLanguage(),
                                                     m_env.dictionary->data().vocabulary, cancel);
        result = co_await transcribing;
        throwIfStopped(cancel);
    } catch (...) {
        // The failure is carried out of the handler because co_await is not allowed inside a catch
        // block, and fail() has to be awaited.
        failure = std::current_exception();
    }
    if (failure) {
        auto failing = fail(session, record, failure, cancel);
        co_await failing;
        co_return;
    }
    record.modelName = result.modelName;
    record.transcriptionMs = result.ms;
    if (const auto notice = result.fallbackNotice())
        m_env.toasts->showInfo(*notice);

    // Looks at the raw transcript, before inline spellings are applied and the dictionary changes
    // it. When it returns true it has already finished the take and deleted the recording.
    if (learnedSpelling(session, result.text))
        co_return;
    const SpellingDetector::Result spelled = SpellingDetector::apply(result.text);
    const QString text =
        m_env.dictionary->processor().process(spelled.text, settings.transcriptionLanguage());
    // Tested after the processing, so a transcript that the processing reduces to nothing ends
    // here too: no paste, no history entry, no kept recording.
    if (text.isEmpty()) {
        m_env.toasts->showInfo(DictationError::of(DictationError::Kind::emptyResult).message());
        finishTake(session.id);
        removeFile(session.filePath);
        co_return;
    }
    record.text = text;
    // A take for a note goes in without AI. It is finished before the note is stored, so the
    // widget disappears and a new take can start while the store is still working.
    if (session.destination.kind != TakeDestination::Kind::paste) {
        m_env.sounds->play(SoundCue::Stop);
        finishTake(session.id);
        auto saving = saveToNote(session, text, seconds, result.modelName);
        co_await saving;
        co_return;
    }
    // The text to paste; record.text keeps the version without AI. A skipped or failed enhancement
    // leaves it as it is, so the user gets the plain transcript.
    QString delivered = text;
    if (settings.aiEnabled()) {
        const AIMode mode = settings.activeMode();
        if (Enhancer::shouldSkip(text, mode.kind)) {
            record.enhancementMode = mode.name;
            record.enhancementNote = tr("Za krótkie (3 słowa lub mniej)");
        } else {
            setPhase(DictationPhase::enhancing);
            EnhancementJob job;
            job.systemPrompt = CleanupPrompt::system(
                mode.prompt, m_env.dictionary->data().vocabulary, m_env.learning->promptContext());
            job.kind = mode.kind;
            job.deadline = mode.deadline();
            auto enhancing = m_env.enhancer->enhance(text, job);
            const EnhancementOutcome outcome = co_await enhancing;
            // No cleaning up here or at the later checks: the token is set by cancelStop(), whose
            // callers reset the session, the widget and the phase themselves.
            if (cancel.stop_requested())
                co_return;
            record.applyEnhancement(outcome, mode.name);
            if (const auto *enhanced = outcome.asEnhanced())
                delivered = enhanced->text;
            if (const auto *failed = outcome.asFailed()) {
                qCInfo(Log::enhancement(), "AI skipped: %s",
                       qUtf8Printable(failed->failure.errorDescription()));
                m_env.toasts->showInfo(tr("AI pominięte"));
            }
        }
    }
    // Counts the pasted text, which after an enhancement can have another number of words than
    // record.text.
    record.wordCount = WordCounter::count(delivered);
    m_env.sounds->play(SoundCue::Stop);
    // The widget goes before the text is sent, but the phase stays busy until finishTake(), so no
    // new take can begin in the middle of a delivery.
    m_env.widget->hide();
    m_env.setEscapeArmed(false);
    auto watching = m_env.pasteWatcher->willPaste();
    co_await watching;
    if (cancel.stop_requested())
        co_return;
    auto delivering = m_env.output->deliver(delivered, settings.outputSettings(), session.target);
    const OutputResult outcome = co_await delivering;
    if (cancel.stop_requested())
        co_return;
    // Remembered whatever the outcome of the delivery; learnedSpelling() looks in it for the word
    // that a following take spells out.
    m_lastDeliveredText = delivered;
    // Either flag must come with a failure text, which is shown as it is. Other failures lead to
    // the hint to paste by hand, and only a delivery without any failure is reported to the paste
    // watcher.
    if (outcome.focusLost || outcome.noWayToType) {
        m_env.toasts->showInfo(*outcome.failure);
    } else if (outcome.failure) {
        qCInfo(Log::output(), "Paste failed: %s", qUtf8Printable(*outcome.failure));
        m_env.toasts->showAction(tr("Skopiowano - naciśnij Ctrl+V"), tr("Włącz dostęp"),
                                 std::nullopt, m_env.openAccessibilitySettings);
    } else {
        m_env.pasteWatcher->didPaste(delivered);
    }
    finishTake(session.id);
    qCInfo(Log::app(), "Dictation %s done: %ld words, stt %ld ms", idText(session.id).constData(),
           long(record.wordCount), long(result.ms));
    persist(record, session.filePath);
    // Spellings said within the take are learned last, after the text has been delivered and the
    // record handed to persist().
    if (!spelled.spelled.isEmpty())
        m_env.learning->learn(spelled.spelled);
}

// Ends a take whose capture or transcription threw. What is kept depends on the destination: a
// history entry for a paste, a note with its audio for a new note, and no recording for a take
// meant to be appended.
QCoro::Task<> DictationController::fail(Session session, DictationRecord record,
                                        std::exception_ptr error, std::stop_token cancel)
{
    // The cancel that caused it has cleaned up already.
    if (isCancellation(error) || cancel.stop_requested() || !isLive(session.id))
        co_return;
    const QString message = userMessage(error);
    // The user reads what to do; the log keeps the failure's own code.
    qCCritical(Log::app(), "Dictation %s failed: %s (%s)", idText(session.id).constData(),
               qUtf8Printable(message), qUtf8Printable(errorLogText(error)));
    // The failure may have come from stopping the capture, before performStop() reached its own
    // restore.
    m_env.systemMute->restore();
    // A failed new note gets its message from saveFailedNote(), which also knows whether the
    // recording could be kept; showing one here would give the user two.
    if (session.destination.kind != TakeDestination::Kind::newNote)
        m_env.toasts->showErrorMessage(message);
    finishTake(session.id);
    record.status = DictationStatus::failed;
    // Kept as the catalogue's text: it reads in the language of the screen.
    const QString stored = storedMessage(error);
    record.errorMessage = stored;
    if (session.destination.kind == TakeDestination::Kind::paste) {
        persist(record, session.filePath);
        co_return;
    }
    auto saving = saveFailedNote(session, stored, record.audioDuration);
    co_await saving;
}

// A take that only spells a word of the take pasted before it teaches that
// spelling and ends here.
bool DictationController::learnedSpelling(const Session &session, const QString &transcript)
{
    // Needs a text delivered since the controller was made. Whenever a condition of this method
    // fails, it has changed nothing and the take goes on as ordinary dictation.
    if (session.destination.kind != TakeDestination::Kind::paste || !m_env.learning->isEnabled() ||
        !m_lastDeliveredText)
        return false;
    const std::optional<QString> letters = SpellingDetector::standaloneSpelling(transcript);
    if (!letters)
        return false;
    const std::optional<QString> word =
        SpellingDetector::closestWord(*m_lastDeliveredText, *letters, m_env.isRealWord);
    if (!word)
        return false;
    // The pair runs from the word as it was pasted to the spelled letters, cased after that word.
    m_env.learning->learn({{*word, SpellingDetector::cased(*letters, *word)}});
    qCInfo(Log::app(), "Dictation %s was a spelling of the previous take, not pasted",
           idText(session.id).constData());
    finishTake(session.id);
    removeFile(session.filePath);
    return true;
}

// Returns the controller to idle at the end of a take. With another take's session in place it
// does nothing, so a late ending cannot close a newer recording. With no session it still resets
// the widget, the Escape key and the phase.
void DictationController::finishTake(const QUuid &id)
{
    if (m_session) {
        if (m_session->id != id)
            return;
        m_session.reset();
    }
    m_env.widget->hide();
    m_env.setEscapeArmed(false);
    setPhase(DictationPhase::idle);
    setPartialText({});
}

void DictationController::persist(DictationRecord record, QString filePath)
{
    // Without history there is no entry to refer to the recording, so the file goes too.
    if (!m_env.settings->saveHistory() || !m_env.persistsHistory) {
        removeFile(filePath);
        return;
    }
    // Everything comes in as a parameter, not a capture: parameters are copied into the
    // coroutine's frame, while captures would vanish with the lambda when persist() returns.
    auto job = [](QPointer<DictationController> self, DictationRecord record,
                  QString filePath) -> QCoro::Task<> {
        // Copied before the first await, so the save can finish even if the controller is gone by
        // then; afterwards self is checked before each use.
        auto save = self->m_env.saveRecord;
        try {
            auto saving = save(record);
            co_await saving;
        } catch (...) {
            // Keep the audio: the take is not lost, only its history entry.
            qCCritical(Log::data(), "Saving dictation failed: %s, keeping its recording %s",
                       qUtf8Printable(userMessage(std::current_exception())),
                       qUtf8Printable(QFileInfo(filePath).fileName()));
            if (self)
                self->m_env.toasts->showErrorMessage(
                    tr("Nie udało się zapisać nagrania w historii."));
            co_return;
        }
        if (self)
            self->m_env.didSave();
    };
    job(this, std::move(record), std::move(filePath)); // runs on by itself
}

void DictationController::removeFile(const QString &path)
{
    QFile file(path);
    // A missing file is no error, as a take can end before anything was written. A failed removal
    // is only logged, since the take itself is over.
    if (!file.exists())
        return;
    if (!file.remove())
        qCDebug(Log::audio(), "Could not remove %s: %s", qUtf8Printable(QFileInfo(path).fileName()),
                qUtf8Printable(file.errorString()));
}

QCoro::Task<> DictationController::saveToNote(Session session, QString text, double duration,
                                              QString model)
{
    switch (session.destination.kind) {
    // performStop() delivers pasted takes itself and does not call this for them.
    case TakeDestination::Kind::paste:
        break;
    case TakeDestination::Kind::newNote: {
        auto saving = saveNewNote(session, text, duration, model);
        co_await saving;
        break;
    }
    case TakeDestination::Kind::appendToNote: {
        auto appending = appendToNote(session, text, model);
        co_await appending;
        break;
    }
    }
}

NoteRecord DictationController::newNote(const QUuid &id, const QString &body) const
{
    NoteRecord note;
    note.id = id;
    note.createdAt = m_env.now();
    // Copied rather than read from the clock again, so a new note has exactly equal creation and
    // update times.
    note.updatedAt = note.createdAt;
    note.body = body;
    note.language = m_env.settings->transcriptionLanguage();
    return note;
}

void DictationController::showNoteAction(const QString &message, const QUuid &id)
{
    // The action holds copies of the callback and the id, not the controller, so it stays valid
    // for as long as the toast does.
    m_env.toasts->showAction(message, tr("Otwórz"), std::nullopt,
                             [openNote = m_env.openNote, id] { openNote(id); });
}

// A note that could not be stored keeps its audio where it is and its text
// on the clipboard, so that nothing the user said is lost.
void DictationController::keepUnsavedTake(const char *logLine, const QString &reason,
                                          const QString &shown, const QString &text,
                                          const QString &audioPath)
{
    // The log line is a format with exactly one %s, filled with the reason. What the user sees
    // comes from `shown`, which may be another failure: saveFailedNote() logs why the note was not
    // kept but shows why the transcription failed.
    qCCritical(Log::data(), logLine, qUtf8Printable(reason));
    qCInfo(Log::data(), "Kept recording %s", qUtf8Printable(QFileInfo(audioPath).fileName()));
    QString kept = tr("Nagranie zachowano.");
    // A failed transcription has no text, and the clipboard is then left as it was.
    if (!text.isEmpty()) {
        m_env.output->copy(text);
        kept = tr("Nagranie zachowano, a tekst skopiowano do schowka.");
    }
    const QString reasonShown = StoredMessage::text(shown);
    // With no readable reason the sentence about the kept recording stands alone, without a
    // leading space.
    m_env.toasts->showErrorMessage(reasonShown.isEmpty() ? kept
                                                         : reasonShown + QLatin1Char(' ') + kept);
}

// The note takes the take's own id, the same one its audio path was asked for with. Only the file
// name is stored, not the folder.
NoteRecord DictationController::audioNote(const Session &session, const QString &body,
                                          const QString &audioPath, double duration) const
{
    NoteRecord note = newNote(session.id, body);
    note.audioFileName = QFileInfo(audioPath).fileName();
    note.audioDuration = duration;
    return note;
}

// The take file moved to the note's audio; the failure, when it could not be.
std::exception_ptr DictationController::adoptAudio(const Session &session,
                                                   const QString &audioPath) const
{
    try {
        NoteTake::adoptAudio(session.filePath, audioPath);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Hands the failure back as a value, so callers can test it after the await outside any handler.
// It uses no member after its await, which leaves the check for a destroyed controller to the
// caller.
QCoro::Task<DictationController::NoteStored> DictationController::storeNote(NoteRecord note)
{
    NoteStored stored;
    try {
        auto creating = m_env.createNote(note);
        co_await creating;
    } catch (...) {
        stored.failure = std::current_exception();
    }
    co_return stored;
}

QCoro::Task<> DictationController::saveNewNote(Session session, QString text, double duration,
                                               QString model)
{
    constexpr char failed[] = "Saving a voice note failed: %s";
    const QString audioPath = m_env.noteAudioPath(session.id);
    // The audio moves before the note is stored, so a stored note does not name a file that is
    // still elsewhere. If the move fails, no note is made and the recording is reported under its
    // old path.
    if (const std::exception_ptr moveFailure = adoptAudio(session, audioPath)) {
        const QString reason = userMessage(moveFailure);
        keepUnsavedTake(failed, reason, reason, text, session.filePath);
        co_return;
    }
    NoteRecord note = audioNote(session, text, audioPath, duration);
    note.transcriptModel = model;
    const QPointer<DictationController> self(this);
    auto storing = storeNote(note);
    const NoteStored stored = co_await storing;
    if (!self)
        co_return;
    if (stored.failure) {
        const QString reason = userMessage(stored.failure);
        // The move has succeeded by now, so the kept recording is the one at the note's path, no
        // longer at session.filePath.
        keepUnsavedTake(failed, reason, reason, text, audioPath);
        co_return;
    }
    m_env.noteSaved(note.id);
    showNoteAction(tr("Zapisano notatkę"), note.id);
    qCInfo(Log::app(), "Voice note %s saved", idText(note.id).constData());
}

QCoro::Task<> DictationController::appendToNote(Session session, QString text, QString model)
{
    constexpr char failed[] = "Appending to a note failed: %s";
    const QUuid target = session.destination.noteID;
    const QPointer<DictationController> self(this);
    std::optional<NoteRecord> changed;
    std::exception_ptr failure;
    try {
        auto modifying = m_env.modifyNote(
            target, [text](NoteRecord &note) { note.body = NoteTake::appending(text, note.body); });
        changed = co_await modifying;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const QString reason = userMessage(failure);
        keepUnsavedTake(failed, reason, reason, text, session.filePath);
        co_return;
    }
    // An appended take keeps no audio, once its text is safe.
    if (changed) {
        removeFile(session.filePath);
        m_env.noteSaved(target);
        co_return;
    }
    // No note was changed, because the target is gone, so the text becomes a note of its own. It
    // gets a fresh id and no audio, like any appended take.
    NoteRecord note = newNote(QUuid::createUuid(), text);
    note.transcriptModel = model;
    auto storing = storeNote(note);
    const NoteStored stored = co_await storing;
    if (!self)
        co_return;
    if (stored.failure) {
        const QString reason = userMessage(stored.failure);
        keepUnsavedTake(failed, reason, reason, text, session.filePath);
        co_return;
    }
    // Deleted only now that the text is stored; each failure above leaves the recording where it
    // was.
    removeFile(session.filePath);
    m_env.noteSaved(note.id);
    showNoteAction(tr("Tamtej notatki już nie było, więc tekst trafił do nowej."), note.id);
}

QCoro::Task<> DictationController::saveFailedNote(Session session, QString error, double duration)
{
    // Only a new note keeps a failed recording. For an appended take fail() has already shown the
    // error, and its file is removed here.
    if (session.destination.kind != TakeDestination::Kind::newNote) {
        removeFile(session.filePath);
        co_return;
    }
    constexpr char failed[] = "Keeping a failed voice note failed: %s";
    const QString audioPath = m_env.noteAudioPath(session.id);
    if (const std::exception_ptr moveFailure = adoptAudio(session, audioPath)) {
        keepUnsavedTake(failed, userMessage(moveFailure), error, {}, session.filePath);
        co_return;
    }
    // The body is empty and the audio stays attached; transcriptError holds the stored form of the
    // message, not the text shown on screen.
    NoteRecord note = audioNote(session, {}, audioPath, duration);
    note.transcriptError = error;
    const QPointer<DictationController> self(this);
    auto storing = storeNote(note);
    const NoteStored stored = co_await storing;
    if (!self)
        co_return;
    if (stored.failure) {
        keepUnsavedTake(failed, userMessage(stored.failure), error, {}, audioPath);
        co_return;
    }
    m_env.noteSaved(note.id);
    // This is the only message for a failed new note that could be stored, as fail() shows none
    // for this destination.
    showNoteAction(tr("Nie udało się przepisać notatki. Nagranie jest w Notatkach."), note.id);
}
