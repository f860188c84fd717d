/*
 * Turns a hotkey into the command and accelerator GNOME needs, either as lines of text or as an
 * entry for its settings.
 */
#include "Platform/Desktop/GnomeShortcutBinding.h"

#include "Platform/Input/ShortcutNotation.h"

#include <QCoreApplication>

GnomeShortcutBinding::GnomeShortcutBinding(QString program, GnomeCustomShortcut settings)
    : m_program(std::move(program))
    , m_settings(std::move(settings))
{}

QStringList GnomeShortcutBinding::lines(const Hotkey &hotkey) const
{
    // The command comes first; a hotkey without an accelerator yields this line alone.
    QStringList lines{GnomeCustomShortcut::dictationCommand(m_program)};
    if (const auto accelerator = ShortcutNotation::gnomeAccelerator(hotkey))
        lines.append(*accelerator);
    return lines;
}

bool GnomeShortcutBinding::install(const Hotkey &hotkey)
{
    const auto accelerator = ShortcutNotation::gnomeAccelerator(hotkey);
    // Stops here before the user's settings are touched.
    if (!accelerator)
        return false;
    return m_settings.install(
        {QCoreApplication::translate("GnomeShortcutBinding", "Velmora: dyktowanie"),
         GnomeCustomShortcut::dictationCommand(m_program), *accelerator});
}
