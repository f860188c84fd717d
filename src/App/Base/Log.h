#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

#include <optional>

// The program logs under "com.velmora.app.<category>". Each area declares
// its own category beside its code (Log::audio in Audio/AudioLog.h, ...);
// the application's own are here. Messages are English; durations are
// whole milliseconds ("%ld ms").
namespace Log {

Q_DECLARE_LOGGING_CATEGORY(app)
// Timed intervals on the latency paths.
Q_DECLARE_LOGGING_CATEGORY(hotpath)

// The category part of a logger's name: "com.velmora.app.audio" -> "audio".
QString shortCategoryName(const char *categoryName);

// Stands in for a value that must not reach the log (a private placeholder).
QString redacted(const QString &value);

// The names of the timed intervals, one per latency-relevant operation.
namespace IntervalName {
inline constexpr char captureStart[] = "CaptureStart";
inline constexpr char captureStop[] = "CaptureStop";
inline constexpr char decodeFile[] = "DecodeFile";
inline constexpr char dictationStart[] = "dictation.start";
inline constexpr char dictationStop[] = "dictation.stop";
inline constexpr char transcribe[] = "transcribe";
inline constexpr char whisperLoad[] = "whisper.load";
inline constexpr char whisperTranscribe[] = "whisper.transcribe";
inline constexpr char whisperPreview[] = "whisper.preview";
inline constexpr char whisperMeeting[] = "whisper.meeting";
inline constexpr char enhance[] = "enhance";
inline constexpr char paste[] = "paste";
} // namespace IntervalName

// One begun interval of the signposter ("CaptureStart", "transcribe", ...);
// ends when end() is called or the object goes away, logging its length.
class Interval
{
public:
    explicit Interval(const char *name);
    ~Interval();
    Interval(const Interval &) = delete;
    Interval &operator=(const Interval &) = delete;

    void end();

private:
    const char *m_name;
    QElapsedTimer m_timer;
    bool m_open = true;
};

} // namespace Log

// The process's memory use, for developer reports.
namespace PeakMemory {

struct Footprint
{
    qint64 current = 0;
    qint64 peak = 0;
    bool operator==(const Footprint &) const = default;
};

std::optional<Footprint> footprint();

} // namespace PeakMemory
