#pragma once

#include <cstdint>
#include <variant>
#include <vector>

// Cuts one track's audio into utterances from the voice detector's verdict
// per chunk: a short pre-roll before the detected start, too-short ones
// dropped, a preview at most once per interval, and over-long ones cut at the
// quietest moment near the limit. A plain value with no clock: every time is
// a sample count of the 16 kHz track from its first pushed sample.
class UtteranceSegmenter
{
public:
    struct Config
    {
        int64_t maxSamples = 224000;
        int64_t minSamples = 6400;
        int64_t preRollSamples = 4000;
        int64_t partialEverySamples = 16000;
        int64_t cutSearchSamples = 32000;
        bool operator==(const Config &) const = default;
    };

    struct Piece
    {
        int64_t start = 0;
        std::vector<float> samples;
        bool operator==(const Piece &) const = default;
    };
    // The whole open utterance so far, for a preview.
    struct Partial : Piece
    {
        bool operator==(const Partial &) const = default;
    };
    // A finished piece to transcribe and store.
    struct Final : Piece
    {
        bool operator==(const Final &) const = default;
    };
    using Output = std::variant<Partial, Final>;

    UtteranceSegmenter();
    explicit UtteranceSegmenter(Config config);

    // Finals cut at the maximum first, then at most one more: the final of
    // an utterance that ended in this chunk, or a partial.
    std::vector<Output> push(const std::vector<float> &chunk, bool speechStarted, bool speechEnded);
    // Closes an open utterance at the end of the stream.
    std::vector<Output> flush();

    bool inUtterance() const { return m_inUtterance; }
    int64_t processed() const { return m_processed; }
    int64_t utteranceStart() const { return m_utteranceStart; }
    const std::vector<float> &utterance() const { return m_utterance; }
    const std::vector<float> &preRoll() const { return m_preRoll; }

private:
    std::vector<Output> cutAtMaximum();
    std::vector<Output> closeUtterance();

    Config m_config;
    int64_t m_processed = 0;
    std::vector<float> m_preRoll;
    bool m_inUtterance = false;
    std::vector<float> m_utterance;
    int64_t m_utteranceStart = 0;
    int64_t m_lastPartialCount = 0;
};
