/*
 * Turns audio samples into log-mel features with two matrix products: the framed samples times a
 * windowed Fourier basis, then the power spectrum times the mel filters. The constructor fills
 * both tables once, and the const methods only read them. logPower does the work for a range of
 * frames; compute scales its result by a peak, and peak finds that value over a long input.
 * RecordingMel decides once per recording which of the two compute overloads its windows go
 * through.
 */
#include "Transcription/Whisper/MelSpectrogram.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace Whisper {
namespace {

constexpr double slaneyStep = 200.0 / 3.0;
constexpr double slaneyLogHz = 1000.0;
// The scale is linear up to 1000 Hz, which is 15 mel, and logarithmic above it: 27 steps further,
// at mel 42, lies 6400 Hz.
constexpr double slaneyLogMel = slaneyLogHz / slaneyStep;
const double slaneyLogStep = std::log(6.4) / 27.0;

double hzToMel(double hz)
{
    return hz >= slaneyLogHz ? slaneyLogMel + std::log(hz / slaneyLogHz) / slaneyLogStep
                             : hz / slaneyStep;
}

double melToHz(double mel)
{
    return mel >= slaneyLogMel ? slaneyLogHz * std::exp(slaneyLogStep * (mel - slaneyLogMel))
                               : mel * slaneyStep;
}

} // namespace

MelSpectrogram::MelSpectrogram(int melBands)
    : m_bands(melBands)
{
    const double top = 8000.0;
    // Band m spans edges m to m + 2 and peaks at m + 1, so neighbouring bands overlap and two
    // extra edges are needed.
    std::vector<double> edges(static_cast<std::size_t>(melBands) + 2);
    const double melTop = hzToMel(top);
    for (std::size_t i = 0; i < edges.size(); ++i)
        edges[i] = melToHz(melTop * static_cast<double>(i) / static_cast<double>(melBands + 1));
    m_filters.assign(static_cast<std::size_t>(melBands) * bins, 0.0f);
    for (int m = 0; m < melBands; ++m) {
        const double lowEdge = edges[m], centre = edges[m + 1], highEdge = edges[m + 2];
        // A triangle this high has an area of one, so the wide upper bands do not outweigh the
        // narrow lower ones.
        const double norm = 2.0 / (highEdge - lowEdge);
        for (int k = 0; k < bins; ++k) {
            // Bins lie 16000 / 400 = 40 Hz apart.
            const double hz = static_cast<double>(k) * sampleRate / fftSize;
            const double rising = (hz - lowEdge) / (centre - lowEdge);
            const double falling = (highEdge - hz) / (highEdge - centre);
            m_filters[static_cast<std::size_t>(m) * bins + k] =
                static_cast<float>(std::max(0.0, std::min(rising, falling)) * norm);
        }
    }
    m_basis.resize(static_cast<std::size_t>(fftSize) * 2 * bins);
    // Row n holds the cosine and negative sine side by side for each bin, so one real product
    // yields re and im alternating.
    for (int n = 0; n < fftSize; ++n) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / fftSize);
        for (int k = 0; k < bins; ++k) {
            const double angle = 2.0 * std::numbers::pi * k * n / fftSize;
            float *cell = m_basis.data() + static_cast<std::size_t>(n) * 2 * bins + 2 * k;
            cell[0] = static_cast<float>(window * std::cos(angle));
            cell[1] = static_cast<float>(-window * std::sin(angle));
        }
    }
}

std::vector<float> MelSpectrogram::compute(std::span<const float> samples) const
{
    std::vector<float> mel = logPower(samples, 0, static_cast<long>(samples.size()) / hop);
    // logPower has thrown by now if the input is too short for a frame.
    const float peak = *std::max_element(mel.begin(), mel.end());
    for (float &value : mel)
        value = scaled(value, peak);
    return mel;
}

std::vector<float> MelSpectrogram::compute(std::span<const float> samples, float peak) const
{
    std::vector<float> mel = logPower(samples, 0, static_cast<long>(samples.size()) / hop);
    for (float &value : mel)
        value = scaled(value, peak);
    return mel;
}

float MelSpectrogram::peak(std::span<const float> samples) const
{
    constexpr long blockFrames = 3000;
    const long frames = static_cast<long>(samples.size()) / hop;
    float highest = -std::numeric_limits<float>::infinity();
    // Each block passes all the samples with a frame offset, so frames at block borders read their
    // true neighbours instead of reflected ones.
    for (long first = 0; first < frames; first += blockFrames) {
        const std::vector<float> block =
            logPower(samples, first, std::min(blockFrames, frames - first));
        highest = std::max(highest, *std::max_element(block.begin(), block.end()));
    }
    return highest;
}

std::vector<float> MelSpectrogram::logPower(std::span<const float> samples, long first,
                                            long frames) const
{
    const auto count = static_cast<long>(samples.size());
    const long pad = fftSize / 2;
    // Mirroring the first frame reaches sample 200, so 201 samples are the least.
    if (count <= pad)
        throw std::invalid_argument("too few samples for a spectrogram");
    if (first < 0 || frames < 1 || first + frames > count / hop)
        throw std::invalid_argument("frames outside the samples");
    // Mirrors without repeating the end sample: i = 0 gives -200 and reads sample 200, and with
    // 480 samples position 519 reads 2 * 479 - 519 = 439.
    auto sampleAt = [&](long i) {
        long j = i - pad;
        if (j < 0)
            j = -j;
        if (j >= count)
            j = 2 * (count - 1) - j;
        return samples[static_cast<std::size_t>(j)];
    };
    std::vector<float> framed(static_cast<std::size_t>(frames) * fftSize);
    for (long t = 0; t < frames; ++t)
        for (int n = 0; n < fftSize; ++n)
            framed[static_cast<std::size_t>(t) * fftSize + n] = sampleAt((first + t) * hop + n);
    std::vector<float> spectrum(static_cast<std::size_t>(frames) * 2 * bins);
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, static_cast<int>(frames), 2 * bins,
                fftSize, 1.0f, framed.data(), fftSize, m_basis.data(), 2 * bins, 0.0f,
                spectrum.data(), 2 * bins);
    std::vector<float> power(static_cast<std::size_t>(frames) * bins);
    for (std::size_t i = 0; i < power.size(); ++i) {
        const float re = spectrum[2 * i], im = spectrum[2 * i + 1];
        power[i] = re * re + im * im;
    }
    std::vector<float> mel(static_cast<std::size_t>(frames) * m_bands);
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(frames), m_bands, bins,
                1.0f, power.data(), bins, m_filters.data(), bins, 0.0f, mel.data(), m_bands);
    for (float &value : mel)
        value = std::log10(std::max(value, 1e-10f));
    return mel;
}

RecordingMel::RecordingMel(const MelSpectrogram &mel, std::span<const float> recording,
                           std::size_t windowSamples)
    : m_mel(mel)
{
    // A recording of exactly one window leaves m_peak empty.
    if (recording.size() > windowSamples)
        m_peak = mel.peak(recording);
}

std::vector<float> RecordingMel::window(std::span<const float> samples) const
{
    return m_peak ? m_mel.compute(samples, *m_peak) : m_mel.compute(samples);
}

} // namespace Whisper
