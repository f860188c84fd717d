/*
 * Waits for held keys by polling the keyboard state against a deadline from an injected clock,
 * suspending between polls so that the event loop keeps running. clear() looks at modifiers
 * foreign to a chord and ends by posting releases if they stay down. waitForLetGo() looks at all
 * held keys and only reports. Both use members after suspending, so the object must outlive its
 * running tasks.
 */
#include "Output/HeldModifierRelease.h"

#include "App/Base/Log.h"
#include "Output/OutputLog.h"

#include <QCoroTimer>

HeldModifierRelease::HeldModifierRelease(KeyboardState &state, KeyEventPosting &poster)
    : HeldModifierRelease(state, poster, Timing{}, &HeldModifierRelease::monotonicNow)
{}

HeldModifierRelease::HeldModifierRelease(KeyboardState &state, KeyEventPosting &poster,
                                         Timing timing, Clock clock)
    : m_state(state)
    , m_poster(poster)
    , m_timing(timing)
    , m_clock(std::move(clock))
{}

std::chrono::milliseconds HeldModifierRelease::monotonicNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

QList<quint32> HeldModifierRelease::foreignModifiers(quint32 allowed)
{
    QList<quint32> keys;
    for (const KeyboardState::HeldKey &key : m_state.heldModifiers()) {
        // One shared modifier bit is enough to allow a key; with `allowed` 0, no held modifier is.
        if ((key.modifiers & allowed) == 0)
            keys.append(key.keyCode);
    }
    return keys;
}

QCoro::Task<HeldModifierRelease::Outcome>
HeldModifierRelease::clear(QList<quint32> chordKeys, std::optional<std::chrono::milliseconds> bound)
{
    const std::chrono::milliseconds limit = bound.value_or(m_timing.bound);
    quint32 allowed = 0;
    for (const quint32 key : chordKeys)
        allowed |= m_state.modifiersOf(key);
    QList<quint32> held = foreignModifiers(allowed);
    if (held.isEmpty())
        co_return Outcome::nothingHeld;
    qCInfo(Log::output(), "%ld modifier key(s) held, waiting before the chord", long(held.size()));
    const std::chrono::milliseconds deadline = m_clock() + limit;
    for (;;) {
        // Keys are read again before the deadline is tested, so a release noticed at the last poll
        // still counts as letGo. Even a bound of 0 waits one poll.
        co_await QCoro::sleepFor(m_timing.poll);
        held = foreignModifiers(allowed);
        if (held.isEmpty())
            co_return Outcome::letGo;
        if (m_clock() >= deadline)
            break;
    }
    for (const quint32 key : held)
        m_poster.post(key, false);
    qCInfo(Log::output(), "Modifier key(s) still held after %lld ms, released before the chord",
           static_cast<long long>(limit.count()));
    co_return Outcome::released;
}

QCoro::Task<bool> HeldModifierRelease::waitForLetGo(std::chrono::milliseconds bound)
{
    const std::chrono::milliseconds deadline = m_clock() + bound;
    // Here the test precedes the sleep: with nothing held it returns true at once, and with a
    // bound of 0 and a key down, false.
    while (!m_state.heldKeys().isEmpty()) {
        if (m_clock() >= deadline)
            co_return false;
        co_await QCoro::sleepFor(m_timing.poll);
    }
    co_return true;
}
