#pragma once

#include "Meetings/SpeechDetecting.h"

#include <QFuture>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Loads the meeting voice detector once and hands the same instance to
// everyone who asks; callers during a load wait for that load, and a failed
// load is forgotten so that the next request tries again. Lives on one
// thread (the main thread in the application); the load runs on the pool.
class SpeechDetectorCache
{
public:
    // Runs on a pool thread; throws when the detector cannot be made.
    using Load = std::function<std::shared_ptr<SpeechDetecting>()>;

    explicit SpeechDetectorCache(Load load);

    // The shared detector; throws the load's error.
    QCoro::Task<std::shared_ptr<SpeechDetecting>> detector();

private:
    struct Outcome
    {
        std::shared_ptr<SpeechDetecting> detector;
        std::exception_ptr error;
    };

    const Load m_load;
    std::shared_ptr<SpeechDetecting> m_loaded;
    std::optional<QFuture<Outcome>> m_loading;
};
