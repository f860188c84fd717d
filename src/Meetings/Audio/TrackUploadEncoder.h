#pragma once

#include "Meetings/Cloud/UploadTimeMap.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// A failure to read a track or to write its upload copy. message() is the
// Polish text the user sees; what() the English one for the log.
class TrackUploadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString message() const;
};

// Where the upload encoder writes 16 kHz mono float samples. Owns its file
// until finish() or destruction; throws TrackUploadError.
class UploadFileWriter
{
public:
    virtual ~UploadFileWriter() = default;
    virtual void write(const float *samples, std::size_t count) = 0;
    // Flushes what is buffered and completes the file.
    virtual void finish() = 0;
};

// Makes the compact copy of a meeting track that goes up for cloud
// re-transcription: AAC in an MPEG-4 file, 16 kHz mono, or 16-bit WAV when
// AAC fails; the whole track or only some of its ranges, joined by 0.6 s of
// silence. Stateless; blocking and slow, so run off the main thread.
namespace TrackUploadEncoder {

inline constexpr double separatorSeconds = 0.6;
inline constexpr int sampleRate = 16000;
inline constexpr int aacBitRate = 32000;

struct Encoded
{
    QString url;
    QString mimeType;   // "audio/mp4" or "audio/wav"
    double seconds = 0; // separators included
    // Exactly when ranges were given.
    std::optional<UploadTimeMap> timeMap;
};

using MakeWriter = std::function<std::unique_ptr<UploadFileWriter>(const QString &path)>;

std::unique_ptr<UploadFileWriter> openAac(const QString &path);
std::unique_ptr<UploadFileWriter> openWav(const QString &path);

struct Writers
{
    MakeWriter aac = openAac;
    MakeWriter wav = openWav;
};

// Writes "<track base name>-<uuid>.m4a" (or ".wav") into `folder`, which is
// created when missing. A failed attempt removes its own partial file, so
// on an exception nothing of the track is left in `folder`.
Encoded encode(const QString &track, const QString &folder,
               const std::optional<std::vector<TimeRange>> &ranges, const Writers &writers = {});

// Seconds of audio in a CAF or WAV file (libsndfile) or an MPEG-4 file.
double duration(const QString &path);

} // namespace TrackUploadEncoder
