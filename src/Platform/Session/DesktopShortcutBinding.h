#pragma once

#include "Hotkeys/ShortcutBinding.h"

// A shortcut of any desktop's keyboard settings, which runs one command on
// the press: tap to toggle, no hold to talk.
class DesktopShortcutBinding : public ShortcutBinding
{
public:
    explicit DesktopShortcutBinding(QString program = QStringLiteral("velmora"));

    bool reportsRelease() const override { return false; }
    QStringList lines(const Hotkey &hotkey) const override;

private:
    QString m_program;
};
