#pragma once

#include "Output/HeldModifierRelease.h"
#include "Output/KeyEventPosting.h"
#include "Output/KeyboardLayout.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

// Posts Ctrl-plus-key chords (the Linux paste and copy) as four key events
// that the program's own hotkey tap recognises as its own. With `heldKeys`,
// a chord waits for the user's own modifiers to be let go first.
class KeySynth
{
public:
    static constexpr quint32 controlKeyCode = 37; // Control_L

    KeySynth(KeyEventPosting &poster, KeyboardLayout &layout, std::function<bool()> isTrusted,
             HeldModifierRelease *heldKeys = nullptr,
             std::chrono::milliseconds gap = std::chrono::milliseconds(10));

    QCoro::Task<bool> postPaste();
    // `heldBound`: how long the user's own modifiers may stay down first.
    // Ctrl is waited for too: the user's own Ctrl, let go in the middle of
    // the chord, would turn the copy into a typed "c" over the selection.
    QCoro::Task<bool> postCopy(std::optional<std::chrono::milliseconds> heldBound = std::nullopt);

private:
    // `mayStayHeld`: the keys whose modifiers the user may keep down.
    QCoro::Task<bool> command(quint32 keyCode, QString name, QList<quint32> mayStayHeld,
                              std::optional<std::chrono::milliseconds> heldBound);

    KeyEventPosting &m_poster;
    KeyboardLayout &m_layout;
    std::function<bool()> m_isTrusted;
    HeldModifierRelease *m_heldKeys;
    std::chrono::milliseconds m_gap;
};
