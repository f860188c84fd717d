#pragma once

#include <QString>
#include <QUuid>

#include <vector>

// One finished take, or a decoded file handled like one.
struct CapturedAudio
{
    QUuid id;
    // The 16 kHz mono WAV file of the take.
    QString fileURL;
    std::vector<float> samples;
    double duration = 0;
};
