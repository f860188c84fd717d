// A real checkpoint from the model hub, fetched by the model store's own
// download, on a human voice and on generated English and Polish speech.
// The files are kept in a cache (VELMORA_TEST_MODEL_CACHE, else
// ~/.cache/velmora-tests) that later runs seed the download from, so they
// are verified again, not fetched again. jfk.wav comes from the reference
// samples beside the checkout (VELMORA_REFERENCE_TARBALL names another
// place). Where the hub, the samples or espeak-ng are not there the test
// says which and skips, or fails when VELMORA_REQUIRE_REAL_MODEL=1 (CI).
#include "Audio/AudioDecoder.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/Whisper/HubDownload.h"
#include "Transcription/WhisperEngine.h"
#include "Transcription/WhisperModelFiles.h"
#include "Transcription/WordErrorRate.h"

#include "support/Await.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr char checkpoint[] = "openai/whisper-tiny";

bool required()
{
    return qEnvironmentVariable("VELMORA_REQUIRE_REAL_MODEL") == QLatin1String("1");
}

// Skips with `why`, or fails with it where the real model is required.
#define MISSING_REAL_PART(why)                                                                     \
    do {                                                                                           \
        if (required())                                                                            \
            FAIL() << (why);                                                                       \
        GTEST_SKIP() << (why);                                                                     \
    } while (false)

QString cacheFolder()
{
    const QString named = qEnvironmentVariable("VELMORA_TEST_MODEL_CACHE");
    const QString root = named.isEmpty() ? QDir::home().filePath(".cache/velmora-tests") : named;
    return QDir(root).filePath(QString::fromLatin1(checkpoint));
}

// The files the download writes, each with its name in the cache.
std::vector<std::pair<QString, QString>> modelFiles()
{
    std::vector<std::pair<QString, QString>> files;
    for (const QString &name : WhisperModelFiles::requiredModelFiles())
        files.emplace_back(QDir(WhisperModelFiles::modelFolder()).filePath(name), name);
    files.emplace_back(WhisperModelFiles::tokenizerFile(), QStringLiteral("tokenizer.json"));
    return files;
}

// Copies `from` over `to` through a temporary name, so that a reader never
// sees half a file.
void copyFile(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    const QString part = to + QStringLiteral(".copying");
    QFile::remove(part);
    if (QFile::copy(from, part)) {
        QFile::remove(to);
        QFile::rename(part, to);
    }
}

struct Utterance
{
    const char *name;
    const char *language;    // nullptr: detected
    const char *espeakVoice; // nullptr: jfk.wav of the reference samples
    const char *words;
    // transformers' own result for this checkpoint on the same audio (F32,
    // greedy), as a percentage of word errors; the bound adds ten points.
    double referencePercent;
};

void PrintTo(const Utterance &utterance, std::ostream *out)
{
    *out << utterance.name;
}

const Utterance utterances[] = {
    {"jfk_english", "en", nullptr,
     "And so my fellow Americans, ask not what your country can do for you, ask what you can do "
     "for your country.",
     0.0},
    {"jfk_detected", nullptr, nullptr,
     "And so my fellow Americans, ask not what your country can do for you, ask what you can do "
     "for your country.",
     0.0},
    // "The quick roundfax jumps ..."
    {"espeak_english", "en", "en-us",
     "The quick brown fox jumps over the lazy dog near the river bank.", 15.4},
    {"espeak_polish_weather", "pl", "pl", "Dzisiaj jest bardzo ładna pogoda.", 0.0},
    // "Polska jest piękny, krajemu środku Europy."
    {"espeak_polish_country", "pl", "pl", "Polska jest pięknym krajem w środku Europy.", 42.9},
};

class RealModelTest : public ::testing::TestWithParam<Utterance>
{
protected:
    static void SetUpTestSuite()
    {
        qputenv("VELMORA_WHISPER_REPOSITORY", checkpoint);
        // The references' words are F32's. The 8-bit forms were allowed on
        // the product's model; on tiny they change a word of a short Polish
        // sentence, which would hide what these cases are for: the weights,
        // the front end and the prompt.
        qputenv("VELMORA_WHISPER_INT8_PRODUCTS", "none");
        s_engine = std::make_unique<WhisperEngine>();
        s_failure = fetchModel(*s_engine);
        if (s_failure.isEmpty())
            s_failure = extractSamples();
    }
    static void TearDownTestSuite()
    {
        s_engine.reset();
        s_samples.reset();
        qunsetenv("VELMORA_WHISPER_REPOSITORY");
        qunsetenv("VELMORA_WHISPER_INT8_PRODUCTS");
    }

    // Seeds the download from the cache, runs the store's download and
    // preparation, and keeps what it verified. Empty, or what went wrong.
    static QString fetchModel(WhisperEngine &engine)
    {
        const QDir cache(cacheFolder());
        for (const auto &[path, name] : modelFiles())
            if (cache.exists(name))
                copyFile(cache.filePath(name), path);
        LocalModelStore store(engine);
        std::vector<double> fractions;
        QObject::connect(&store, &LocalModelStore::statusChanged, [&] {
            if (store.status().kind == LocalModelStore::Status::Kind::downloading)
                fractions.push_back(store.status().fraction);
        });
        TestAwait::run(store.download());
        // Files fetched whole that do not load are the engine's fault, never a skip.
        EXPECT_TRUE(!WhisperEngine::isDownloaded() ||
                    store.status() == LocalModelStore::Status::ready())
            << "the fetched checkpoint does not load: " << store.status().message.toStdString();
        if (store.status() != LocalModelStore::Status::ready())
            return QStringLiteral(
                       "%1 could not be fetched from the model hub at %2 and prepared: %3")
                .arg(QString::fromLatin1(checkpoint), Whisper::hubBaseUrl(),
                     store.status().message);
        for (std::size_t i = 1; i < fractions.size(); ++i)
            EXPECT_GE(fractions[i], fractions[i - 1]) << "progress went back";
        for (const auto &[path, name] : modelFiles())
            if (QFileInfo(cache.filePath(name)).size() != QFileInfo(path).size())
                copyFile(path, cache.filePath(name));
        return {};
    }

    static QString extractSamples()
    {
        const QString named = qEnvironmentVariable("VELMORA_REFERENCE_TARBALL");
        const QString tarball = named.isEmpty() ? QStringLiteral(VELMORA_REFERENCE_TARBALL) : named;
        if (!QFileInfo::exists(tarball))
            return QStringLiteral("the reference samples are not at %1").arg(tarball);
        s_samples = std::make_unique<TestSupport::ScratchDir>();
        QProcess tar;
        tar.start(QStringLiteral("tar"),
                  {QStringLiteral("-xzf"), tarball, QStringLiteral("-C"), s_samples->path(),
                   QStringLiteral("--wildcards"), QStringLiteral("*/samples/jfk.wav")});
        if (!tar.waitForFinished(120000) || tar.exitCode() != 0)
            return QStringLiteral("jfk.wav could not be extracted from %1").arg(tarball);
        return {};
    }

    static QString jfkPath()
    {
        return s_samples->file(QStringLiteral("whisper.cpp/samples/jfk.wav"));
    }

    // Speech of `utterance` as a WAV; empty when espeak-ng cannot make it.
    static QString spoken(const Utterance &utterance, const TestSupport::ScratchDir &folder)
    {
        const QString path = folder.file(QStringLiteral("%1.wav").arg(utterance.name));
        QProcess espeak;
        espeak.start(QStringLiteral("espeak-ng"),
                     {QStringLiteral("-v"), QString::fromLatin1(utterance.espeakVoice),
                      QStringLiteral("-s"), QStringLiteral("130"), QStringLiteral("-w"), path,
                      QString::fromUtf8(utterance.words)});
        if (!espeak.waitForFinished(60000) || espeak.exitStatus() != QProcess::NormalExit ||
            espeak.exitCode() != 0)
            return {};
        return path;
    }

    static inline std::unique_ptr<WhisperEngine> s_engine;
    static inline std::unique_ptr<TestSupport::ScratchDir> s_samples;
    static inline QString s_failure;
};

} // namespace

// The words a real voice and generated voices speak, as the product's final
// pass returns them, within ten points of the reference's word error rate.
TEST_P(RealModelTest, GivesTheSpokenWords)
{
    if (!s_failure.isEmpty())
        MISSING_REAL_PART(s_failure.toStdString());
    const Utterance &utterance = GetParam();
    const TestSupport::ScratchDir folder;
    QString audio = jfkPath();
    if (utterance.espeakVoice) {
        audio = spoken(utterance, folder);
        if (audio.isEmpty())
            MISSING_REAL_PART("espeak-ng could not speak the utterance (is it installed?)");
    }
    const AudioDecoder::Decoded decoded = AudioDecoder::decode16kMonoBlocking(audio);
    const std::optional<QString> language =
        utterance.language ? std::optional(QString::fromLatin1(utterance.language)) : std::nullopt;
    const QString text = TestAwait::run(s_engine->transcribe(decoded.samples, language));
    const std::optional<WordErrorRate> rate =
        WordErrorRate::compute(QString::fromUtf8(utterance.words), text);
    ASSERT_TRUE(rate);
    EXPECT_LE(rate->percent(), utterance.referencePercent + 10.0)
        << "heard: " << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(TinyCheckpoint, RealModelTest, ::testing::ValuesIn(utterances),
                         [](const auto &info) { return std::string(info.param.name); });
