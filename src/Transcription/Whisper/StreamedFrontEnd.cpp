/*
 * Turns arriving samples into log-mel frames and the rows of two convolutions, and redoes rows
 * whose scaling a louder frame has changed. append stores samples and, for each block of complete
 * frames, runs computeFrames and then convolve; finish sends the remaining samples through append,
 * fills in the padding's frames and convolves once more with the final peak. m_peak only rises,
 * m_conv1Peak holds the peak each first-convolution row was made with, and m_conv2Done marks the
 * second-convolution rows whose inputs have not changed since. Nothing resets this state, so one
 * object serves one take.
 */
#include "Transcription/Whisper/StreamedFrontEnd.h"

#include "Transcription/Whisper/WhisperModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Whisper {
namespace {

// Marks a first-convolution row that has no values yet. NaN equals no peak, so firstRowHolds has
// to ask isnan.
constexpr float notComputed = std::numeric_limits<float>::quiet_NaN();
constexpr long halfWindow = MelSpectrogram::fftSize / 2;

// Runs `body(first, count)` over each run of consecutive rows in [0, rows)
// that `wanted` picks.
template<class Wanted, class Body>
void forRuns(int rows, const Wanted &wanted, const Body &body)
{
    // The row that ends a run is asked about twice, by the inner loop and again on the next turn,
    // so `wanted` must answer the same both times.
    for (int r = 0; r < rows;) {
        if (!wanted(r)) {
            ++r;
            continue;
        }
        int end = r + 1;
        while (end < rows && wanted(end))
            ++end;
        body(r, end - r);
        r = end;
    }
}

} // namespace

// Members are set in the order the class declares them: m_model first, as the sizes are read from
// it, then the sizes, from which the buffers get theirs.
StreamedFrontEnd::StreamedFrontEnd(std::shared_ptr<const WhisperModel> model,
                                   const MelSpectrogram &mel)
    : m_model(std::move(model))
    , m_mel(mel)
    , m_bands(m_model->dims().melBins)
    , m_width(m_model->dims().dModel)
    , m_frames(windowSamples / MelSpectrogram::hop)
    , m_samples(windowSamples, 0.0f)
    , m_logPower(static_cast<std::size_t>(m_frames) * m_bands)
    , m_lowest(static_cast<std::size_t>(m_frames))
    , m_scaled(m_logPower.size())
    , m_conv1(static_cast<std::size_t>(m_frames) * m_width)
    , m_conv1Peak(static_cast<std::size_t>(m_frames), notComputed)
    , m_conv2(static_cast<std::size_t>(m_frames / 2) * m_width)
    , m_conv2Done(static_cast<std::size_t>(m_frames / 2), 0)
{}

void StreamedFrontEnd::append(std::span<const float> samples)
{
    // Samples past the window are still counted in m_received, so finish turns down a take that
    // has outgrown it.
    if (m_received < static_cast<std::size_t>(windowSamples)) {
        const std::size_t kept =
            std::min(samples.size(), static_cast<std::size_t>(windowSamples) - m_received);
        std::copy_n(samples.begin(), kept, m_samples.begin() + static_cast<long>(m_received));
    }
    m_received += samples.size();
    // A frame is complete once every sample within its half window has come
    // (the first reads one more); the window's last frame reads past its end
    // and waits for finish.
    const auto received = static_cast<long>(std::min<std::size_t>(m_received, windowSamples));
    const long frames =
        received <= halfWindow ? 0 : (received - halfWindow) / MelSpectrogram::hop + 1;
    // Whole blocks only: 70 complete frames give one block of 50 and the other 20 wait. The cap at
    // m_frames - 1 leaves the window's last block to finish.
    const int blocks = static_cast<int>(std::min<long>(frames, m_frames - 1)) / blockFrames;
    // One block per convolve even when many arrive together, so each call sees the same rows and
    // the same peak however the samples were split.
    while (m_knownFrames < blocks * blockFrames) {
        computeFrames(m_knownFrames + blockFrames);
        convolve(false);
    }
}

std::optional<std::vector<float>> StreamedFrontEnd::finish(std::span<const float> samples)
{
    // Past this the window's last frames would reflect speech, not padding.
    constexpr std::size_t longest = windowSamples - 2 * MelSpectrogram::fftSize;
    // The length tests come first, as they keep the comparison inside both buffers. A refusal
    // leaves the state as it was.
    if (samples.size() > longest || samples.size() < m_received ||
        !std::equal(m_samples.begin(), m_samples.begin() + static_cast<long>(m_received),
                    samples.begin()))
        return std::nullopt;
    // The rest as though appended, so that the blocks are those of any take
    // of these samples.
    append(samples.subspan(m_received));
    // Frames whose half window lies past the samples read nothing but zeros.
    const long n = static_cast<long>(samples.size());
    // Frame f starts at sample f * hop - halfWindow, so it is silent from the first f with f * hop
    // >= n + halfWindow: a division rounded up.
    m_silentFrom = static_cast<int>(
        std::min<long>(m_frames, (n + halfWindow + MelSpectrogram::hop - 1) / MelSpectrogram::hop));
    computeFrames(m_silentFrom);
    if (m_silentFrom < m_frames) {
        const std::vector<float> silence =
            m_mel.logPower(std::vector<float>(MelSpectrogram::fftSize, 0.0f), 0, 1);
        for (int f = m_silentFrom; f < m_frames; ++f)
            std::copy(silence.begin(), silence.end(),
                      m_logPower.begin() + static_cast<long>(f) * m_bands);
        // The silent frames count towards the lowest values and the peak like the others, and both
        // must be settled before convolve scales anything.
        const float value = *std::min_element(silence.begin(), silence.end());
        std::fill(m_lowest.begin() + m_silentFrom, m_lowest.end(), value);
        m_peak = std::max(m_peak, *std::max_element(silence.begin(), silence.end()));
    }
    m_knownFrames = m_frames;
    convolve(true);
    return m_conv2;
}

std::size_t StreamedFrontEnd::readyRows() const
{
    return static_cast<std::size_t>(std::count(m_conv2Done.begin(), m_conv2Done.end(), 1));
}

void StreamedFrontEnd::computeFrames(int upTo)
{
    if (upTo <= m_knownFrames)
        return;
    const std::vector<float> rows = m_mel.logPower(m_samples, m_knownFrames, upTo - m_knownFrames);
    std::copy(rows.begin(), rows.end(),
              m_logPower.begin() + static_cast<long>(m_knownFrames) * m_bands);
    for (int f = m_knownFrames; f < upTo; ++f) {
        const auto row = rows.begin() + static_cast<long>(f - m_knownFrames) * m_bands;
        const auto [low, high] = std::minmax_element(row, row + m_bands);
        m_lowest[static_cast<std::size_t>(f)] = *low;
        m_peak = std::max(m_peak, *high);
    }
    m_knownFrames = upTo;
}

bool StreamedFrontEnd::firstRowHolds(int row) const
{
    const float peak = m_conv1Peak[static_cast<std::size_t>(row)];
    if (std::isnan(peak))
        return false;
    if (peak == m_peak)
        return true;
    // Scaled by a lower peak: the same unless a value lies below the floor now.
    const int first = std::max(0, row - 1), last = std::min(m_frames - 1, row + 1);
    // The peak only rises, so the earlier floor was lower still, and a value above the new floor
    // was clipped by neither. With a peak of 1.5 the floor is -6.5: a row whose frames go no lower
    // than -6 keeps its result.
    const float lowest = *std::min_element(m_lowest.begin() + first, m_lowest.begin() + last + 1);
    return lowest >= m_peak - 8.0f;
}

// False until finish has set m_silentFrom, and false for a range reaching past the window, where a
// convolution reads its edge instead of a silent frame.
bool StreamedFrontEnd::silentFrames(int first, int last) const
{
    return m_silentFrom >= 0 && first >= m_silentFrom && last < m_frames;
}

// Row r of the first convolution reads frames r - 1 to r + 1. With 50 frames known, rows 0 to 48
// can be made, and from them rows 0 to 23 of the second.
void StreamedFrontEnd::convolve(bool final)
{
    const auto known = static_cast<std::size_t>(m_knownFrames) * m_bands;
    for (std::size_t i = 0; i < known; ++i)
        m_scaled[i] = MelSpectrogram::scaled(m_logPower[i], m_peak);
    const std::span<const float> scaled(m_scaled);
    const auto width = static_cast<std::size_t>(m_width);

    // Rows of padding alone are alike: the first of them is computed, the
    // others copied from it.
    const int rows1 = final ? m_frames : std::max(0, m_knownFrames - 1);
    int copyFrom1 = -1;
    const auto copied1 = [&](int r) {
        if (!silentFrames(r - 1, r + 1))
            return false;
        if (copyFrom1 < 0) {
            copyFrom1 = r;
            return false;
        }
        return true;
    };
    // Settled in one ascending pass before the runs: copied1 changes copyFrom1 at its first hit
    // and would answer differently when forRuns asks again.
    std::vector<char> copy1(static_cast<std::size_t>(rows1), 0);
    for (int r = 0; r < rows1; ++r)
        copy1[static_cast<std::size_t>(r)] = final && copied1(r);
    forRuns(
        rows1, [&](int r) { return !copy1[static_cast<std::size_t>(r)] && !firstRowHolds(r); },
        [&](int first, int count) {
            m_model->convolveFirst(scaled.first(static_cast<std::size_t>(m_frames) * m_bands),
                                   first, count, m_conv1.data() + first * width, m_unfolded,
                                   m_scratch);
            std::fill_n(m_conv1Peak.begin() + first, count, m_peak);
            // Row r feeds rows r / 2 to (r + 1) / 2 of the second convolution, so row 5 feeds rows
            // 2 and 3. Those fed by this run must be made again.
            const int last = std::min(m_frames / 2, (first + count) / 2 + 1);
            std::fill(m_conv2Done.begin() + first / 2, m_conv2Done.begin() + last, 0);
        });
    // Copies wait until the runs are done, when row copyFrom1 holds its values.
    for (int r = 0; r < rows1; ++r)
        if (copy1[static_cast<std::size_t>(r)]) {
            std::copy_n(m_conv1.begin() + static_cast<long>(copyFrom1 * width), width,
                        m_conv1.begin() + static_cast<long>(r * width));
            m_conv1Peak[static_cast<std::size_t>(r)] = m_peak;
            for (int o = r / 2; o <= std::min((r + 1) / 2, m_frames / 2 - 1); ++o)
                m_conv2Done[static_cast<std::size_t>(o)] = 0;
        }

    // The second convolution's row o reads rows 2o - 1 to 2o + 1 of the first.
    const int rows2 = rows1 / 2;
    int copyFrom2 = -1;
    std::vector<char> copy2(static_cast<std::size_t>(rows2), 0);
    // Through the first convolution row o depends on frames 2o - 2 to 2o + 2, which must all be
    // silent and inside the window. The first such row keeps copy2 at 0 and so is computed.
    for (int o = 0; o < rows2 && final; ++o) {
        const bool alike =
            2 * o - 1 >= 0 && 2 * o + 1 < m_frames && silentFrames(2 * o - 2, 2 * o + 2);
        if (alike && copyFrom2 < 0)
            copyFrom2 = o;
        else
            copy2[static_cast<std::size_t>(o)] = alike;
    }
    forRuns(
        rows2,
        [&](int o) {
            return !copy2[static_cast<std::size_t>(o)] && !m_conv2Done[static_cast<std::size_t>(o)];
        },
        [&](int first, int count) {
            m_model->convolveSecond(m_conv1, first, count, m_conv2.data() + first * width,
                                    m_unfolded, m_scratch);
            std::fill_n(m_conv2Done.begin() + first, count, 1);
        });
    for (int o = 0; o < rows2; ++o)
        if (copy2[static_cast<std::size_t>(o)]) {
            std::copy_n(m_conv2.begin() + static_cast<long>(copyFrom2 * width), width,
                        m_conv2.begin() + static_cast<long>(o * width));
            m_conv2Done[static_cast<std::size_t>(o)] = 1;
        }
}

} // namespace Whisper
