#pragma once

#include "Hotkeys/HotkeyEvent.h"

#include <QString>
#include <functional>
#include <optional>

// The dictation commands another process sends (`velmora --dictation …`,
// the D-Bus method): a desktop's shortcut bound to the command line drives
// the same hold and tap rules as the program's own shortcut.
enum class DictationCommand {
    // Starts a take when none runs.
    start,
    // Stops the running take.
    stop,
    // What one tap of the shortcut does: start, or stop the running take.
    toggle,
    // The bound shortcut went down and up: hold to talk and tap to toggle,
    // as the program's own shortcut.
    press,
    release,
    // The program's other chords, where the session gives them no key of
    // their own: a voice note, fix selection and a meeting, as each chord.
    note,
    correction,
    meeting,
};

namespace DictationCommands {

std::optional<DictationCommand> fromName(const QString &name);
QString name(DictationCommand command);
// The words the command line and the D-Bus method take, "start|stop|…".
QString names();

// Whether the command is one of the other chords', not the dictation key's.
bool isChord(DictationCommand command);

// The shortcut events a command stands for, given whether a take runs now
// (recording or paused); none when it asks for what already holds, or for
// a chord's command.
QList<HotkeyEvent> events(DictationCommand command, bool takeRunning, double now);

} // namespace DictationCommands
