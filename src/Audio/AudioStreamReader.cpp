#include "Audio/AudioStreamReader.h"

#include "Audio/AudioDecoder.h"
#include "Audio/AudioLog.h"
#include "Audio/MediaHandles.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace {

using Failure = AudioDecoderError::Kind;
using MediaHandles::errorText;

// Any layout, sample format and rate to interleaved float frames of the
// output's rate and channel count.
class FrameConverter
{
public:
    FrameConverter(const AVChannelLayout &layout, AVSampleFormat format, int rate, int outRate,
                   int outChannels)
        : m_outChannels(outChannels)
        , m_ratio(double(outRate) / rate)
    {
        AVChannelLayout in{};
        if (layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&layout) == 0)
            av_channel_layout_default(&in, layout.nb_channels);
        else
            av_channel_layout_copy(&in, &layout);
        AVChannelLayout out{};
        av_channel_layout_default(&out, outChannels);
        const int status = swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_FLT, outRate, &in,
                                               format, rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (status < 0 || swr_init(m_swr) < 0)
            throw AudioDecoderError(Failure::CannotRead, QStringLiteral("resampler"));
    }
    ~FrameConverter() { swr_free(&m_swr); }
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    // Appends the converted frames; returns how many.
    int append(const uint8_t *const *data, int frames, std::vector<float> &out)
    {
        const int room = int(std::ceil(m_ratio * frames)) + 256;
        const size_t start = out.size();
        out.resize(start + size_t(room) * size_t(m_outChannels));
        auto *target = reinterpret_cast<uint8_t *>(out.data() + start);
        const int produced =
            swr_convert(m_swr, &target, room, const_cast<const uint8_t **>(data), frames);
        out.resize(start + size_t(std::max(produced, 0)) * size_t(m_outChannels));
        if (produced < 0)
            throw AudioDecoderError(Failure::CannotRead, errorText(produced));
        return produced;
    }
    void finish(std::vector<float> &out)
    {
        while (swr_get_out_samples(m_swr, 0) > 0 && append(nullptr, 0, out) > 0) {
        }
    }

private:
    SwrContext *m_swr = nullptr;
    int m_outChannels;
    double m_ratio;
};

// The parts both readers share: the output format, the converter made
// lazily for it, and dropping what lies before a seek's target.
class ConvertingReader : public AudioStreamReader
{
public:
    Format fileFormat() const override { return m_file; }
    void setOutput(int sampleRate, int channels) override
    {
        m_outRate = sampleRate;
        m_outChannels = channels;
        m_converter.reset();
    }

protected:
    int outRate() const { return m_outRate; }
    int outChannels() const { return m_outChannels; }
    double fileFramesPerOutputFrame() const { return double(m_file.sampleRate) / m_outRate; }

    void setFileFormat(Format format)
    {
        m_file = format;
        m_outRate = format.sampleRate;
        m_outChannels = format.channels;
    }

    // Converts one block that starts at `startSeconds` (negative: unknown)
    // and appends what lies at or after the pending seek target.
    void take(const uint8_t *const *data, int frames, const AVChannelLayout &layout,
              AVSampleFormat format, int rate, double startSeconds, std::vector<float> &out)
    {
        if (!m_converter)
            m_converter =
                std::make_unique<FrameConverter>(layout, format, rate, m_outRate, m_outChannels);
        const size_t before = out.size();
        const int produced = m_converter->append(data, frames, out);
        if (m_skipTo < 0 || startSeconds < 0) {
            m_skipTo = -1;
            return;
        }
        const auto drop = std::clamp<qint64>(
            qint64(std::llround((m_skipTo - startSeconds) * m_outRate)), 0, produced);
        out.erase(out.begin() + qptrdiff(before),
                  out.begin() + qptrdiff(before + size_t(drop) * size_t(m_outChannels)));
        if (drop < produced)
            m_skipTo = -1;
    }
    void finishConversion(std::vector<float> &out)
    {
        if (m_converter)
            m_converter->finish(out);
    }
    // After the source moved: the converter's tail belongs to the old place.
    void restartAt(double seconds)
    {
        m_converter.reset();
        m_skipTo = seconds;
    }

private:
    Format m_file;
    int m_outRate = 0;
    int m_outChannels = 0;
    std::unique_ptr<FrameConverter> m_converter;
    // Seconds before which decoded audio is dropped; negative: none.
    double m_skipTo = -1;
};

int interruptRequested(void *flag)
{
    const auto *interrupted = static_cast<const std::atomic_bool *>(flag);
    return interrupted && interrupted->load() ? 1 : 0;
}

class MediaStreamReader final : public ConvertingReader
{
public:
    MediaStreamReader(const QString &path, const std::atomic_bool *interrupted)
        : m_path(QFile::encodeName(path))
        , m_interrupted(interrupted)
    {
        openFile();
    }

    bool read(std::vector<float> &out) override
    {
        const size_t before = out.size();
        while (out.size() == before && !m_finished) {
            const int status = avcodec_receive_frame(m_codec.get(), m_frame.get());
            if (status == 0) {
                takeFrame(out);
            } else if (status == AVERROR_EOF) {
                finishConversion(out);
                m_finished = true;
            } else if (status == AVERROR(EAGAIN)) {
                feedPacket();
            } else {
                endAtDamage(status);
            }
        }
        return out.size() > before;
    }

    void seek(qint64 frame) override
    {
        const double seconds = std::max<double>(0, double(frame) / outRate());
        const AVStream *stream = m_format->streams[m_stream];
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        const int64_t target = start + av_rescale_q(int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q,
                                                    stream->time_base);
        if (av_seek_frame(m_format.get(), m_stream, target, AVSEEK_FLAG_BACKWARD) < 0) {
            // Not seekable in place: read again from the start.
            openFile();
        } else {
            avcodec_flush_buffers(m_codec.get());
        }
        m_finished = false;
        m_draining = false;
        restartAt(seconds);
    }

private:
    void openFile()
    {
        m_codec.reset();
        m_format.reset();
        AVFormatContext *raw = avformat_alloc_context();
        if (!raw)
            throw AudioDecoderError(Failure::CannotRead, QStringLiteral("out of memory"));
        raw->interrupt_callback.callback = interruptRequested;
        raw->interrupt_callback.opaque = const_cast<std::atomic_bool *>(m_interrupted);
        int status = avformat_open_input(&raw, m_path.constData(), nullptr, nullptr);
        if (status < 0)
            throw AudioDecoderError(Failure::CannotRead, errorText(status));
        m_format.reset(raw);
        status = avformat_find_stream_info(m_format.get(), nullptr);
        if (status < 0)
            throw AudioDecoderError(Failure::CannotRead, errorText(status));
        const AVCodec *decoder = nullptr;
        m_stream = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (m_stream == AVERROR_STREAM_NOT_FOUND)
            throw AudioDecoderError(Failure::NoAudioTrack);
        if (m_stream < 0 || !decoder)
            throw AudioDecoderError(Failure::CannotRead,
                                    QStringLiteral("no decoder for this codec"));
        const AVStream *stream = m_format->streams[m_stream];
        m_codec.reset(avcodec_alloc_context3(decoder));
        if (!m_codec || avcodec_parameters_to_context(m_codec.get(), stream->codecpar) < 0 ||
            (status = avcodec_open2(m_codec.get(), decoder, nullptr)) < 0)
            throw AudioDecoderError(Failure::CannotRead, errorText(status));
        if (m_codec->sample_rate <= 0 || m_codec->ch_layout.nb_channels <= 0)
            throw AudioDecoderError(Failure::CannotRead, QStringLiteral("invalid format"));
        if (fileFormat().sampleRate == 0) {
            Format format;
            format.sampleRate = m_codec->sample_rate;
            format.channels = m_codec->ch_layout.nb_channels;
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                format.duration = double(stream->duration) * av_q2d(stream->time_base);
            else if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
                format.duration = double(m_format->duration) / AV_TIME_BASE;
            setFileFormat(format);
        }
    }

    void feedPacket()
    {
        if (m_draining) {
            // The decoder was told the end; it answers with its last frames.
            m_finished = true;
            return;
        }
        const int status = av_read_frame(m_format.get(), m_packet.get());
        if (status == AVERROR_EOF) {
            avcodec_send_packet(m_codec.get(), nullptr);
            m_draining = true;
            return;
        }
        if (status < 0) {
            endAtDamage(status);
            return;
        }
        // A damaged packet is skipped; the rest of the file still plays.
        if (m_packet->stream_index == m_stream)
            avcodec_send_packet(m_codec.get(), m_packet.get());
        av_packet_unref(m_packet.get());
    }

    void takeFrame(std::vector<float> &out)
    {
        const AVStream *stream = m_format->streams[m_stream];
        double start = -1;
        if (m_frame->best_effort_timestamp != AV_NOPTS_VALUE) {
            const int64_t origin = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
            start = double(m_frame->best_effort_timestamp - origin) * av_q2d(stream->time_base);
        }
        take(m_frame->extended_data, m_frame->nb_samples, m_frame->ch_layout,
             AVSampleFormat(m_frame->format), m_frame->sample_rate, start, out);
        av_frame_unref(m_frame.get());
    }

    void endAtDamage(int status)
    {
        if (!(m_interrupted && m_interrupted->load()))
            qCWarning(Log::audio(), "Playback read ends early: %s",
                      qUtf8Printable(errorText(status)));
        m_finished = true;
    }

    QByteArray m_path;
    const std::atomic_bool *m_interrupted;
    MediaHandles::Format m_format;
    MediaHandles::Codec m_codec;
    MediaHandles::Packet m_packet{av_packet_alloc()};
    MediaHandles::Frame m_frame{av_frame_alloc()};
    int m_stream = -1;
    bool m_draining = false;
    bool m_finished = false;
};

class SoundFileStreamReader final : public ConvertingReader
{
public:
    explicit SoundFileStreamReader(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        openFile();
        Format format;
        format.sampleRate = m_info.samplerate;
        format.channels = m_info.channels;
        format.duration = double(std::max<sf_count_t>(m_info.frames, 0)) / m_info.samplerate;
        setFileFormat(format);
        av_channel_layout_default(&m_layout, m_info.channels);
    }
    ~SoundFileStreamReader() override { av_channel_layout_uninit(&m_layout); }

    bool read(std::vector<float> &out) override
    {
        const size_t before = out.size();
        while (out.size() == before && !m_finished) {
            const sf_count_t frames = sf_readf_float(m_file.get(), m_chunk.data(), chunkFrames);
            if (frames <= 0) {
                if (sf_error(m_file.get()) != SF_ERR_NO_ERROR)
                    qCWarning(Log::audio(), "Playback read ends early: %s",
                              sf_strerror(m_file.get()));
                finishConversion(out);
                m_finished = true;
                break;
            }
            const auto *data = reinterpret_cast<const uint8_t *>(m_chunk.data());
            take(&data, int(frames), m_layout, AV_SAMPLE_FMT_FLT, m_info.samplerate,
                 double(m_position) / m_info.samplerate, out);
            m_position += frames;
        }
        return out.size() > before;
    }

    void seek(qint64 frame) override
    {
        const double seconds = std::max<double>(0, double(frame) / outRate());
        const auto target = sf_count_t(std::llround(seconds * m_info.samplerate));
        const sf_count_t reached = sf_seek(m_file.get(), target, SEEK_SET);
        if (reached < 0) {
            // Not seekable: read again from the start and drop the rest.
            openFile();
            m_position = 0;
        } else {
            m_position = reached;
        }
        m_finished = false;
        restartAt(seconds);
    }

private:
    static constexpr int chunkFrames = 4096;

    void openFile()
    {
        m_file.reset(sf_open(m_path.constData(), SFM_READ, &m_info));
        if (!m_file)
            throw AudioDecoderError(Failure::CannotRead, QString::fromUtf8(sf_strerror(nullptr)));
        if (m_info.channels < 1 || m_info.samplerate < 1)
            throw AudioDecoderError(Failure::CannotRead, QStringLiteral("invalid format"));
        m_chunk.resize(size_t(chunkFrames) * size_t(m_info.channels));
    }

    QByteArray m_path;
    SF_INFO m_info{};
    MediaHandles::SoundFile m_file;
    AVChannelLayout m_layout{};
    std::vector<float> m_chunk;
    sf_count_t m_position = 0;
    bool m_finished = false;
};

} // namespace

std::unique_ptr<AudioStreamReader> AudioStreamReader::open(const QString &path,
                                                           const std::atomic_bool *interrupted)
{
    // A pipe or a device would block the reader until someone writes to it.
    if (!QFileInfo(path).isFile())
        throw AudioDecoderError(Failure::CannotRead, QStringLiteral("not a regular file"));
    const std::optional<QString> format = AudioDecoder::formatExtension(path);
    if (!format)
        throw AudioDecoderError(Failure::UnsupportedFormat, QFileInfo(path).suffix().toLower());
    // As the whole-file decoder does: the Ogg family through the file reader.
    if (AudioDecoder::oggExtensions().contains(*format))
        return std::make_unique<SoundFileStreamReader>(path);
    try {
        return std::make_unique<MediaStreamReader>(path, interrupted);
    } catch (const AudioDecoderError &mediaError) {
        try {
            return std::make_unique<SoundFileStreamReader>(path);
        } catch (const AudioDecoderError &) {
            throw mediaError;
        }
    }
}
