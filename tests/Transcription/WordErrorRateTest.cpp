/*
 * Checks how a transcript is scored against a reference text and how a benchmark runs one
 * recording through an engine. The scoring tests compare edit counts with hand-worked figures or
 * with fullTable, a plain quadratic table that acts as the oracle for the banded computation. The
 * benchmark tests drive ModelBenchmark::run to completion through TestAwait::run, using an engine
 * built by Bench around a FakeLocalEngine. Together they pin down the order of a run: language
 * check, decoding, model load, transcription.
 */
#include "Audio/AudioDecoder.h"
#include "Audio/AudioDecoderError.h"
#include "FakeLocalEngine.h"
#include "Transcription/ModelBenchmark.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QJsonDocument>

#include "support/Await.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(WordErrorRate, countsEditsOverNormalisedWords)
{
    struct Case
    {
        const char *reference;
        const char *hypothesis;
        WordErrorRate expected;
        double percent;
    };
    // Expected counts read substitutions, deletions, insertions, reference words. The percentage
    // is edits over reference words, so it can pass 100: "a" against "b c d" is (1 + 2) / 1 = 300.
    // An apostrophe inside a word does not split it, so "don't" against "don t" costs a
    // substitution and an insertion.
    const Case cases[] = {
        {"Ala ma kota", "ala ma kota.", {0, 0, 0, 3}, 0.0},
        {"Zażółć gęślą jaźń", "zazolc gesla jazn", {0, 0, 0, 3}, 0.0},
        {"Łódź", "LODZ", {0, 0, 0, 1}, 0.0},
        {"a b c", "a x c", {1, 0, 0, 3}, 33.3},
        {"a b", "b", {0, 1, 0, 2}, 50.0},
        {"", "a b", {0, 0, 2, 0}, 100.0},
        {"", "", {0, 0, 0, 0}, 0.0},
        {"a b c", "", {0, 3, 0, 3}, 100.0},
        {"a", "b c d", {1, 0, 2, 1}, 300.0},
        {"don't stop", "don t stop", {1, 0, 1, 2}, 100.0},
        {"'tak' powiedział", "tak, powiedział!", {0, 0, 0, 2}, 0.0},
        {"dobrze-źle", "dobrze zle", {0, 0, 0, 2}, 0.0},
        {"Jest 15 kotów", "jest piętnaście kotów", {1, 0, 0, 3}, 33.3},
        {"jeden dwa trzy cztery pięć sześć",
         "jeden trzy cztery piec szesc siedem",
         {0, 1, 1, 6},
         33.3},
        {"to jest test", "to nie jest test", {0, 0, 1, 3}, 33.3},
        {"a a a", "a", {0, 2, 0, 3}, 66.7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.reference << " | " << c.hypothesis);
        const WordErrorRate wer = *WordErrorRate::compute(QString::fromUtf8(c.reference),
                                                          QString::fromUtf8(c.hypothesis));
        EXPECT_EQ(wer, c.expected) << wer.substitutions << "/" << wer.deletions << "/"
                                   << wer.insertions << "/" << wer.words;
        // Comparing with 33.3 or 66.7 as doubles works only because percent() rounds to one
        // decimal; an unrounded third would differ.
        EXPECT_DOUBLE_EQ(wer.percent(), c.percent);
    }
}

// The whole table of edits, with the back-trace that prefers a match or
// substitution, then a deletion: what the banded computation must equal.
WordErrorRate fullTable(const QStringList &r, const QStringList &h)
{
    const std::size_t n = std::size_t(r.size()), m = std::size_t(h.size());
    // cell[i][j] holds the fewest edits that turn the first i reference words into the first j
    // hypothesis words. The extra row and column stand for empty prefixes, reachable by deletions
    // or insertions alone.
    std::vector<std::vector<int>> cell(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = 0; i <= n; ++i)
        cell[i][0] = int(i);
    for (std::size_t j = 0; j <= m; ++j)
        cell[0][j] = int(j);
    // Table indices count words while list indices start at 0, hence the - 1; call it only with i
    // and j above 0.
    const auto cost = [&](std::size_t i, std::size_t j) { return r[i - 1] == h[j - 1] ? 0 : 1; };
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j)
            cell[i][j] =
                std::min({cell[i - 1][j] + 1, cell[i][j - 1] + 1, cell[i - 1][j - 1] + cost(i, j)});
    WordErrorRate result{0, 0, 0, int(n)};
    std::size_t i = n, j = m;
    while (i > 0 || j > 0) {
        // The order of these branches decides how ties are split, so it has to agree with
        // compute(). For "a b" against "b c" the distance is 2 either way: the diagonal, tried
        // first, gives two substitutions, whereas insertion, match, deletion would give one
        // insertion and one deletion.
        if (i > 0 && j > 0 && cell[i][j] == cell[i - 1][j - 1] + cost(i, j)) {
            result.substitutions += cost(i, j);
            --i;
            --j;
        } else if (i > 0 && (j == 0 || cell[i][j] == cell[i - 1][j] + 1)) {
            ++result.deletions;
            --i;
        } else {
            // Here j is above 0: with j at 0 the loop condition leaves i above 0, and the deletion
            // branch has taken that case.
            ++result.insertions;
            --j;
        }
    }
    return result;
}

TEST(WordErrorRate, theBandedComputationEqualsTheWholeTable)
{
    // The fixed seed and plain modulo, rather than a library distribution, keep the sequence the
    // same on every run, so a failing round can be reproduced by its number.
    std::mt19937 random(71);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Few distinct words, so that ties are many.
        const auto word = [&random] { return QString(QChar(char16_t(u'a' + random() % 4))); };
        QStringList reference;
        for (int i = int(random() % 120); i > 0; --i)
            reference.append(word());
        QStringList hypothesis = reference;
        // Every third round makes up to 79 edits and the others at most 5, so both distant and
        // nearly equal texts reach the banded computation.
        for (int edits = int(random() % (round % 3 == 0 ? 80 : 6)); edits > 0; --edits) {
            // An empty list must not reach the modulo, which would divide by zero; position 0 is
            // still valid for an insertion.
            const qsizetype at = hypothesis.isEmpty() ? 0 : qsizetype(random() % hypothesis.size());
            switch (random() % 3) {
            case 0:
                hypothesis.insert(at, word());
                break;
            case 1:
                if (!hypothesis.isEmpty())
                    hypothesis.removeAt(at);
                break;
            default:
                if (!hypothesis.isEmpty())
                    hypothesis[at] = word();
            }
        }
        if (reference.isEmpty() || hypothesis.isEmpty())
            continue;
        // The words are single lower-case letters, so normalising leaves them unchanged and both
        // computations see the same lists.
        const auto banded = WordErrorRate::compute(reference.join(u' '), hypothesis.join(u' '));
        ASSERT_TRUE(banded.has_value());
        EXPECT_EQ(*banded, fullTable(reference, hypothesis));
    }
}

TEST(WordErrorRate, textsTooLongAndFarApartAreRefusedNotComputed)
{
    const QString reference = QStringLiteral("a b c d e f g h ").repeated(100);
    const QString unlike = QStringLiteral("x y z ").repeated(300);
    // The third argument limits the work. 800 reference words against 900 make a table of 720,000
    // cells, so a limit of 10,000 yields nullopt while 10 million is enough.
    EXPECT_EQ(WordErrorRate::compute(reference, unlike, 10'000), std::nullopt);
    EXPECT_TRUE(WordErrorRate::compute(reference, unlike, 10'000'000).has_value());
    // Alike texts need only a narrow band: far fewer comparisons.
    EXPECT_TRUE(WordErrorRate::compute(reference, reference + QStringLiteral(" i"), 30'000));
}

// A short transcript against a long reference of other words: every
// transcript word is a substitution, the rest of the reference is missing.
// The band then spans the whole transcript, and each row of the table costs
// the transcript's words, not the band's nominal width.
TEST(WordErrorRate, aShortTranscriptAgainstALongUnrelatedReference)
{
    constexpr int referenceWords = 400'000;
    QString reference;
    reference.reserve(referenceWords * 8);
    for (int i = 0; i < referenceWords; ++i)
        reference += QStringLiteral("slowo%1 ").arg(i % 5000);
    const QString transcript = QStringLiteral("zupelnie inny tekst nagrania ").repeated(10);
    // No limit is passed, so the default has to admit this table of 40 × 400,000 = 16 million
    // cells.
    const auto rate = WordErrorRate::compute(reference, transcript);
    ASSERT_TRUE(rate.has_value());
    EXPECT_EQ(*rate, (WordErrorRate{40, referenceWords - 40, 0, referenceWords}));
    const auto reversed = WordErrorRate::compute(transcript, reference);
    ASSERT_TRUE(reversed.has_value());
    // Swapping the texts turns deletions into insertions and makes the 40 transcript words the
    // divisor.
    EXPECT_EQ(*reversed, (WordErrorRate{40, 0, referenceWords - 40, 40}));
}

TEST(WordErrorRate, tokens)
{
    // Dashes separate words, quotes around a word are dropped, an inner apostrophe stays, and a
    // bare pair of quotes yields no token. Letters are lower-cased and lose their diacritics;
    // digits are kept.
    EXPECT_EQ(WordErrorRate::tokens(QStringLiteral("  Don't—STOP, 'tak'  ''  ŁÓDŹ 3D!")),
              (QStringList{QStringLiteral("don't"), QStringLiteral("stop"), QStringLiteral("tak"),
                           QStringLiteral("lodz"), QStringLiteral("3d")}));
    EXPECT_EQ(WordErrorRate::tokens(QStringLiteral("Привет, мир")),
              (QStringList{QStringLiteral("привет"), QStringLiteral("мир")}));
    EXPECT_TRUE(WordErrorRate::tokens(QStringLiteral(" ... - ")).isEmpty());
}

TEST(WordErrorRate, percentRoundsHalvesAwayFromZero)
{
    EXPECT_DOUBLE_EQ((WordErrorRate{1, 0, 0, 8}).percent(), 12.5);
    // 6.25 tells the rounding rules apart: half to even would give 6.2.
    EXPECT_DOUBLE_EQ((WordErrorRate{1, 0, 0, 16}).percent(), 6.3); // 6.25
    // With no reference words there is nothing to divide by, so any insertion counts as 100
    // percent.
    EXPECT_DOUBLE_EQ((WordErrorRate{0, 0, 1, 0}).percent(), 100.0);
}

// -- The benchmark over an engine ---------------------------------------------

struct Bench
{
    Bench()
    {
        const std::vector<float> samples(32000, 0.25f); // 2 s
        TestSupport::writeFile(file, AudioDecoder::wavData16k(samples));
    }

    // Both callables capture this, so the Bench must outlive the engine and any task started from
    // it.
    ModelBenchmark::Engine engine(std::chrono::milliseconds loadTime)
    {
        return {[this, loadTime]() -> QCoro::Task<> {
                    // Counted before the failure check, so a load that throws is counted too.
                    ++loads;
                    if (loadFails) {
                        throw std::runtime_error("load failed");
                    }
                    auto sleep = QCoro::sleepFor(loadTime);
                    co_await sleep;
                },
                [this](std::vector<float> samples, std::optional<QString> language) {
                    return local.transcribe(std::move(samples), language, {});
                }};
    }

    TestSupport::ScratchDir scratch;
    // Initialised from scratch, which must therefore be declared first; the constructor body then
    // writes to this path.
    QString file = scratch.file(QStringLiteral("bench.wav"));
    FakeLocalEngine local;
    int loads = 0;
    bool loadFails = false;
};

TEST(ModelBenchmark, reportOfOneRun)
{
    Bench bench;
    bench.local.finalAnswer = {QStringLiteral("Ala ma psa"), 200ms};
    // Atomic so that the count holds even if the footprint is sampled on another thread.
    std::atomic<int> footprintCalls = 0;
    const auto footprint = [&footprintCalls]() -> std::optional<qint64> {
        // Baseline 100 MiB, then 300 MiB while working, 120 MiB at the end.
        const int call = footprintCalls++;
        if (call == 0) {
            return 100 * 1048576LL;
        }
        return call < 3 ? 300 * 1048576LL : 120 * 1048576LL;
    };
    const ModelBenchmark::Report report =
        TestAwait::run(ModelBenchmark::run(bench.file, QStringLiteral("Ala ma kota"),
                                           QStringLiteral("pl"), bench.engine(50ms), footprint));

    EXPECT_EQ(report.file, QUrl::fromLocalFile(bench.file));
    EXPECT_DOUBLE_EQ(report.durationSeconds, 2.0);
    EXPECT_EQ(report.language, QStringLiteral("pl"));
    EXPECT_EQ(report.model, QStringLiteral("whisper-large-v3-turbo"));
    EXPECT_EQ(report.text, QStringLiteral("Ala ma psa"));
    EXPECT_GE(report.loadMs, 45); // timers may fire a little early
    EXPECT_GE(report.ms, 180);
    // Computed from the measured time, because that varies between runs; exactly 200 ms over 2 s
    // would give 0.1.
    EXPECT_DOUBLE_EQ(report.rtf, ModelBenchmark::realTimeFactor(report.ms, 2.0));
    EXPECT_EQ(report.peakMemoryMB, 300);
    // Peak minus baseline, 300 - 100. Using the last reading of 120 would give 20.
    EXPECT_EQ(report.memoryDeltaMB, 200);
    EXPECT_EQ(report.wer, (WordErrorRate{1, 0, 0, 3}));
    EXPECT_EQ(bench.local.lastSamples, 32000u);
    EXPECT_EQ(bench.local.lastLanguage, QStringLiteral("pl"));

    const QJsonObject json =
        QJsonDocument::fromJson(QJsonDocument(report.toJson()).toJson()).object();
    EXPECT_EQ(json.value(QStringLiteral("text")).toString(), QStringLiteral("Ala ma psa"));
    EXPECT_EQ(json.value(QStringLiteral("language")).toString(), QStringLiteral("pl"));
    EXPECT_EQ(json.value(QStringLiteral("peakMemoryMB")).toInt(), 300);
    EXPECT_EQ(
        json.value(QStringLiteral("wer")).toObject().value(QStringLiteral("substitutions")).toInt(),
        1);
    EXPECT_EQ(json.value(QStringLiteral("wer")).toObject().value(QStringLiteral("words")).toInt(),
              3);
}

TEST(ModelBenchmark, absentLanguageAndReferenceAndAFallingFootprint)
{
    Bench bench;
    std::atomic<int> calls = 0;
    const auto footprint = [&calls]() -> std::optional<qint64> {
        // Only the baseline has a value; with no later reading the growth is reported as 0.
        return (calls++ == 0) ? std::optional<qint64>(500 * 1048576LL) : std::nullopt;
    };
    const auto report = TestAwait::run(
        ModelBenchmark::run(bench.file, std::nullopt, std::nullopt, bench.engine(0ms), footprint));
    EXPECT_EQ(report.language, std::nullopt);
    EXPECT_EQ(report.wer, std::nullopt);
    EXPECT_EQ(report.memoryDeltaMB, 0);
    EXPECT_FALSE(report.toJson().contains(QStringLiteral("language")));
    EXPECT_FALSE(report.toJson().contains(QStringLiteral("wer")));

    // An empty QString is still a reference, unlike nullopt, so the run is scored and both
    // transcript words count as insertions.
    const auto empty =
        TestAwait::run(ModelBenchmark::run(bench.file, QString(), std::nullopt, bench.engine(0ms)));
    EXPECT_EQ(empty.wer, (WordErrorRate{0, 0, 2, 0})); // "tekst lokalny" against nothing
}

TEST(ModelBenchmark, rejectsLanguagesBeforeDecoding)
{
    Bench bench;
    for (const char *code : {"PL", "ja", "", "pl "}) {
        SCOPED_TRACE(code);
        try {
            // The path does not exist, so decoding first would raise a decoder error, which the
            // handler below does not catch.
            TestAwait::run(ModelBenchmark::run(QStringLiteral("/nonexistent.wav"), std::nullopt,
                                               QString::fromLatin1(code), bench.engine(0ms)));
            ADD_FAILURE() << "accepted";
        } catch (const ModelBenchmark::Failure &failure) {
            EXPECT_EQ(failure.description(),
                      QStringLiteral("Unknown language code: ") + QLatin1String(code));
        }
    }
    EXPECT_EQ(bench.loads, 0);
}

TEST(ModelBenchmark, failuresPassThrough)
{
    Bench bench;
    EXPECT_THROW(TestAwait::run(ModelBenchmark::run(bench.scratch.file(QStringLiteral("none.wav")),
                                                    std::nullopt, std::nullopt, bench.engine(0ms))),
                 AudioDecoderError);
    // The file is decoded before the model is loaded, so an unreadable recording costs no load.
    EXPECT_EQ(bench.loads, 0);
    bench.loadFails = true;
    EXPECT_THROW(TestAwait::run(ModelBenchmark::run(bench.file, std::nullopt, std::nullopt,
                                                    bench.engine(0ms))),
                 std::runtime_error);
    EXPECT_EQ(bench.local.transcribeCalls, 0);
}

TEST(ModelBenchmark, realTimeFactor)
{
    // 1.234 s over 10 s is 0.1234, rounded to three decimals.
    EXPECT_DOUBLE_EQ(ModelBenchmark::realTimeFactor(1234, 10.0), 0.123);
    // A zero duration gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(ModelBenchmark::realTimeFactor(500, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(ModelBenchmark::realTimeFactor(2000, 1.0), 2.0);
}

} // namespace
