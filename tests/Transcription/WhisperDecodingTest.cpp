// Decoding rules driven by scripted logits instead of a network.
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/WhisperDecoding.h"
#include "Transcription/Whisper/WhisperPipeline.h"

#include "support/TestSupport.h"

#include "Transcription/Whisper/WhisperError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Whisper;

namespace {

// Softmax gives minus infinity a probability of zero, and equal infinities compare equal, so a
// masked token can be recognised with ==.
constexpr float forbidden = -std::numeric_limits<float>::infinity();

// Logits from a script of (attempt, tokens fed so far) -> logits of the last.
class ScriptedDecoder : public WindowDecoder
{
public:
    using Script = std::function<std::vector<float>(int attempt, const std::vector<int> &fed)>;
    explicit ScriptedDecoder(Script script)
        : m_script(std::move(script))
    {}

    // Counts a new attempt only when tokens were fed since the last reset, so a reset before the
    // very first feed leaves the number at 0.
    void reset() override
    {
        if (!m_fed.empty())
            ++m_attempt;
        m_fed.clear();
    }
    // Returns one row of logits per token, joined end to end. The script runs after each token is
    // added, so the row of the first prompt token sees a size of 1 and the row of the last one
    // sees the full prompt.
    std::vector<float> feed(std::span<const int> tokens) override
    {
        std::vector<float> all;
        for (const int token : tokens) {
            m_fed.push_back(token);
            const std::vector<float> row = m_script(m_attempt, m_fed);
            all.insert(all.end(), row.begin(), row.end());
        }
        return all;
    }
    int attempts() const { return m_attempt + 1; }

private:
    Script m_script;
    std::vector<int> m_fed;
    int m_attempt = 0;
};

// A single token's logits come back out of order, as a screened session's
// may: refining restores what is not masked. Every read the decoding makes
// must come after a refine.
class RefiningDecoder : public ScriptedDecoder
{
public:
    using ScriptedDecoder::ScriptedDecoder;
    // Negating turns the best token into the worst, so a choice made before refine() comes out
    // wrong and the test notices.
    std::vector<float> feed(std::span<const int> tokens) override
    {
        std::vector<float> all = ScriptedDecoder::feed(tokens);
        m_exact.clear(); // several tokens come exact
        if (tokens.size() != 1)
            return all;
        m_exact = all;
        for (float &value : all)
            value = -value;
        return all;
    }
    // Masked entries stay at minus infinity; writing their exact values back would undo the rules
    // already applied.
    void refine(std::vector<float> &logits) override
    {
        ++refines;
        // m_exact is empty after a feed of several tokens, whose logits were exact from the start.
        // The call has been counted all the same.
        if (m_exact.size() != logits.size())
            return;
        for (std::size_t i = 0; i < logits.size(); ++i)
            if (logits[i] != forbidden)
                logits[i] = m_exact[i];
    }
    int refines = 0;

private:
    std::vector<float> m_exact;
};

class WhisperDecodingTest : public ::testing::Test
{
protected:
    // The order matters: the tokenizer is read from the files written first, the special ids need
    // the tokenizer and the generation config, and the prompt needs those ids. The prompt is for
    // Polish with timestamps.
    void SetUp() override
    {
        TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"));
        tokenizer = std::make_unique<WhisperTokenizer>(
            WhisperTokenizer::load(scratch.file("tokenizer.json")));
        special = SpecialTokens::from(*tokenizer, scratch.file("model/generation_config.json"),
                                      TinyWhisper::vocabularySize(), nullptr);
        vocab = static_cast<std::size_t>(TinyWhisper::vocabularySize());
        prompt = promptTokens(special, *special.languageId("pl"), false);
    }
    std::vector<float> flat(float value = 0.0f) const { return std::vector<float>(vocab, value); }
    // Turns a timestamp index into its token id. One index is 0.02 s, so ts(50) is 1.0 s and
    // ts(120) is 2.4 s.
    int ts(int index) const { return special.timestampBegin + index; }

    TestSupport::ScratchDir scratch;
    std::unique_ptr<WhisperTokenizer> tokenizer;
    SpecialTokens special;
    std::size_t vocab = 0;
    std::vector<int> prompt;
    DecodingOptions options;
    // The fixed seed makes sampling above temperature 0 repeatable.
    std::mt19937 random{1};
};

} // namespace

TEST_F(WhisperDecodingTest, TimestampRules)
{
    // Text and end logits 9 outweigh the 1,501 timestamps at 0 together (log 1501 = 7.3).
    struct Case
    {
        const char *name;
        // What was drawn after the prompt, oldest first; the rules look at its last tokens to tell
        // an open segment from a closed one.
        std::vector<int> sampled;
        bool textAllowed;
        int firstTimestampAllowed; // -1: none
        bool endAllowed;
    };
    // Character codes serve as token ids throughout these tests: the tiny vocabulary has a token
    // for each such byte at that id.
    const int a = 'a';
    // After ts(5), a, ts(8) index 8 itself is still open, because the next segment may start where
    // this one ended. After ts(5), a the first open index is 6, so a segment cannot have zero
    // length. Once ts(8) stands twice, timestamps are closed until text follows.
    const Case cases[] = {
        {"a window opens with a timestamp", {}, false, 0, false},
        {"a lone timestamp closes with a later one or the end", {ts(5), a, ts(8)}, false, 8, true},
        {"the opening timestamp counts as a pair: text follows", {ts(5)}, true, -1, true},
        {"after text, only strictly later timestamps", {ts(5), a}, true, 6, true},
        {"a complete pair is followed by text or the end",
         {ts(5), a, ts(8), ts(8)},
         true,
         -1,
         true},
    };
    for (const Case &c : cases) {
        std::vector<float> logits = flat(0.0f);
        // Raises the text tokens and the end together, so that what the loop below finds masked
        // was masked by the order of tokens and not by the combined weight of the timestamps.
        for (int t = 0; t <= special.endOfText; ++t)
            logits[static_cast<std::size_t>(t)] = 9.0f;
        applyTimestampRules(logits, c.sampled, special);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(logits['a'] != forbidden, c.textAllowed);
        EXPECT_EQ(logits[static_cast<std::size_t>(special.endOfText)] != forbidden, c.endAllowed);
        EXPECT_EQ(logits[static_cast<std::size_t>(special.noTimestamps)], forbidden);
        // Finds the lowest open timestamp; -1 remains when the rules closed them all.
        int first = -1;
        for (int i = 0; i < special.timestampCount; ++i)
            if (logits[static_cast<std::size_t>(ts(i))] != forbidden) {
                first = i;
                break;
            }
        EXPECT_EQ(first, c.firstTimestampAllowed);
    }

    // When all timestamps together outweigh the best text token, a timestamp is taken.
    std::vector<float> logits = flat(0.0f);
    // After ts(1) and text, indices 2 to 1500 are open: 1,499 logits of 0 weigh log 1499 = 7.3
    // together. That beats 5, so text is masked, but not the 9 tried next, although no single
    // timestamp comes near either value.
    logits['a'] = 5.0f;
    applyTimestampRules(logits, {ts(1), 'b'}, special);
    EXPECT_EQ(logits['a'], forbidden);
    logits = flat(0.0f);
    logits['a'] = 9.0f;
    applyTimestampRules(logits, {ts(1), 'b'}, special);
    EXPECT_EQ(logits['a'], 9.0f);
}

TEST_F(WhisperDecodingTest, GreedyDecodingFollowsTheRulesToTheEnd)
{
    // Prefers 'x' and then the end; the rules force the timestamps around it.
    const auto script = [&](int, const std::vector<int> &fed) {
        std::vector<float> logits = flat(-5.0f);
        // Number of tokens drawn so far. For prompt rows before the last the unsigned subtraction
        // wraps to a huge value; no token is drawn from those rows.
        const std::size_t sampled = fed.size() - prompt.size();
        logits['x'] = sampled < 3 ? 9.0f : -9.0f;
        logits[static_cast<std::size_t>(special.endOfText)] = sampled < 4 ? -9.0f : 9.0f;
        // Trace: the opening must be a timestamp, and ts(10) leads with 2. Then 'x' wins twice
        // with 9. At the fourth draw ts(10) has 8 but is masked as not later, so ts(12) wins with
        // 3. The end follows with 9 and is not part of the tokens.
        logits[static_cast<std::size_t>(ts(10))] = sampled == 0 ? 2.0f : 8.0f; // never backwards
        logits[static_cast<std::size_t>(ts(12))] = sampled == 0 ? -5.0f : 3.0f;
        return logits;
    };
    ScriptedDecoder decoder(script);
    const DecodeResult result =
        decodeWindow(decoder, prompt, special, *tokenizer, options, 0.0f, random, nullptr);
    EXPECT_EQ(result.tokens, (std::vector<int>{ts(10), 'x', 'x', ts(12)}));
    EXPECT_FALSE(result.stopped);
    EXPECT_LE(result.averageLogProb, 0.0);

    // Logits that are only right once refined give the same tokens and sums.
    RefiningDecoder refining(script);
    const DecodeResult refined =
        decodeWindow(refining, prompt, special, *tokenizer, options, 0.0f, random, nullptr);
    EXPECT_EQ(refined.tokens, result.tokens);
    EXPECT_EQ(refined.sumLogProb, result.sumLogProb);
    EXPECT_GE(refining.refines, static_cast<int>(result.tokens.size()));
}

TEST_F(WhisperDecodingTest, GenerationConfigRulesHoldAtTheFirstStepAndEvery)
{
    // '#' is on the model's suppressed list, checked first because the cases below prove nothing
    // without it.
    const int eot = special.endOfText, space = ' ', suppressed = '#';
    ASSERT_NE(std::find(special.suppressed.begin(), special.suppressed.end(), suppressed),
              special.suppressed.end());
    EXPECT_EQ(special.suppressedAtBegin, (std::vector<int>{space, eot}));
    EXPECT_EQ(special.maxInitialTimestampIndex, 50);

    // The network prefers the end, then a blank, then a suppressed symbol
    // at the first step, and the suppressed symbol ever after.
    const auto script = [&](std::size_t step) {
        // First draw: '#' at 30 is suppressed, the end at 25 and the blank at 20 are barred at the
        // beginning. Without timestamps that leaves 'k' at 5; with them ts(120) is past the limit
        // of 50 and ts(40) wins with 1. The blank then wins twice, and from step 3 the end beats
        // it with 25 to 20.
        std::vector<float> logits = flat(-10.0f);
        logits[static_cast<std::size_t>(suppressed)] = 30.0f;
        logits[static_cast<std::size_t>(eot)] = step == 0 || step >= 3 ? 25.0f : -10.0f;
        logits[static_cast<std::size_t>(space)] = 20.0f;
        logits['k'] = 5.0f;
        logits[static_cast<std::size_t>(ts(120))] = step == 0 ? 40.0f : -10.0f; // 2.4 s
        logits[static_cast<std::size_t>(ts(40))] = step == 0 ? 1.0f : -10.0f;
        return logits;
    };
    struct Case
    {
        const char *name;
        bool withoutTimestamps;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"no blank or end first, no suppressed symbol ever", true, {'k', space, space}},
        {"the first timestamp at most 1.0 s", false, {ts(40), space, space}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DecodingOptions opts = options;
        opts.withoutTimestamps = c.withoutTimestamps;
        // Built per case with the same flag as the options, and its own length is what the script
        // subtracts; the fixture's prompt is for decoding with timestamps.
        const std::vector<int> windowPrompt =
            promptTokens(special, *special.languageId("pl"), c.withoutTimestamps);
        const auto scripted = [&](int, const std::vector<int> &fed) {
            return script(fed.size() - windowPrompt.size());
        };
        ScriptedDecoder decoder(scripted);
        EXPECT_EQ(
            decodeWindow(decoder, windowPrompt, special, *tokenizer, opts, 0.0f, random, nullptr)
                .tokens,
            c.expected);
        // Refining must not bring a masked '#' back: its exact 30 would win every draw after the
        // first.
        RefiningDecoder refining(scripted);
        EXPECT_EQ(
            decodeWindow(refining, windowPrompt, special, *tokenizer, opts, 0.0f, random, nullptr)
                .tokens,
            c.expected);
    }
}

TEST_F(WhisperDecodingTest, GenerationConfigWithATokenOutsideTheVocabularyIsRejected)
{
    QFile file(scratch.file("model/generation_config.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    for (const char *key : {"suppress_tokens", "begin_suppress_tokens"}) {
        SCOPED_TRACE(key);
        // A fresh copy per key, so that each list is shown to be rejected on its own.
        QJsonObject damaged = config;
        // Ids run from 0 to the vocabulary size less one, so the size itself is the first invalid
        // id. One such entry next to the valid 1 is enough to reject the file.
        damaged.insert(QLatin1String(key), QJsonArray{1, TinyWhisper::vocabularySize()});
        const QString path =
            scratch.file(QStringLiteral("damaged_%1.json").arg(QLatin1String(key)));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(damaged).toJson());
        // Closing flushes the text to disk before the file is read back.
        out.close();
        EXPECT_THROW(SpecialTokens::from(*tokenizer, path, TinyWhisper::vocabularySize(), nullptr),
                     Error);
    }
}

TEST_F(WhisperDecodingTest, GenerationConfigNumbersAreBoundByTheModel)
{
    const QJsonObject config =
        QJsonDocument::fromJson(TestSupport::readFile(scratch.file("model/generation_config.json")))
            .object();
    struct Case
    {
        const char *name;
        const char *key;
        QJsonValue value;
        bool accepted;
    };
    // With 1,501 timestamps the valid indices are 0 to 1500. The last number, held as a double,
    // rounds up to 2^63, which no signed 64-bit integer can hold, so a range check has to precede
    // any conversion. Null means no limit, while a number written as text is an error.
    const Case cases[] = {
        {"first timestamp only", "max_initial_timestamp_index", 0, true},
        {"last timestamp", "max_initial_timestamp_index", 1500, true},
        {"past the timestamps", "max_initial_timestamp_index", 1501, false},
        {"negative", "max_initial_timestamp_index", -1, false},
        {"2^31 - 1", "max_initial_timestamp_index", 2147483647.0, false},
        {"2^63 - 1", "max_initial_timestamp_index", 9223372036854775807.0, false},
        {"text", "max_initial_timestamp_index", "50", false},
        {"no limit", "max_initial_timestamp_index", QJsonValue::Null, true},
        {"heads as pairs", "alignment_heads", QJsonArray{QJsonArray{1, 0}}, true},
        {"a head of one index", "alignment_heads", QJsonArray{QJsonArray{1}}, false},
        {"a head as text", "alignment_heads", QJsonArray{QJsonArray{"1", "0"}}, false},
        {"a negative head", "alignment_heads", QJsonArray{QJsonArray{-1, 0}}, false},
        {"heads not a list", "alignment_heads", 3, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject changed = config;
        changed.insert(QLatin1String(c.key), c.value);
        const QString path = scratch.file("changed.json");
        TestSupport::writeFile(path, QJsonDocument(changed).toJson());
        std::vector<std::pair<int, int>> heads;
        // An accepted file reaches the check inside the try, a rejected one the handler. Another
        // exception type would escape and fail the test, and each rejection must carry the same
        // message for the user.
        try {
            SpecialTokens::from(*tokenizer, path, TinyWhisper::vocabularySize(), &heads);
            EXPECT_TRUE(c.accepted) << "accepted";
        } catch (const Error &error) {
            EXPECT_FALSE(c.accepted) << error.what();
            EXPECT_EQ(error.localizedDescription(),
                      "Plik konfiguracji generowania jest nieprawidłowy.");
        }
    }
}

TEST_F(WhisperDecodingTest, TheFirstTimestampLimitStaysInsideTheLogits)
{
    // Limits at and past the last timestamp leave every timestamp open, and
    // nothing outside the logits is written.
    for (const int latest :
         {special.timestampCount - 1, special.timestampCount, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(latest);
        SpecialTokens limited = special;
        limited.maxInitialTimestampIndex = latest;
        std::vector<float> logits = flat(0.0f);
        // Nothing has been drawn yet, the one situation in which the initial limit applies.
        applyTimestampRules(logits, {}, limited);
        EXPECT_EQ(logits.size(), vocab);
        EXPECT_NE(logits[static_cast<std::size_t>(ts(special.timestampCount - 1))], forbidden);
        EXPECT_NE(logits[static_cast<std::size_t>(ts(0))], forbidden);
    }
}

TEST_F(WhisperDecodingTest, TemperatureFallsBackOnRepetitionOrLowLikelihood)
{
    struct Case
    {
        const char *name;
        std::function<std::vector<float>(int attempt, std::size_t step)> logits;
        float expectedTemperature;
        int expectedAttempts;
    };
    const int eot = special.endOfText;
    // A lead of 40 leaves the other tokens almost no probability even at temperature 1.0, so
    // sampling still follows the script.
    auto peaked = [&](int token) {
        std::vector<float> logits = flat(-20.0f);
        logits[static_cast<std::size_t>(token)] = 20.0f;
        return logits;
    };
    // The temperature rises by 0.2 per attempt from 0 to 1.0, which makes six attempts: a result
    // accepted on the third carries 0.4.
    const Case cases[] = {
        {"confident varied text is kept at 0",
         [&](int, std::size_t step) {
             // Steps 1 to 11 give 'b' to 'l', eleven different letters that hardly compress, and
             // step 12 ends the text.
             return peaked(step == 0 ? ts(0) : step < 12 ? 'a' + static_cast<int>(step) : eot);
         },
         0.0f, 1},
        {"repetitive text is decoded again",
         [&](int attempt, std::size_t step) {
             if (step == 0)
                 return peaked(ts(0));
             if (attempt < 2)
                 return peaked(step < 100 ? 'a' : eot); // "aaaa..." compresses far too well
             return peaked(step < 12 ? 'a' + static_cast<int>(step) : eot);
         },
         0.4f, 3},
        {"unlikely text is decoded again",
         [&](int attempt, std::size_t step) {
             if (step == 0)
                 return peaked(ts(0));
             // With 26 letters equally likely each draw has a log probability of about -3.3, which
             // pulls the average below the limit though the text does not repeat.
             if (attempt == 0) { // a flat choice among the letters
                 std::vector<float> logits = flat(-30.0f);
                 for (int t = 'a'; t <= 'z'; ++t)
                     logits[static_cast<std::size_t>(t)] = 1.0f;
                 logits[static_cast<std::size_t>(eot)] = step < 12 ? -30.0f : 5.0f;
                 return logits;
             }
             return peaked(step < 12 ? 'a' + static_cast<int>(step) : eot);
         },
         0.2f, 2},
        {"every temperature is tried, then the last result stands",
         [&](int, std::size_t step) {
             // Each attempt yields 'a' 99 times, so none passes; decoding still returns a result
             // instead of failing.
             return peaked(step == 0 ? ts(0) : step < 100 ? 'a' : eot);
         },
         1.0f, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDecoder decoder([&](int attempt, const std::vector<int> &fed) {
            return c.logits(attempt, fed.size() - prompt.size());
        });
        const DecodeResult result =
            decodeWithFallback(decoder, prompt, special, *tokenizer, options, random, nullptr);
        EXPECT_FLOAT_EQ(result.temperature, c.expectedTemperature);
        EXPECT_EQ(decoder.attempts(), c.expectedAttempts);
    }
    // Pins both sides of the 2.4 limit: a single repeated byte lies above it, an ordinary short
    // sentence below.
    EXPECT_GT(compressionRatio(QByteArray(200, 'a')), 2.4);
    EXPECT_LT(compressionRatio("Dzień dobry, jak się masz?"), 2.4);
}

TEST_F(WhisperDecodingTest, NoSpeechRuleNeedsAThresholdAProbabilityAndLowLikelihood)
{
    struct Case
    {
        const char *name;
        // Set against 0 for the other tokens: e^12 is about 163,000, enough to exceed the 0.6
        // threshold here, while e^-12 is next to nothing.
        float noSpeechLogit; // at the <|startoftranscript|> position
        bool unlikelyText;
        std::optional<float> threshold;
        bool silence;
        int attempts;
    };
    // Silence ends decoding after the first attempt. Unlikely text that is not silence is retried
    // at all six temperatures, as the script answers each attempt alike.
    const Case cases[] = {
        {"preview: likely no speech and unlikely text is silence", 12.0f, true, 0.6f, true, 1},
        {"preview: likely no speech but confident text is speech", 12.0f, false, 0.6f, false, 1},
        {"preview: unlikely text alone is not silence", -12.0f, true, 0.6f, false, 6},
        {"final pass: no threshold, never silence", 12.0f, true, std::nullopt, false, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDecoder decoder([&](int, const std::vector<int> &fed) {
            std::vector<float> logits = flat(fed.size() == 1 ? 0.0f : -30.0f);
            // A size of 1 is the row of the first prompt token, the position from which the
            // no-speech probability is taken.
            if (fed.size() == 1) {
                logits[static_cast<std::size_t>(special.noSpeech)] = c.noSpeechLogit;
                return logits;
            }
            const std::size_t step = fed.size() - prompt.size();
            if (step == 0) {
                logits[static_cast<std::size_t>(ts(0))] = 20.0f;
            } else if (step < 12) {
                // Unlikely text spreads its weight evenly over 'a' to 'z'. Confident text leaves
                // 'a' at 1 and lifts a single new letter to 20 per step, so it neither repeats nor
                // looks unlikely.
                for (int t = 'a'; t <= (c.unlikelyText ? 'z' : 'a'); ++t)
                    logits[static_cast<std::size_t>(t)] = 1.0f;
                logits[static_cast<std::size_t>('a' + step)] = c.unlikelyText ? 1.0f : 20.0f;
            } else {
                logits[static_cast<std::size_t>(special.endOfText)] = 20.0f;
            }
            return logits;
        });
        DecodingOptions opts = options;
        opts.noSpeechThreshold = c.threshold;
        const DecodeResult result =
            decodeWithFallback(decoder, prompt, special, *tokenizer, opts, random, nullptr);
        EXPECT_EQ(isSilence(result, opts), c.silence);
        EXPECT_EQ(decoder.attempts(), c.attempts);
    }
}

TEST_F(WhisperDecodingTest, EarlyStopEndsDecodingWithoutFallingBack)
{
    // The script never offers the end, so the callback is what stops this decoding.
    ScriptedDecoder decoder([&](int, const std::vector<int> &fed) {
        std::vector<float> logits = flat(-20.0f);
        logits[fed.size() == prompt.size() ? static_cast<std::size_t>(ts(0)) : 'a'] = 20.0f;
        return logits;
    });
    // The callback gets the number of tokens so far and returns false at 4. The fourth token is
    // kept, and a stopped result is not judged for another temperature.
    const DecodeResult result = decodeWithFallback(decoder, prompt, special, *tokenizer, options,
                                                   random, [](int tokens) { return tokens < 4; });
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.tokens.size(), 4u);
    EXPECT_EQ(decoder.attempts(), 1);
}

TEST_F(WhisperDecodingTest, LanguageDetectionLooksOnlyAtLanguageTokens)
{
    const auto script = [&](int, const std::vector<int> &) {
        std::vector<float> logits = flat(0.0f);
        // By far the highest logit, but not a language; picking it would mean that the search
        // covered the whole vocabulary.
        logits['a'] = 50.0f;
        logits[static_cast<std::size_t>(*special.languageId("de"))] = 3.0f;
        logits[static_cast<std::size_t>(*special.languageId("pl"))] = 4.0f;
        return logits;
    };
    ScriptedDecoder decoder(script);
    EXPECT_EQ(special.languageCode(detectLanguage(decoder, special)), QStringLiteral("pl"));
    RefiningDecoder refining(script);
    EXPECT_EQ(special.languageCode(detectLanguage(refining, special)), QStringLiteral("pl"));
    // The start token is fed alone, so its logits arrive negated and one refine has to come before
    // the comparison. Unrefined, "de" at -3 would rank above "pl" at -4.
    EXPECT_EQ(refining.refines, 1);
}

TEST(WhisperAlignmentTest, TimeWarpingGivesEachRowItsFirstColumn)
{
    // Three rows, each cheapest over its own stretch of columns.
    const int rows = 3, columns = 9;
    std::vector<float> cost(rows * columns, 1.0f);
    // First and last column of each row's cheap stretch, both included. A path through all three
    // stretches costs -9, the least possible, and enters the rows at columns 0, 3 and 6.
    const int stretch[rows][2] = {{0, 2}, {3, 5}, {6, 8}};
    for (int r = 0; r < rows; ++r)
        for (int c = stretch[r][0]; c <= stretch[r][1]; ++c)
            cost[r * columns + c] = -1.0f;
    EXPECT_EQ(alignRows(cost, rows, columns), (std::vector<int>{0, 3, 6}));
}

TEST(WhisperChunkingTest, LongAudioIsCutAtItsQuietestMoment)
{
    // 70 s of loud noise with silences at 25 s and 52 s.
    std::vector<float> samples(70 * 16000);
    // A fixed pattern between -0.5 and 0.5 instead of random noise, so the cuts are the same on
    // each run.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i * 7919 % 101) / 101.0f - 0.5f;
    for (const int second : {25, 52})
        std::fill_n(samples.begin() + second * 16000, 8000, 0.0f);
    // 480,000 samples are 30 s. The first cut falls into the silence at 25 s, the next window
    // reaches to about 55 s and contains the one at 52 s, and the remaining 18 s fit into a third
    // chunk.
    const auto chunks = chunkAtSilences(samples, 480000);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().first, 0u);
    EXPECT_EQ(chunks.back().second, samples.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_LE(chunks[i].second - chunks[i].first, 480000u);
        if (i > 0) {
            // Each chunk starts where the previous one ended, so no sample is lost or transcribed
            // twice.
            EXPECT_EQ(chunks[i].first, chunks[i - 1].second);
        }
    }
    // Each silence lasts 8,000 samples, or 0.5 s, with its middle at 25.25 s and 52.25 s; the
    // tolerance of 0.3 s admits a cut anywhere inside it.
    EXPECT_NEAR(chunks[0].second / 16000.0, 25.25, 0.3);
    EXPECT_NEAR(chunks[1].second / 16000.0, 52.25, 0.3);
    // Audio of exactly the maximum length stays whole, even though it contains the silence at 25
    // s.
    EXPECT_EQ(chunkAtSilences(std::span(samples).first(480000), 480000).size(), 1u);
}
