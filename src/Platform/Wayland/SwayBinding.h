#pragma once

#include "Hotkeys/ShortcutBinding.h"
#include "Platform/Wayland/WaylandKeymap.h"

#include <memory>

// The compositor's own binds (sway's configuration): one on the press and
// one `--release`, so hold to talk and tap to toggle both work.
class SwayBinding : public ShortcutBinding
{
public:
    // `keymap` names the shortcut's key; `program` is what the bind runs.
    explicit SwayBinding(std::shared_ptr<const WaylandKeymap> keymap,
                         QString program = QStringLiteral("velmora"));

    bool reportsRelease() const override { return true; }
    QStringList lines(const Hotkey &hotkey) const override;
    // A press bind for each chord.
    QStringList chordLines(const GlobalChords &chords) const override;

    // The bind's key combination ("Ctrl+Shift+d", "Alt_R"); empty when the
    // keymap has no key for it.
    QString combination(const Hotkey &hotkey) const;

private:
    std::shared_ptr<const WaylandKeymap> m_keymap;
    QString m_program;
};
