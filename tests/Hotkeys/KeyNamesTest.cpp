/*
 * Pins the texts a user sees for keys and shortcuts, and the rules that accept or refuse a
 * shortcut. Key names come from KeyCode, and displayName puts them after the modifier names.
 * Validation returns no message for an accepted shortcut and otherwise the message of the first
 * rule that fails, so rows that break two rules fix the order of the checks. The expected texts
 * are the Polish interface strings, so a change of wording there must be made here too.
 */
#include "Hotkeys/Hotkey.h"
#include "Hotkeys/KeyCode.h"

#include <gtest/gtest.h>

namespace {

using Kind = Hotkey::Kind;
constexpr quint64 shift = Hotkey::shift;
constexpr quint64 control = Hotkey::control;
constexpr quint64 option = Hotkey::option;
constexpr quint64 command = Hotkey::command;
constexpr quint64 function = Hotkey::function;

} // namespace

// Codes with no name of their own fall back to "Klawisz" and the code in upper-case hexadecimal
// without padding: 110 is 0x6E and gives "Klawisz 6E", 200 gives "Klawisz C8".
TEST(KeyCodeNames, FirstMatchingTableWins)
{
    const struct
    {
        quint16 code;
        const char *name;
    } cases[] = {
        {122, "F1"},
        {96, "F5"},
        {105, "F13"},
        {90, "F20"},
        {53, "Esc"},
        {49, "Spacja"},
        {51, "⌫"},
        {117, "⌦"},
        {121, "Page Down"},
        {126, "↑"},
        {0, "A"},
        {10, "§"},
        {42, "\\"},
        {43, ","},
        {50, "`"},
        {46, "M"},
        {110, "Klawisz 6E"},
        {200, "Klawisz C8"},
        {0xFFFF, "Klawisz FFFF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeyCode::name(c.code), QString::fromUtf8(c.name));
    }
    // The sizes guard against entries added or lost that the sample rows would not notice.
    EXPECT_EQ(KeyCode::ansiNames().size(), 48);
    EXPECT_EQ(KeyCode::functionKeys().size(), 20);
}

// Modifier keys are exactly the codes 54 to 63, both ends included. The loop runs past 255 so that
// a check on the low byte alone would fail: 256 + 54 is beyond it, but 256 to 299 must not match
// as 0 to 43 would not either.
TEST(KeyCodeNames, ModifierAndFunctionFlagKeys)
{
    for (quint16 code = 0; code < 300; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(KeyCode::isModifierKey(code), code >= 54 && code <= 63);
    }
    EXPECT_FALSE(KeyCode::isModifierKey(0xFFFF));
    // The codes listed here include function keys such as 122 and the arrow 126. Space (49), Esc
    // (53) and the modifier 61 must keep the flag.
    for (const quint16 code : {122, 90, 64, 117, 115, 123, 126, 114})
        EXPECT_TRUE(KeyCode::stripsFunctionFlag(code)) << code;
    for (const quint16 code : {0, 36, 49, 51, 53, 61})
        EXPECT_FALSE(KeyCode::stripsFunctionFlag(code)) << code;
}

// For a lone modifier the key code picks the side: 54 and 55 both carry the command flag but read
// "Prawy Super" and "Lewy Super". Code 57 has no sided name here, so the name comes from the
// flags, as it does for anyKeyCode. Modifiers are shown in the fixed order Fn, Ctrl, Alt, Shift,
// Super.
TEST(HotkeyDisplayName, UsesLinuxModifierNames)
{
    const struct
    {
        Hotkey hotkey;
        const char *shown;
    } cases[] = {
        {Hotkey::defaultHotkey(), "Prawy Alt"},
        {{Kind::modifierOnly, 54, command}, "Prawy Super"},
        {{Kind::modifierOnly, 55, command}, "Lewy Super"},
        {{Kind::modifierOnly, 56, shift}, "Lewy Shift"},
        {{Kind::modifierOnly, 58, option}, "Lewy Alt"},
        {{Kind::modifierOnly, 59, control}, "Lewy Ctrl"},
        {{Kind::modifierOnly, 60, shift}, "Prawy Shift"},
        {{Kind::modifierOnly, 62, control}, "Prawy Ctrl"},
        {{Kind::modifierOnly, 63, function}, "Fn"},
        {{Kind::modifierOnly, 57, option}, "Alt"},
        {{Kind::modifierOnly, Hotkey::anyKeyCode, shift | command}, "Shift+Super"},
        {{Kind::key, 46, command | control}, "Ctrl+Super+M"},
        {{Kind::key, 40, shift | command}, "Shift+Super+K"},
        {{Kind::key, 96, control}, "Ctrl+F5"},
        {{Kind::key, 96, 0}, "F5"},
        {{Kind::key, 49, function | control | option | shift | command},
         "Fn+Ctrl+Alt+Shift+Super+Spacja"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(c.hotkey.displayName(), QString::fromUtf8(c.shown));
    }
    // QString treats a null and an empty string as equal, so either result passes.
    EXPECT_EQ(Hotkey::glyphs(0), QString());
}

// The modifierOnly rows with code 12 show the order: without flags the missing modifier is
// reported, and only with a flag is the wrong key code reported. Key 96 (F5) may stand alone or
// with Shift, while 40 (K) may not. Reserved shortcuts match on the exact set of modifiers, so 12
// with command is refused but 12 with control, option and command is accepted.
TEST(HotkeyValidation, RulesInOrder)
{
    const QString reserved = "Ten skrót jest zarezerwowany przez system.";
    const struct
    {
        Hotkey hotkey;
        // No value means the shortcut is accepted.
        std::optional<QString> message;
    } cases[] = {
        {Hotkey::defaultHotkey(), std::nullopt},
        {{Kind::modifierOnly, 57, option}, std::nullopt},
        {{Kind::modifierOnly, Hotkey::anyKeyCode, shift | command}, std::nullopt},
        {{Kind::modifierOnly, 12, option}, "Nieprawidłowy klawisz modyfikatora."},
        {{Kind::modifierOnly, 12, 0}, "Skrót musi zawierać modyfikator."},
        {{Kind::modifierOnly, 61, 0}, "Skrót musi zawierać modyfikator."},
        {{Kind::key, 61, option}, "Nieprawidłowy skrót."},
        {{Kind::key, Hotkey::anyKeyCode, command}, "Nieprawidłowy skrót."},
        {{Kind::key, 96, 0}, std::nullopt},
        {{Kind::key, 96, shift}, std::nullopt},
        {{Kind::key, 40, shift}, "Shift z klawiszem znakowym nie może być skrótem."},
        {{Kind::key, 40, 0}, "Skrót musi zawierać modyfikator (Ctrl, Alt, Shift lub Super)."},
        {{Kind::key, 12, command}, reserved},
        {{Kind::key, 51, option}, reserved},
        {{Kind::key, 53, command | option}, reserved},
        {{Kind::key, 9, command | option | shift}, reserved},
        {{Kind::key, 2, control | command}, reserved},
        {{Kind::key, 12, control | option | command}, std::nullopt},
        {{Kind::key, 40, shift | command}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hotkey.displayName().toStdString());
        EXPECT_EQ(Hotkey::validate(c.hotkey), c.message);
    }
    EXPECT_EQ(Hotkey::reserved().size(), 30);
}
