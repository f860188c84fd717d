#pragma once

#include <optional>
#include <utility>

// The outcome of a lookup that may run out of time: a value (or nothing),
// or timedOut. The key store, the account token and the cloud router all
// answer with it, so that "not there" and "did not answer in time" stay apart.
template<typename T>
class KeyLookup
{
public:
    // Nothing found.
    KeyLookup() = default;

    static KeyLookup of(std::optional<T> value) { return KeyLookup(false, std::move(value)); }
    static KeyLookup nothing() { return KeyLookup(false, std::nullopt); }
    static KeyLookup timedOut() { return KeyLookup(true, std::nullopt); }

    bool isTimedOut() const { return m_timedOut; }
    // The value found; empty when there is none and when the lookup timed out.
    const std::optional<T> &value() const { return m_value; }

    bool operator==(const KeyLookup &) const = default;

private:
    KeyLookup(bool timedOut, std::optional<T> value)
        : m_timedOut(timedOut)
        , m_value(std::move(value))
    {}

    bool m_timedOut = false;
    std::optional<T> m_value;
};
