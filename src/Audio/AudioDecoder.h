#pragma once

#include "Audio/AudioDecoderError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <span>
#include <stop_token>
#include <vector>

// Decodes audio and video files to 16 kHz mono float samples, tells supported
// files apart, and builds the 16-bit WAV image of imported files. Failures are
// AudioDecoderError.
namespace AudioDecoder {

struct Decoded
{
    std::vector<float> samples;
    double duration = 0;
};

// Extensions accepted by name, lower case.
const QStringList &supportedExtensions();
// The Ogg family, read by the file reader only.
const QStringList &oggExtensions();

// Decodes on the decoder queue, one file at a time. Only regular files are
// read; of a damaged or cut file the part before the damage is kept. A stop
// request ends the decoding with CancelledError.
QCoro::Task<Decoded> decode16kMono(QString path, std::stop_token stop = {});
// The same, blocking the calling thread (tools and benchmarks).
Decoded decode16kMonoBlocking(const QString &path, std::stop_token stop = {});

// The lower-cased extension when supported, else the one guessed from the
// first 12 bytes of a regular file, else nothing.
std::optional<QString> formatExtension(const QString &path);
// The extension guessed from the first (at most 12) bytes of a file.
std::optional<QString> sniffedExtension(QByteArrayView bytes);

// The sample rates read; others are refused as damaged.
constexpr int lowestSampleRate = 1000;
constexpr int highestSampleRate = 768000;

// The most samples a WAV header's 32-bit sizes can describe.
constexpr qint64 maxWavSamples = 2147483629;
// The 44-byte header for `sampleCount` samples; throws CannotWrite beyond
// maxWavSamples.
QByteArray wavHeader16k(qint64 sampleCount);
// Header and samples as signed 16-bit little-endian PCM.
QByteArray wavData16k(std::span<const float> samples);

// Reading paths, exposed for tests.
std::vector<float> readWithMediaReader(const QString &path, std::stop_token stop = {});
std::vector<float> readWithAudioFile(const QString &path, std::stop_token stop = {});
// Replaces NaN and infinities by silence.
void sanitize(std::vector<float> &samples);

} // namespace AudioDecoder
