#pragma once

#include <QString>

#include <utility>
#include <vector>

// Meeting track files made for the cloud tests, and what FFmpeg hears in
// an upload.
namespace CloudFixtures {

struct Burst
{
    double start;
    double end;
};

// A 16 kHz mono CAF track of `seconds`: silence, a 300 Hz tone in every
// burst, and a one-sample click at each of `clicks`.
void writeTrack(const QString &path, double seconds, const std::vector<Burst> &bursts,
                const std::vector<double> &clicks = {});

// Samples of an encoded file as FFmpeg decodes it (edit list honoured).
std::vector<float> decoded(const QString &path);
// Where sound is, from 10 ms frames louder than -30 dBFS, gaps under 0.2 s closed.
std::vector<Burst> bursts(const std::vector<float> &samples);
// Index of the loudest sample.
std::size_t loudest(const std::vector<float> &samples);

} // namespace CloudFixtures
