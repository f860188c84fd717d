/*
 * Builds the command line for the user's shortcut; the hotkey leaves it unchanged.
 */
#include "Platform/Session/DesktopShortcutBinding.h"

DesktopShortcutBinding::DesktopShortcutBinding(QString program)
    : m_program(std::move(program))
{}

QStringList DesktopShortcutBinding::lines(const Hotkey &) const
{
    return {m_program + QStringLiteral(" --dictation toggle")};
}
