#include "Meetings/Audio/TrackReader.h"

#include "Meetings/Audio/TrackUploadEncoder.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <sndfile.h>

#include <cmath>

namespace {

constexpr int64_t sourceBlock = 16384;

[[noreturn]] void fail(const QString &what)
{
    throw TrackUploadError(what.toStdString());
}

} // namespace

TrackReader::TrackReader(const QString &path)
{
    SF_INFO info{};
    m_file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!m_file)
        fail(QStringLiteral("cannot read %1: %2")
                 .arg(QFileInfo(path).fileName(), QString::fromUtf8(sf_strerror(nullptr))));
    m_sourceRate = info.samplerate;
    m_channels = std::max(1, info.channels);
    if (m_sourceRate <= 0) {
        sf_close(m_file);
        fail(QStringLiteral("no sample rate"));
    }
    m_frames = m_sourceRate == rate
                   ? info.frames
                   : static_cast<int64_t>(std::llround(double(info.frames) * rate / m_sourceRate));
    if (m_sourceRate != rate) {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&m_resampler, &mono, AV_SAMPLE_FMT_FLT, rate, &mono,
                                AV_SAMPLE_FMT_FLT, m_sourceRate, 0, nullptr) < 0 ||
            swr_init(m_resampler) < 0) {
            swr_free(&m_resampler);
            sf_close(m_file);
            fail(QStringLiteral("cannot resample from %1 Hz").arg(m_sourceRate));
        }
    }
}

TrackReader::~TrackReader()
{
    swr_free(&m_resampler);
    sf_close(m_file);
}

void TrackReader::seek(int64_t frame)
{
    const int64_t source =
        m_resampler ? static_cast<int64_t>(std::llround(double(frame) * m_sourceRate / rate))
                    : frame;
    if (sf_seek(m_file, source, SEEK_SET) < 0)
        fail(QStringLiteral("cannot seek: %1").arg(QString::fromUtf8(sf_strerror(m_file))));
    m_pending.clear();
    m_flushed = false;
    if (m_resampler) {
        swr_close(m_resampler);
        swr_init(m_resampler);
    }
}

int64_t TrackReader::read(std::vector<float> &samples, int64_t count)
{
    while (static_cast<int64_t>(m_pending.size()) < count && refill(count))
        ;
    const int64_t handed = std::min<int64_t>(count, static_cast<int64_t>(m_pending.size()));
    samples.assign(m_pending.begin(), m_pending.begin() + handed);
    m_pending.erase(m_pending.begin(), m_pending.begin() + handed);
    return handed;
}

bool TrackReader::refill(int64_t wanted)
{
    const int64_t block = m_resampler ? sourceBlock : std::max<int64_t>(wanted, 1);
    m_interleaved.resize(static_cast<std::size_t>(block * m_channels));
    const sf_count_t got = sf_readf_float(m_file, m_interleaved.data(), block);
    if (got < block && sf_error(m_file) != SF_ERR_NO_ERROR)
        fail(QStringLiteral("cannot read: %1").arg(QString::fromUtf8(sf_strerror(m_file))));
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
    if (got == 0 && m_flushed)
        return false;
    m_flushed = got == 0;
    const int inCount = static_cast<int>(got);
    std::vector<float> out(static_cast<std::size_t>(swr_get_out_samples(m_resampler, inCount)));
    auto *outPlane = reinterpret_cast<uint8_t *>(out.data());
    const auto *inPlane = reinterpret_cast<const uint8_t *>(m_source.data());
    const int made = swr_convert(m_resampler, &outPlane, static_cast<int>(out.size()),
                                 got > 0 ? &inPlane : nullptr, inCount);
    if (made < 0)
        fail(QStringLiteral("cannot resample"));
    m_pending.insert(m_pending.end(), out.begin(), out.begin() + made);
    return got > 0 || made > 0;
}
