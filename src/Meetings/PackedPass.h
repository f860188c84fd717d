#pragma once

#include "Meetings/MeetingWord.h"
#include "Meetings/UtteranceSegmenter.h"

#include <QList>

#include <cstdint>
#include <deque>
#include <vector>

// Several utterances of one track read in one recognition pass: laid out in
// order with a short silence between them, within one 30 s window, and the
// pass's words shared back out by their times. One window costs the same
// whether it holds one utterance or five, so a track that has fallen behind
// catches up this way.
namespace PackedPass {

constexpr int64_t windowSamples = 480000; // 30 s
constexpr int64_t gapSamples = 8000;      // 0.5 s of silence between two utterances

// Where one utterance lies in the packed audio, in samples.
struct Span
{
    int64_t offset = 0;
    int64_t length = 0;
    bool operator==(const Span &) const = default;
};

struct Layout
{
    std::vector<float> samples;
    std::vector<Span> spans;
};

// How many of the waiting utterances, from the first, fit whole in one
// window; at least one, so an utterance never waits for room.
size_t fitting(const std::deque<UtteranceSegmenter::Final> &waiting);

Layout pack(const std::vector<UtteranceSegmenter::Final> &utterances);

// The words of the packed pass, one list per span, in order: a word goes to
// the utterance its middle falls in, a word in a gap to the nearer one, and
// its times are moved to the utterance's own start and kept within it.
std::vector<QList<MeetingWord>> split(const QList<MeetingWord> &words,
                                      const std::vector<Span> &spans);

// The text of an utterance's share of the words.
QString text(const QList<MeetingWord> &words);

} // namespace PackedPass
