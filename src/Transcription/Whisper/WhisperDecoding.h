#pragma once

#include "Transcription/Whisper/WhisperTokenizer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace Whisper {

// The ids of the special tokens, taken from tokenizer.json and checked
// against generation_config.json.
struct SpecialTokens
{
    int endOfText = -1;
    int startOfTranscript = -1;
    int translate = -1;
    int transcribe = -1;
    int startOfLm = -1;
    int startOfPrevious = -1;
    int noSpeech = -1;
    int noTimestamps = -1;
    int timestampBegin = -1; // <|0.00|>; timestamps run to <|30.00|>
    int timestampCount = 1501;
    std::vector<std::pair<QString, int>> languages; // "pl" -> id of <|pl|>
    // The rules of generation_config.json the model was trained with.
    std::vector<int> suppressed;        // suppress_tokens: never sampled
    std::vector<int> suppressedAtBegin; // begin_suppress_tokens: never the first sampled
    int maxInitialTimestampIndex = -1;  // the first timestamp at most this index; -1: any

    bool isTimestamp(int id) const
    {
        return id >= timestampBegin && id < timestampBegin + timestampCount;
    }
    std::optional<int> languageId(const QString &code) const;
    QString languageCode(int id) const;

    // Throws Whisper::Error when a token is absent or the ids disagree with
    // the generation configuration or the vocabulary size.
    static SpecialTokens from(const WhisperTokenizer &tokenizer,
                              const QString &generationConfigPath, int vocabSize,
                              std::vector<std::pair<int, int>> *alignmentHeads);
};

// The decoder of one 30 s window as the decoding loop sees it.
class WindowDecoder
{
public:
    virtual ~WindowDecoder() = default;
    virtual void reset() = 0;
    // Logits of each fed token, [tokens.size() x vocabulary]. A single
    // token's may be approximate until `refine`.
    virtual std::vector<float> feed(std::span<const int> tokens) = 0;
    // Makes exact the logits of the last single fed token that could lie near
    // the best one not masked (-inf); called again after further masking.
    virtual void refine(std::vector<float> & /*logits*/) {}
    // Alignment-head cross-attention of the last fed token, or empty.
    virtual std::vector<float> lastAlignment() const { return {}; }
};

struct DecodingOptions
{
    std::optional<QString> language;
    bool detectLanguage = true;
    float temperature = 0.0f;
    float temperatureIncrement = 0.2f;
    int temperatureFallbacks = 5;
    int sampleLength = 224;
    int topK = 5;
    bool withoutTimestamps = false;
    bool wordTimestamps = false;
    std::optional<float> compressionRatioThreshold = 2.4f;
    std::optional<float> logProbThreshold = -1.0f;
    std::optional<float> noSpeechThreshold;
    bool chunkByVoiceActivity = false;
    // Encode only the whole 2 s blocks that hold audio instead of the full
    // 30 s window, the decoder attending to those alone: a short take then
    // costs what its speech needs. Off by default: it changes some texts.
    bool encodeAudioOnly = false;
};

struct DecodingProgress
{
    double windowStart = 0; // seconds
    int tokens = 0;         // sampled in the current window
};

// Answers false to ask the decoding to stop early.
using EarlyStop = std::function<bool(const DecodingProgress &)>;

struct DecodeResult
{
    std::vector<int> tokens;                   // sampled, without the prompt and the end token
    std::vector<std::vector<float>> alignment; // per sampled token and one for the end
    double sumLogProb = 0;
    double averageLogProb = 0;
    double noSpeechProb = 0;
    double compressionRatio = 0;
    float temperature = 0;
    bool stopped = false;
};

// Bytes of the text over the bytes zlib makes of them.
double compressionRatio(const QByteArray &text);

// Masks the logits that the timestamp rules forbid after `sampled` (a
// window's first timestamp also no later than maxInitialTimestampIndex).
// `refine` runs after each masking, before the logits are read. Gives the
// log of the softmax's denominator of the final logits when it has it.
std::optional<double>
applyTimestampRules(std::vector<float> &logits, const std::vector<int> &sampled,
                    const SpecialTokens &special,
                    const std::function<void(std::vector<float> &)> &refine = {});

// Masks the control tokens, the suppressed ones, at the first step the
// begin-suppressed ones, and all timestamps when they are off.
void suppressTokens(std::vector<float> &logits, const SpecialTokens &special, bool firstStep,
                    bool withoutTimestamps);

// One decoding of a window at one temperature.
DecodeResult decodeWindow(WindowDecoder &decoder, const std::vector<int> &prompt,
                          const SpecialTokens &special, const WhisperTokenizer &tokenizer,
                          const DecodingOptions &options, float temperature, std::mt19937 &random,
                          const std::function<bool(int)> &shouldContinue);

// Greedy first; again at higher temperatures while the text is too
// repetitive or too unlikely, unless the window is silence.
DecodeResult decodeWithFallback(WindowDecoder &decoder, const std::vector<int> &prompt,
                                const SpecialTokens &special, const WhisperTokenizer &tokenizer,
                                const DecodingOptions &options, std::mt19937 &random,
                                const std::function<bool(int)> &shouldContinue);

// Whether a decoded window counts as silence under the no-speech rule.
bool isSilence(const DecodeResult &result, const DecodingOptions &options);

// The prompt of a window.
std::vector<int> promptTokens(const SpecialTokens &special, int languageId, bool withoutTimestamps);

// The language token the first step prefers among the language tokens.
int detectLanguage(WindowDecoder &decoder, const SpecialTokens &special);

} // namespace Whisper
