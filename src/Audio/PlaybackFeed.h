#pragma once

#include "Audio/TimeStretcher.h"

#include <QtGlobal>

#include <deque>
#include <vector>

class AudioReadAhead;

// What the sound card takes from a read-ahead queue: the frames as they are
// at 1×, shortened by the time stretcher at other rates (the pitch stays).
// A change of rate applies to the next frames read. Every frame given out is
// mapped back to the file's time for the position. Called from one thread.
class PlaybackFeed
{
public:
    PlaybackFeed(AudioReadAhead &source, int sampleRate, int channels);

    void setRate(double rate);
    double rate() const { return m_rate; }
    // Starts over at file frame `frame`, the place the source was sought to.
    void restart(qint64 frame);
    // Writes up to `frames` interleaved frames; fewer while the source is
    // behind, none at the end.
    qint64 read(float *out, qint64 frames);
    bool atEnd() const;
    // Frames given out since the last restart.
    qint64 framesOut() const { return m_framesOut; }
    // The file's time in seconds of the `outputFrame`th frame given out
    // since the last restart.
    double fileSecondsAt(qint64 outputFrame) const;

private:
    // From `outFrame` on, output frames carry the file from `fileFrame` at
    // `rate` file frames each.
    struct Segment
    {
        qint64 outFrame;
        double fileFrame;
        double rate;
    };

    qint64 readDirect(float *out, qint64 frames);
    qint64 readStretched(float *out, qint64 frames);
    // The next frames of the file: those to play again first, then the queue.
    qint64 takeInput(float *out, qint64 frames);
    void remember(const float *frames, qint64 count);
    void beginSegment(double fileFrame);

    AudioReadAhead &m_source;
    const int m_sampleRate;
    const int m_channels;
    TimeStretcher m_stretcher;
    double m_rate = 1;
    bool m_stretcherFinished = false;
    // The file frame of the next frame taken from the source.
    qint64 m_sourceFrame = 0;
    // The last second taken, so that a return to 1× goes on from what was
    // heard rather than from what the stretcher had swallowed.
    std::deque<float> m_history;
    std::vector<float> m_replay;
    size_t m_replayOffset = 0;
    std::vector<float> m_scratch;
    std::deque<Segment> m_segments;
    qint64 m_framesOut = 0;
};
