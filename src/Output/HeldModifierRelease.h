#pragma once

#include "Output/KeyEventPosting.h"
#include "Output/KeyboardState.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

// A modifier the user still holds joins a synthetic chord (Ctrl+V with the
// right Alt down arrives as Ctrl+Alt+V and pastes nothing). Before a chord
// this waits, within a bound, until the user has let go of every modifier
// the chord does not set itself; past the bound it posts their releases.
// Nothing is pressed again afterwards. Main thread; the state and the
// poster outlive it.
class HeldModifierRelease
{
public:
    enum class Outcome {
        nothingHeld,
        // The user let go within the bound.
        letGo,
        // The bound passed; the held modifiers were released for the user.
        released,
    };
    struct Timing
    {
        std::chrono::milliseconds bound{1000};
        std::chrono::milliseconds poll{10};
    };
    using Clock = std::function<std::chrono::milliseconds()>;

    HeldModifierRelease(KeyboardState &state, KeyEventPosting &poster);
    HeldModifierRelease(KeyboardState &state, KeyEventPosting &poster, Timing timing, Clock clock);

    // `chordKeys` are the keys the chord posts; the modifiers they set may
    // stay held. `bound` replaces the usual one for this chord.
    QCoro::Task<Outcome> clear(QList<quint32> chordKeys,
                               std::optional<std::chrono::milliseconds> bound = std::nullopt);

    // Waits, within `bound`, until the user holds no key at all, and posts
    // nothing: while a global shortcut's key is down its grab keeps the
    // focus away from the window in front. True when every key was let go.
    QCoro::Task<bool> waitForLetGo(std::chrono::milliseconds bound);

    static std::chrono::milliseconds monotonicNow();

private:
    QList<quint32> foreignModifiers(quint32 allowed);

    KeyboardState &m_state;
    KeyEventPosting &m_poster;
    Timing m_timing;
    Clock m_clock;
};
