#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The running detection state of one track's stream; opaque to its users.
class SpeechStreamState
{
public:
    virtual ~SpeechStreamState() = default;
};

// The streaming voice-activity detector of the live transcriber. One
// instance serves both tracks at once; each track keeps its own stream
// state. Safe to use from several coroutines at once.
class SpeechDetecting
{
public:
    struct Event
    {
        enum class Kind { speechStart, speechEnd };
        Kind kind = Kind::speechStart;
        // Sample position in the stream; informative only.
        int64_t sample = 0;
        bool operator==(const Event &) const = default;
    };
    struct Detection
    {
        std::shared_ptr<SpeechStreamState> state;
        std::optional<Event> event;
    };

    virtual ~SpeechDetecting() = default;
    // A fresh state for one track's stream.
    virtual QCoro::Task<std::shared_ptr<SpeechStreamState>> startStream() = 0;
    // One chunk through the detector: the new state and at most one event.
    // Throws when detection fails.
    virtual QCoro::Task<Detection> detect(std::vector<float> chunk,
                                          std::shared_ptr<SpeechStreamState> state) = 0;
};
