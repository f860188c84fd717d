#include "Dictation/DictationController.h"

#include "App/AppSettings.h"
#include "App/Log.h"
#include "Audio/SampleBuffer.h"
#include "Dictation/DictationError.h"
#include "Enhancement/CleanupPrompt.h"
#include "Enhancement/EnhancementOutcome.h"
#include "Enhancement/Enhancer.h"
#include "Text/DictionaryStore.h"
#include "Text/TextProcessor.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

constexpr qint64 lowDiskBytes = 999'999'999;
constexpr qint64 diskWarningInterval = 600; // seconds

QString describe(const std::exception &error)
{
    if (const auto *dictation = dynamic_cast<const DictationError *>(&error))
        return dictation->errorDescription();
    if (const auto *ai = dynamic_cast<const AIError *>(&error))
        return ai->errorDescription();
    return QString::fromUtf8(error.what());
}

} // namespace

DictationController::DictationController(DictationEnvironment env, QObject *parent)
    : QObject(parent)
    , m_env(std::move(env))
{
    m_revealTimer.setSingleShot(true);
    m_clockTimer.setInterval(250);
    connect(&m_clockTimer, &QTimer::timeout, this, &DictationController::tick);
}

DictationController::~DictationController()
{
    *m_alive = false;
}

void DictationController::setPhase(DictationPhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

QCoro::Task<> DictationController::start(TakeDestination destination)
{
    if (m_phase != DictationPhase::idle || m_isStarting)
        co_return;
    m_isStarting = true;
    const auto alive = std::weak_ptr<bool>(m_alive);
    m_env.pasteWatcher->flush();
    if (destination.kind == TakeDestination::Kind::paste)
        m_env.pasteWatcher->prepare();

    if (m_env.settings->sttEngine() == STTEngine::local) {
        if (!m_env.isLocalModelInstalled()) {
            m_env.toasts->showError(DictationError::of(DictationError::Kind::modelNotReady));
            m_env.openModels();
            m_isStarting = false;
            co_return;
        }
        if (!m_env.isLocalModelReady())
            m_env.toasts->showInfo(tr("Model lokalny jeszcze się przygotowuje. Jeśli to możliwe, "
                                      "tym razem użyję chmury."));
    }
    if (const auto free = m_env.availableDiskBytes(); free && *free <= lowDiskBytes) {
        const QDateTime now = m_env.now();
        if (!m_lastDiskWarning || m_lastDiskWarning->secsTo(now) >= diskWarningInterval) {
            m_lastDiskWarning = now;
            m_env.toasts->showErrorMessage(tr("Na dysku zostało mniej niż 1 GB. Zwolnij miejsce, "
                                              "inaczej nagrania i model mogą przestać działać."));
        }
    }
    auto permission = m_env.requestMicrophone();
    const bool granted = co_await permission;
    if (alive.expired())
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
    session.startedAt = m_env.uptime();
    m_session = session;
    setPhase(DictationPhase::recording);
    m_elapsed = 0;
    Q_EMIT elapsedChanged(0);
    m_env.setEscapeArmed(true);

    const QUuid id = session.id;
    try {
        Log::Interval interval(Log::IntervalName::dictationStart);
        auto starting = m_env.capture->start(*device, session.filePath, session.buffer);
        co_await starting;
    } catch (const std::exception &error) {
        if (alive.expired())
            co_return;
        qCCritical(Log::audio(), "Capture start failed: %s", qUtf8Printable(describe(error)));
        if (isLive(id)) {
            m_session.reset();
            m_env.setEscapeArmed(false);
            setPhase(DictationPhase::idle);
            m_env.toasts->showErrorMessage(describe(error));
        }
        m_isStarting = false;
        co_return;
    }
    if (alive.expired())
        co_return;
    if (isLive(id) && m_phase == DictationPhase::recording) {
        m_session->startedAt = m_env.uptime();
        qCInfo(Log::app(), "Dictation %s started",
               qUtf8Printable(id.toString(QUuid::WithoutBraces)));
        m_revealTimer.disconnect();
        connect(&m_revealTimer, &QTimer::timeout, this, [this, id] { reveal(id); });
        m_revealTimer.start(150);
        m_clockTimer.start();
        if (m_env.settings->aiEnabled()) {
            auto prewarm = m_env.enhancer->prewarm();
            Q_UNUSED(prewarm);
        }
    }
    m_isStarting = false;
}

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
    if (!m_session || (m_phase != DictationPhase::recording && m_phase != DictationPhase::paused))
        return;
    const double now = m_env.uptime();
    const double pause = m_session->pausedAt ? now - *m_session->pausedAt : 0;
    const double recorded =
        std::max(0.0, now - m_session->startedAt - (m_session->pausedTotal + pause));
    if (recorded != m_elapsed) {
        m_elapsed = recorded;
        Q_EMIT elapsedChanged(recorded);
    }
}

void DictationController::cancelSideTasks()
{
    m_revealTimer.stop();
    m_clockTimer.stop();
}

void DictationController::togglePause()
{
    if (!m_session)
        return;
    const double now = m_env.uptime();
    if (m_phase == DictationPhase::paused) {
        m_env.capture->setPaused(false);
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
    if (m_stopTask) {
        *m_stopTask->cancelled = true;
        m_stopTask.reset();
    }
    cancelSideTasks();
    const std::optional<Session> session = std::exchange(m_session, std::nullopt);
    const auto alive = std::weak_ptr<bool>(m_alive);
    auto abort = m_env.capture->abort();
    co_await abort;
    if (alive.expired())
        co_return;
    if (session)
        removeFile(session->filePath);
    m_env.systemMute->restore();
    m_env.widget->hide();
    m_env.setEscapeArmed(false);
    setPhase(DictationPhase::idle);
}

void DictationController::abortForTermination()
{
    m_env.systemMute->restore();
    if (m_phase == DictationPhase::idle && !m_session)
        return;
    qCInfo(Log::app(), "Dictation aborted by quit in phase %s",
           qUtf8Printable(dictationPhaseName(m_phase)));
    if (m_stopTask) {
        *m_stopTask->cancelled = true;
        m_stopTask.reset();
    }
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
    if (m_stopTask && m_stopTask->id == id) {
        auto joined = m_stopTask->task;
        co_await *joined;
        co_return;
    }
    auto cancelled = std::make_shared<bool>(false);
    auto task = std::make_shared<QCoro::Task<>>(performStop(*m_session, cancelled));
    m_stopTask = StopTask{id, cancelled, task};
    const auto alive = std::weak_ptr<bool>(m_alive);
    if (!task->isReady())
        co_await *task;
    if (!alive.expired() && m_stopTask && m_stopTask->id == id)
        m_stopTask.reset();
}

QCoro::Task<> DictationController::performStop(Session session, std::shared_ptr<bool> cancelled)
{
    setPhase(DictationPhase::transcribing);
    cancelSideTasks();
    Log::Interval interval(Log::IntervalName::dictationStop);
    AppSettings &settings = *m_env.settings;
    DictationRecord record;
    record.id = session.id;
    record.createdAt = m_env.now();
    record.audioFileName = QFileInfo(session.filePath).fileName();
    record.language = settings.transcriptionLanguage();

    double seconds = 0;
    TranscriptionResult result;
    std::optional<QString> failure;
    try {
        auto stopping = m_env.capture->stop();
        seconds = co_await stopping;
        if (*cancelled)
            co_return;
        m_env.systemMute->restore();
        record.audioDuration = seconds;
        if (seconds < minimumTakeSeconds) {
            qCInfo(Log::app(), "Dictation %s discarded: %.2f s",
                   qUtf8Printable(session.id.toString(QUuid::WithoutBraces)), seconds);
            finishTake(session.id);
            removeFile(session.filePath);
            co_return;
        }
        if (!m_env.widget->isVisible())
            m_env.widget->show();
        CapturedAudio audio{session.id, session.filePath, session.buffer->snapshot(), seconds};
        auto transcribing = m_env.router->transcribe(std::move(audio), settings.sttEngine(),
                                                     settings.transcriptionLanguage(),
                                                     m_env.dictionary->data().vocabulary);
        result = co_await transcribing;
    } catch (const std::exception &error) {
        if (*cancelled)
            co_return;
        m_env.systemMute->restore();
        failure = describe(error);
    }
    if (failure) {
        auto failing = fail(session, record, *failure, cancelled);
        co_await failing;
        co_return;
    }
    if (*cancelled)
        co_return;
    record.modelName = result.modelName;
    record.transcriptionMs = result.ms;
    if (const auto notice = result.fallbackNotice())
        m_env.toasts->showInfo(*notice);

    const SpellingDetector::Result spelled = SpellingDetector::apply(result.text);
    const QString text = cleaned(spelled.text);
    if (text.isEmpty()) {
        m_env.toasts->showInfo(DictationError::of(DictationError::Kind::emptyResult).message());
        finishTake(session.id);
        removeFile(session.filePath);
        co_return;
    }
    record.text = text;
    // Notes are the notes area's business; this take is pasted.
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
            if (*cancelled)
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
    record.wordCount = WordCounter::count(delivered);
    m_env.sounds->play(SoundCue::Stop);
    m_env.widget->hide();
    m_env.setEscapeArmed(false);
    auto watching = m_env.pasteWatcher->willPaste();
    co_await watching;
    if (*cancelled)
        co_return;
    auto delivering = m_env.output->deliver(delivered, settings.outputSettings());
    const OutputResult outcome = co_await delivering;
    if (*cancelled)
        co_return;
    m_lastDeliveredText = delivered;
    if (outcome.failure) {
        qCInfo(Log::output(), "Paste failed: %s", qUtf8Printable(*outcome.failure));
        m_env.toasts->showAction(tr("Skopiowano - naciśnij Ctrl+V"), tr("Włącz dostęp"),
                                 std::nullopt, m_env.openAccessibilitySettings);
    } else {
        m_env.pasteWatcher->didPaste(delivered);
    }
    finishTake(session.id);
    qCInfo(Log::app(), "Dictation %s done: %ld words, stt %ld ms",
           qUtf8Printable(session.id.toString(QUuid::WithoutBraces)), long(record.wordCount),
           long(result.ms));
    persist(record, session.filePath);
    if (!spelled.spelled.isEmpty())
        m_env.learning->learn(spelled.spelled);
}

QCoro::Task<> DictationController::fail(const Session &session, DictationRecord record,
                                        QString message, std::shared_ptr<bool> cancelled)
{
    if (*cancelled || !isLive(session.id))
        co_return;
    qCCritical(Log::app(), "Dictation %s failed: %s",
               qUtf8Printable(session.id.toString(QUuid::WithoutBraces)), qUtf8Printable(message));
    if (session.destination.kind != TakeDestination::Kind::newNote)
        m_env.toasts->showErrorMessage(message);
    finishTake(session.id);
    record.status = DictationStatus::failed;
    record.errorMessage = message;
    persist(record, session.filePath);
}

QString DictationController::cleaned(const QString &text) const
{
    const TextProcessor &processor = m_env.dictionary->processor();
    QString result = TextProcessor::stripTags(text);
    result = TextProcessor::removeFillers(result, processor.fillerPatterns);
    result = TextProcessor::collapseWhitespace(result);
    if (processor.paragraphs)
        result = TextProcessor::formatParagraphs(result, m_env.settings->transcriptionLanguage());
    for (const auto &replacement : processor.replacements) {
        if (replacement.pattern)
            result = replacement.pattern->replaceAll(result, replacement.replacementTemplate);
        else
            result.replace(replacement.trigger, replacement.replacement, Qt::CaseInsensitive);
    }
    return result;
}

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
}

void DictationController::persist(DictationRecord record, QString filePath)
{
    if (!m_env.settings->saveHistory() || !m_env.persistsHistory) {
        removeFile(filePath);
        return;
    }
    auto job = [](DictationController *self, std::weak_ptr<bool> alive, DictationRecord record,
                  QString filePath) -> QCoro::Task<> {
        auto save = self->m_env.saveRecord;
        try {
            auto saving = save(record);
            co_await saving;
        } catch (const std::exception &error) {
            // Keep the audio: the take is not lost, only its history entry.
            qCCritical(Log::data(), "Saving dictation failed: %s, keeping its recording %s",
                       qUtf8Printable(describe(error)),
                       qUtf8Printable(QFileInfo(filePath).fileName()));
            if (!alive.expired())
                self->m_env.toasts->showErrorMessage(
                    tr("Nie udało się zapisać nagrania w historii."));
            co_return;
        }
        if (!alive.expired())
            self->m_env.didSave();
    };
    auto task = job(this, m_alive, std::move(record), std::move(filePath));
    Q_UNUSED(task);
}

void DictationController::removeFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.remove())
        qCDebug(Log::audio(), "Could not remove %s: %s", qUtf8Printable(QFileInfo(path).fileName()),
                qUtf8Printable(file.errorString()));
}
