/*
 * Thin layer over SoundTouch: input goes in with put, finished frames come out with take, and
 * finish pushes out the rest. Counts are frames, not single floats.
 */
#include "Audio/TimeStretcher.h"

#include <soundtouch/SoundTouch.h>

TimeStretcher::TimeStretcher(int sampleRate, int channels)
    : m_engine(std::make_unique<soundtouch::SoundTouch>())
{
    m_engine->setSampleRate(uint(sampleRate));
    m_engine->setChannels(uint(channels));
    // The library's settings for speech: sequences of 40 ms searched over
    // 15 ms and joined over 8 ms keep syllables whole without an echo.
    m_engine->setSetting(SETTING_SEQUENCE_MS, 40);
    m_engine->setSetting(SETTING_SEEKWINDOW_MS, 15);
    m_engine->setSetting(SETTING_OVERLAP_MS, 8);
    // Full search instead of the quicker, coarser one.
    m_engine->setSetting(SETTING_USE_QUICKSEEK, 0);
    m_engine->setSetting(SETTING_USE_AA_FILTER, 0);
}

// Defined here because the header only forward-declares SoundTouch, and unique_ptr needs the whole
// type to delete it.
TimeStretcher::~TimeStretcher() = default;

void TimeStretcher::setTempo(double tempo)
{
    m_engine->setTempo(tempo);
}

void TimeStretcher::put(const float *frames, qint64 count)
{
    m_engine->putSamples(frames, uint(count));
}

qint64 TimeStretcher::take(float *out, qint64 count)
{
    // Can be 0 while the engine still gathers input.
    return qint64(m_engine->receiveSamples(out, uint(count)));
}

qint64 TimeStretcher::available() const
{
    return qint64(m_engine->numSamples());
}

void TimeStretcher::finish()
{
    m_engine->flush();
}

void TimeStretcher::clear()
{
    // The tempo stays set.
    m_engine->clear();
}
