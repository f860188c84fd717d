#pragma once

#include "Hotkeys/ShortcutBinding.h"
#include "Platform/Desktop/GnomeCustomShortcut.h"

// GNOME's custom shortcut running `velmora --dictation toggle`: press only,
// so tap to toggle. The program adds it to the user's keyboard settings
// when the user asks. Main thread.
class GnomeShortcutBinding : public ShortcutBinding
{
public:
    // `program`: the path the shortcut runs.
    explicit GnomeShortcutBinding(QString program,
                                  GnomeCustomShortcut settings = GnomeCustomShortcut());

    bool reportsRelease() const override { return false; }
    QStringList lines(const Hotkey &hotkey) const override;
    bool canInstall() const override { return m_settings.isAvailable(); }
    // False for a modifier alone, which GNOME cannot bind.
    bool install(const Hotkey &hotkey) override;

private:
    QString m_program;
    GnomeCustomShortcut m_settings;
};
