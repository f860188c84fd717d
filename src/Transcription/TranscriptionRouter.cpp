/*
 * Carries a take from captured audio to filtered text. transcribe() picks a path from the chosen
 * engine and the local model's state, awaits the cloud or local helper, and on a cloud STTError
 * may go on to the local one. Whichever engine answered, its text passes through
 * filterHallucination() before it is returned. The caller's stop token reaches both helpers and is
 * checked again between a failed upload and the local pass.
 */
#include "Transcription/TranscriptionRouter.h"

#include "App/Base/Log.h"
#include "Dictation/DictationError.h"
#include "Support/Race.h"
#include "Transcription/TranscriptionLog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <array>
#include <cmath>
#include <numeric>
#include <stop_token>

namespace {

// Root mean square below which a take counts as quiet, about -50 dB relative to an amplitude of
// 1.0. A take exactly at the limit counts as sound.
constexpr double silenceRMS = 0.003;

// Matched anywhere in the lower-cased text, so the phrases are lower-cased here too.
const std::array<QString, 4> &markerPhrases()
{
    static const std::array<QString, 4> phrases{
        QStringLiteral("Napisy stworzone przez społeczność Amara.org").toLower(),
        QStringLiteral("Dziękuję za uwagę").toLower(),
        QStringLiteral("Dziękuję za oglądanie").toLower(),
        QStringLiteral("Subtitles by").toLower(),
    };
    return phrases;
}

// Ordinary words that people do dictate, so they count only when they are the entire text. Entries
// must be lower case with no punctuation at the ends, the form the lookup uses.
const QSet<QString> &silenceOnlyLines()
{
    static const QSet<QString> lines{
        QStringLiteral("dziękuję"),
        QStringLiteral("dziękuję bardzo"),
        QStringLiteral("dzięki"),
        QStringLiteral("thank you"),
        QStringLiteral("thanks for watching"),
    };
    return lines;
}

// Sums in double, as the 0.0 start value makes it. The samples must not be empty, since 0/0 would
// give NaN; filterHallucination() checks that first.
double rootMeanSquare(const std::vector<float> &samples)
{
    const double sum =
        std::inner_product(samples.begin(), samples.end(), samples.begin(), 0.0, std::plus<>(),
                           [](float a, float b) { return static_cast<double>(a) * b; });
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Trims the ends only: "dziękuję!" becomes "dziękuję", while marks between words stay. Text made
// of punctuation alone becomes empty.
QString strippedOfPunctuation(const QString &text)
{
    const auto isEdge = [](QChar c) { return c.isPunct() || c.isSpace(); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEdge(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isEdge(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// 1500 ms reads "1.5 seconds".
QString describeWait(std::chrono::milliseconds wait)
{
    return QStringLiteral("%1 seconds").arg(static_cast<double>(wait.count()) / 1000.0);
}

} // namespace

TranscriptionRouter::TranscriptionRouter(std::shared_ptr<LocalTranscribing> local,
                                         std::function<bool()> localInstalled,
                                         std::function<bool()> localReady, CloudTranscribe cloud,
                                         std::chrono::milliseconds modelWait)
    : m_local(std::move(local))
    , m_localInstalled(std::move(localInstalled))
    , m_localReady(std::move(localReady))
    , m_cloud(std::move(cloud))
    , m_modelWait(modelWait)
{}

// The audio is taken by value and lives in this coroutine's frame, so the helpers can borrow it by
// reference while they are awaited here.
QCoro::Task<TranscriptionResult> TranscriptionRouter::transcribe(CapturedAudio audio,
                                                                 STTEngine engine,
                                                                 std::optional<QString> language,
                                                                 QStringList vocabulary,
                                                                 std::stop_token cancel)
{
    QElapsedTimer clock;
    clock.start();
    const Log::Interval interval("transcribe");

    // The cloud is lent only when the local model is installed but not ready. If it is not
    // installed, the take stays on the local path and ends there with modelNotReady.
    const bool lentCloud = engine == STTEngine::local && !m_localReady() && m_localInstalled();
    const bool cloudPath = engine == STTEngine::elevenLabs || lentCloud;

    TranscriptionResult result;
    if (!cloudPath) {
        auto local = transcribeLocally(audio, language, cancel);
        result.text = co_await local;
        result.modelName = QLatin1String(localModelName);
    } else {
        // The error is copied out of the handler because co_await is not allowed inside a catch
        // block, and the fallback has to await the local pass.
        std::optional<STTError> cloudError;
        try {
            auto cloud = transcribeCloud(audio, language, vocabulary, cancel);
            result.text = co_await cloud;
            result.modelName = QLatin1String(cloudModelName);
            result.cloudWhileLocalPrepares = lentCloud;
        } catch (const STTError &error) {
            cloudError = error;
        }
        if (cloudError) {
            // A take stopped while its upload was failing must not start a local pass.
            throwIfStopped(cancel);
            // A lent cloud that fails just returns the take to the engine the user chose, so it is
            // not marked as a fallback and gives no notice. When the cloud was the choice, the
            // error is either thrown wrapped, if there is no local model, or kept in the result.
            if (!lentCloud) {
                if (!m_localInstalled()) {
                    throw DictationError::stt(*cloudError);
                }
                qCCritical(Log::transcription(),
                           "ElevenLabs failed (%s), falling back to the local engine",
                           qUtf8Printable(cloudError->message()));
                result.usedFallback = true;
                result.fallbackError = cloudError;
            }
            auto local = transcribeLocally(audio, language, cancel);
            result.text = co_await local;
            result.modelName = QLatin1String(localModelName);
        }
    }

    if (result.cloudWhileLocalPrepares) {
        qCInfo(Log::transcription(), "Local model still preparing, the cloud did this take");
    }
    // Covers everything so far, including a failed upload and the wait for the local model.
    result.ms = clock.elapsed();
    result.text = filterHallucination(result.text, audio.samples);
    qCInfo(Log::transcription(), "Transcribed %.1f s with %s in %lld ms, fallback: %d",
           audio.duration, qUtf8Printable(result.modelName), static_cast<long long>(result.ms),
           result.usedFallback ? 1 : 0);
    co_return result;
}

QCoro::Task<QString> TranscriptionRouter::transcribeCloud(const CapturedAudio &audio,
                                                          std::optional<QString> language,
                                                          QStringList vocabulary,
                                                          std::stop_token cancel)
{
    QFile file(audio.fileURL);
    // An unreadable recording is reported as an STTError too, so it takes the same way to the
    // local engine as a failed upload; the local pass uses the samples, not the file.
    if (!file.open(QIODevice::ReadOnly)) {
        throw STTError::network(file.errorString());
    }
    STTRequest request;
    request.wav = file.readAll();
    request.fileName = audio.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav");
    request.model = QLatin1String(cloudModelName);
    request.language = std::move(language);
    request.vocabulary = std::move(vocabulary);
    request.audioSeconds = audio.duration;
    auto upload = m_cloud(std::move(request), cancel);
    const QString text = co_await upload;
    co_return text;
}

QCoro::Task<QString> TranscriptionRouter::transcribeLocally(const CapturedAudio &audio,
                                                            std::optional<QString> language,
                                                            std::stop_token cancel)
{
    if (!m_localInstalled()) {
        throw DictationError::of(DictationError::Kind::modelNotReady);
    }
    // The engine hears of a cancelled take, and of a wait that ran out.
    auto stop = std::make_shared<std::stop_source>();
    // Relays the caller's stop to the engine's own source for as long as this coroutine runs, and
    // at once if the stop was already requested. A separate source is needed because the time-out
    // below must also stop the engine, which the caller's token cannot do.
    const std::stop_callback bridge(cancel, [stop] { stop->request_stop(); });
    auto pass = m_local->transcribe(audio.samples, language, stop->get_token());
    // A ready model is awaited with no time limit; the limit is only for one still preparing.
    if (m_localReady()) {
        const QString text = co_await pass;
        co_return text;
    }
    const auto wait = m_modelWait;
    // When the wait runs out, the callback first asks the engine to stop, then supplies
    // modelPreparing as the error of the take.
    auto bounded = Race::within<QString>(
        std::move(pass), wait,
        [wait, stop] {
            stop->request_stop();
            qCCritical(Log::transcription(),
                       "Local model still preparing after %s, the take gives up",
                       qUtf8Printable(describeWait(wait)));
            return std::make_exception_ptr(
                DictationError::of(DictationError::Kind::modelPreparing));
        },
        cancel, m_local);
    const QString text = co_await bounded;
    co_return text;
}

QString TranscriptionRouter::filterHallucination(const QString &text,
                                                 const std::vector<float> &samples)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return {};
    }
    // With no samples there is no level to measure, so such a take is treated as quiet and the
    // phrases decide.
    if (!samples.empty() && rootMeanSquare(samples) >= silenceRMS) {
        return trimmed;
    }
    const QString lower = trimmed.toLower();
    const bool marked =
        std::any_of(markerPhrases().begin(), markerPhrases().end(),
                    [&lower](const QString &phrase) { return lower.contains(phrase); });
    if (!marked && !silenceOnlyLines().contains(strippedOfPunctuation(lower))) {
        return trimmed;
    }
    qCInfo(Log::transcription(), "Dropped a silence hallucination: %s",
           qUtf8Printable(Log::redacted(trimmed)));
    return {};
}
