#pragma once

#include <QString>

#include <optional>

// What the microphone's echo cancellation came to in the last engine build.
namespace VoiceProcessingSetup {

struct Outcome
{
    enum class State { off, on, unavailable };
    State state = State::off;
    // Why it is unavailable.
    QString reason;

    static Outcome off() { return {}; }
    static Outcome on() { return {State::on, {}}; }
    static Outcome unavailable(QString reason) { return {State::unavailable, std::move(reason)}; }
    bool operator==(const Outcome &) const = default;
};

// The log line for a changed outcome; nothing when it equals `previous`.
std::optional<QString> logMessage(const Outcome &outcome, const std::optional<Outcome> &previous);

} // namespace VoiceProcessingSetup
