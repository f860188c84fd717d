#pragma once

#include "Hotkeys/KeyEventSource.h"
#include "Hotkeys/ShortcutBinding.h"
#include "Hotkeys/ShortcutTrigger.h"
#include "Output/KeyEventPosting.h"
#include "Output/KeyboardLayoutSource.h"
#include "Output/KeyboardState.h"
#include "Output/Pasteboard.h"

#include <QString>
#include <functional>
#include <memory>

// The three ways a session gives the program, each chosen once at start
// (SessionChooser) and built when the program first needs it. An id names
// the way in the log and the settings ("x11", "wlr-virtual-keyboard", ...).

// How the dictation shortcut reaches the program: exactly one of the three
// makers is set. Every session also takes `velmora --dictation …`.
struct ShortcutWay
{
    QString id;
    // Every key event of the session, into the hotkey tap.
    std::function<std::unique_ptr<KeyEventSource>()> keyEvents;
    // The desktop reports the shortcut's press (and release).
    std::function<std::unique_ptr<ShortcutTrigger>()> trigger;
    // The user binds a desktop shortcut to the command line.
    std::function<std::unique_ptr<ShortcutBinding>()> binding;
};

// What a typing way builds: the poster, the keymap its key codes are in,
// and the keys the user holds (for the wait before a chord).
struct TypingParts
{
    std::unique_ptr<KeyEventPosting> poster;
    std::unique_ptr<KeyboardLayoutSource> layout;
    std::unique_ptr<KeyboardState> keyboard;
};

struct TypingWay
{
    QString id;
    std::function<TypingParts()> make;
};

struct ClipboardWay
{
    QString id;
    std::function<std::unique_ptr<Pasteboard>()> make;
};

struct SessionWays
{
    ShortcutWay shortcut;
    TypingWay typing;
    ClipboardWay clipboard;
};
