#pragma once

#include "Dictation/DictationPhase.h"

// The pure rules of the recorder's bar waveform.
namespace WaveformMath {

// The bell that makes the middle bars tallest, in (0, 1].
double envelope(int index, int count);

struct Bars
{
    int count = 15;
    double width = 2;
    double gap = 3;
    double maxHeight = 28;
};

struct Moment
{
    DictationPhase phase = DictationPhase::idle;
    // The input level (read only while recording); clamped here.
    float level = 0;
    // Seconds on the animation clock.
    double time = 0;
    bool still = false;
    bool reduceMotion = false;
};

// The height of bar `index`, in points.
double barHeight(const Bars &bars, int index, const Moment &moment);
// Whether the bars move at all (the clock runs only then).
bool isAnimating(DictationPhase phase, bool still, bool reduceMotion);
double rowWidth(const Bars &bars);
double opacity(DictationPhase phase);

} // namespace WaveformMath
