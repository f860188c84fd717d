#pragma once

#include "Audio/CoreAudioProcesses.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// What the audio classes need of the sound server: input sources and their
// properties, the default input, output mute, change notifications and record
// streams. The PulseAudio implementation is PulseAudioServer; tests may hand in
// a fake.

struct AudioSourceInfo
{
    uint32_t index = 0;
    // Unique id of the device: the server's source name.
    QString name;
    QString description;
    // Stands in for the model id: the product name, else the card name.
    QString productName;
    bool isBuiltIn = false;
    int channels = 0;
    int sampleRate = 0;
    // Carries what an output plays rather than what a device hears.
    bool isMonitor = false;
    bool operator==(const AudioSourceInfo &) const = default;
};

// The native format of a record stream: interleaved 32-bit float frames.
struct RecordFormat
{
    int sampleRate = 0;
    int channels = 0;
};

class AudioServerError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    // The server refused access (permission), as opposed to any other failure.
    bool accessDenied = false;
};

// A record stream bound to one source, prepared but not delivering until
// start(). Delivery happens on the server's own thread.
class AudioRecordStream
{
public:
    struct Callbacks
    {
        // Interleaved float frames in the stream's format.
        std::function<void(const float *frames, size_t frameCount)> frames;
        // The source went away or the stream failed; called at most once.
        std::function<void()> lost;
    };

    virtual ~AudioRecordStream() = default;
    virtual RecordFormat format() const = 0;
    // Throws AudioServerError.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The stream is still connected to its source.
    virtual bool isAlive() const = 0;
};

class AudioServer
{
public:
    enum class Change { Sources, DefaultSource, Sinks, DefaultSink };

    virtual ~AudioServer() = default;

    // Sources that can record (monitors of outputs are left out), in server order.
    virtual std::vector<AudioSourceInfo> sources() = 0;
    virtual std::optional<QString> defaultSourceName() = 0;

    virtual std::optional<QString> defaultSinkName() = 0;
    virtual std::vector<QString> sinkNames() = 0;
    // Absent when the sink is unknown or cannot be read.
    virtual std::optional<bool> sinkMuted(const QString &sink) = 0;
    virtual bool setSinkMuted(const QString &sink, bool muted) = 0;

    // `listener` runs on the server's thread; returns a token for removal.
    virtual int addChangeListener(std::function<void(Change)> listener) = 0;
    virtual void removeChangeListener(int token) = 0;

    // The source that carries what `sink` plays; absent when the sink is unknown.
    virtual std::optional<QString> monitorSourceName(const QString &sink) = 0;
    // The other programs' streams and the default output's route, kept current
    // by the server's change events.
    virtual std::shared_ptr<CoreAudioProcesses> processes() = 0;

    // Any source, a monitor included. Throws AudioServerError (accessDenied
    // when the server refuses to record).
    virtual std::unique_ptr<AudioRecordStream> openRecordStream(const QString &source,
                                                                AudioRecordStream::Callbacks) = 0;
};
