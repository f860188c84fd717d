/*
 * Turns recorded samples into text on the device and manages the model's download, loading and
 * deletion. A pass goes from transcribe, transcribeTimed or preview into run, which queues the
 * work on the engine's executor, and the segments come back through a filter that drops credits
 * and sound tags. One slot, m_busy, lets a single pass or deletion use the pipeline at a time:
 * acquire waits for it in order, and release hands it to the next waiter. A count of waiting final
 * passes in the shared block tells a running preview to stop. Each path that takes the slot must
 * release it on failure too.
 */
#include "Transcription/WhisperEngine.h"

#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "Audio/SampleBuffer.h"
#include "Dictation/DictationError.h"
#include "Meetings/WordTimings.h"
#include "Support/Cancellation.h"
#include "Transcription/ErrorMessage.h"
#include "Transcription/TakeFrames.h"
#include "Transcription/TranscriptionLog.h"
#include "Transcription/Whisper/HubDownload.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperTokenizer.h"
#include "Transcription/WhisperModelFiles.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <tuple>

namespace {

// Passes with fewer samples than this return no segments and never reach the model: 4,799 samples
// yield nothing, 4,800 are run.
constexpr std::size_t shortestPass = 4'800;     // 0.3 s
constexpr std::size_t longestPreview = 464'000; // 29 s
constexpr std::size_t windowSamples = 480'000;  // 30 s
constexpr double sampleRate = 16'000.0;

// Searched for anywhere in the segment, so a single hit drops the whole segment, including other
// words around the credit.
const QRegularExpression &creditPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("amara\\.org|napisy (?:stworzone|wykonane|przygotowane|zrobione)|"
                       "subtitles by|tłumaczenie i napisy"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Anchored at both ends: "[music]." and "(laughs)" match, "yes [music]" does not. The content is 1
// to 40 characters with no closing mark inside, so two tags in a row do not match here and are
// left to the last check in isKept.
const QRegularExpression &tagOnlyPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[\*\[\(][^\*\]\)]{1,40}[\*\]\)][.,!?]?$)"));
    return pattern;
}

// Round brackets are left out on purpose of matching only square brackets and asterisks: "yes
// (laughs)" keeps its parenthesis, while a segment that is only "(laughs)" falls to
// tagOnlyPattern.
const QRegularExpression &inlineTagPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"([\*\[][^\*\]]{1,40}[\*\]])"));
    return pattern;
}

const QRegularExpression &spaceRunPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\s{2,})"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Removing a tag leaves the spaces from both of its sides, so runs are collapsed afterwards: "so
// [noise] yes" becomes "so  yes" and then "so yes". Spaces at the ends can remain; text() trims
// them.
QString withoutTags(QString text)
{
    return text.replace(inlineTagPattern(), QString())
        .replace(spaceRunPattern(), QStringLiteral(" "));
}

// A segment is dropped when it is a subtitle credit, a lone sound tag, or
// nothing but tags and punctuation.
bool isKept(const QString &segmentText)
{
    const QString trimmed = segmentText.trimmed();
    if (creditPattern().match(trimmed).hasMatch() || tagOnlyPattern().match(trimmed).hasMatch())
        return false;
    // Catches what the anchored pattern lets through: "[noise] ... [noise]" shrinks to dots and
    // spaces, the two indexes meet, and the segment is dropped. One letter or digit is enough to
    // keep it.
    const QString rest = withoutTags(trimmed);
    qsizetype begin = 0, end = rest.size();
    auto trimmable = [](QChar c) { return c.isSpace() || c.isPunct(); };
    while (begin < end && trimmable(rest[begin]))
        ++begin;
    while (end > begin && trimmable(rest[end - 1]))
        --end;
    return end > begin;
}

// Reads a recording take's new samples every tick and hands them on.
class TakeFeeder : public QObject
{
public:
    using Hand = std::function<void(std::vector<float>)>;

    // The buffer must not be null. The timer is a member, so destroying the feeder ends the ticks,
    // and it needs an event loop on the thread that creates it.
    TakeFeeder(std::shared_ptr<SampleBuffer> buffer, Hand hand)
        : m_buffer(std::move(buffer))
        , m_hand(std::move(hand))
    {
        connect(&m_timer, &QTimer::timeout, this, &TakeFeeder::feed);
        m_timer.start(takeFeedTick);
    }

private:
    static constexpr std::chrono::milliseconds takeFeedTick{100};

    void feed()
    {
        // m_fed is the offset of the first sample not yet handed on. If the first tick brings
        // 1,600 samples, the next one asks from 1,600, so nothing is handed over twice.
        std::vector<float> samples = m_buffer->since(m_fed);
        if (samples.empty())
            return;
        m_fed += samples.size();
        m_hand(std::move(samples));
    }

    std::shared_ptr<SampleBuffer> m_buffer;
    Hand m_hand;
    QTimer m_timer;
    std::size_t m_fed = 0;
};

} // namespace

QString WhisperEngine::localizedDescription(const std::exception_ptr &error)
{
    return userMessage(error);
}

WhisperEngine::WhisperEngine(PipelineFactory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
{
    // An empty factory selects the real pipeline; passing one replaces how load() builds it and
    // leaves the rest of the engine unchanged.
    if (!m_factory)
        m_factory = [](const Whisper::PipelineConfiguration &configuration) {
            return std::shared_ptr<Whisper::Pipeline>(Whisper::createPipeline(configuration));
        };
}

WhisperEngine::~WhisperEngine() = default;

bool WhisperEngine::isDownloaded()
{
    return WhisperModelFiles::isComplete();
}

QString WhisperEngine::modelFolder()
{
    return WhisperModelFiles::modelFolder();
}

QString WhisperEngine::tokenizerFile()
{
    return WhisperModelFiles::tokenizerFile();
}

double WhisperEngine::downloadedShare()
{
    return WhisperModelFiles::downloadedShare();
}

QCoro::Task<void> WhisperEngine::download(Progress progress, std::stop_token stop)
{
    return download(std::move(progress), Whisper::defaultStallLimit, std::move(stop));
}

QCoro::Task<void> WhisperEngine::download(Progress progress, std::chrono::milliseconds stallLimit,
                                          std::stop_token stop)
{
    // mkpath also succeeds when the folder is already there, so a repeated download passes this
    // step.
    if (!QDir().mkpath(WhisperModelFiles::modelRoot()))
        throw Whisper::Error(
            QCoreApplication::translate("WhisperEngine", "Nie można utworzyć folderu modeli."),
            "Cannot create the model root");
    // Whatever happens next, the old marker no longer vouches for the files.
    WhisperModelFiles::removeMarker();
    std::vector<Whisper::HubFile> files;
    const QString repository = WhisperModelFiles::repository();
    const QString tokenizerRepository = WhisperModelFiles::tokenizerRepository();
    for (const QString &name : WhisperModelFiles::requiredModelFiles())
        files.push_back(
            {repository, QStringLiteral("main"), name, QDir(modelFolder()).filePath(name)});
    // The checkpoint's own copy of the same vocabulary where the hub does not
    // serve the tokenizer's repository (large-v3 answers 403 on some mirrors).
    files.push_back({tokenizerRepository, QStringLiteral("main"), QStringLiteral("tokenizer.json"),
                     tokenizerFile(), tokenizerRepository == repository ? QString() : repository});
    const std::vector<Whisper::HubFile> fetched = files;
    // The callback is held by a shared pointer, so copies of the wrapper call the same object. An
    // empty callback is allowed and skipped, and fractions outside the range are clamped: 1.02 is
    // reported as 1.0.
    const auto report = std::make_shared<Progress>(std::move(progress));
    std::function<void(double)> clamped = [report](double fraction) {
        if (*report)
            (*report)(std::clamp(fraction, 0.0, 1.0));
    };
    QCoro::Task<std::vector<Whisper::VerifiedFile>> fetching = Whisper::downloadHubFiles(
        Whisper::hubBaseUrl(), fetched, std::move(clamped), stallLimit, std::move(stop));
    const auto verified = co_await std::move(fetching);
    Whisper::WhisperTokenizer::load(
        tokenizerFile()); // a tokenizer that cannot be read is no download
    // The marker is written last, after the files have arrived and the tokenizer has parsed. A
    // throw at any earlier step leaves no marker, and isDownloaded() stays false.
    std::vector<WhisperModelFiles::Entry> entries;
    for (const Whisper::VerifiedFile &file : verified)
        entries.push_back({file.path, file.size, file.sha256});
    WhisperModelFiles::writeMarker(entries);
}

// Joins the kept segments with single spaces. The result is empty when there are no segments or
// when each one is filtered out, so callers must expect an empty string after a successful pass.
QString WhisperEngine::text(const std::vector<Whisper::Segment> &segments)
{
    QStringList kept;
    for (const Whisper::Segment &segment : segments) {
        if (!isKept(segment.text))
            continue;
        const QString cleaned = withoutTags(segment.text).trimmed();
        if (!cleaned.isEmpty())
            kept << cleaned;
    }
    return kept.join(u' ');
}

// Removes the whole model root: the files of any checkpoint stored there, partial downloads in it
// and the markers. A root that does not exist counts as success. It does not touch a loaded
// pipeline; deleteModel() unloads that first.
void WhisperEngine::deleteFiles()
{
    QDir root(WhisperModelFiles::modelRoot());
    if (root.exists() && !root.removeRecursively())
        throw Whisper::Error(
            QCoreApplication::translate("WhisperEngine", "Nie udało się usunąć plików modelu."),
            "Cannot remove the model root");
}

WhisperEngine::State WhisperEngine::state() const
{
    std::lock_guard lock(m_shared->stateLock);
    return m_shared->state;
}

// Takes the same lock as state(), because readers may be on other threads while the engine's own
// thread writes.
void WhisperEngine::setState(State state)
{
    std::lock_guard lock(m_shared->stateLock);
    m_shared->state = std::move(state);
}

// Concurrent callers share one load through m_loadTask. The token ends only this caller's wait;
// performLoad never sees it, so the others still get their result.
QCoro::Task<void> WhisperEngine::load(std::stop_token cancel)
{
    if (m_kit && state().kind == State::Kind::ready)
        co_return;
    // A load started during a deletion could bring the pipeline back after its files are gone, so
    // it is refused.
    if (m_deleting)
        throw DictationError(DictationError::Kind::modelNotReady);
    std::shared_ptr<EngineCompletion> shared = m_loadTask;
    if (!shared) {
        // The engine and the completion are passed as arguments, not captured: a coroutine's frame
        // keeps copies of its parameters, while the lambda object itself is gone once this
        // statement ends.
        auto done = std::make_shared<EngineCompletion>(this);
        m_loadTask = shared = done;
        // Runs to its end even when every caller stopped waiting.
        [](WhisperEngine *self, std::shared_ptr<EngineCompletion> completion) -> QCoro::Task<void> {
            std::exception_ptr failure;
            try {
                QCoro::Task<void> loading = self->performLoad();
                co_await std::move(loading);
            } catch (...) {
                failure = std::current_exception();
            }
            // Cleared before the waiters are told, so that a caller who retries after a failure
            // starts a new load and does not join the finished one.
            if (self->m_loadTask == completion)
                self->m_loadTask.reset();
            completion->finish(failure);
        }(this, done);
    }
    QCoro::Task<void> waiting = EngineCompletion::wait(shared, cancel);
    co_await std::move(waiting);
}

// Moves the state from loading to ready or failed, or to missing when the files are incomplete.
// Failures are thrown as well as stored, so the awaiting caller and any reader of state() both
// learn of them.
QCoro::Task<void> WhisperEngine::performLoad()
{
    if (!isDownloaded()) {
        setState(State::missing());
        throw DictationError(DictationError::Kind::modelNotReady);
    }
    setState(State::loading());
    QElapsedTimer timer;
    timer.start();
    Log::Interval interval("whisper.load");
    Whisper::PipelineConfiguration configuration{modelFolder(), tokenizerFile()};
    // This file lies beside the model root, not inside it, so deleting the model leaves it in
    // place.
    configuration.productChoiceFile =
        QDir(AppPaths::dataDirectory()).filePath(QStringLiteral("encoder-products.json"));
    // Copied so that the job on the executor uses its own factory and does not reach into the
    // engine from another thread.
    const PipelineFactory factory = m_factory;
    std::exception_ptr failure;
    try {
        QFuture<std::shared_ptr<Whisper::Pipeline>> creating =
            m_executor.run([factory, configuration] { return factory(configuration); });
        m_kit = co_await creating;
    } catch (...) {
        failure = std::current_exception();
    }
    interval.end();
    // A factory that returns null without throwing is a failure too; the state then carries an
    // empty message. Dropping m_kit makes the next final pass try the load again.
    if (failure || !m_kit) {
        m_kit.reset();
        const QString message = failure ? localizedDescription(failure) : QString();
        setState(State::failed(message));
        qCCritical(Log::transcription(), "Whisper load failed: %s", qUtf8Printable(message));
        if (failure)
            std::rethrow_exception(failure);
        throw Whisper::Error(message, "no pipeline");
    }
    setState(State::ready());
    qCInfo(Log::transcription(), "Whisper ready in %ld ms", static_cast<long>(timer.elapsed()));
}

// Takes the slot, waiting in line if it is held. Returning normally means the caller owns the slot
// and must call release() once; throwing means it owns nothing.
QCoro::Task<void> WhisperEngine::acquire(std::stop_token cancel)
{
    if (!m_busy) {
        m_busy = true;
        co_return;
    }
    auto waiter = std::make_shared<EngineCompletion>(this);
    m_waiters.push_back(waiter);
    bool cancelled = false;
    try {
        QCoro::Task<void> waiting = EngineCompletion::wait(waiter, cancel);
        co_await std::move(waiting);
    } catch (const CancelledError &) {
        cancelled = true;
    }
    if (cancelled) {
        // A waiter that gave up must leave the queue, or release() would hand the slot to someone
        // no longer there and later passes would wait forever.
        m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), waiter), m_waiters.end());
        throw CancelledError();
    }
    if (cancel.stop_requested()) { // handed the slot and cancelled at once
        // The caller sees only an exception and will not release, so the slot has to be passed on
        // here.
        release();
        throw CancelledError();
    }
}

void WhisperEngine::release()
{
    // With a waiter queued, m_busy is not cleared even briefly; otherwise a preview could slip in
    // ahead of a final pass that was already waiting.
    if (!m_waiters.empty()) {
        const std::shared_ptr<EngineCompletion> next = m_waiters.front();
        m_waiters.pop_front();
        next->finish(); // the slot passes straight on: busy stays set
        return;
    }
    m_busy = false;
}

std::unique_ptr<QObject> WhisperEngine::prepareTake(std::shared_ptr<SampleBuffer> buffer)
{
    if (!m_kit || state().kind != State::Kind::ready)
        return nullptr;
    std::shared_ptr<Whisper::TakeFrontEnd> take = m_kit->beginTake();
    if (!take)
        return nullptr;
    // Replaces any earlier take, so the next transcribe looks only at the newest one.
    m_take = take;
    // The feeder and the work it queued hold the take; the engine only
    // points at it, so a take given up lets go of everything.
    const QPointer<WhisperEngine> self(this);
    // The feeder may outlive the engine, hence the guarded pointer. Appending runs on the same
    // executor as the passes, and each queued job holds the take itself, so it stays valid if the
    // feeder is destroyed meanwhile.
    TakeFeeder::Hand hand = [self, take](std::vector<float> samples) {
        if (!self)
            return;
        QFuture<void> appending =
            self->m_executor.run([take, samples = std::move(samples)] { take->append(samples); });
        Q_UNUSED(appending);
    };
    return std::make_unique<TakeFeeder>(std::move(buffer), std::move(hand));
}

QCoro::Task<std::vector<Whisper::Segment>>
WhisperEngine::finalPass(std::vector<float> samples, std::optional<QString> language, bool words,
                         const char *label, std::stop_token cancel,
                         std::shared_ptr<Whisper::TakeFrontEnd> take)
{
    // Loads on demand, so a final pass may be the first use of the engine. This happens before the
    // pass is counted as pending.
    if (!m_kit) {
        QCoro::Task<void> loading = load(cancel);
        co_await std::move(loading);
    }
    {
        // Counted before asking for the slot, because a running preview stops only when it sees
        // this number above zero. It is lowered once the wait ends, whether the slot was won or
        // not.
        std::lock_guard lock(m_shared->pendingLock);
        ++m_shared->pendingFinals;
    }
    std::exception_ptr failure;
    try {
        QCoro::Task<void> acquiring = acquire(cancel);
        co_await std::move(acquiring);
    } catch (...) {
        failure = std::current_exception();
    }
    {
        std::lock_guard lock(m_shared->pendingLock);
        --m_shared->pendingFinals;
    }
    // acquire() failed, so there is no slot to give back.
    if (failure)
        std::rethrow_exception(failure);
    // Checked again because a deletion may have held the slot during the wait and dropped the
    // pipeline.
    if (!m_kit) {
        release();
        throw DictationError(DictationError::Kind::modelNotReady);
    }
    std::vector<Whisper::Segment> segments;
    try {
        // Returning true means carry on. It is called while the model decodes, so it reads only
        // its own copy of the token.
        Whisper::EarlyStop untilCancelled =
            [token = std::stop_token(cancel)](const Whisper::DecodingProgress &) {
                return !token.stop_requested();
            };
        QCoro::Task<std::vector<Whisper::Segment>> running =
            run(std::move(samples), language, words, true, m_kit, label, std::move(untilCancelled),
                std::move(take));
        segments = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // The slot is given back before the failure is rethrown, so a failed pass does not block the
    // next.
    release();
    if (failure)
        std::rethrow_exception(failure);
    // A cancelled run can end normally with only part of the segments; they are thrown away here
    // so that no caller takes them for the full text.
    if (cancel.stop_requested())
        throw CancelledError();
    co_return segments;
}

QCoro::Task<QString> WhisperEngine::transcribe(std::vector<float> samples,
                                               std::optional<QString> language,
                                               std::stop_token cancel)
{
    // A take fed while it recorded is for this pass alone, whatever it finds.
    std::shared_ptr<Whisper::TakeFrontEnd> take = std::exchange(m_take, {}).lock();
    QCoro::Task<std::vector<Whisper::Segment>> pass = finalPass(
        std::move(samples), language, false, "whisper.transcribe", cancel, std::move(take));
    const auto segments = co_await std::move(pass);
    co_return text(segments);
}

QCoro::Task<TimedTranscript> WhisperEngine::transcribeTimed(std::vector<float> samples,
                                                            std::optional<QString> language,
                                                            std::stop_token cancel)
{
    // Measured before the samples are moved away: 48,000 samples give 3.0 seconds.
    const double duration = static_cast<double>(samples.size()) / sampleRate;
    QCoro::Task<std::vector<Whisper::Segment>> pass =
        finalPass(std::move(samples), language, true, "whisper.meeting", cancel);
    const auto segments = co_await std::move(pass);
    QList<WordTimings::Timed> timed;
    for (const Whisper::Segment &segment : segments) {
        // Uses the same filter as text(), so a dropped credit leaves no word timings either. A
        // segment without timings still appears in the text.
        if (!isKept(segment.text) || !segment.words)
            continue;
        for (const Whisper::WordTiming &word : *segment.words)
            timed.append(
                {word.word, static_cast<double>(word.start), static_cast<double>(word.end)});
    }
    co_return TimedTranscript{text(segments), WordTimings::words(timed, duration)};
}

// Returns an empty string at once when the model is not ready or the slot is taken. It neither
// loads the model nor waits.
QCoro::Task<QString> WhisperEngine::preview(std::vector<float> samples,
                                            std::optional<QString> language)
{
    if (!m_kit || state().kind != State::Kind::ready || m_busy)
        co_return QString();
    // Set directly, without acquire(): there is no suspension between the check above and this
    // line, so on the owning thread nothing can take the slot in between.
    m_busy = true;
    // Keeps the newest audio: of 480,000 samples the first 16,000 are dropped and the last 464,000
    // stay.
    if (samples.size() > longestPreview)
        samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(longestPreview));
    // The callback holds the shared block and not the engine, since it runs on the model's thread.
    const std::shared_ptr<Shared> shared = m_shared;
    std::vector<Whisper::Segment> segments;
    std::exception_ptr failure;
    try {
        Whisper::EarlyStop whileNoFinalWaits = [shared](const Whisper::DecodingProgress &) {
            std::lock_guard lock(shared->pendingLock);
            return shared->pendingFinals == 0;
        };
        QCoro::Task<std::vector<Whisper::Segment>> running =
            run(std::move(samples), language, false, false, m_kit, "whisper.preview",
                std::move(whileNoFinalWaits));
        segments = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    release();
    if (failure)
        std::rethrow_exception(failure);
    co_return text(segments);
}

// Does the work common to the three kinds of pass. It does not touch the slot: callers must hold
// it before the call and release it after.
QCoro::Task<std::vector<Whisper::Segment>>
WhisperEngine::run(std::vector<float> samples, std::optional<QString> language, bool words,
                   bool isFinal, std::shared_ptr<Whisper::Pipeline> pipeline, const char *label,
                   Whisper::EarlyStop shouldContinue, std::shared_ptr<Whisper::TakeFrontEnd> take)
{
    if (samples.size() < shortestPass)
        co_return {};
    QElapsedTimer timer;
    timer.start();
    Log::Interval interval(label);
    Whisper::DecodingOptions options;
    options.language = language;
    options.detectLanguage = !language.has_value();
    options.temperature = 0.0f;
    options.temperatureIncrement = 0.2f;
    // Five steps of 0.2 from 0.0 allow retries up to a temperature of 1.0.
    options.temperatureFallbacks = 5;
    options.sampleLength = 224;
    options.topK = 5;
    options.withoutTimestamps = false;
    options.wordTimestamps = words;
    options.compressionRatioThreshold = 2.4f;
    options.logProbThreshold = -1.0f;
    // Only previews get a no-speech threshold; a final pass leaves it unset.
    options.noSpeechThreshold = isFinal ? std::nullopt : std::optional<float>(0.6f);
    // Strictly greater: exactly 480,000 samples still count as one window and are not split.
    options.chunkByVoiceActivity = samples.size() > windowSamples;
    // Only the meeting's passes ask for word timings.
    const TakeFrames::Pass pass = words     ? TakeFrames::Pass::meeting
                                  : isFinal ? TakeFrames::Pass::dictation
                                            : TakeFrames::Pass::preview;
    options.encodeAudioOnly =
        TakeFrames::audioOnly(pass, static_cast<double>(samples.size()) / sampleRate);
    // Kept for the log line, as the samples are moved into the job next.
    const long count = static_cast<long>(samples.size());
    // Bundled behind one shared pointer so the audio is moved once and not copied with the
    // closure. The bundle also keeps the pipeline and the take alive until the job is done.
    auto job =
        std::make_shared<std::tuple<std::shared_ptr<Whisper::Pipeline>, std::vector<float>,
                                    Whisper::EarlyStop, std::shared_ptr<Whisper::TakeFrontEnd>>>(
            pipeline, std::move(samples), std::move(shouldContinue), std::move(take));
    QFuture<std::vector<Whisper::TranscriptionResult>> transcribing =
        m_executor.run([job, options] {
            auto &[kit, audio, stop, streamed] = *job;
            return kit->transcribeTake(audio, options, stop, streamed.get());
        });
    const auto results = co_await transcribing;
    qCDebug(Log::transcription(), "%s: %ld samples in %ld ms", label, count,
            static_cast<long>(timer.elapsed()));
    // Flattens the results in the order they came, so segments of split audio form one list.
    std::vector<Whisper::Segment> segments;
    for (const Whisper::TranscriptionResult &result : results)
        segments.insert(segments.end(), result.segments.begin(), result.segments.end());
    co_return segments;
}

// Waits for a load in progress, then for the slot, and only then unloads and removes the files. It
// is not counted as a pending final pass, so a running preview is not cut short for it.
QCoro::Task<void> WhisperEngine::deleteModel()
{
    // Set before the first wait, so no new load can begin while this one is awaited.
    m_deleting = true;
    if (const std::shared_ptr<EngineCompletion> loading = m_loadTask) {
        try {
            QCoro::Task<void> waiting = EngineCompletion::wait(loading, {});
            co_await std::move(waiting);
        } catch (...) {
            // How the load ended does not matter to a deletion.
        }
    }
    QCoro::Task<void> acquiring = acquire({});
    co_await std::move(acquiring);
    std::exception_ptr failure;
    try {
        if (m_kit) {
            const std::shared_ptr<Whisper::Pipeline> kit = m_kit;
            QFuture<void> unloading = m_executor.run([kit] { kit->unload(); });
            co_await unloading;
            // Dropped while the slot is still held, so a final pass next in line finds no pipeline
            // and fails with modelNotReady.
            m_kit.reset();
        }
        setState(State::missing());
        deleteFiles();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        qCInfo(Log::transcription(), "Whisper model unloaded and deleted");
    // Reached on failure as well; otherwise later passes would wait on the slot and loads would
    // stay refused.
    release();
    m_deleting = false;
    if (failure)
        std::rethrow_exception(failure);
}
