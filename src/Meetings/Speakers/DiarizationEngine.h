#pragma once

#include "Meetings/Speakers/SpeakerTurn.h"

#include <QString>

#include <cstddef>
#include <vector>

struct DiarizationConfiguration
{
    // A folder with a packaged "speaker-projection.bin" that maps the
    // window statistics onto a trained speaker space; empty for none.
    QString modelFolder;
    double windowSeconds = 1.5;
    double hopSeconds = 0.75;
    // Speech regions are split at quieter stretches at least this long.
    double pauseSeconds = 0.3;
    double shortestRegionSeconds = 0.2;
    // Average cosine distance up to which two groups of windows are one voice.
    float threshold = 0.88f;
    // Windows clustered together at most; bounds the distance matrix.
    std::size_t blockWindows = 512;
};

// The on-device speaker diarization engine: speech frames of a file by
// loudness, mel-cepstral statistics of windows inside speech regions, their
// clustering into voices and the windows joined back into turns. Offline,
// one file at a time; immutable once prepared, so any thread.
class DiarizationEngine
{
public:
    // Loads the model folder when one is named; throws std::runtime_error
    // when it cannot be read.
    static DiarizationEngine prepare(DiarizationConfiguration configuration = {});

    // Turns in time order. Throws TrackUploadError for an unreadable file.
    std::vector<SpeakerTurn> process(const QString &path) const;

private:
    explicit DiarizationEngine(DiarizationConfiguration configuration);

    DiarizationConfiguration m_config;
    // statistics x projected, row major; empty for none.
    std::vector<float> m_projection;
    std::size_t m_projectedDimensions = 0;
};
