#pragma once

#include "Hotkeys/GlobalChords.h"
#include "Hotkeys/Hotkey.h"

#include <QStringList>

// A shortcut the user (or the program on the user's request) binds in the
// desktop's own settings, running `velmora --dictation …`: the way left
// where the session reports no shortcut to the program. Main thread.
class ShortcutBinding
{
public:
    virtual ~ShortcutBinding() = default;

    // Whether the bind can run a command on the release too (hold to talk);
    // press only gives tap to toggle.
    virtual bool reportsRelease() const = 0;
    // The lines to paste into the desktop's configuration for `hotkey`.
    virtual QStringList lines(const Hotkey &hotkey) const = 0;
    // The lines for the program's other chords (`velmora --dictation note`
    // and the like); none where the desktop binds them only one by one.
    virtual QStringList chordLines(const GlobalChords &chords) const
    {
        (void)chords;
        return {};
    }
    // Whether the program can add the bind itself.
    virtual bool canInstall() const { return false; }
    // Adds the bind for `hotkey`; false when it could not.
    virtual bool install(const Hotkey &hotkey)
    {
        (void)hotkey;
        return false;
    }
};
