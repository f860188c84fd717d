/*
 * Serves output frames straight from the source at rate 1 and through the stretcher at other
 * rates. Both paths draw input through takeInput, which empties the replay before touching the
 * source and records new frames in the history. A rate change opens a segment tying the current
 * output frame to a file frame, and fileSecondsAt reads those segments to turn output positions
 * into file time.
 */
#include "Audio/PlaybackFeed.h"

#include "Audio/AudioReadAhead.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr qint64 stretchInputFrames = 1024;
// Old segments are kept for positions the sound card has not reached yet.
constexpr size_t keptSegments = 32;

} // namespace

PlaybackFeed::PlaybackFeed(AudioReadAhead &source, int sampleRate, int channels)
    : m_source(source)
    , m_sampleRate(sampleRate)
    , m_channels(channels)
    , m_stretcher(sampleRate, channels)
    , m_scratch(size_t(stretchInputFrames) * size_t(channels))
{
    restart(0);
}

void PlaybackFeed::setRate(double rate)
{
    if (rate == m_rate)
        return;
    const bool wasDirect = m_rate == 1;
    // Taken before the new segment exists, so it is the file frame the output has reached at the
    // old rate.
    const double heard = fileSecondsAt(m_framesOut) * m_sampleRate;
    m_rate = rate;
    if (rate != 1) {
        // Between two stretched rates the stretcher keeps its contents; coming from 1× it may hold
        // leftovers and a set end flag.
        if (wasDirect) {
            m_stretcher.clear();
            m_stretcherFinished = false;
        }
        m_stretcher.setTempo(rate);
        beginSegment(heard);
        return;
    }
    // Back to 1×: what the stretcher holds has not been heard yet. It is
    // played again from the history, from where the output has come to
    // (the history ends at the source frame and holds any replay left).
    m_stretcher.clear();
    // With the source at frame 50000 and the output at 48000, the last 2000 frames are replayed
    // and the segment starts at 48000. The clamp keeps the start within the history.
    const qint64 behind = std::clamp<qint64>(m_sourceFrame - qint64(std::llround(heard)), 0,
                                             qint64(m_history.size()) / m_channels);
    m_replay.assign(m_history.end() - qptrdiff(behind * m_channels), m_history.end());
    m_replayOffset = 0;
    beginSegment(double(m_sourceFrame - behind));
}

void PlaybackFeed::restart(qint64 frame)
{
    m_stretcher.clear();
    m_stretcherFinished = false;
    m_sourceFrame = frame;
    m_history.clear();
    m_replay.clear();
    m_replayOffset = 0;
    m_segments.clear();
    m_framesOut = 0;
    // The list is never empty after this, which the fallback to front() in fileSecondsAt relies
    // on. The rate survives a restart.
    m_segments.push_back({0, double(frame), m_rate});
}

qint64 PlaybackFeed::read(float *out, qint64 frames)
{
    const qint64 written = m_rate == 1 ? readDirect(out, frames) : readStretched(out, frames);
    m_framesOut += written;
    return written;
}

bool PlaybackFeed::atEnd() const
{
    if (m_replayOffset < m_replay.size() || !m_source.ended())
        return false;
    // The stretched path sets the finished flag during a read, so the end shows only after a read
    // has met it.
    return m_rate == 1 || (m_stretcherFinished && m_stretcher.available() == 0);
}

double PlaybackFeed::fileSecondsAt(qint64 outputFrame) const
{
    // Searching from the newest lets the later of two segments with the same start win. With
    // segments {0, 0, 1} and {1000, 1000, 2}, output frame 1500 gives file frame 1000 + 500 * 2 =
    // 2000. Frames older than the oldest segment map to its start.
    auto segment = std::find_if(m_segments.rbegin(), m_segments.rend(),
                                [&](const Segment &s) { return s.outFrame <= outputFrame; });
    const Segment &s = segment == m_segments.rend() ? m_segments.front() : *segment;
    const double frame =
        s.fileFrame + double(std::max<qint64>(outputFrame - s.outFrame, 0)) * s.rate;
    return frame / m_sampleRate;
}

qint64 PlaybackFeed::readDirect(float *out, qint64 frames)
{
    qint64 written = 0;
    while (written < frames) {
        const qint64 n = takeInput(out + written * m_channels, frames - written);
        if (n == 0)
            break;
        written += n;
    }
    return written;
}

qint64 PlaybackFeed::readStretched(float *out, qint64 frames)
{
    qint64 written = 0;
    while (written < frames) {
        written += m_stretcher.take(out + written * m_channels, frames - written);
        // After finish() the loop comes round once more to collect the tail, then stops here.
        if (written == frames || m_stretcherFinished)
            break;
        const qint64 n = takeInput(m_scratch.data(), stretchInputFrames);
        if (n > 0) {
            m_stretcher.put(m_scratch.data(), n);
        } else if (m_source.ended()) {
            m_stretcher.finish();
            m_stretcherFinished = true;
        } else {
            // The source is merely behind, so the stretcher stays open for later input.
            break;
        }
    }
    return written;
}

qint64 PlaybackFeed::takeInput(float *out, qint64 frames)
{
    qint64 n = 0;
    if (m_replayOffset < m_replay.size()) {
        // A call never mixes replay and source frames; it may return fewer than asked, and the
        // callers loop for the rest.
        n = std::min<qint64>(frames, qint64(m_replay.size() - m_replayOffset) / m_channels);
        std::memcpy(out, m_replay.data() + m_replayOffset, size_t(n * m_channels) * sizeof(float));
        m_replayOffset += size_t(n * m_channels);
        if (m_replayOffset == m_replay.size()) {
            m_replay.clear();
            m_replayOffset = 0;
        }
        // Replayed frames were counted when first taken, and are in the
        // history already.
        return n;
    }
    n = m_source.take(out, frames);
    m_sourceFrame += n;
    remember(out, n);
    return n;
}

void PlaybackFeed::remember(const float *frames, qint64 count)
{
    m_history.insert(m_history.end(), frames, frames + count * m_channels);
    // One second in floats: 48000 Hz stereo keeps 96000.
    const auto kept = size_t(m_sampleRate) * size_t(m_channels);
    if (m_history.size() > kept)
        m_history.erase(m_history.begin(), m_history.end() - qptrdiff(kept));
}

void PlaybackFeed::beginSegment(double fileFrame)
{
    // Reads m_rate, so callers must set the new rate first.
    m_segments.push_back({m_framesOut, fileFrame, m_rate});
    while (m_segments.size() > keptSegments)
        m_segments.pop_front();
}
