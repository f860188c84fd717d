#include "App/Debug/DebugRunner.h"

#include "App/AppState.h"
#include "App/Settings/AppSettings.h"
#include "Audio/AudioDecoder.h"
#include "Audio/AudioDecoderError.h"
#include "Data/DictationRecord.h"
#include "Dictation/CapturedAudio.h"
#include "Enhancement/CleanupPrompt.h"
#include "Enhancement/EnhancementLog.h"
#include "Enhancement/Enhancer.h"
#include "Learning/SelfLearning.h"
#include "Support/AtomicFile.h"
#include "Support/ErrorText.h"
#include "Support/FreshFolder.h"
#include "Text/DictionaryStore.h"
#include "Text/SpellingDetector.h"
#include "Transcription/TranscriptionRouting.h"
#include "Transcription/WhisperEngine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QUuid>

namespace {

// The folder of the take's WAV, removed however the command ends.
class TakeFolder
{
public:
    TakeFolder()
        : m_path(makeFreshFolder(QDir::tempPath(), QStringLiteral("velmora-transcribe")))
    {}
    ~TakeFolder() { QDir(m_path).removeRecursively(); }
    TakeFolder(const TakeFolder &) = delete;
    TakeFolder &operator=(const TakeFolder &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

void writeWav(const QString &path, const std::vector<float> &samples)
{
    if (const auto failure = writeFileAtomically(path, AudioDecoder::wavData16k(samples)))
        throw AudioDecoderError(AudioDecoderError::Kind::CannotWrite, *failure);
}

QJsonArray spellings(const QList<SpellingDetector::Spelled> &found)
{
    QJsonArray array;
    for (const SpellingDetector::Spelled &spelled : found)
        array.append(QJsonObject{{QStringLiteral("heard"), spelled.heard},
                                 {QStringLiteral("spelled"), spelled.spelled}});
    return array;
}

// The AI step's outcome, as a dictation record keeps it.
QCoro::Task<DictationRecord> rewrite(AppState &state, QString text)
{
    const AIMode mode = state.settings().activeMode();
    EnhancementJob job;
    job.systemPrompt = CleanupPrompt::system(mode.prompt, state.dictionary().data().vocabulary,
                                             state.selfLearning().promptContext());
    job.kind = mode.kind;
    job.deadline = mode.deadline();
    auto enhancing = state.enhancer().enhance(std::move(text), job);
    const EnhancementOutcome outcome = co_await enhancing;
    if (const auto *failed = outcome.asFailed())
        qCInfo(Log::enhancement(), "AI skipped in --transcribe: %s",
               qUtf8Printable(failed->failure.userMessage()));
    DictationRecord record;
    record.applyEnhancement(outcome, mode.name);
    co_return record;
}

} // namespace

QCoro::Task<int> DebugRunner::transcribe(DebugCommand::Transcribe command)
{
    AppSettings &settings = m_state.settings();
    std::optional<QString> language = settings.transcriptionLanguage();
    if (command.language)
        language = *command.language == QLatin1String("auto") ? std::nullopt : command.language;
    const STTEngine engine = command.engine.value_or(settings.sttEngine());
    QElapsedTimer clock;
    clock.start();

    QString failureText;
    try {
        auto decoding = AudioDecoder::decode16kMono(command.url.toLocalFile());
        AudioDecoder::Decoded decoded = co_await decoding;
        const TakeFolder folder;
        const QUuid id = QUuid::createUuid();
        const QString wav =
            folder.path() + QLatin1Char('/') + id.toString(QUuid::WithoutBraces) + ".wav";
        writeWav(wav, decoded.samples);
        if (engine == STTEngine::local) {
            auto loading = m_state.localEngine()->load();
            co_await loading;
        }
        const double duration = decoded.duration;
        CapturedAudio audio{id, wav, std::move(decoded.samples), duration};
        auto transcribing = m_state.router()->transcribe(std::move(audio), engine, language,
                                                         m_state.dictionary().data().vocabulary);
        const TranscriptionResult result = co_await transcribing;

        const SpellingDetector::Result spelled = SpellingDetector::apply(result.text);
        const QString text = m_state.dictionary().processor().process(spelled.text, language);
        QJsonObject report{
            {QStringLiteral("text"), text},
            {QStringLiteral("rawText"), result.text},
            {QStringLiteral("spelled"), spellings(spelled.spelled)},
            {QStringLiteral("enhancedText"), QJsonValue::Null},
            {QStringLiteral("modelName"), result.modelName},
            {QStringLiteral("transcriptionMs"), result.ms},
            {QStringLiteral("enhancementMs"), QJsonValue::Null},
            {QStringLiteral("durationSeconds"), decimal(duration, 2)},
            {QStringLiteral("usedFallback"), result.usedFallback},
        };
        if (command.ai) {
            auto rewriting = rewrite(m_state, text);
            const DictationRecord enhancement = co_await rewriting;
            report.insert(QStringLiteral("enhancedText"), orNull(enhancement.enhancedText));
            report.insert(QStringLiteral("enhancementMs"), orNull(enhancement.enhancementMs));
            report.insert(QStringLiteral("enhancementMode"), *enhancement.enhancementMode);
            if (enhancement.enhancementModel)
                report.insert(QStringLiteral("enhancementModel"), *enhancement.enhancementModel);
            if (enhancement.enhancementNote)
                report.insert(QStringLiteral("enhancementNote"), *enhancement.enhancementNote);
        }
        report.insert(QStringLiteral("totalMs"), clock.elapsed());
        emit(report);
        co_return 0;
    } catch (const AudioDecoderError &error) {
        failureText = error.kind() == AudioDecoderError::Kind::CannotWrite
                          ? QStringLiteral("Nie udało się zapisać pliku WAV: ") + error.payload()
                          : error.message();
    } catch (...) {
        failureText = errorUserText(std::current_exception());
    }
    emit(DebugRunner::error(failureText));
    co_return 1;
}
