/*
 * Builds the fixed chords and translates a combo into the form of the dictation shortcut. The two
 * use different modifier bits, so chord() goes through hotkey() to get its display name.
 */
#include "Hotkeys/GlobalChords.h"

#include "Hotkeys/Hotkey.h"

namespace {

constexpr quint32 held = GlobalShortcut::control | GlobalShortcut::option | GlobalShortcut::command;

// The combo's modifier bits as the dictation shortcut keeps them.
quint64 hotkeyModifiers(quint32 modifiers)
{
    const std::pair<quint32, quint64> bits[] = {
        {GlobalShortcut::control, Hotkey::control},
        {GlobalShortcut::option, Hotkey::option},
        {GlobalShortcut::shift, Hotkey::shift},
        {GlobalShortcut::command, Hotkey::command},
    };
    quint64 result = 0;
    // Translates bit by bit; a bit outside the table is dropped.
    for (const auto &[combo, hotkey] : bits) {
        if (modifiers & combo)
            result |= hotkey;
    }
    return result;
}

} // namespace

const GlobalChords &GlobalChords::standard()
{
    // Filled by position in the order of the struct: meeting, correction, note. Reordering those
    // fields would silently swap the chords.
    static const GlobalChords chords{chord(46, held), chord(35, held), chord(45, held)};
    return chords;
}

GlobalShortcut::Combo GlobalChords::chord(quint16 keyCode, quint32 modifiers)
{
    // The temporary combo has an empty display text, which hotkey() does not read.
    return {keyCode, modifiers, hotkey({keyCode, modifiers, {}}).displayName()};
}

Hotkey GlobalChords::hotkey(const GlobalShortcut::Combo &combo)
{
    return {Hotkey::Kind::key, quint16(combo.keyCode), hotkeyModifiers(combo.modifiers)};
}
