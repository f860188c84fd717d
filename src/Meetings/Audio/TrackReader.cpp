/*
 * The constructor chooses one of two ways to read and keeps it for the object's life. With m_file
 * set, refill takes blocks from libsndfile, averages the channels, resamples when the rate differs
 * and appends to m_pending, from whose front read hands frames out. With m_file null, the whole
 * track lies in m_decoded and m_position marks the next frame. seek and read branch on m_file, and
 * positions and counts outside are in 16 kHz frames either way.
 */
#include "Meetings/Audio/TrackReader.h"

#include "Audio/AudioDecoder.h"
#include "Meetings/Audio/TrackUploadEncoder.h"
#include "Support/RegularFile.h"

#include <QFileInfo>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t sourceBlock = 16384;

[[noreturn]] void failReading(const QString &what)
{
    throw TrackUploadError(what.toStdString());
}

// Formats whose header the sound file library reads with an exact length.
const QStringList &streamedFormats()
{
    static const QStringList formats{"wav", "caf", "aiff", "aif", "flac"};
    return formats;
}

} // namespace

TrackReader::TrackReader(const QString &path)
{
    if (openStream(path))
        return;
    // A false from openStream leaves m_file null, which is what sends seek and read to m_decoded.
    // A resampler that cannot be set up throws from openStream instead and does not fall back to
    // decoding.
    try {
        m_decoded = AudioDecoder::decode16kMonoBlocking(path).samples;
    } catch (const AudioDecoderError &error) {
        failReading(
            QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), error.what()));
    }
    m_frames = static_cast<int64_t>(m_decoded.size());
}

bool TrackReader::openStream(const QString &path)
{
    const std::optional<QString> format = AudioDecoder::formatExtension(path);
    if (!format || !streamedFormats().contains(*format))
        return false;
    RegularFile source(path);
    if (!source.isOpen())
        return false;
    SF_INFO info{};
    // release gives up the descriptor, and SF_TRUE makes sf_close close it along with the handle.
    m_file = sf_open_fd(source.release(), SFM_READ, &info, SF_TRUE);
    if (!m_file)
        return false;
    // A header without a rate or a length cannot be read in blocks.
    if (info.samplerate < AudioDecoder::lowestSampleRate ||
        info.samplerate > AudioDecoder::highestSampleRate || info.frames < 0 ||
        info.frames == SF_COUNT_MAX) {
        sf_close(m_file);
        m_file = nullptr;
        return false;
    }
    m_sourceRate = info.samplerate;
    m_channels = std::max(1, info.channels);
    // The length is rescaled to 16 kHz: 480000 frames at 48000 Hz become 160000. Rounding makes it
    // an estimate, so the resampler may yield slightly more or fewer frames.
    m_frames = m_sourceRate == rate
                   ? info.frames
                   : static_cast<int64_t>(std::llround(double(info.frames) * rate / m_sourceRate));
    if (m_sourceRate != rate) {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        // Both sides are mono because refill averages the channels before it resamples.
        if (swr_alloc_set_opts2(&m_resampler, &mono, AV_SAMPLE_FMT_FLT, rate, &mono,
                                AV_SAMPLE_FMT_FLT, m_sourceRate, 0, nullptr) < 0 ||
            swr_init(m_resampler) < 0) {
            // The destructor does not run when the constructor throws, so both handles are
            // released here first.
            swr_free(&m_resampler);
            sf_close(m_file);
            m_file = nullptr;
            failReading(QStringLiteral("cannot resample from %1 Hz").arg(m_sourceRate));
        }
    }
    return true;
}

TrackReader::~TrackReader()
{
    swr_free(&m_resampler);
    if (m_file)
        sf_close(m_file);
}

void TrackReader::seek(int64_t frame)
{
    // Past the end reads nothing, in either way of reading.
    frame = std::clamp<int64_t>(frame, 0, m_frames);
    if (!m_file) {
        m_position = static_cast<std::size_t>(frame);
        return;
    }
    // Back to the file's own rate: frame 16000 of a 48000 Hz file is source frame 48000.
    const int64_t source =
        m_resampler ? static_cast<int64_t>(std::llround(double(frame) * m_sourceRate / rate))
                    : frame;
    if (sf_seek(m_file, source, SEEK_SET) < 0)
        failReading(QStringLiteral("cannot seek: %1").arg(QString::fromUtf8(sf_strerror(m_file))));
    m_pending.clear();
    m_flushed = false;
    if (m_resampler) {
        // The resampler holds samples from before the seek. Closing drops them but keeps the
        // settings, so it can be initialised again; otherwise old sound would leak into the new
        // position.
        swr_close(m_resampler);
        swr_init(m_resampler);
    }
}

int64_t TrackReader::read(std::vector<float> &samples, int64_t count)
{
    if (!m_file) {
        const auto from = m_decoded.begin() + static_cast<std::ptrdiff_t>(m_position);
        const auto handed = static_cast<std::ptrdiff_t>(
            std::clamp<int64_t>(count, 0, static_cast<int64_t>(m_decoded.size() - m_position)));
        samples.assign(from, from + handed);
        m_position += static_cast<std::size_t>(handed);
        return handed;
    }
    // refill may return true and add nothing while the resampler gathers input, so the size is
    // tested again on each turn.
    while (static_cast<int64_t>(m_pending.size()) < count && refill(count))
        ;
    const int64_t handed = std::min<int64_t>(count, static_cast<int64_t>(m_pending.size()));
    samples.assign(m_pending.begin(), m_pending.begin() + handed);
    m_pending.erase(m_pending.begin(), m_pending.begin() + handed);
    return handed;
}

bool TrackReader::refill(int64_t wanted)
{
    // Without a resampler one frame in is one frame out, so the block is what the caller wants.
    // With one a fixed block is read: 16384 frames at 48000 Hz make about 5461, and the surplus
    // waits in m_pending.
    const int64_t block = m_resampler ? sourceBlock : std::max<int64_t>(wanted, 1);
    m_interleaved.resize(static_cast<std::size_t>(block * m_channels));
    const sf_count_t got = sf_readf_float(m_file, m_interleaved.data(), block);
    // A short block is normal at the end of the file; only an error code makes it a failure.
    if (got < block && sf_error(m_file) != SF_ERR_NO_ERROR)
        failReading(QStringLiteral("cannot read: %1").arg(QString::fromUtf8(sf_strerror(m_file))));
    m_source.resize(static_cast<std::size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) {
        float sum = 0;
        for (int c = 0; c < m_channels; ++c)
            sum += m_interleaved[static_cast<std::size_t>(i * m_channels + c)];
        m_source[static_cast<std::size_t>(i)] = sum / static_cast<float>(m_channels);
    }
    if (!m_resampler) {
        m_pending.insert(m_pending.end(), m_source.begin(), m_source.end());
        return got > 0;
    }
    // At the end of the source the first empty block flushes the resampler's tail, and m_flushed
    // makes the next one stop.
    if (got == 0 && m_flushed)
        return false;
    m_flushed = got == 0;
    const int inCount = static_cast<int>(got);
    // This is an upper bound for the output; made below is the true count. A null input asks the
    // resampler for what it still holds.
    std::vector<float> out(static_cast<std::size_t>(swr_get_out_samples(m_resampler, inCount)));
    auto *outPlane = reinterpret_cast<uint8_t *>(out.data());
    const auto *inPlane = reinterpret_cast<const uint8_t *>(m_source.data());
    const int made = swr_convert(m_resampler, &outPlane, static_cast<int>(out.size()),
                                 got > 0 ? &inPlane : nullptr, inCount);
    if (made < 0)
        failReading(QStringLiteral("cannot resample"));
    m_pending.insert(m_pending.end(), out.begin(), out.begin() + made);
    return got > 0 || made > 0;
}
