#pragma once

#include <QString>
#include <QUuid>
#include <vector>

// The finished recording of one take, as handed to transcription.
struct CapturedAudio
{
    QUuid id;
    QString filePath;
    std::vector<float> samples; // 16 kHz mono
    double duration = 0;

    bool operator==(const CapturedAudio &) const = default;
};
