#pragma once

#include <QtGlobal>

#include <memory>

namespace soundtouch {
class SoundTouch;
}

// Changes the tempo of interleaved float frames and keeps their pitch, so a
// voice played faster still sounds like itself. Tuned for speech: short
// sequences, so a change of tempo is heard within a few tens of
// milliseconds.
class TimeStretcher
{
public:
    TimeStretcher(int sampleRate, int channels);
    ~TimeStretcher();
    TimeStretcher(const TimeStretcher &) = delete;
    TimeStretcher &operator=(const TimeStretcher &) = delete;

    // 2 plays twice as fast; applies to the frames not yet put.
    void setTempo(double tempo);
    void put(const float *frames, qint64 count);
    // Moves up to `count` finished frames to `out`; returns how many.
    qint64 take(float *out, qint64 count);
    qint64 available() const;
    // The input has ended: what is still inside comes out.
    void finish();
    // Forgets everything put and not yet taken.
    void clear();

private:
    std::unique_ptr<soundtouch::SoundTouch> m_engine;
};
