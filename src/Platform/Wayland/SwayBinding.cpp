/*
 * Turns a hotkey into sway `bindsym` lines that run the program with a `--dictation` argument.
 * Both line builders get their keys from combination(), and an empty result there means no line is
 * written. The object holds only the shared keymap and the program's name, and its methods change
 * neither.
 */
#include "Platform/Wayland/SwayBinding.h"

#include "Hotkeys/DictationCommand.h"
#include "Platform/Input/X11KeyTranslation.h"

#include <array>
#include <utility>

namespace {

// In the order the compositor's documentation writes them.
constexpr std::array<std::pair<quint64, const char *>, 4> modifierNames{{
    {Hotkey::control, "Ctrl"},
    {Hotkey::shift, "Shift"},
    {Hotkey::option, "Mod1"},
    {Hotkey::command, "Mod4"},
}};

} // namespace

SwayBinding::SwayBinding(std::shared_ptr<const WaylandKeymap> keymap, QString program)
    : m_keymap(std::move(keymap))
    , m_program(std::move(program))
{}

QString SwayBinding::combination(const Hotkey &hotkey) const
{
    if (!m_keymap || hotkey.keyCode == Hotkey::anyKeyCode)
        return {};
    // The keymap looks up X11 key codes, so the hotkey's code is translated first; a failure in
    // either step leaves nothing to bind.
    const std::optional<quint32> x11Key = X11KeyTranslation::toX11KeyCode(hotkey.keyCode);
    const std::optional<QString> key = x11Key ? m_keymap->keysymName(*x11Key) : std::nullopt;
    if (!key)
        return {};
    // A lone modifier key is bound by its own name; its own bit is no chord.
    const quint64 ownBit = X11KeyTranslation::modifierFlag(hotkey.keyCode);
    QStringList parts;
    for (const auto &[bit, name] : modifierNames) {
        // Right Alt alone gives "Alt_R", not "Mod1+Alt_R"; d with control and shift gives
        // "Ctrl+Shift+d".
        if ((hotkey.modifiers & bit) && bit != ownBit)
            parts.append(QString::fromLatin1(name));
    }
    parts.append(*key);
    return parts.join(QLatin1Char('+'));
}

QStringList SwayBinding::lines(const Hotkey &hotkey) const
{
    const QString keys = combination(hotkey);
    if (keys.isEmpty())
        return {};
    // Both values go into one arg() call, so a percent sign with a digit in the program's name is
    // not taken for a placeholder.
    return {
        QStringLiteral("bindsym --no-repeat %1 exec %2 --dictation press").arg(keys, m_program),
        QStringLiteral("bindsym --release %1 exec %2 --dictation release").arg(keys, m_program)};
}

QStringList SwayBinding::chordLines(const GlobalChords &chords) const
{
    const std::pair<const GlobalShortcut::Combo *, DictationCommand> bound[] = {
        {&chords.note, DictationCommand::note},
        {&chords.correction, DictationCommand::correction},
        {&chords.meeting, DictationCommand::meeting},
    };
    QStringList lines;
    for (const auto &[combo, command] : bound) {
        const QString keys = combination(GlobalChords::hotkey(*combo));
        // A chord without a combination is left out, so the list may be shorter than the table
        // above.
        if (!keys.isEmpty())
            lines.append(QStringLiteral("bindsym --no-repeat %1 exec %2 --dictation %3")
                             .arg(keys, m_program, DictationCommands::name(command)));
    }
    return lines;
}
