/*
 * Writes a Hotkey as the text that desktop shortcut interfaces expect, in the portal's form or in
 * GNOME's. Both forms take the key's X keysym name from keysymName() and put the modifiers before
 * it, in the order of one shared table. A key without a known name gives an empty result rather
 * than a partial shortcut.
 */
#include "Platform/Input/ShortcutNotation.h"

#include "Hotkeys/KeyCode.h"

#include <QHash>

namespace {

// Keys named by code because their names do not follow from a printed character; left and right
// modifiers have separate entries. The table is returned by reference, so an iterator from
// constFind() and the cend() of a second call belong to the same hash.
const QHash<quint16, QString> &specialKeysyms()
{
    static const QHash<quint16, QString> table{
        {54, QStringLiteral("Super_R")},   {55, QStringLiteral("Super_L")},
        {56, QStringLiteral("Shift_L")},   {58, QStringLiteral("Alt_L")},
        {59, QStringLiteral("Control_L")}, {60, QStringLiteral("Shift_R")},
        {61, QStringLiteral("Alt_R")},     {62, QStringLiteral("Control_R")},
        {53, QStringLiteral("Escape")},    {36, QStringLiteral("Return")},
        {48, QStringLiteral("Tab")},       {49, QStringLiteral("space")},
        {51, QStringLiteral("BackSpace")}, {117, QStringLiteral("Delete")},
        {115, QStringLiteral("Home")},     {119, QStringLiteral("End")},
        {116, QStringLiteral("Prior")},    {121, QStringLiteral("Next")},
        {123, QStringLiteral("Left")},     {124, QStringLiteral("Right")},
        {125, QStringLiteral("Down")},     {126, QStringLiteral("Up")},
        {114, QStringLiteral("Help")},
    };
    return table;
}

// Looked up by the character on the key cap, not by key code, since a keysym is written as a word:
// "-" becomes "minus".
const QHash<QString, QString> &punctuationKeysyms()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("-"), QStringLiteral("minus")},
        {QStringLiteral("="), QStringLiteral("equal")},
        {QStringLiteral("["), QStringLiteral("bracketleft")},
        {QStringLiteral("]"), QStringLiteral("bracketright")},
        {QStringLiteral("\\"), QStringLiteral("backslash")},
        {QStringLiteral(";"), QStringLiteral("semicolon")},
        {QStringLiteral("'"), QStringLiteral("apostrophe")},
        {QStringLiteral(","), QStringLiteral("comma")},
        {QStringLiteral("."), QStringLiteral("period")},
        {QStringLiteral("/"), QStringLiteral("slash")},
        {QStringLiteral("`"), QStringLiteral("grave")},
    };
    return table;
}

// One modifier flag with its spelling in each notation, so both writers share the same order.
struct NotationModifier
{
    quint64 flag;
    const char *portal;
    const char *gnome;
};
// The order the desktops write them in.
constexpr NotationModifier notationModifiers[] = {
    {Hotkey::control, "CTRL", "<Control>"},
    {Hotkey::option, "ALT", "<Alt>"},
    {Hotkey::shift, "SHIFT", "<Shift>"},
    {Hotkey::command, "LOGO", "<Super>"},
};

} // namespace

namespace ShortcutNotation {

std::optional<QString> keysymName(quint16 keyCode)
{
    if (const auto number = KeyCode::functionKeys().constFind(keyCode);
        number != KeyCode::functionKeys().cend())
        return QStringLiteral("F%1").arg(*number);
    if (const auto special = specialKeysyms().constFind(keyCode);
        special != specialKeysyms().cend())
        return *special;
    const QString cap = KeyCode::ansiNames().value(keyCode);
    // ASCII letters and digits are their own keysym names. Lower case names the plain key, so cap
    // "A" gives "a"; Shift is expressed by its modifier. An unknown code yields an empty cap,
    // which fails here and in the punctuation table and ends as no name.
    if (cap.size() == 1 && cap.at(0).isLetterOrNumber() && cap.at(0).unicode() < 0x80)
        return cap.toLower();
    if (const auto named = punctuationKeysyms().constFind(cap);
        named != punctuationKeysyms().cend())
        return *named;
    return std::nullopt;
}

std::optional<QString> portalTrigger(const Hotkey &hotkey)
{
    // A lone modifier is written as its own key, so key code 59 gives "Control_L". The any-key
    // value stands for no single key and cannot be written.
    if (hotkey.kind == Hotkey::Kind::modifierOnly)
        return hotkey.keyCode == Hotkey::anyKeyCode ? std::nullopt : keysymName(hotkey.keyCode);
    const auto key = keysymName(hotkey.keyCode);
    if (!key)
        return std::nullopt;
    QStringList parts;
    // The table, not the hotkey, sets the order: Shift and Control with the A key always give
    // "CTRL+SHIFT+a". Without modifiers the key name stands alone, with no plus sign.
    for (const NotationModifier &modifier : notationModifiers)
        if (hotkey.modifiers & modifier.flag)
            parts.append(QString::fromLatin1(modifier.portal));
    parts.append(*key);
    return parts.join(QLatin1Char('+'));
}

std::optional<QString> gnomeAccelerator(const Hotkey &hotkey)
{
    // A modifier held alone has no accelerator in this form, even when its key is known.
    if (hotkey.kind == Hotkey::Kind::modifierOnly)
        return std::nullopt;
    const auto key = keysymName(hotkey.keyCode);
    if (!key)
        return std::nullopt;
    QString accelerator;
    // The brackets already separate the parts, so they are joined directly: the same chord becomes
    // "<Control><Shift>a".
    for (const NotationModifier &modifier : notationModifiers)
        if (hotkey.modifiers & modifier.flag)
            accelerator += QString::fromLatin1(modifier.gnome);
    return accelerator + *key;
}

} // namespace ShortcutNotation
