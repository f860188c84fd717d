#include "Meetings/Speakers/SpeakerFeatures.h"

#include "Meetings/Audio/TrackReader.h"
#include "Transcription/Whisper/MelSpectrogram.h"

#include <cblas.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int melBands = 64;
constexpr int window = Whisper::MelSpectrogram::fftSize; // 25 ms
constexpr int context = 2 * SpeakerFeatures::frameHop;   // samples kept around a chunk
constexpr int64_t chunkFrames = 3000;                    // 30 s of frames per pass

// DCT-II rows 1..coefficients of the log-mel bands: [coefficients x melBands].
std::vector<float> cosineBasis()
{
    std::vector<float> basis(SpeakerFeatures::coefficients * melBands);
    for (std::size_t c = 0; c < SpeakerFeatures::coefficients; ++c) {
        for (int m = 0; m < melBands; ++m)
            basis[c * melBands + std::size_t(m)] =
                float(std::cos(std::numbers::pi * double(c + 1) * (m + 0.5) / melBands) *
                      std::sqrt(2.0 / melBands));
    }
    return basis;
}

float loudnessAt(const std::vector<float> &samples, std::size_t centre)
{
    const std::size_t from = centre - window / 2;
    double energy = 0;
    for (std::size_t i = from; i < from + window; ++i)
        energy += double(samples[i]) * samples[i];
    return float(10.0 * std::log10(energy / window + 1e-12));
}

} // namespace

SpeakerFeatures SpeakerFeatures::read(const QString &path)
{
    TrackReader reader(path);
    const Whisper::MelSpectrogram mel(melBands);
    const std::vector<float> basis = cosineBasis();
    SpeakerFeatures features;
    const int64_t total = (reader.frames() + frameHop - 1) / frameHop;
    features.loudness.reserve(std::size_t(total));
    features.cepstra.reserve(std::size_t(total) * coefficients);

    // `stream` holds the samples from global index `streamStart` on; the
    // chunk of frames [first, first + n) needs those from first * hop -
    // context to (first + n) * hop + context, silence beyond the file.
    std::vector<float> stream(context, 0.0f);
    int64_t streamStart = -context;
    std::vector<float> block;
    std::vector<float> cepstra;
    for (int64_t first = 0; first < total; first += chunkFrames) {
        const int64_t frames = std::min(chunkFrames, total - first);
        const int64_t from = first * frameHop - context;
        const int64_t to = (first + frames) * frameHop + context;
        while (streamStart + int64_t(stream.size()) < to) {
            const int64_t got = reader.read(block, to - streamStart - int64_t(stream.size()));
            if (got == 0)
                break;
            stream.insert(stream.end(), block.begin(), block.end());
        }
        if (streamStart + int64_t(stream.size()) < to)
            stream.resize(std::size_t(to - streamStart), 0.0f);
        const std::vector<float> buffer(stream.begin() + std::ptrdiff_t(from - streamStart),
                                        stream.begin() + std::ptrdiff_t(to - streamStart));
        // Mel frame t of the buffer is centred at its sample t * hop, so
        // frame k of the chunk is mel frame k + context / hop.
        const std::vector<float> logMel = mel.compute(buffer);
        const std::size_t offset = context / frameHop;
        cepstra.assign(std::size_t(frames) * coefficients, 0.0f);
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, int(frames), int(coefficients),
                    melBands, 1.0f, logMel.data() + offset * melBands, melBands, basis.data(),
                    melBands, 0.0f, cepstra.data(), int(coefficients));
        features.cepstra.insert(features.cepstra.end(), cepstra.begin(), cepstra.end());
        for (int64_t k = 0; k < frames; ++k)
            features.loudness.push_back(loudnessAt(buffer, std::size_t(context + k * frameHop)));
        const int64_t keepFrom = (first + frames) * frameHop - context;
        stream.erase(stream.begin(), stream.begin() + std::ptrdiff_t(keepFrom - streamStart));
        streamStart = keepFrom;
    }
    return features;
}
