#pragma once

#include <QNetworkRequest>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

class HttpSession;

// Opens the connection of a coming request ahead of time (name lookup, TCP,
// TLS) by sending a cheap request, at most once per interval. Each text
// enhancer owns one, so warm-ups of one never hold back another's.
class Prewarmer
{
public:
    using Clock = std::function<std::chrono::nanoseconds()>;

    // `clock` is the continuous clock unless a test hands in its own.
    explicit Prewarmer(Clock clock = {});

    // Sends `request` on `session` (which must belong to the calling thread)
    // unless the previous warm-up went out less than `minInterval` ago.
    // Returns at once; a failed warm-up counts all the same.
    // Returns whether a warm-up was sent.
    bool fire(const QNetworkRequest &request, HttpSession &session,
              std::chrono::milliseconds minInterval);

private:
    Clock m_clock;
    std::mutex m_mutex;
    std::optional<std::chrono::nanoseconds> m_lastFired;
};
