/*
 * Builds synthetic meeting tracks and measures sound in decoded audio, so a cloud test can compare
 * what it wrote with what survived encoding. Times in seconds and sample indexes convert through a
 * fixed rate of 16000 per second. The analysis functions work on plain sample vectors and keep no
 * state.
 */
#include "CloudFixtures.h"

#include "Audio/AudioDecoder.h"
#include "Audio/TakeFileWriter.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace CloudFixtures {

void writeTrack(const QString &path, double seconds, const std::vector<Burst> &bursts,
                const std::vector<double> &clicks)
{
    std::vector<float> samples(static_cast<std::size_t>(std::llround(seconds * 16000)), 0.0f);
    for (const Burst &burst : bursts) {
        // A burst running past the track is cut at its end, and one starting after it writes
        // nothing because the loop never runs.
        const auto from = static_cast<std::size_t>(std::llround(burst.start * 16000));
        const auto to = std::min(samples.size(), std::size_t(std::llround(burst.end * 16000)));
        for (std::size_t i = from; i < to; ++i)
            samples[i] = 0.4f * float(std::sin(2 * std::numbers::pi * 300.0 * double(i) / 16000));
    }
    // Clicks go in after the tones and overwrite them, and 0.95 against 0.4 makes a click the
    // peak. Each click must fall before the track's end, as the index is not clamped.
    for (const double click : clicks)
        samples[static_cast<std::size_t>(std::llround(click * 16000))] = 0.95f;
    TakeFileWriter writer;
    if (!writer.open(path) || !writer.write(samples.data(), samples.size()) || !writer.close())
        throw std::runtime_error("cannot write the track fixture");
}

std::vector<float> decoded(const QString &path)
{
    return AudioDecoder::readWithMediaReader(path);
}

std::vector<Burst> bursts(const std::vector<float> &samples)
{
    constexpr std::size_t frame = 160;
    std::vector<Burst> found;
    for (std::size_t at = 0; at + frame <= samples.size(); at += frame) {
        double energy = 0;
        for (std::size_t i = at; i < at + frame; ++i)
            energy += double(samples[i]) * samples[i];
        // The tiny addend keeps the logarithm finite: pure silence gives -120 dB, while the 0.4
        // tone has a mean square of 0.08, about -11 dB.
        if (10 * std::log10(energy / frame + 1e-12) < -30)
            continue;
        const double start = double(at) / 16000, end = double(at + frame) / 16000;
        // A loud frame at 1.15 s extends a burst that ended at 1.00 s; one at 1.25 s opens a new
        // burst.
        if (!found.empty() && start - found.back().end < 0.2)
            found.back().end = end;
        else
            found.push_back({start, end});
    }
    return found;
}

std::size_t loudest(const std::vector<float> &samples)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // The strict comparison keeps the first of equal peaks. Empty input returns 0, which is
        // then not a valid index.
        if (std::fabs(samples[i]) > std::fabs(samples[best]))
            best = i;
    }
    return best;
}

} // namespace CloudFixtures
