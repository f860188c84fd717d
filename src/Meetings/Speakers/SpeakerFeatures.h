#pragma once

#include <QString>

#include <cstddef>
#include <vector>

// The per-frame features of a speaker diarization pass over one file: every
// 10 ms the loudness of a 25 ms window and its mel-cepstral coefficients.
// The file is streamed; only these features are kept (about 8 kB a second).
struct SpeakerFeatures
{
    static constexpr int frameHop = 160; // samples at 16 kHz
    static constexpr std::size_t coefficients = 29;

    std::vector<float> loudness; // dBFS per frame
    std::vector<float> cepstra;  // frames x coefficients

    std::size_t frames() const { return loudness.size(); }
    const float *cepstrum(std::size_t frame) const { return cepstra.data() + frame * coefficients; }

    // Throws TrackUploadError when the file cannot be read.
    static SpeakerFeatures read(const QString &path);
};
