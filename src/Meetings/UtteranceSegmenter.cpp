/*
 * Keeps the latest samples in m_preRoll while no one speaks and collects whole chunks in
 * m_utterance from a detected start on. Each push first cuts off over-long pieces, then either
 * closes the utterance or considers a preview. Start positions derive from m_processed, so every
 * chunk of the track has to be pushed, silent ones too.
 */
#include "Meetings/UtteranceSegmenter.h"

#include <algorithm>
#include <limits>

namespace {
constexpr int64_t cutWindow = 480; // 30 ms
constexpr int64_t cutStep = 160;   // 10 ms

UtteranceSegmenter::Final finalPiece(int64_t start, std::vector<float> samples)
{
    UtteranceSegmenter::Final piece;
    piece.start = start;
    piece.samples = std::move(samples);
    return piece;
}
} // namespace

UtteranceSegmenter::UtteranceSegmenter()
    : UtteranceSegmenter(Config{})
{}

UtteranceSegmenter::UtteranceSegmenter(Config config)
    : m_config(config)
{
    m_preRoll.reserve(size_t(std::max<int64_t>(0, m_config.preRollSamples)));
}

std::vector<UtteranceSegmenter::Output>
UtteranceSegmenter::push(const std::vector<float> &chunk, bool speechStarted, bool speechEnded)
{
    const int64_t before = m_processed;
    m_processed += int64_t(chunk.size());
    if (!m_inUtterance) {
        if (!speechStarted) {
            const int64_t keep = m_config.preRollSamples;
            if (keep > 0) {
                const auto take = std::min<size_t>(chunk.size(), size_t(keep));
                // Only the chunk's tail can survive the trim below, so a chunk longer than the
                // pre-roll is not copied whole.
                m_preRoll.insert(m_preRoll.end(), chunk.end() - std::ptrdiff_t(take), chunk.end());
                if (m_preRoll.size() > size_t(keep))
                    m_preRoll.erase(m_preRoll.begin(),
                                    m_preRoll.end() - std::ptrdiff_t(size_t(keep)));
            }
            return {};
        }
        m_inUtterance = true;
        // The pre-roll ends where this chunk begins: with 16000 samples processed before and 4000
        // kept, the utterance starts at 12000. Early in the stream fewer may be held, hence the
        // actual size.
        m_utteranceStart = before - int64_t(m_preRoll.size());
        m_utterance.assign(m_preRoll.begin(), m_preRoll.end());
        m_preRoll.clear(); // keeps its storage
        m_lastPartialCount = 0;
    }
    m_utterance.insert(m_utterance.end(), chunk.begin(), chunk.end());

    std::vector<Output> result = cutAtMaximum();
    if (speechEnded) {
        for (Output &output : closeUtterance())
            result.push_back(std::move(output));
    } else if (!m_utterance.empty() &&
               int64_t(m_utterance.size()) - m_lastPartialCount >= m_config.partialEverySamples) {
        Partial partial;
        partial.start = m_utteranceStart;
        partial.samples = m_utterance;
        result.emplace_back(std::move(partial));
        m_lastPartialCount = int64_t(m_utterance.size());
    }
    return result;
}

std::vector<UtteranceSegmenter::Output> UtteranceSegmenter::flush()
{
    if (!m_inUtterance)
        return {};
    return closeUtterance();
}

std::vector<UtteranceSegmenter::Output> UtteranceSegmenter::cutAtMaximum()
{
    // At least 1, so that each pass consumes a sample and the loop ends.
    const int64_t limit = m_config.maxSamples > 0 ? m_config.maxSamples : 1;
    int64_t consumed = 0;
    std::vector<Output> result;
    while (int64_t(m_utterance.size()) - consumed >= limit) {
        int64_t cut = limit;
        // With the default config the search runs from 224000 back to 192000. The bound of
        // cutWindow keeps the window, which ends at the candidate p, from reaching before the
        // piece's first sample.
        const int64_t lower =
            std::max({limit - m_config.cutSearchSamples, m_config.minSamples, cutWindow});
        if (lower < limit) {
            float least = std::numeric_limits<float>::infinity();
            for (int64_t p = limit; p >= lower; p -= cutStep) {
                float energy = 0;
                const float *window = m_utterance.data() + consumed + p - cutWindow;
                for (int64_t i = 0; i < cutWindow; ++i)
                    energy += window[i] * window[i];
                // Strictly less, going backwards: among equally quiet places the latest wins,
                // which gives the longest piece.
                if (energy < least) {
                    least = energy;
                    cut = p;
                }
            }
        }
        const auto from = m_utterance.begin() + std::ptrdiff_t(consumed);
        result.emplace_back(
            finalPiece(m_utteranceStart, std::vector<float>(from, from + std::ptrdiff_t(cut))));
        // The next piece starts exactly where this one ends, so the pieces neither overlap nor
        // leave a hole.
        m_utteranceStart += cut;
        consumed += cut;
    }
    if (consumed > 0) {
        m_utterance.erase(m_utterance.begin(), m_utterance.begin() + std::ptrdiff_t(consumed));
        // The partial count referred to the samples just removed; from zero, the next preview
        // waits until the remainder alone reaches the interval.
        m_lastPartialCount = 0;
    }
    return result;
}

std::vector<UtteranceSegmenter::Output> UtteranceSegmenter::closeUtterance()
{
    std::vector<Output> result;
    if (!m_utterance.empty() && int64_t(m_utterance.size()) >= m_config.minSamples)
        result.emplace_back(finalPiece(m_utteranceStart, std::move(m_utterance)));
    m_inUtterance = false;
    // Also brings the vector back to a known empty state after its samples were moved out above.
    m_utterance.clear();
    m_lastPartialCount = 0;
    return result;
}
