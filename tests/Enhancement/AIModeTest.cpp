/*
 * Checks the AIMode value and its JSON coding: the deadline as used, the fixed contents of the
 * built-in modes, the names of the kinds, and the rules for decoding and encoding. The modes come
 * from BuiltInAIModes or from JSON text, and the tests share no state. Decoding is lenient about
 * absent and null members but strict about wrong types, where one bad record makes the whole list
 * unreadable.
 */
#include "Enhancement/AIMode.h"
#include "Enhancement/BuiltInAIModes.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// deadline() limits the value when it is read, so the stored seconds may lie outside 1 to 20. Thus
// 20.5 gives 20000 ms and -3 gives 1000 ms. Values that are not finite give 3000 ms, and that
// includes negative infinity, which is not treated as a very small number.
TEST(AIModeTest, DeadlineIsClampedWhenUsed)
{
    const struct
    {
        double stored;
        qint64 ms;
    } cases[] = {
        {0, 1000},
        {-3, 1000},
        {1.0, 1000},
        {1.0004, 1000},
        {2.5, 2500},
        {2.0625, 2063}, // half a millisecond rounds away from zero
        {20.5, 20000},
        {1e9, 20000},
        {std::numeric_limits<double>::infinity(), 3000},
        {-std::numeric_limits<double>::infinity(), 3000},
        {std::nan(""), 3000},
    };
    for (const auto &c : cases) {
        AIMode mode = BuiltInAIModes::cleanup();
        // Sets the field directly, so the clamping that AppSettings does on adding and updating
        // plays no part here.
        mode.deadlineSeconds = c.stored;
        EXPECT_EQ(mode.deadline().count(), c.ms) << c.stored;
    }
}

// Ids and keys end up in saved settings, so a changed one would no longer match what a user has
// stored.
TEST(AIModeTest, BuiltInModesCarryTheirFixedValues)
{
    const struct
    {
        AIMode mode;
        const char *id;
        const char *name;
        const char *symbol;
        AIModeKind kind;
        double deadline;
        const char *key;
        // Size of the prompt in UTF-8 bytes, not characters. It notices an edit that changes the
        // length, so it has to be updated together with the prompt.
        int promptBytes;
    } cases[] = {
        {BuiltInAIModes::cleanup(), "0CA91000-0000-4000-8000-000000000001", "Czyszczenie",
         "sparkles", AIModeKind::cleanup, 3.0, "cleanup", 912},
        {BuiltInAIModes::english(), "0CA91000-0000-4000-8000-000000000002", "Po angielsku", "globe",
         AIModeKind::rewrite, 6.0, "english", 710},
        {BuiltInAIModes::organize(), "0CA91000-0000-4000-8000-000000000003", "Uporządkuj myśli",
         "list.bullet.indent", AIModeKind::rewrite, 8.0, "organize", 799},
        {BuiltInAIModes::email(), "0CA91000-0000-4000-8000-000000000004", "E-mail", "envelope",
         AIModeKind::rewrite, 6.0, "email", 826},
        {BuiltInAIModes::tasks(), "0CA91000-0000-4000-8000-000000000005", "Lista zadań",
         "checklist", AIModeKind::rewrite, 6.0, "tasks", 694},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(AIModeCoding::idText(c.mode.id), QString::fromLatin1(c.id));
        EXPECT_EQ(c.mode.name, QString::fromUtf8(c.name));
        EXPECT_EQ(c.mode.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(c.mode.kind, c.kind);
        EXPECT_EQ(c.mode.deadlineSeconds, c.deadline);
        EXPECT_EQ(c.mode.builtInKey, QString::fromLatin1(c.key));
        EXPECT_EQ(c.mode.prompt.toUtf8().size(), c.promptBytes);
        // The placeholder must stand on a line of its own, with a newline on both sides, because
        // that whole line is dropped when there are no terms to insert.
        EXPECT_TRUE(c.mode.prompt.contains(
            QStringLiteral("\n- Spell these terms exactly when they are meant: {DICTIONARY}\n")));
        EXPECT_FALSE(c.mode.prompt.endsWith(QLatin1Char('\n')));
        EXPECT_FALSE(c.mode.prompt.startsWith(QLatin1Char(' ')));
    }
}

TEST(AIModeTest, MigratedAndNewModes)
{
    const QString text = QStringLiteral("  Popraw tekst.\n");
    const AIMode migrated = BuiltInAIModes::migratedPrompt(text);
    // The migrated mode has a fixed id. The list can be computed many times before it is stored,
    // and a random id would differ on each reading.
    EXPECT_EQ(AIModeCoding::idText(migrated.id),
              QStringLiteral("0CA91000-0000-4000-8000-0000000000FF"));
    EXPECT_EQ(migrated.name, QStringLiteral("Mój prompt"));
    EXPECT_EQ(migrated.symbol, QStringLiteral("person.crop.circle"));
    // The text is taken over untouched, with its leading spaces and final newline.
    EXPECT_EQ(migrated.prompt, text);
    EXPECT_EQ(migrated.kind, AIModeKind::cleanup);
    EXPECT_EQ(migrated.deadlineSeconds, 3.0);
    EXPECT_FALSE(migrated.builtInKey);

    const AIMode first = BuiltInAIModes::newUserMode();
    const AIMode second = BuiltInAIModes::newUserMode();
    // Each new user mode gets its own id, so two of them can stand in one list.
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.name, QStringLiteral("Nowy tryb"));
    EXPECT_EQ(first.symbol, QStringLiteral("wand.and.stars"));
    EXPECT_EQ(first.kind, AIModeKind::rewrite);
    EXPECT_EQ(first.deadlineSeconds, 6.0);
    EXPECT_FALSE(first.builtInKey);
    EXPECT_EQ(first.prompt.toUtf8().size(), 441);
}

// The match is exact: another letter case, a leading space or an empty text gives no kind.
TEST(AIModeTest, KindRawValues)
{
    EXPECT_EQ(AIModeKinds::fromRawValue(QStringLiteral("cleanup")), AIModeKind::cleanup);
    EXPECT_EQ(AIModeKinds::fromRawValue(QStringLiteral("rewrite")), AIModeKind::rewrite);
    for (const char *other : {"Rewrite", "CLEANUP", "", " rewrite"}) {
        EXPECT_FALSE(AIModeKinds::fromRawValue(QString::fromLatin1(other))) << other;
    }
}

// Takes the text of a JSON object. Text that does not parse gives an empty object here and would
// decode just like "{}", so broken JSON has to be tested through decodeList instead.
std::optional<AIMode> decodeText(const char *json)
{
    return AIModeCoding::decode(QJsonDocument::fromJson(json).object());
}

TEST(AIModeTest, DecodingFillsAbsentMembers)
{
    const auto empty = decodeText("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->kind, AIModeKind::cleanup);
    EXPECT_FALSE(empty->id.isNull());
    EXPECT_EQ(empty->name, QString());
    EXPECT_EQ(empty->prompt, QString());
    EXPECT_EQ(empty->symbol, QStringLiteral("wand.and.stars"));
    EXPECT_EQ(empty->deadlineSeconds, 3.0);
    EXPECT_FALSE(empty->builtInKey);
    // An absent id is filled with a new one on each decoding, so the same text decoded twice gives
    // two different ids.
    EXPECT_NE(decodeText("{}")->id, empty->id);

    // Lower-case hex digits are accepted in the id. "Rewrite" is no known kind and falls back to
    // cleanup, null counts as absent, and an unknown member is ignored.
    const auto lower = decodeText(R"({"id":"0ca91000-0000-4000-8000-0000000000ff","kind":"Rewrite",
        "builtInKey":null,"name":null,"deadlineSeconds":45,"extra":[1]})");
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->id, BuiltInAIModes::migratedPromptID());
    EXPECT_EQ(lower->kind, AIModeKind::cleanup);
    EXPECT_FALSE(lower->builtInKey);
    // Decoding does not clamp, so 45 is kept and only deadline() cuts it to 20 seconds.
    EXPECT_EQ(lower->deadlineSeconds, 45);
}

// A single bad record spoils the list: in the first case the record named "A" is fine, yet nothing
// is returned. An id in braces is refused too, although QUuid itself can parse that form.
TEST(AIModeTest, WrongMemberTypesMakeTheListUnreadable)
{
    const char *unreadable[] = {
        R"([{"name":"A"},{"name":5}])",
        R"([{"id":"not-a-uuid"}])",
        R"([{"id":"{0CA91000-0000-4000-8000-000000000001}"}])",
        R"([{"deadlineSeconds":"3"}])",
        R"([{"kind":1}])",
        R"([{"builtInKey":true}])",
        R"([3])",
        R"({"id":"x"})",
        "not json",
    };
    for (const char *text : unreadable) {
        EXPECT_FALSE(AIModeCoding::decodeList(text)) << text;
    }
    // An empty array is readable and gives a list of size 0, which is not the same as no list at
    // all.
    EXPECT_EQ(AIModeCoding::decodeList("[]")->size(), 0);
}

TEST(AIModeTest, EncodingRoundTripsAndOmitsAbsentKey)
{
    AIMode user = BuiltInAIModes::newUserMode();
    // 45.25 lies above the 20-second limit and must survive the round trip, since encoding does
    // not clamp either. The fraction is exact in binary, so equality can be tested.
    user.deadlineSeconds = 45.25;
    const QList<AIMode> modes{BuiltInAIModes::cleanup(), user};
    const QByteArray data = AIModeCoding::encodeList(modes);
    EXPECT_EQ(AIModeCoding::decodeList(data), modes);

    const QJsonObject object = AIModeCoding::encode(user);
    EXPECT_FALSE(object.contains(QStringLiteral("builtInKey")));
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), AIModeCoding::idText(user.id));
    // The text equals its own upper-case form, so ids are written with capital hex digits.
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(),
              object.value(QStringLiteral("id")).toString().toUpper());
    EXPECT_EQ(object.value(QStringLiteral("kind")).toString(), QStringLiteral("rewrite"));
    // A whole number is written without a fraction. The character after the 3 is checked as well,
    // so that 3.5 would not pass; it is a comma or a brace, depending on whether another member
    // follows.
    EXPECT_TRUE(data.contains(R"("deadlineSeconds":3,)") ||
                data.contains(R"("deadlineSeconds":3})"));
}

} // namespace
