/*
 * Checks the stored JSON form of a shortcut and how shortcuts compare. The tests write values with
 * storedData, read them back with fromStoredData, and look at the raw object through a small
 * parser so that the format itself is pinned and not just the round trip. Reading is lenient: data
 * that cannot be read yields the default shortcut, and data that can be read is returned even if
 * it would fail validation.
 */
#include "Hotkeys/Hotkey.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Comparing parsed objects keeps key order and whitespace out of the result. Text that is not a
// JSON object gives an empty object here.
QJsonObject parsed(const QByteArray &data)
{
    return QJsonDocument::fromJson(data).object();
}

} // namespace

TEST(HotkeyStoredForm, DefaultIsRightAltAloneAndStoresAsGiven)
{
    const Hotkey hotkey = Hotkey::defaultHotkey();
    EXPECT_EQ(hotkey.kind, Hotkey::Kind::modifierOnly);
    EXPECT_EQ(hotkey.keyCode, 61);
    EXPECT_EQ(hotkey.modifiers, 0x80000u);
    // JSON has no hexadecimal numbers, so the mask 0x80000 appears as decimal 524288.
    EXPECT_EQ(parsed(hotkey.storedData()),
              parsed(R"({"kind":"modifierOnly","keyCode":61,"modifiers":524288})"));
}

TEST(HotkeyStoredForm, EveryKindRoundTripsWithExactlyThreeKeys)
{
    // 65535 is the highest key code that can be read back; 65536 is among the unreadable cases
    // below.
    const Hotkey cases[] = {
        {Hotkey::Kind::key, 40, Hotkey::shift | Hotkey::command},
        {Hotkey::Kind::key, 96, 0},
        {Hotkey::Kind::key, 65535, Hotkey::function | Hotkey::control},
        {Hotkey::Kind::modifierOnly, Hotkey::anyKeyCode, Hotkey::shift | Hotkey::command},
        {Hotkey::Kind::modifierOnly, 54, Hotkey::command},
        {Hotkey::Kind::modifierOnly, 63, Hotkey::function},
    };
    for (const Hotkey &hotkey : cases) {
        const QByteArray data = hotkey.storedData();
        SCOPED_TRACE(data.toStdString());
        const QJsonObject object = parsed(data);
        // QJsonObject returns its keys sorted, so the expected list must be alphabetical.
        // Comparing the whole list also catches an extra key.
        EXPECT_EQ(object.keys(), (QStringList{"keyCode", "kind", "modifiers"}));
        EXPECT_EQ(object.value("kind").toString(), Hotkey::kindRawValue(hotkey.kind));
        EXPECT_EQ(object.value("keyCode").toInteger(), hotkey.keyCode);
        // toInteger is signed and the mask is unsigned, hence the cast before comparing.
        EXPECT_EQ(quint64(object.value("modifiers").toInteger()), hotkey.modifiers);
        EXPECT_EQ(Hotkey::fromStoredData(data), hotkey);
    }
}

TEST(HotkeyStoredForm, ReadsKeysInAnyOrder)
{
    // 1179648 is 0x120000, the shift bit 0x20000 together with the command bit 0x100000.
    EXPECT_EQ(Hotkey::fromStoredData(R"({"modifiers":1179648,"keyCode":40,"kind":"key"})"),
              (Hotkey{Hotkey::Kind::key, 40, Hotkey::shift | Hotkey::command}));
}

// The rows cover broken JSON, an unknown kind, each key missing in turn, wrong types, a fraction,
// and numbers out of range. One bad field discards the whole value: a valid kind beside keyCode
// 65536 is not kept.
TEST(HotkeyStoredForm, AnythingUnreadableGivesTheDefault)
{
    const char *cases[] = {
        "",
        "not json",
        "[1,2,3]",
        R"({"kind":"mouse","keyCode":1,"modifiers":0})",
        R"({"keyCode":1,"modifiers":0})",
        R"({"kind":"key","modifiers":0})",
        R"({"kind":"key","keyCode":1})",
        R"({"kind":1,"keyCode":1,"modifiers":0})",
        R"({"kind":"key","keyCode":"1","modifiers":0})",
        R"({"kind":"key","keyCode":1,"modifiers":"0"})",
        R"({"kind":"key","keyCode":1.5,"modifiers":0})",
        R"({"kind":"key","keyCode":-1,"modifiers":0})",
        R"({"kind":"key","keyCode":65536,"modifiers":0})",
        R"({"kind":"key","keyCode":1,"modifiers":-131072})",
        R"({"kind":"key","keyCode":1,"modifiers":null})",
    };
    for (const char *data : cases) {
        SCOPED_TRACE(data);
        EXPECT_EQ(Hotkey::fromStoredData(data), Hotkey::defaultHotkey());
    }
}

TEST(HotkeyStoredForm, ReadingDoesNotValidate)
{
    // No modifiers and a modifier key code: invalid as a shortcut, still read.
    EXPECT_EQ(Hotkey::fromStoredData(R"({"kind":"key","keyCode":56,"modifiers":0})"),
              (Hotkey{Hotkey::Kind::key, 56, 0}));
}

TEST(HotkeyValue, KindTakesPartInEqualityAndHashing)
{
    const Hotkey key{Hotkey::Kind::key, 61, Hotkey::option};
    const Hotkey modifierOnly{Hotkey::Kind::modifierOnly, 61, Hotkey::option};
    EXPECT_NE(key, modifierOnly);
    // Three values go in and two stay. The repeated key collapses, which needs equal values to
    // hash alike, while the same code and modifiers under another kind remain separate.
    const QSet<Hotkey> set{key, modifierOnly, key};
    EXPECT_EQ(set.size(), 2);
}
