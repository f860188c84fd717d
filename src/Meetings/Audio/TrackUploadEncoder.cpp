/*
 * Copies a track, or chosen ranges of it, into a new file for upload. encode runs the whole
 * conversion with the AAC writer and, if that throws, again from the start with the WAV writer.
 * Each attempt goes through convertOrRemove to convert, which pulls 16 kHz blocks from a
 * TrackReader and pushes them into an UploadFileWriter. A writer takes write calls of varying size
 * and then one finish, without which the file is not complete. FFmpeg and libsndfile failures are
 * turned into TrackUploadError.
 */
#include "Meetings/Audio/TrackUploadEncoder.h"

#include "App/Base/Log.h"
#include "Audio/AudioLog.h"
#include "Meetings/Audio/TrackReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <sndfile.h>

#include <cmath>

QString TrackUploadError::message() const
{
    return QCoreApplication::translate("TrackUploadEncoder",
                                       "Nie udało się przygotować nagrania do wysłania: %1")
        .arg(QString::fromUtf8(what()));
}

namespace TrackUploadEncoder {
namespace {

// The most frames read at once, about 4.1 s at 16 kHz, so that the buffer does not grow with the
// track.
constexpr sf_count_t readFrames = 65536;

[[noreturn]] void fail(const QString &what)
{
    throw TrackUploadError(what.toStdString());
}

QString averror(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void check(int status, const char *step)
{
    if (status < 0)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(step), averror(status)));
}

sf_count_t frameAt(double seconds, int rate)
{
    return static_cast<sf_count_t>(std::llround(seconds * rate));
}

// Returns the frames written so that the caller can count them into the length; 0.6 s is 9600
// frames.
sf_count_t writeSilence(double seconds, UploadFileWriter &writer)
{
    const sf_count_t frames = frameAt(seconds, sampleRate);
    if (frames <= 0)
        return 0;
    const std::vector<float> zeros(static_cast<std::size_t>(frames), 0.0f);
    writer.write(zeros.data(), zeros.size());
    return frames;
}

// A stretch of the track in frames; end is the first frame not included.
struct Span
{
    sf_count_t start = 0;
    sf_count_t end = 0;
};

std::vector<Span> spans(const std::optional<std::vector<TimeRange>> &ranges, sf_count_t length,
                        int rate)
{
    // No ranges means the whole track, while an empty list gives no spans and so no audio.
    if (!ranges)
        return {Span{0, length}};
    std::vector<Span> result;
    // Only the upper bound is cut to the track. On a 4 s track the range 2 to 5 s becomes 32000 to
    // 64000, and one that begins past the end gets start at or above end, which convert skips.
    for (const TimeRange &range : *ranges)
        result.push_back(
            {frameAt(range.lower, rate), std::min(length, frameAt(range.upper, rate))});
    return result;
}

double convert(const QString &source, UploadFileWriter &writer,
               const std::optional<std::vector<TimeRange>> &ranges)
{
    TrackReader file(source);
    const int rate = TrackReader::rate;
    std::vector<float> buffer;
    sf_count_t written = 0;
    const std::vector<Span> selection = spans(ranges, file.frames(), rate);
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const Span &span = selection[i];
        if (span.start >= span.end)
            continue;
        // Two ranges of 1 s each give 16000 + 9600 + 16000 = 41600 frames, so 2.6 s is returned.
        if (ranges && i > 0)
            written += writeSilence(separatorSeconds, writer);
        file.seek(span.start);
        for (sf_count_t position = span.start; position < span.end;) {
            const sf_count_t got = file.read(buffer, std::min(span.end - position, readFrames));
            // The reader's length can be a rounded estimate, so the audio may run out before
            // span.end. Without this exit the loop would not end; written counts only what was
            // really read.
            if (got == 0)
                break;
            writer.write(buffer.data(), buffer.size());
            position += got;
            written += got;
        }
    }
    writer.finish();
    return static_cast<double>(written) / rate;
}

// The encoded copy is removed on every failure before the error goes on.
double convertOrRemove(const QString &source, const QString &destination, const MakeWriter &make,
                       const std::optional<std::vector<TimeRange>> &ranges)
{
    try {
        // The writer lives inside the try block, so on an exception it is destroyed, and its file
        // closed, before the handler removes that file.
        std::unique_ptr<UploadFileWriter> writer = make(destination);
        const double seconds = convert(source, *writer, ranges);
        writer.reset();
        return seconds;
    } catch (...) {
        QFile::remove(destination);
        throw;
    }
}

// --- AAC in an MPEG-4 ("ipod") file ---------------------------------------

struct FormatCloser
{
    void operator()(AVFormatContext *context) const
    {
        // avformat_free_context does not close the output file, so that comes first. After a
        // completed finish pb is already null.
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct CodecFreer
{
    // FFmpeg takes the address of the pointer to null it; here that is only the parameter's own
    // copy.
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FifoFreer
{
    void operator()(AVAudioFifo *fifo) const { av_audio_fifo_free(fifo); }
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};

// Encodes through a FIFO, because the encoder wants frames of a fixed size while write takes any
// count. write and finish cut frames from the FIFO, encodeFrame stamps and sends them, and drain
// moves finished packets into the MPEG-4 file.
class AacWriter final : public UploadFileWriter
{
public:
    explicit AacWriter(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        AVFormatContext *format = nullptr;
        check(avformat_alloc_output_context2(&format, nullptr, "ipod", name.constData()),
              "MPEG-4 muxer");
        // Ownership is taken at once: if a later step of the constructor throws, the members
        // already built still free what they hold.
        m_format.reset(format);
        const AVCodec *codec = avcodec_find_encoder_by_name("aac");
        if (!codec)
            fail(QStringLiteral("no AAC encoder"));
        m_codec.reset(avcodec_alloc_context3(codec));
        if (!m_codec)
            fail(QStringLiteral("no AAC encoder context"));
        m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_codec->sample_rate = sampleRate;
        m_codec->bit_rate = aacBitRate;
        m_codec->time_base = AVRational{1, sampleRate};
        av_channel_layout_default(&m_codec->ch_layout, 1);
        // This has to be set before the encoder is opened. It puts the codec's setup data into the
        // stream parameters, where the MPEG-4 header needs it, rather than into the packets.
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(m_codec.get(), codec, nullptr), "AAC encoder");
        m_stream = avformat_new_stream(m_format.get(), nullptr);
        if (!m_stream)
            fail(QStringLiteral("no MPEG-4 stream"));
        m_stream->time_base = m_codec->time_base;
        // Copied only after avcodec_open2, which fills in the setup data and the frame size.
        check(avcodec_parameters_from_context(m_stream->codecpar, m_codec.get()), "AAC stream");
        check(avio_open(&m_format->pb, name.constData(), AVIO_FLAG_WRITE), "opening the file");
        check(avformat_write_header(m_format.get(), nullptr), "MPEG-4 header");
        // An encoder that states no frame size gets 1024 samples.
        m_frameSize = m_codec->frame_size > 0 ? m_codec->frame_size : 1024;
        m_fifo.reset(av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, m_frameSize * 4));
        m_frame.reset(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!m_fifo || !m_frame || !m_packet)
            fail(QStringLiteral("out of memory"));
    }

    void write(const float *samples, std::size_t count) override
    {
        // Mono: interleaved and planar floats are the same bytes.
        void *planes[] = {const_cast<float *>(samples)};
        check(av_audio_fifo_write(m_fifo.get(), planes, static_cast<int>(count)), "AAC buffer");
        // Less than a frame stays for the next call: 9600 samples into an empty FIFO with frames
        // of 1024 make 9 frames and leave 384.
        while (av_audio_fifo_size(m_fifo.get()) >= m_frameSize)
            encodeFrame(m_frameSize);
    }

    void finish() override
    {
        // The short frame must be the last one, so it is sent only here. The null frame after it
        // tells the encoder that no more input comes, and drain then collects the delayed packets
        // before the trailer is written.
        if (const int rest = av_audio_fifo_size(m_fifo.get()); rest > 0)
            encodeFrame(rest);
        check(avcodec_send_frame(m_codec.get(), nullptr), "AAC flush");
        drain();
        check(av_write_trailer(m_format.get()), "MPEG-4 trailer");
        // Closing is checked because buffered bytes may fail to reach the disk only now.
        check(avio_closep(&m_format->pb), "closing the file");
    }

private:
    void encodeFrame(int count)
    {
        AVFrame *frame = m_frame.get();
        // One AVFrame serves for all frames. The unref drops the last buffer and clears the
        // fields, so they are all set again and a new buffer is allocated.
        av_frame_unref(frame);
        frame->nb_samples = count;
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = sampleRate;
        check(av_channel_layout_copy(&frame->ch_layout, &m_codec->ch_layout), "AAC frame");
        check(av_frame_get_buffer(frame, 0), "AAC frame");
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void **>(frame->data), count) !=
            count)
            fail(QStringLiteral("AAC buffer underrun"));
        // Timestamps count samples, matching the time base of 1/16000: full frames of 1024 start
        // at 0, 1024, 2048.
        frame->pts = m_nextPts;
        m_nextPts += count;
        check(avcodec_send_frame(m_codec.get(), frame), "AAC encoding");
        drain();
    }

    void drain()
    {
        for (;;) {
            const int status = avcodec_receive_packet(m_codec.get(), m_packet.get());
            // EAGAIN means the encoder needs more input, EOF that the flush is complete; neither
            // is a failure.
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return;
            check(status, "AAC encoding");
            // avformat_write_header may have changed the stream's time base, so the encoder's
            // timestamps are converted to it.
            av_packet_rescale_ts(m_packet.get(), m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            // This call takes over the packet's data and leaves it blank, so m_packet can be used
            // again.
            check(av_interleaved_write_frame(m_format.get(), m_packet.get()), "MPEG-4 writing");
        }
    }

    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecFreer> m_codec;
    std::unique_ptr<AVAudioFifo, FifoFreer> m_fifo;
    std::unique_ptr<AVFrame, FrameFreer> m_frame;
    std::unique_ptr<AVPacket, PacketFreer> m_packet;
    AVStream *m_stream = nullptr;
    int m_frameSize = 1024;
    int64_t m_nextPts = 0;
};

// --- 16-bit WAV -------------------------------------------------------------

class WavWriter final : public UploadFileWriter
{
public:
    explicit WavWriter(const QString &path)
    {
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        // With no handle, sf_strerror(nullptr) gives the error of the failed open.
        if (!m_file)
            fail(QStringLiteral("cannot write WAV: %1")
                     .arg(QString::fromUtf8(sf_strerror(nullptr))));
        // Samples beyond full scale are held at the limit instead of wrapping round in the 16-bit
        // conversion.
        sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    }
    ~WavWriter() override { sf_close(m_file); }

    void write(const float *samples, std::size_t count) override
    {
        const auto frames = static_cast<sf_count_t>(count);
        if (sf_writef_float(m_file, samples, frames) != frames)
            fail(
                QStringLiteral("cannot write WAV: %1").arg(QString::fromUtf8(sf_strerror(m_file))));
    }
    void finish() override
    {
        // The handle is given up before closing, so the destructor does not close it a second time
        // even when this close fails.
        SNDFILE *file = std::exchange(m_file, nullptr);
        if (sf_close(file) != 0)
            fail(QStringLiteral("cannot complete WAV"));
    }

private:
    SNDFILE *m_file = nullptr;
};

// Prefers the audio stream's own length: 160000 ticks of 1/16000 s are 10 s. Otherwise it takes
// the container's, counted in units of AV_TIME_BASE, and 0 when neither is known.
double mpeg4Duration(const QString &path)
{
    AVFormatContext *raw = nullptr;
    check(avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr),
          "opening the file");
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> format(
        raw, [](AVFormatContext *context) { avformat_close_input(&context); });
    check(avformat_find_stream_info(format.get(), nullptr), "reading the file");
    const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    check(index, "finding audio");
    const AVStream *stream = format->streams[index];
    if (stream->duration > 0)
        return static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    return format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0.0;
}

} // namespace

std::unique_ptr<UploadFileWriter> openAac(const QString &path)
{
    return std::make_unique<AacWriter>(path);
}

std::unique_ptr<UploadFileWriter> openWav(const QString &path)
{
    return std::make_unique<WavWriter>(path);
}

Encoded encode(const QString &track, const QString &folder,
               const std::optional<std::vector<TimeRange>> &ranges, const Writers &writers)
{
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create the folder %1").arg(folder));
    // The UUID keeps copies apart when the same track is encoded more than once into this folder.
    const QString base =
        QDir(folder).filePath(QFileInfo(track).completeBaseName() + QLatin1Char('-') +
                              QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Built from the same ranges and separator length that convert uses; the two must stay in step
    // for the map to fit the audio.
    std::optional<UploadTimeMap> map;
    if (ranges)
        map = UploadTimeMap(*ranges, separatorSeconds);
    const QString aac = base + QStringLiteral(".m4a");
    // Any standard exception leads to WAV, even one from reading the track. In that case the
    // second attempt is likely to fail as well, and its error is the one the caller gets.
    try {
        const double seconds = convertOrRemove(track, aac, writers.aac, ranges);
        return Encoded{aac, QStringLiteral("audio/mp4"), seconds, map};
    } catch (const std::exception &error) {
        qCCritical(Log::audio(), "AAC encoding of a meeting track failed, sending WAV: %s",
                   error.what());
    }
    const QString wav = base + QStringLiteral(".wav");
    const double seconds = convertOrRemove(track, wav, writers.wav, ranges);
    return Encoded{wav, QStringLiteral("audio/wav"), seconds, map};
}

double duration(const QString &path)
{
    // The suffix alone decides, in either case of letters. For the other files the length comes
    // from TrackReader, which decodes the whole file when it cannot stream it.
    if (QFileInfo(path).suffix().compare(QLatin1String("m4a"), Qt::CaseInsensitive) == 0)
        return mpeg4Duration(path);
    const TrackReader file(path);
    return static_cast<double>(file.frames()) / TrackReader::rate;
}

} // namespace TrackUploadEncoder
