/*
 * Runs the model benchmark on two seconds of generated sound and checks the report it gives as
 * JSON. The sound goes out as a WAV file, and the benchmark reaches the engine through two
 * callbacks, one to load and one to transcribe. What the tiny model hears and how long it takes
 * are not fixed, so those fields are compared with the report itself or worked out again from it.
 */
#include "Audio/AudioDecoder.h"
#include "EngineTestSupport.h"
#include "Transcription/ModelBenchmark.h"
#include "Transcription/WhisperEngine.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The benchmark over the real engine with the tiny test model.
TEST(ModelBenchmarkEngine, reportOverTheTinyModel)
{
    EngineTestSupport::installTinyModel();
    WhisperEngine engine;
    const std::vector<float> audio = EngineTestSupport::syllables(2.0);
    TestSupport::ScratchDir scratch;
    const QString file = scratch.file(QStringLiteral("take.wav"));
    TestSupport::writeFile(file, AudioDecoder::wavData16k(audio));

    // Loaded ahead, as the developer command finds the model after a first run.
    TestAwait::run(engine.load());
    // Both callbacks hold the engine by reference, so it must live until the run has ended.
    const ModelBenchmark::Engine measured{
        [&engine] { return engine.load(); },
        [&engine](std::vector<float> samples, std::optional<QString> language) {
            return engine.transcribe(std::move(samples), language);
        }};
    const ModelBenchmark::Report report = TestAwait::run(
        ModelBenchmark::run(file, QStringLiteral("ala ma kota"), QStringLiteral("pl"), measured));
    // Written to text and parsed again, so the checks see what a reader of the printed report
    // would get.
    const QJsonObject json =
        QJsonDocument::fromJson(QJsonDocument(report.toJson()).toJson()).object();

    const QString text = json.value(QStringLiteral("text")).toString();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(text, report.text);
    EXPECT_EQ(json.value(QStringLiteral("model")).toString(),
              QStringLiteral("whisper-large-v3-turbo"));
    EXPECT_EQ(json.value(QStringLiteral("language")).toString(), QStringLiteral("pl"));
    EXPECT_EQ(json.value(QStringLiteral("file")).toString(), QUrl::fromLocalFile(file).toString());
    EXPECT_DOUBLE_EQ(json.value(QStringLiteral("durationSeconds")).toDouble(), 2.0);
    // The engine is already loaded, so the benchmark's own load has next to nothing to do.
    EXPECT_LT(json.value(QStringLiteral("loadMs")).toInteger(), 100);
    EXPECT_EQ(json.value(QStringLiteral("ms")).toInteger(), report.ms);
    EXPECT_DOUBLE_EQ(json.value(QStringLiteral("rtf")).toDouble(),
                     ModelBenchmark::realTimeFactor(report.ms, 2.0));
    EXPECT_GT(json.value(QStringLiteral("peakMemoryMB")).toInteger(), 0);
    // Zero is allowed, since the model was in memory before the run began.
    EXPECT_GE(json.value(QStringLiteral("memoryDeltaMB")).toInteger(), 0);
    // The reference has three words, so a rate exists and can be dereferenced.
    const WordErrorRate expected = *WordErrorRate::compute(QStringLiteral("ala ma kota"), text);
    const QJsonObject wer = json.value(QStringLiteral("wer")).toObject();
    EXPECT_EQ(wer.value(QStringLiteral("words")).toInt(), 3);
    EXPECT_EQ(wer.value(QStringLiteral("substitutions")).toInt(), expected.substitutions);
    EXPECT_EQ(wer.value(QStringLiteral("deletions")).toInt(), expected.deletions);
    EXPECT_EQ(wer.value(QStringLiteral("insertions")).toInt(), expected.insertions);
}

} // namespace
