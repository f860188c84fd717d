/*
 * Puts several utterances into one sample buffer and deals the timed words back to them. fitting()
 * tells how many waiting utterances go together, pack() records where each one lies, and split()
 * needs those same spans to undo the layout.
 */
#include "Meetings/PackedPass.h"

#include <QStringList>

#include <algorithm>

namespace PackedPass {

namespace {

// Samples per second; turns span positions into the seconds that words are timed in.
constexpr double rate = 16000;

int64_t length(const UtteranceSegmenter::Final &utterance)
{
    return int64_t(utterance.samples.size());
}

// How far `at` (seconds) lies outside the span; 0 inside it.
double distance(double at, const Span &span)
{
    const double begin = double(span.offset) / rate;
    const double end = double(span.offset + span.length) / rate;
    return at < begin ? begin - at : (at > end ? at - end : 0);
}

} // namespace

size_t fitting(const std::deque<UtteranceSegmenter::Final> &waiting)
{
    size_t count = 0;
    int64_t used = 0;
    for (const UtteranceSegmenter::Final &utterance : waiting) {
        // The first utterance counts even if it alone exceeds the window, so a non-empty queue
        // never gives 0.
        const int64_t needed = used + (count > 0 ? gapSamples : 0) + length(utterance);
        if (count > 0 && needed > windowSamples)
            break;
        used = needed;
        ++count;
    }
    return count;
}

Layout pack(const std::vector<UtteranceSegmenter::Final> &utterances)
{
    Layout layout;
    for (const UtteranceSegmenter::Final &utterance : utterances) {
        if (!layout.spans.empty())
            layout.samples.insert(layout.samples.end(), size_t(gapSamples), 0.0f);
        // Taken after the gap is inserted, so the offset is the utterance's own first sample and
        // silence belongs to no span.
        layout.spans.push_back({int64_t(layout.samples.size()), length(utterance)});
        layout.samples.insert(layout.samples.end(), utterance.samples.begin(),
                              utterance.samples.end());
    }
    return layout;
}

std::vector<QList<MeetingWord>> split(const QList<MeetingWord> &words,
                                      const std::vector<Span> &spans)
{
    std::vector<QList<MeetingWord>> shares(spans.size());
    if (spans.empty())
        return shares;
    for (const MeetingWord &word : words) {
        // With spans at 0–2 s and 3–4 s, a word at 2.1–2.5 has its middle at 2.3 and goes to the
        // first; a tie goes to the earlier span.
        const double middle = (word.start + word.end) / 2;
        size_t nearest = 0;
        for (size_t i = 1; i < spans.size(); ++i) {
            if (distance(middle, spans[i]) < distance(middle, spans[nearest]))
                nearest = i;
        }
        const double offset = double(spans[nearest].offset) / rate;
        const double duration = double(spans[nearest].length) / rate;
        MeetingWord own = word;
        // Times become relative to the utterance and stay within it: 3.2–3.6 in the span at 3 s
        // becomes 0.2–0.6, and 2.1–2.5 in the first shrinks to 2.0–2.0.
        own.start = std::clamp(word.start - offset, 0.0, duration);
        own.end = std::clamp(word.end - offset, own.start, duration);
        shares[nearest].append(own);
    }
    return shares;
}

QString text(const QList<MeetingWord> &words)
{
    QStringList texts;
    for (const MeetingWord &word : words)
        texts.append(word.text);
    return texts.join(QLatin1Char(' '));
}

} // namespace PackedPass
