/*
 * Turns an audio or video file into 16 kHz mono float samples, and builds 16-bit WAV images from
 * such samples. decode16kMono queues decode16kMonoBlocking, which checks the path, picks a format
 * by suffix or first bytes, and sends Ogg names to libsndfile and the rest to FFmpeg, with
 * libsndfile as the fallback. Both readers push their input through MonoResampler, flush it at the
 * end and replace non-finite samples.
 */
#include "Audio/AudioDecoder.h"

#include "App/Base/Log.h"
#include "Audio/AudioLog.h"
#include "Audio/MediaHandles.h"
#include "Audio/OnQueue.h"
#include "Support/Cancellation.h"
#include "Support/FileName.h"
#include "Support/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace AudioDecoder {

namespace {

constexpr int targetRate = 16000;
constexpr int chunkFrames = 32768;

using Kind = AudioDecoderError::Kind;

// Built on first use and shared by all calls of decode16kMono.
SerialExecutor &decoderQueue()
{
    static SerialExecutor queue(QStringLiteral("com.velmora.app.audio.decoder"));
    return queue;
}

QString averror(int code)
{
    return MediaHandles::errorText(code);
}

// Resamples and mixes one stream of any channel layout and sample format down
// to 16 kHz mono float, appending to `out`.
class MonoResampler
{
public:
    MonoResampler(const AVChannelLayout &layout, AVSampleFormat format, int rate)
        : m_channels(layout.nb_channels)
        , m_format(format)
        , m_rate(rate)
    {
        // A lying header's rate would make the filter or the output vast.
        if (rate < lowestSampleRate || rate > highestSampleRate)
            throw AudioDecoderError(
                Kind::CannotRead,
                QCoreApplication::translate("AudioDecoderError",
                                            "nieobsługiwana częstotliwość próbkowania %1 Hz.")
                    .arg(rate));
        // Zeroed: the copy below first releases what `in` holds.
        AVChannelLayout in{};
        // A stream may give only a channel count, or a layout FFmpeg rejects. The default layout
        // for that count is used then, so two unlabelled channels are taken as stereo.
        if (layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&layout) == 0)
            av_channel_layout_default(&in, layout.nb_channels);
        else
            av_channel_layout_copy(&in, &layout);
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        const int channels = in.nb_channels;
        int status = swr_alloc_set_opts2(&m_swr, &mono, AV_SAMPLE_FMT_FLT, targetRate, &in, format,
                                         rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        // Mono is the mean of all channels, so a stereo file keeps its level.
        if (status >= 0 && channels > 1) {
            // A one-row matrix of equal weights: two channels get 0.5 each, so 0.2 and 0.4 give
            // 0.3. It must be set before swr_init, which prepares the mixing from it.
            const std::vector<double> mean(size_t(channels), 1.0 / channels);
            status = swr_set_matrix(m_swr, mean.data(), channels);
        }
        if (status < 0 || swr_init(m_swr) < 0)
            throw AudioDecoderError(Kind::CannotRead, QStringLiteral("resampler"));
        // Output samples per input frame: 1/3 at 48000 Hz, 2 at 8000 Hz.
        m_ratio = double(targetRate) / rate;
    }
    ~MonoResampler() { swr_free(&m_swr); }
    MonoResampler(const MonoResampler &) = delete;
    MonoResampler &operator=(const MonoResampler &) = delete;

    // A stream may change its layout, format or rate between frames; the
    // converter reads its input as what it was made for.
    bool takes(const AVFrame &frame) const
    {
        return frame.ch_layout.nb_channels == m_channels && frame.format == m_format &&
               frame.sample_rate == m_rate;
    }

    // Grows `out` to the most that may come, then cuts it to what came. Null data with zero frames
    // drains what the resampler still holds.
    void append(const uint8_t *const *data, int frames, std::vector<float> &out)
    {
        // The extra 1024 makes room for samples held back by earlier calls, and is all the room a
        // flush gets. At 48000 Hz, 32768 frames ask for 10923 + 1024 = 11947.
        const int room = static_cast<int>(std::ceil(m_ratio * frames)) + 1024;
        const size_t start = out.size();
        out.resize(start + size_t(room));
        auto *target = reinterpret_cast<uint8_t *>(out.data() + start);
        const int produced =
            swr_convert(m_swr, &target, room, const_cast<const uint8_t **>(data), frames);
        if (produced < 0) {
            out.resize(start);
            throw AudioDecoderError(Kind::CannotRead, averror(produced));
        }
        out.resize(start + size_t(produced));
    }
    // Fetches the tail that the resampler's filter holds back; without it the end of the sound
    // would be missing. Call it when no more input follows.
    void finish(std::vector<float> &out)
    {
        // swr_get_out_samples gives an upper bound that may stay above zero, so a pass that adds
        // nothing ends the loop too.
        while (swr_get_out_samples(m_swr, 0) > 0) {
            const size_t before = out.size();
            append(nullptr, 0, out);
            if (out.size() == before)
                break;
        }
    }

private:
    SwrContext *m_swr = nullptr;
    int m_channels;
    AVSampleFormat m_format;
    int m_rate;
    double m_ratio = 1;
};

using MediaHandles::CodecFreer;
using MediaHandles::FormatCloser;
using MediaHandles::FrameFreer;
using MediaHandles::PacketFreer;
using SndfileCloser = MediaHandles::SoundFileCloser;

// Pulls every decoded frame out of the codec into the resampler.
void drainDecoder(AVCodecContext *codec, AVFrame *frame, std::unique_ptr<MonoResampler> &resampler,
                  std::vector<float> &out)
{
    while (true) {
        const int status = avcodec_receive_frame(codec, frame);
        // EAGAIN means the codec wants another packet, EOF that it is fully drained; both are
        // normal ends.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return;
        if (status < 0)
            throw AudioDecoderError(Kind::CannotRead, averror(status));
        // Flushing before the swap keeps the order: if the rate goes from 44100 to 48000 Hz, the
        // tail of the old part lands ahead of the first new samples.
        if (resampler && !resampler->takes(*frame)) {
            resampler->finish(out);
            resampler.reset();
        }
        // Made from a decoded frame rather than the container's header, so it fits what the codec
        // really puts out.
        if (!resampler)
            resampler = std::make_unique<MonoResampler>(
                frame->ch_layout, static_cast<AVSampleFormat>(frame->format), frame->sample_rate);
        // extended_data lists every plane, while data holds only eight pointers, too few for
        // planar audio with more channels.
        resampler->append(frame->extended_data, frame->nb_samples, out);
        av_frame_unref(frame);
    }
}

// Codecs that work in whole frames leave padding after the end the container
// states; a little more than the stated length is that padding.
void trimPadding(std::vector<float> &samples, const AVStream &stream)
{
    if (stream.duration == AV_NOPTS_VALUE || stream.duration <= 0 || stream.time_base.den <= 0)
        return;
    // The duration counts time_base units: 90000 units of 1/90000 s are 1 s, or 16000 samples.
    const auto stated =
        size_t(std::llround(double(stream.duration) * av_q2d(stream.time_base) * targetRate));
    // A tenth of a second, 1600 samples. With 16000 stated, 16500 decoded samples are cut to
    // 16000, while 18000 stay whole, as so large a surplus is not taken for padding.
    constexpr size_t mostPadding = targetRate / 10;
    if (samples.size() > stated && samples.size() - stated <= mostPadding)
        samples.resize(stated);
}

// Room for the samples a header announces, but never more than the file's
// bytes could hold: a cut or lying header may announce any number.
std::size_t reservation(double announcedSamples, qint64 fileBytes)
{
    constexpr double samplesPerByte = 64;
    // A 1000-byte file gets room for at most 64000 + 1024 samples, whatever its header says. This
    // limits the reservation alone; the vector can still grow past it.
    const double bound = double(std::max<qint64>(fileBytes, 0)) * samplesPerByte;
    // NaN must be caught here: std::min would pass it on to a conversion with no defined result.
    if (!std::isfinite(announcedSamples) || announcedSamples <= 0)
        return 0;
    return std::size_t(std::min(announcedSamples, bound)) + 1024;
}

qint64 fileSize(const QString &path)
{
    return QFileInfo(path).size();
}

// The media reader asks this between its reads; true ends the read.
int askedToStop(void *stop)
{
    return static_cast<const std::stop_token *>(stop)->stop_requested() ? 1 : 0;
}

// What was decoded before a damaged or cut part is kept; with nothing
// decoded the error stands.
bool keepsDecodedPart(const std::vector<float> &samples, const QString &path, const QString &why)
{
    if (samples.empty())
        return false;
    qCWarning(Log::audio(), "%s is damaged after %.2f s (%s); its first part is used",
              qUtf8Printable(QFileInfo(path).fileName()), double(samples.size()) / targetRate,
              qUtf8Printable(why));
    return true;
}

} // namespace

const QStringList &supportedExtensions()
{
    static const QStringList extensions{"wav", "mp3", "m4a", "aiff", "aif",  "aac", "flac",
                                        "caf", "mp4", "mov", "ogg",  "opus", "oga"};
    return extensions;
}

// Formats that go to readOgg; the others go to readOther.
const QStringList &oggExtensions()
{
    static const QStringList extensions{"ogg", "opus", "oga"};
    return extensions;
}

std::vector<float> readWithMediaReader(const QString &path, std::stop_token stop)
{
    // Damaged input is reported through our errors; the library's own
    // warnings about it would only clutter standard error.
    static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
    Q_UNUSED(quiet);
    AVFormatContext *rawFormat = avformat_alloc_context();
    if (!rawFormat)
        throw std::bad_alloc();
    // Set before opening, because the open already reads. The context keeps a pointer to the local
    // `stop`, so it must not outlive this call.
    rawFormat->interrupt_callback = {askedToStop, &stop};
    const QByteArray name = FileName::encode(path);
    // On failure the library frees the context itself.
    int status = avformat_open_input(&rawFormat, name.constData(), nullptr, nullptr);
    throwIfStopped(stop);
    if (status < 0)
        throw AudioDecoderError(Kind::CannotRead, averror(status));
    std::unique_ptr<AVFormatContext, FormatCloser> format(rawFormat);
    status = avformat_find_stream_info(format.get(), nullptr);
    // Checked before the status: a stop makes the library return an error, which would otherwise
    // be reported as an unreadable file.
    throwIfStopped(stop);
    if (status < 0)
        throw AudioDecoderError(Kind::CannotRead, averror(status));

    const AVStream *stream = nullptr;
    // The first audio stream is used; video and further audio tracks are ignored.
    for (unsigned i = 0; i < format->nb_streams && !stream; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            stream = format->streams[i];
    }
    if (!stream)
        throw AudioDecoderError(Kind::NoAudioTrack);
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        throw AudioDecoderError(Kind::CannotRead, QStringLiteral("no decoder for this codec"));
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0 ||
        (status = avcodec_open2(codec.get(), decoder, nullptr)) < 0)
        throw AudioDecoderError(Kind::CannotRead, averror(status));

    std::vector<float> samples;
    if (stream->duration > 0 && stream->time_base.den > 0)
        samples.reserve(reservation(
            double(stream->duration) * av_q2d(stream->time_base) * targetRate, fileSize(path)));
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<MonoResampler> resampler;
    while ((status = av_read_frame(format.get(), packet.get())) >= 0) {
        if (packet->stream_index == stream->index) {
            // A damaged packet is skipped; the rest of the file still counts.
            if (avcodec_send_packet(codec.get(), packet.get()) >= 0)
                drainDecoder(codec.get(), frame.get(), resampler, samples);
        }
        // av_read_frame fills the packet without freeing its old contents, so it is released on
        // each pass, also for packets of other streams.
        av_packet_unref(packet.get());
    }
    throwIfStopped(stop);
    // Any end but EOF is an error. It is fatal only when no sample came out before it; otherwise
    // the flush below still runs for the part that was read.
    if (status != AVERROR_EOF && !keepsDecodedPart(samples, path, averror(status)))
        throw AudioDecoderError(Kind::CannotRead, averror(status));
    // The null packet switches the codec to draining, which brings out the frames it has delayed.
    avcodec_send_packet(codec.get(), nullptr);
    drainDecoder(codec.get(), frame.get(), resampler, samples);
    if (resampler)
        resampler->finish(samples);
    // Must follow the flush, since the resampler's tail counts towards the length compared.
    trimPadding(samples, *stream);
    sanitize(samples);
    return samples;
}

std::vector<float> readWithAudioFile(const QString &path, std::stop_token stop)
{
    RegularFile source(path);
    if (!source.isOpen())
        throw AudioDecoderError(source.problem() == RegularFile::Problem::missing ? Kind::Missing
                                                                                  : Kind::NotAFile);
    // Read before release() gives the descriptor away.
    const qint64 bytes = source.size();
    SF_INFO info{};
    // SF_TRUE makes libsndfile close the descriptor with the file, so `source` gives up its
    // ownership here.
    std::unique_ptr<SNDFILE, SndfileCloser> file(
        sf_open_fd(source.release(), SFM_READ, &info, SF_TRUE));
    if (!file)
        throw AudioDecoderError(Kind::CannotRead, QString::fromUtf8(sf_strerror(nullptr)));
    if (info.channels < 1 || info.samplerate < 1)
        throw AudioDecoderError(Kind::CannotRead, QStringLiteral("invalid format"));
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, info.channels);
    MonoResampler resampler(layout, AV_SAMPLE_FMT_FLT, info.samplerate);
    av_channel_layout_uninit(&layout);

    std::vector<float> samples;
    // A cut Ogg file announces the largest count there is.
    samples.reserve(reservation(double(targetRate) / info.samplerate * double(info.frames), bytes));
    // Interleaved frames hold one sample per channel, so stereo needs 65536 floats.
    std::vector<float> chunk(size_t(chunkFrames) * size_t(info.channels));
    while (true) {
        throwIfStopped(stop);
        const sf_count_t frames = sf_readf_float(file.get(), chunk.data(), chunkFrames);
        // Zero marks the end as well as a read error; sf_error tells them apart after the loop.
        if (frames <= 0)
            break;
        // Interleaved samples form a single plane, so the resampler needs an array of just one
        // pointer.
        const auto *data = reinterpret_cast<const uint8_t *>(chunk.data());
        resampler.append(&data, static_cast<int>(frames), samples);
    }
    const QString error = QString::fromUtf8(sf_strerror(file.get()));
    if (sf_error(file.get()) != SF_ERR_NO_ERROR && !keepsDecodedPart(samples, path, error))
        throw AudioDecoderError(Kind::CannotRead, error);
    resampler.finish(samples);
    sanitize(samples);
    return samples;
}

// Works in place and keeps the length, so the timing does not shift. One log line covers all
// replaced samples.
void sanitize(std::vector<float> &samples)
{
    bool repaired = false;
    for (float &sample : samples) {
        if (!std::isfinite(sample)) {
            sample = 0;
            repaired = true;
        }
    }
    if (repaired)
        qCInfo(Log::audio(),
               "Decoded audio contained non-finite samples; replaced them with silence");
}

namespace {

// There is no second reader for Ogg. Any AudioDecoderError becomes UnsupportedBySystem, and its
// cause goes to the log.
std::vector<float> readOgg(const QString &path, std::stop_token stop)
{
    try {
        return readWithAudioFile(path, stop);
    } catch (const AudioDecoderError &e) {
        qCCritical(Log::audio(), "Ogg decode failed: %s", qUtf8Printable(e.message()));
        throw AudioDecoderError(Kind::UnsupportedBySystem);
    }
}

// If FFmpeg fails, libsndfile starts again from the beginning of the file, so nothing from the
// failed try is mixed in. Exceptions of other types skip the fallback and go straight to the
// caller.
std::vector<float> readOther(const QString &path, std::stop_token stop)
{
    try {
        return readWithMediaReader(path, stop);
    } catch (const AudioDecoderError &mediaError) {
        try {
            auto samples = readWithAudioFile(path, stop);
            qCInfo(Log::audio(), "Media reader failed, decoded with the file reader instead");
            return samples;
        } catch (const AudioDecoderError &) {
            // The user sees why the media reader failed.
            throw mediaError;
        }
    }
}

} // namespace

Decoded decode16kMonoBlocking(const QString &path, std::stop_token stop)
{
    // A request stopped while still queued ends here, before the file is touched.
    throwIfStopped(stop);
    // Only a regular file is read: a FIFO would keep the reader waiting for
    // a writer, a device for ever.
    {
        const RegularFile source(path);
        if (!source.isOpen())
            throw AudioDecoderError(
                source.problem() == RegularFile::Problem::missing ? Kind::Missing : Kind::NotAFile);
    }
    const std::optional<QString> format = formatExtension(path);
    if (!format)
        throw AudioDecoderError(Kind::UnsupportedFormat, QFileInfo(path).suffix().toLower());
    Log::Interval interval("DecodeFile");
    std::vector<float> samples;
    try {
        // The format only selects the reader, which examines the contents itself, so WAV data
        // named .mp3 can still be decoded.
        samples = oggExtensions().contains(*format) ? readOgg(path, stop) : readOther(path, stop);
    } catch (const std::bad_alloc &) {
        // Sample vectors can fail in two ways, by lack of memory or by passing their maximum
        // length; both reach the user as the same error.
        throw AudioDecoderError(Kind::TooLarge);
    } catch (const std::length_error &) {
        throw AudioDecoderError(Kind::TooLarge);
    }
    if (samples.empty())
        throw AudioDecoderError(Kind::EmptyAudio);
    Decoded decoded{std::move(samples), 0};
    // Taken from the samples, not the header: 24000 samples are 1.5 s.
    decoded.duration = double(decoded.samples.size()) / targetRate;
    qCInfo(Log::audio(), "Decoded %s: %ld samples, %.2f s",
           qUtf8Printable(QFileInfo(path).fileName()), long(decoded.samples.size()),
           decoded.duration);
    return decoded;
}

QCoro::Task<Decoded> decode16kMono(QString path, std::stop_token stop)
{
    // The job holds its own copies of the path and the token, so it does not refer to the
    // coroutine's parameters.
    auto task = onQueue(decoderQueue(), [path, stop] { return decode16kMonoBlocking(path, stop); });
    co_return co_await task;
}

// A known suffix wins without a look inside; other files are judged by their first bytes. So
// note.bin starting with OggS gives ogg, while note.wav gives wav whatever it holds.
std::optional<QString> formatExtension(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (supportedExtensions().contains(extension))
        return extension;
    const RegularFile file(path);
    const QByteArray head = file.head(12);
    if (head.isEmpty())
        return std::nullopt;
    return sniffedExtension(head);
}

std::optional<QString> sniffedExtension(QByteArrayView bytes)
{
    // Twelve bytes cover the furthest tag, four bytes at offset 8. Shorter input simply matches
    // fewer tags.
    const auto b = bytes.first(std::min<qsizetype>(bytes.size(), 12));
    const qsizetype n = b.size();
    const auto tagAt = [&](qsizetype offset, const char *tag) {
        const qsizetype length = qsizetype(std::strlen(tag));
        // The length is tested first, as sliced() must not reach past the end.
        return n >= offset + length && b.sliced(offset, length) == QByteArrayView(tag, length);
    };
    if (tagAt(0, "OggS"))
        return QStringLiteral("ogg");
    if (tagAt(0, "fLaC"))
        return QStringLiteral("flac");
    if (tagAt(0, "caff"))
        return QStringLiteral("caf");
    // RIFF and FORM are general containers, so the type at offset 8 has to match too.
    if (tagAt(0, "RIFF") && tagAt(8, "WAVE"))
        return QStringLiteral("wav");
    if (tagAt(0, "FORM") && (tagAt(8, "AIFF") || tagAt(8, "AIFC")))
        return QStringLiteral("aiff");
    // The box starts with its four-byte size, hence offset 4. MP4 and MOV files can match as well,
    // and m4a leads them to the same reader.
    if (tagAt(4, "ftyp"))
        return QStringLiteral("m4a");
    if (tagAt(0, "ID3"))
        return QStringLiteral("mp3");
    if (n >= 2 && uint8_t(b[0]) == 0xFF) {
        const auto second = uint8_t(b[1]);
        // AAC has to be tested before MP3, because its second byte also passes the 0xE0 test. 0xF1
        // & 0xF6 is 0xF0, so it is AAC; 0xFB & 0xF6 is 0xF2, so it falls through to MP3.
        if ((second & 0xF6) == 0xF0)
            return QStringLiteral("aac");
        if (second >= 0xE0)
            return QStringLiteral("mp3");
    }
    return std::nullopt;
}

QByteArray wavHeader16k(qint64 sampleCount)
{
    // The size fields have 32 bits and would wrap for a larger count.
    if (sampleCount < 0 || sampleCount > maxWavSamples)
        throw AudioDecoderError(
            Kind::CannotWrite,
            QStringLiteral("%1 samples do not fit in a WAV file").arg(sampleCount));
    const auto dataSize = quint32(2 * sampleCount);
    // The bytes start out undefined, so the writes below must cover all 44 of them.
    QByteArray header(44, Qt::Uninitialized);
    char *p = header.data();
    const auto put32 = [&](int offset, quint32 value) { qToLittleEndian(value, p + offset); };
    const auto put16 = [&](int offset, quint16 value) { qToLittleEndian(value, p + offset); };
    std::memcpy(p, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 16000 samples give 32000 data bytes
    // and 32036 here.
    put32(4, 36 + dataSize);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 16000);
    // Bytes per second, 16000 samples of 2 bytes; it must change along with the rate or the sample
    // width.
    put32(28, 32000);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(p + 36, "data", 4);
    put32(40, dataSize);
    return header;
}

QByteArray wavData16k(std::span<const float> samples)
{
    // Throws for too many samples before the full image is allocated.
    QByteArray image = wavHeader16k(qint64(samples.size()));
    const qsizetype headerSize = image.size();
    image.resize(headerSize + 2 * qsizetype(samples.size()));
    char *out = image.data() + headerSize;
    for (const float sample : samples) {
        // Scales to -32767..32767 and clips the rest: 0.5 gives 16384, 2.0 gives 32767, -1.5 gives
        // -32767. Non-finite values are sorted out first, since NaN fails every comparison and
        // would reach lround.
        qint16 value = 0;
        if (!std::isfinite(sample))
            value = 0;
        else if (sample <= -1)
            value = -32767;
        else
            value = qint16(std::lround(std::min(sample, 1.0f) * 32767.0f));
        // WAV samples are little-endian whatever the host's byte order.
        qToLittleEndian(value, out);
        out += 2;
    }
    return image;
}

} // namespace AudioDecoder
