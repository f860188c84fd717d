/*
 * Reads an audio file with libsndfile, keeps its first channel and brings that to 16 kHz with
 * libswresample. load() checks the frame count before it allocates, reads the whole file at once
 * and passes the frames to monoSamples(), which also works alone on samples already in memory. The
 * failures checked for here are thrown as ReadError, whose kind selects the message for the user.
 */
#include "Data/RecordingReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sndfile.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace RecordingReader {

namespace {

constexpr int targetRate = 16000;

struct SndFileCloser
{
    void operator()(SNDFILE *file) const { sf_close(file); }
};
struct SwrFreer
{
    // swr_free() also nulls the pointer it is given; here that is the local parameter.
    void operator()(SwrContext *context) const { swr_free(&context); }
};

QString tr(const char *text)
{
    return QCoreApplication::translate("RecordingReader", text);
}

std::unique_ptr<SwrContext, SwrFreer> makeConverter(int sourceRate)
{
    SwrContext *context = nullptr;
    // Layout and sample format are the same on both sides, so the converter changes the rate only.
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, targetRate, &mono,
                            AV_SAMPLE_FMT_FLT, sourceRate, 0, nullptr) < 0 ||
        swr_init(context) < 0) {
        // Covers both failures: swr_free() accepts a null context, left by a failed allocation, as
        // well as one that did not initialize.
        swr_free(&context);
        return nullptr;
    }
    return std::unique_ptr<SwrContext, SwrFreer>(context);
}

} // namespace

ReadError::ReadError(Kind kind, const QString &reason)
    : std::runtime_error(reason.isEmpty() ? "recording read failed" : reason.toStdString())
    , m_kind(kind)
    , m_reason(reason)
{}

QString ReadError::userMessage() const
{
    switch (m_kind) {
    case Kind::unreadable:
        return tr("Nie udało się odczytać nagrania.");
    case Kind::empty:
        return tr("Nagranie jest puste.");
    case Kind::tooLong:
        return tr("Nagranie jest za długie, aby je odczytać.");
    case Kind::openFailed:
        return m_reason;
    }
    return {};
}

std::vector<float> monoSamples(const std::vector<float> &interleaved, int channels, int sampleRate)
{
    // Guards the division by the channel count and the rate ratio below.
    if (channels < 1 || sampleRate < 1) {
        throw ReadError(ReadError::Kind::unreadable);
    }
    // Rounds down, so an incomplete last frame is dropped: 7 values in 2 channels make 3 frames.
    const size_t frames = interleaved.size() / size_t(channels);
    std::vector<float> first(frames);
    for (size_t frame = 0; frame < frames; ++frame) {
        first[frame] = interleaved[frame * size_t(channels)];
    }
    if (sampleRate == targetRate) {
        return first;
    }
    auto converter = makeConverter(sampleRate);
    if (!converter) {
        throw ReadError(ReadError::Kind::unreadable);
    }
    // The expected length rounded up, plus room to spare: 4000 frames at 8000 Hz give 8000 + 1024
    // samples.
    const auto capacity =
        size_t(std::ceil(double(targetRate) / sampleRate * double(frames))) + 1024;
    std::vector<float> output(capacity);
    auto *out = reinterpret_cast<uint8_t *>(output.data());
    const auto *in = reinterpret_cast<const uint8_t *>(first.data());
    const int converted = swr_convert(converter.get(), &out, int(capacity), &in, int(frames));
    if (converted < 0) {
        throw ReadError(ReadError::Kind::unreadable);
    }
    // Drain what the filter still holds.
    uint8_t *rest = out + size_t(converted) * sizeof(float);
    const int drained = swr_convert(converter.get(), &rest, int(capacity) - converted, nullptr, 0);
    // Cuts the spare room off. A failed drain counts as no samples, and what was already converted
    // is kept.
    output.resize(size_t(converted) + size_t(std::max(drained, 0)));
    return output;
}

CapturedAudio load(const QString &path)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(
        sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file) {
        // There is no handle to ask after a failed open; with null, libsndfile reports the error
        // of that open.
        throw ReadError(ReadError::Kind::openFailed, QString::fromUtf8(sf_strerror(nullptr)));
    }
    if (info.frames <= 0) {
        throw ReadError(ReadError::Kind::empty);
    }
    // Read in one piece, as one buffer of a 32-bit frame count.
    if (info.frames > std::numeric_limits<uint32_t>::max() ||
        info.frames > qint64(std::numeric_limits<int>::max()) / std::max(info.channels, 1)) {
        // The second test keeps frames times channels within an int: with 2 channels, at most
        // 1073741823 frames pass.
        throw ReadError(ReadError::Kind::tooLong);
    }
    std::vector<float> interleaved;
    try {
        interleaved.resize(size_t(info.frames) * size_t(info.channels));
    } catch (const std::bad_alloc &) {
        // A length within the limits above can still be more than memory allows.
        throw ReadError(ReadError::Kind::unreadable);
    }
    const sf_count_t read = sf_readf_float(file.get(), interleaved.data(), info.frames);
    // A short read is a failure even when the library reports no error; the fixed text then serves
    // as the reason.
    if (read != info.frames) {
        const int code = sf_error(file.get());
        throw ReadError(ReadError::Kind::openFailed,
                        code != SF_ERR_NO_ERROR ? QString::fromUtf8(sf_strerror(file.get()))
                                                : QStringLiteral("the file ended early"));
    }
    CapturedAudio audio;
    audio.samples = monoSamples(interleaved, info.channels, info.samplerate);
    // At least one frame was read, so only the resampling can leave nothing here.
    if (audio.samples.empty()) {
        throw ReadError(ReadError::Kind::empty);
    }
    // A file named after a UUID gets the same id at every read; another name gets a new id each
    // time.
    const QUuid named = QUuid::fromString(QFileInfo(path).completeBaseName());
    audio.id = named.isNull() ? QUuid::createUuid() : named;
    audio.fileURL = path;
    // Counted after resampling, so 24000 samples are 1.5 seconds whatever the file's own rate.
    audio.duration = double(audio.samples.size()) / targetRate;
    return audio;
}

} // namespace RecordingReader
