#pragma once

#include "Hotkeys/GlobalShortcut.h"
#include "Hotkeys/Hotkey.h"

// The chords of the application's own global commands: the keys the
// desktop registers and the text every view names them by, both written
// here alone. The application state keeps the set it registers; each text
// that shows a chord reads it from there.
struct GlobalChords
{
    GlobalShortcut::Combo meeting;
    GlobalShortcut::Combo correction;
    GlobalShortcut::Combo note;

    // Ctrl+Alt+Super with M (meeting), P (fix selection) and N (voice note).
    static const GlobalChords &standard();
    // `keyCode` (the stored shortcut space) held with `modifiers` (the
    // combo's bits), named in the desktop's names and order:
    // "Ctrl+Alt+Super+M".
    static GlobalShortcut::Combo chord(quint16 keyCode, quint32 modifiers);
    // A chord as the dictation key's model keeps a key with its modifiers.
    static Hotkey hotkey(const GlobalShortcut::Combo &combo);

    bool operator==(const GlobalChords &) const = default;
};
