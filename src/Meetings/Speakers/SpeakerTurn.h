#pragma once

#include <QString>

// One stretch of one voice as the diarizer found it, in seconds from the
// start of the audio file. `speaker` is only compared, never shown.
struct SpeakerTurn
{
    QString speaker;
    double start = 0;
    double end = 0;

    bool operator==(const SpeakerTurn &) const = default;
};
