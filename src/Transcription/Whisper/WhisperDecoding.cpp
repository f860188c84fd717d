/*
 * Turns decoder logits into the tokens of one window of speech. The special token ids are taken
 * from the tokenizer and checked against the generation configuration, then shape the prompt and
 * the masks. Each decoding step edits one logits vector in place: forbidden tokens go to minus
 * infinity, the timestamp rules narrow the rest, one token is picked, scored and fed back for the
 * next row. The decoder carries state between feeds, so each pass resets it first. An outer loop
 * repeats the window at higher temperatures while the text scores badly.
 */
#include "Transcription/Whisper/WhisperDecoding.h"

#include "Transcription/Whisper/ModelJson.h"
#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace Whisper {
namespace {

// Marks a forbidden token. Its probability is exactly zero, and as the lowest float it loses every
// comparison to a token that is still allowed.
constexpr float masked = -std::numeric_limits<float>::infinity();

// The first argument is translated for the user, the second stays English and carries the
// technical detail.
Error mismatch(const std::string &why)
{
    return Error(QCoreApplication::translate("Whisper", "Tokenizer nie pasuje do modelu."),
                 "Tokenizer does not match the model: " + why);
}

Error badGenerationConfig(const std::string &why)
{
    return Error(
        QCoreApplication::translate("Whisper", "Plik konfiguracji generowania jest nieprawidłowy."),
        "Invalid generation configuration: " + why);
}

// The log of the softmax's denominator, in double for stable sums: a
// logit's log-probability is its value less this.
double logSumExp(const std::vector<float> &logits)
{
    // Subtracting the peak makes the largest term exp(0) = 1, so large logits can't overflow the
    // sum. The vector must not be empty.
    const float peak = *std::max_element(logits.begin(), logits.end());
    double sum = 0;
    // Masked entries add nothing. Skipping them also avoids infinity minus infinity, a NaN, when
    // every entry is masked; the result is then minus infinity.
    for (const float value : logits)
        if (value != masked)
            sum += std::exp(static_cast<double>(value) - peak);
    return peak + std::log(sum);
}

// `offset` is the logSumExp of the same logits; after any further masking it must be taken again.
// A masked token is answered without the subtraction, which could give NaN if the offset is
// infinite too.
double logProbability(const std::vector<float> &logits, std::size_t token, double offset)
{
    return logits[token] == masked ? -std::numeric_limits<double>::infinity()
                                   : static_cast<double>(logits[token]) - offset;
}

// Picks a token id: the largest logit at temperature 0 or below (the lowest id on a tie, `random`
// untouched), otherwise a draw among the topK largest. The logits are left unscaled, so the caller
// can still score the token by them.
int pick(const std::vector<float> &logits, float temperature, int topK, std::mt19937 &random)
{
    if (temperature <= 0.0f)
        return static_cast<int>(std::max_element(logits.begin(), logits.end()) - logits.begin());
    std::vector<int> order(logits.size());
    std::iota(order.begin(), order.end(), 0);
    // At least one candidate is kept, and no more than there are tokens, whatever topK says.
    const int keep = std::clamp(topK, 1, static_cast<int>(order.size()));
    std::partial_sort(order.begin(), order.begin() + keep, order.end(),
                      [&](int a, int b) { return logits[a] > logits[b]; });
    // Weights are relative to the best candidate, whose own is 1, and need not sum to 1: the
    // distribution normalizes them. Logits 2 and 1 at temperature 0.5 weigh 1 and exp(-2) = 0.135,
    // so the first is drawn about 88 % of the time. Masked tokens that fall within topK weigh 0.
    std::vector<double> weights(static_cast<std::size_t>(keep));
    for (int i = 0; i < keep; ++i)
        weights[i] = logits[order[i]] == masked
                         ? 0.0
                         : std::exp((logits[order[i]] - logits[order[0]]) / temperature);
    std::discrete_distribution<int> choose(weights.begin(), weights.end());
    return order[static_cast<std::size_t>(choose(random))];
}

} // namespace

// Masks what may never be sampled, whatever came before. Needed anew at each step, since every
// feed returns fresh logits. The end token is not in the fixed list, so it stays possible unless
// the configured lists name it.
void suppressTokens(std::vector<float> &logits, const SpecialTokens &special, bool firstStep,
                    bool withoutTimestamps)
{
    for (const int id :
         {special.startOfTranscript, special.translate, special.transcribe, special.startOfLm,
          special.startOfPrevious, special.noSpeech, special.noTimestamps})
        logits[static_cast<std::size_t>(id)] = masked;
    for (const auto &language : special.languages)
        logits[static_cast<std::size_t>(language.second)] = masked;
    for (const int id : special.suppressed)
        logits[static_cast<std::size_t>(id)] = masked;
    // These are barred only as the first token of a window, and are free again from the second
    // step on.
    if (firstStep)
        for (const int id : special.suppressedAtBegin)
            logits[static_cast<std::size_t>(id)] = masked;
    if (withoutTimestamps)
        std::fill(logits.begin() + special.timestampBegin,
                  logits.begin() + special.timestampBegin + special.timestampCount, masked);
}

std::optional<int> SpecialTokens::languageId(const QString &code) const
{
    for (const auto &language : languages)
        if (language.first == code)
            return language.second;
    return std::nullopt;
}

QString SpecialTokens::languageCode(int id) const
{
    for (const auto &language : languages)
        if (language.second == id)
            return language.first;
    return {};
}

// Throws rather than return ids that don't fit the model: the masks index the logits by them
// unchecked. `alignmentHeads` may be null when the caller doesn't need them.
SpecialTokens SpecialTokens::from(const WhisperTokenizer &tokenizer,
                                  const QString &generationConfigPath, int vocabSize,
                                  std::vector<std::pair<int, int>> *alignmentHeads)
{
    if (tokenizer.size() != vocabSize)
        throw mismatch("vocabulary of " + std::to_string(tokenizer.size()) + " tokens, model has " +
                       std::to_string(vocabSize));
    auto required = [&](const char *content) {
        const auto id = tokenizer.specialId(QLatin1String(content));
        if (!id)
            throw mismatch(std::string("no token ") + content);
        return *id;
    };
    SpecialTokens special;
    special.endOfText = required("<|endoftext|>");
    special.startOfTranscript = required("<|startoftranscript|>");
    special.translate = required("<|translate|>");
    special.transcribe = required("<|transcribe|>");
    special.startOfLm = required("<|startoflm|>");
    special.startOfPrevious = required("<|startofprev|>");
    // The first multilingual vocabularies name the no-speech token for captions.
    const auto noSpeech = tokenizer.specialId(QStringLiteral("<|nospeech|>"));
    special.noSpeech = noSpeech ? *noSpeech : required("<|nocaptions|>");
    special.noTimestamps = required("<|notimestamps|>");
    special.timestampBegin = required("<|0.00|>");
    // The timestamps must form one unbroken block right after the no-timestamps token and inside
    // the vocabulary. The rules below mask them as a range and tell text from timestamps by
    // position, so checking both ends here is what allows that.
    if (special.timestampBegin != special.noTimestamps + 1 ||
        required("<|30.00|>") != special.timestampBegin + special.timestampCount - 1 ||
        special.timestampBegin + special.timestampCount > vocabSize)
        throw mismatch("timestamp tokens out of place");

    bool missing = false;
    const std::optional<QJsonObject> read = readModelJson(generationConfigPath, &missing);
    if (missing)
        throw Error(QCoreApplication::translate("Whisper", "Brak pliku konfiguracji generowania."),
                    "Cannot open " + generationConfigPath.toStdString());
    if (!read)
        throw badGenerationConfig("not a JSON object");
    const QJsonObject &config = *read;
    // An absent key passes; one that is present but not an integer reads as -1 and fails.
    const auto expect = [&](const char *key, int id) {
        if (config.contains(QLatin1String(key)) && config.value(QLatin1String(key)).toInt(-1) != id)
            throw mismatch(std::string("id of ") + key);
    };
    expect("decoder_start_token_id", special.startOfTranscript);
    expect("eos_token_id", special.endOfText);
    expect("no_timestamps_token_id", special.noTimestamps);
    // Each key is a token as the tokenizer spells it, such as <|en|>, stored with its markers
    // stripped as "en". An absent or malformed table reads as empty and is refused below.
    const QJsonObject languages = config.value("lang_to_id").toObject();
    for (auto it = languages.begin(); it != languages.end(); ++it) {
        const auto id = tokenizer.specialId(it.key());
        if (!id || *id != it.value().toInt(-1))
            throw mismatch("language token " + it.key().toStdString());
        QString code = it.key();
        code.remove(QLatin1String("<|")).remove(QLatin1String("|>"));
        special.languages.emplace_back(code, *id);
    }
    if (special.languages.empty())
        throw mismatch("no languages");
    // JSON objects iterate by key, so the sort puts the languages in id order instead.
    std::sort(special.languages.begin(), special.languages.end(),
              [](const auto &a, const auto &b) { return a.second < b.second; });
    // An absent list is an empty one. Each id is range-checked here because suppressTokens writes
    // to the logits at it.
    const auto tokenList = [&](const char *key) {
        std::vector<int> ids;
        for (const QJsonValue value : config.value(QLatin1String(key)).toArray()) {
            const int id = value.toInt(-1);
            if (id < 0 || id >= vocabSize)
                throw mismatch(std::string("token outside the vocabulary in ") + key);
            ids.push_back(id);
        }
        return ids;
    };
    special.suppressed = tokenList("suppress_tokens");
    special.suppressedAtBegin = tokenList("begin_suppress_tokens");
    const QJsonValue initial = config.value(QLatin1String("max_initial_timestamp_index"));
    if (!initial.isUndefined() && !initial.isNull()) {
        // An index past the timestamps would mask outside them.
        const int index = initial.toInt(-1);
        if (index < 0 || index >= special.timestampCount)
            throw badGenerationConfig("max_initial_timestamp_index outside the timestamps");
        special.maxInitialTimestampIndex = index;
    }
    // A missing key gives an empty list, but a null or any other value that is no array is an
    // error.
    if (alignmentHeads) {
        alignmentHeads->clear();
        const QJsonValue heads = config.value(QLatin1String("alignment_heads"));
        if (!heads.isUndefined() && !heads.isArray())
            throw badGenerationConfig("alignment_heads is not a list");
        for (const QJsonValue pair : heads.toArray()) {
            const QJsonArray both = pair.toArray();
            // Reading past the end of a short array gives an undefined value, hence -1, so the
            // size can be checked afterwards together with the indices.
            const int layer = both.at(0).toInt(-1), head = both.at(1).toInt(-1);
            if (both.size() != 2 || layer < 0 || head < 0)
                throw badGenerationConfig("alignment head is not two indices");
            alignmentHeads->emplace_back(layer, head);
        }
    }
    return special;
}

// Plain size over packed size: 300 bytes packed into 100 give 3.0. Looping, repetitive text packs
// well and so scores high. Empty text or a zlib failure gives 0, which no positive threshold takes
// for repetition.
double compressionRatio(const QByteArray &text)
{
    if (text.isEmpty())
        return 0.0;
    // Goes in as the buffer's capacity, the worst case for this length, and comes out of compress2
    // as the bytes really written.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> packed(size);
    if (compress2(packed.data(), &size, reinterpret_cast<const Bytef *>(text.constData()),
                  static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return 0.0;
    return static_cast<double>(text.size()) / static_cast<double>(size);
}

// Masks the logits by what has been sampled so far, so that timestamps come in pairs around text
// and never run back. Returns the logSumExp of the final logits, or nothing if they changed after
// it was taken and the caller must compute it again. `refine` may change values but must not
// resize the vector, as iterators into it are used afterwards.
std::optional<double> applyTimestampRules(std::vector<float> &logits,
                                          const std::vector<int> &sampled,
                                          const SpecialTokens &special,
                                          const std::function<void(std::vector<float> &)> &refine)
{
    const auto begin = logits.begin() + special.timestampBegin;
    const auto end = begin + special.timestampCount;
    logits[static_cast<std::size_t>(special.noTimestamps)] = masked;
    const std::size_t n = sampled.size();
    const bool lastWasTimestamp = n >= 1 && special.isTimestamp(sampled[n - 1]);
    // With fewer than two tokens this counts as true, so the window's opening timestamp acts as a
    // complete pair and text or the end must follow it.
    const bool penultimateWasTimestamp = n < 2 || special.isTimestamp(sampled[n - 2]);
    if (lastWasTimestamp) {
        if (penultimateWasTimestamp) // a pair is complete: text or the end comes next
            std::fill(begin, end, masked);
        else // a lone timestamp closes with a timestamp or the end
            std::fill(logits.begin(), logits.begin() + special.endOfText, masked);
    }
    int lastTimestamp = -1;
    for (const int token : sampled)
        if (special.isTimestamp(token))
            lastTimestamp = token;
    if (lastTimestamp >= 0) {
        // Never backwards; a new segment starts strictly after the last one ended.
        const int floor =
            lastWasTimestamp && !penultimateWasTimestamp ? lastTimestamp : lastTimestamp + 1;
        std::fill(begin,
                  logits.begin() + std::min(floor, special.timestampBegin + special.timestampCount),
                  masked);
    }
    if (n == 0) { // a window begins with a timestamp, and not a late one
        std::fill(logits.begin(), begin, masked);
        // A negative index means no limit. With 50, offsets 0 to 50 stay allowed and 51 onwards
        // are masked.
        const int latest = special.maxInitialTimestampIndex;
        if (latest >= 0 && latest < special.timestampCount - 1)
            std::fill(begin + latest + 1, end, masked);
    }

    // Before the sums below, so that they weigh the logits as refined.
    if (refine)
        refine(logits);
    const double offset = logSumExp(logits);
    // Timestamps compete as a group, since their probability is spread over neighbouring moments.
    // Three at 0.2 each make 0.6 and beat a text token at 0.4, though none of them would alone.
    double timestampMass = 0;
    for (auto i = static_cast<std::size_t>(special.timestampBegin);
         i < static_cast<std::size_t>(special.timestampBegin + special.timestampCount); ++i)
        timestampMass += std::exp(logProbability(logits, i, offset));
    const double bestText = logProbability(
        logits, static_cast<std::size_t>(std::max_element(logits.begin(), begin) - logits.begin()),
        offset);
    if (timestampMass > 0 && std::log(timestampMass) > bestText) {
        std::fill(logits.begin(), begin, masked);
        if (refine)
            refine(logits);
        // The masking just done shrank the denominator, so the offset above no longer fits these
        // logits.
        return std::nullopt;
    }
    return offset;
}

// The start token must come first: decodeWindow reads the no-speech probability from the first row
// of the prompt's logits.
std::vector<int> promptTokens(const SpecialTokens &special, int languageId, bool withoutTimestamps)
{
    std::vector<int> prompt{special.startOfTranscript, languageId, special.transcribe};
    if (withoutTimestamps)
        prompt.push_back(special.noTimestamps);
    return prompt;
}

// Feeds the start token alone and compares only the language tokens in the row that follows.
// Returns a token id, ready for promptTokens; on a tie the lowest id wins. Needs at least one
// language, which SpecialTokens::from ensures.
int detectLanguage(WindowDecoder &decoder, const SpecialTokens &special)
{
    decoder.reset();
    const int first = special.startOfTranscript;
    const std::vector<float> all = decoder.feed(std::span<const int>(&first, 1));
    std::vector<float> logits(all.size(), masked);
    for (const auto &language : special.languages)
        logits[static_cast<std::size_t>(language.second)] =
            all[static_cast<std::size_t>(language.second)];
    decoder.refine(logits);
    decoder.reset();
    int best = special.languages.front().second;
    for (const auto &language : special.languages)
        if (logits[static_cast<std::size_t>(language.second)] >
            logits[static_cast<std::size_t>(best)])
            best = language.second;
    return best;
}

// One pass over a window at one temperature. `prompt` must not be empty. `shouldContinue`, if set,
// is asked before each token; on false the tokens so far are kept and the result is marked
// stopped.
DecodeResult decodeWindow(WindowDecoder &decoder, const std::vector<int> &prompt,
                          const SpecialTokens &special, const WhisperTokenizer &tokenizer,
                          const DecodingOptions &options, float temperature, std::mt19937 &random,
                          const std::function<bool(int)> &shouldContinue)
{
    DecodeResult result;
    result.temperature = temperature;
    decoder.reset();
    const std::vector<float> prefill = decoder.feed(prompt);
    // The decoder returns one row of logits per token fed, laid end to end.
    const std::size_t vocabulary = prefill.size() / prompt.size();
    {
        // The no-speech probability is read where <|startoftranscript|> was fed.
        const std::vector<float> first(prefill.begin(),
                                       prefill.begin() + static_cast<std::ptrdiff_t>(vocabulary));
        result.noSpeechProb = std::exp(
            logProbability(first, static_cast<std::size_t>(special.noSpeech), logSumExp(first)));
    }
    // The last row predicts the first new token. The no-speech value had to be read before this
    // point's loop, as suppressTokens masks that token.
    std::vector<float> logits(prefill.end() - static_cast<std::ptrdiff_t>(vocabulary),
                              prefill.end());
    for (int step = 0; step < options.sampleLength; ++step) {
        if (shouldContinue && !shouldContinue(step)) {
            result.stopped = true;
            break;
        }
        suppressTokens(logits, special, step == 0, options.withoutTimestamps);
        std::optional<double> offset;
        if (options.withoutTimestamps)
            decoder.refine(logits);
        else
            offset = applyTimestampRules(logits, result.tokens, special,
                                         [&decoder](std::vector<float> &l) { decoder.refine(l); });
        const int token = pick(logits, temperature, options.topK, random);
        // Scored by the unscaled logits over the tokens still allowed, so results at different
        // temperatures can be held against the same threshold.
        result.sumLogProb += logProbability(logits, static_cast<std::size_t>(token),
                                            offset ? *offset : logSumExp(logits));
        // Stored before the end token is checked for, so the list can be one longer than `tokens`.
        if (options.wordTimestamps)
            result.alignment.push_back(decoder.lastAlignment());
        if (token == special.endOfText)
            break;
        result.tokens.push_back(token);
        // The logits of another feed would go unused.
        if (step + 1 == options.sampleLength)
            break;
        logits = decoder.feed(std::span<const int>(&token, 1));
    }
    // The end token's log-probability is in the sum though it is not in `tokens`, hence the plus
    // one: three tokens and the end summing to -2.0 average -0.5. It also keeps the divisor above
    // zero when nothing was sampled.
    result.averageLogProb = result.sumLogProb / static_cast<double>(result.tokens.size() + 1);
    // Ids below the end token are text; timestamps lie above it and would distort the ratio.
    std::vector<int> text;
    for (const int token : result.tokens)
        if (token < special.endOfText)
            text.push_back(token);
    result.compressionRatio = compressionRatio(tokenizer.decodeBytes(text));
    return result;
}

// A high no-speech probability alone is not enough where a log-probability threshold is set: at
// 0.8 against 0.6, text averaging -0.3 against -1.0 still counts as speech. Without a no-speech
// threshold nothing is silence.
bool isSilence(const DecodeResult &result, const DecodingOptions &options)
{
    if (!options.noSpeechThreshold || result.noSpeechProb <= *options.noSpeechThreshold)
        return false;
    return !options.logProbThreshold || result.averageLogProb <= *options.logProbThreshold;
}

// Each attempt decodes the window from the start and replaces the result before it. If none passes
// the checks, the last one is returned as it is, so callers may get text beyond the thresholds.
DecodeResult decodeWithFallback(WindowDecoder &decoder, const std::vector<int> &prompt,
                                const SpecialTokens &special, const WhisperTokenizer &tokenizer,
                                const DecodingOptions &options, std::mt19937 &random,
                                const std::function<bool(int)> &shouldContinue)
{
    DecodeResult result;
    for (int attempt = 0; attempt <= options.temperatureFallbacks; ++attempt) {
        const float temperature =
            options.temperature + options.temperatureIncrement * static_cast<float>(attempt);
        // The margin absorbs float rounding: from 0 in steps of 0.2, the fifth fallback should run
        // at 1.0 even if the sum lands slightly above it.
        if (temperature > 1.0f + 1e-6f)
            break;
        result = decodeWindow(decoder, prompt, special, tokenizer, options, temperature, random,
                              shouldContinue);
        if (result.stopped)
            break;
        bool fallBack = false;
        if (options.compressionRatioThreshold &&
            result.compressionRatio > *options.compressionRatioThreshold)
            fallBack = true;
        if (options.logProbThreshold && result.averageLogProb < *options.logProbThreshold)
            fallBack = true;
        // Must come last, as it overrides both checks above: an unlikely text in a window that is
        // probably silent is accepted, since isSilence would class it as silence and more attempts
        // would be wasted.
        if (options.noSpeechThreshold && result.noSpeechProb > *options.noSpeechThreshold &&
            options.logProbThreshold && result.averageLogProb < *options.logProbThreshold)
            fallBack = false;
        if (!fallBack)
            break;
    }
    return result;
}

} // namespace Whisper
