#pragma once

#include "Transcription/Whisper/MelSpectrogram.h"
#include "Transcription/Whisper/WeightForms.h"
#include "Transcription/Whisper/WhisperPipeline.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Whisper {

class WhisperModel;

// The front end of a take's first 30 s window (its log-mel and the two
// convolutions) computed while the audio still arrives, so that the end of
// the take leaves only the frames near its end and the encoder's layers.
//
// The log-mel's scaling hangs on the window's peak, known only at the end:
// rows are convolved with the peak so far and kept while the peak could not
// change them (no value of their frames below the final peak's floor);
// others are convolved again. Frames of nothing but the padding's silence
// are all alike, and so are the rows made of them alone: one is computed
// and copied. The result is the whole-window front end's within rounding,
// and the same for the same samples however they came.
//
// Not thread-safe: one caller at a time, the model's other work not
// running beside it (it shares the model's threads).
class StreamedFrontEnd final : public TakeFrontEnd
{
public:
    static constexpr int windowSamples = 480'000;
    // Frames are taken on in blocks of this many, however the audio comes:
    // products over fewer rows round differently, so the rows each takes
    // stay the same from run to run, and so does the result.
    static constexpr int blockFrames = 50;

    StreamedFrontEnd(std::shared_ptr<const WhisperModel> model, const MelSpectrogram &mel);

    const WhisperModel &model() const { return *m_model; }
    // The samples given so far (those past the window are not kept).
    std::size_t received() const { return m_received; }

    // Rows of the second convolution done so far and right for the peak so far.
    std::size_t readyRows() const;

    // The next samples of the take; convolves what they complete.
    void append(std::span<const float> samples) override;

    // The second convolution's rows, [1500 x dModel], for a window of the
    // take's `samples` zero-padded to 30 s, as the whole-window front end
    // gives them; none when `samples` do not begin with those appended or
    // do not fit in one window with its padding frames.
    std::optional<std::vector<float>> finish(std::span<const float> samples);

private:
    // The log-mel frames that the samples so far complete.
    void computeFrames(int upTo);
    // Convolves the rows whose inputs are known and not yet right for the
    // peak; `final`: every frame is known.
    void convolve(bool final);
    bool firstRowHolds(int row) const;
    bool silentFrames(int first, int last) const;

    std::shared_ptr<const WhisperModel> m_model;
    const MelSpectrogram m_mel;
    int m_bands, m_width, m_frames;
    std::vector<float> m_samples; // the window, zero past m_received
    std::size_t m_received = 0;
    std::vector<float> m_logPower; // [frames x bands]
    std::vector<float> m_lowest;   // each frame's lowest log power
    int m_knownFrames = 0;         // frames of complete samples
    int m_silentFrom = -1;         // at finish: frames from here are padding alone
    float m_peak = -1e30f;
    std::vector<float> m_scaled; // [frames x bands] by m_peak
    std::vector<float> m_conv1;  // [frames x width]
    std::vector<float> m_conv1Peak;
    std::vector<float> m_conv2; // [frames / 2 x width]
    std::vector<char> m_conv2Done;
    std::vector<float> m_unfolded;
    ProductScratch m_scratch;
};

} // namespace Whisper
