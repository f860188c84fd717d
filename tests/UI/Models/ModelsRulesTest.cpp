// The page's rules as pure functions, and the small views that only show them.
#include "UI/Main/Models/APIKeyField.h"
#include "UI/Main/Models/CloudSource.h"
#include "UI/Main/Models/LocalModelSection.h"
#include "UI/Main/Models/ModelsView.h"
#include "UI/Main/Models/SourcePicker.h"
#include "UI/Main/Models/SpeechDetectorStatusLine.h"
#include "UI/Main/Models/TestButtonRow.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using Kind = CloudSource::Kind;
using Status = LocalModelStore::Status;

// The eight rows are the full set of combinations of three flags, so a change to the rule can't
// slip past untested. The preference matters when both routes exist: relay and own key with
// preferRelay false gives the own key, and with true the relay. With one route available that one
// is taken whatever the preference says, and with neither the kind is none.
TEST(ModelsRules, RouteRuleOverEveryCombination)
{
    struct Case
    {
        bool relay, ownKey, preferRelay;
        Kind expected;
    };
    const Case cases[] = {
        {true, false, false, Kind::velmora}, {true, false, true, Kind::velmora},
        {true, true, true, Kind::velmora},   {true, true, false, Kind::ownKey},
        {false, false, false, Kind::none},   {false, false, true, Kind::none},
        {false, true, true, Kind::ownKey},   {false, true, false, Kind::ownKey},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CloudSource::resolve(c.relay, c.ownKey, c.preferRelay).kind, c.expected)
            << c.relay << c.ownKey << c.preferRelay;
    }
}

// A stored entry made of spaces, tabs and line breaks counts as no key, the same as no entry at
// all. The last check has spaces around real text and still counts, so blankness is judged on the
// whole string and not on its edges.
TEST(ModelsRules, AStoredKeyCountsOnlyWhenNotBlank)
{
    EXPECT_FALSE(isSavedKey(std::nullopt));
    EXPECT_FALSE(isSavedKey(QString()));
    EXPECT_FALSE(isSavedKey(QStringLiteral(" \t\n ")));
    EXPECT_TRUE(isSavedKey(QStringLiteral(" sk_1 ")));
}

TEST(ModelsRules, SourcePickerSelectsExactlyOneRow)
{
    struct Case
    {
        bool velmora, hasOwnKey;
        bool relaySelected, ownSelected, ownEnabled;
        const char *ownDetail;
    };
    // Without an own key the relay row is the selected one even when the relay is not preferred,
    // as in the second row, and the own-key row is disabled with a hint to save a key first. With
    // a key saved, the velmora flag alone decides which row is selected.
    const Case cases[] = {
        {true, false, true, false, false, "Najpierw zapisz klucz poniżej"},
        {false, false, true, false, false, "Najpierw zapisz klucz poniżej"},
        {true, true, true, false, true, "Prosto do dostawcy, z Twojego komputera"},
        {false, true, false, true, true, "Prosto do dostawcy, z Twojego komputera"},
    };
    for (const Case &c : cases) {
        const auto rows =
            SourcePicker::rows(c.velmora, c.hasOwnKey, QStringLiteral("Chmura Velmora"));
        EXPECT_EQ(rows.relay.isSelected, c.relaySelected) << c.velmora << c.hasOwnKey;
        EXPECT_EQ(rows.ownKey.isSelected, c.ownSelected) << c.velmora << c.hasOwnKey;
        EXPECT_EQ(rows.ownKeyEnabled, c.ownEnabled);
        // The expected texts hold Polish letters in plain char literals, so they are decoded as
        // UTF-8 before the comparison.
        EXPECT_EQ(rows.ownKey.detail, QString::fromUtf8(c.ownDetail));
        EXPECT_EQ(rows.relay.name, "Chmura Velmora");
    }
}

// The picker starts with the relay selected, so the click on the relay row writes nothing and the
// click on the own-key row writes false. One false in the list therefore proves both halves of the
// rule.
TEST(ModelsRules, SourcePickerWritesOnlyAChange)
{
    std::vector<bool> written;
    SourcePicker picker(true, true, QStringLiteral("Chmura Velmora"),
                        [&](bool on) { written.push_back(on); });
    picker.relayRow()->click();
    picker.ownKeyRow()->click();
    EXPECT_EQ(written, std::vector<bool>{false});

    SourcePicker withoutKey(true, false, QStringLiteral("Chmura Velmora"),
                            [&](bool on) { written.push_back(on); });
    withoutKey.ownKeyRow()->click();
    // Both pickers append to the same vector, so a size still at 1 means the second picker wrote
    // nothing.
    EXPECT_EQ(written.size(), 1u) << "the own-key row is disabled without a key";
}

// Pins which controls of the key field are usable for a typed text, a running check, a saved key
// and a known status.
TEST(ModelsRules, KeyFieldEnablement)
{
    struct Case
    {
        const char *key;
        bool checking, saved, status;
        APIKeyField::Enablement expected;
    };
    // Spaces and tabs alone leave save and verify off, while a lone line break turns them on,
    // unlike isSavedKey, which takes a line break as blank. A running check turns verify and
    // remove off and hides the status, but save stays on and the remove button stays offered.
    // Removing depends on a saved key, not on what is typed.
    const Case cases[] = {
        // save, verify, spinner, offersRemove, remove, showsStatus
        {"", false, false, false, {false, false, false, false, false, false}},
        {" \t ", false, true, true, {false, false, false, true, true, true}},
        {"\n", false, false, false, {true, true, false, false, false, false}},
        {"sk", true, true, true, {true, false, true, true, false, false}},
        {"sk", false, true, true, {true, true, false, true, true, true}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            APIKeyField::enablement(QString::fromLatin1(c.key), c.checking, c.saved, c.status),
            c.expected)
            << '"' << c.key << '"' << c.checking << c.saved << c.status;
    }
}

TEST(ModelsRules, LocalModelSubtitles)
{
    // A fixed moment in UTC stands in for the current time, so the elapsed times below come out
    // the same on each run.
    const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(20, 0), Qt::UTC);
    struct Case
    {
        Status status;
        bool cloud;
        std::optional<QDateTime> since;
        std::optional<QString> expected;
    };
    const QString optimizing =
        QStringLiteral("Optymalizuję model dla tego komputera (jednorazowo, do kilku minut)");
    // Percentages round to the nearest whole with halves going up: 0.125 is 12.5 and shows 13%,
    // 0.005 is 0.5 and shows 1%. Elapsed time gains an hours part when needed: 75 s is 1:15, and
    // 3725 s is 3600 + 2 * 60 + 5, so 1:02:05. A failed status gives no subtitle, and the cloud
    // flag changes what a missing model says.
    const Case cases[] = {
        {Status::downloading(0.125), false, {}, QStringLiteral("Pobieram model... 13%")},
        {Status::downloading(0.005), false, {}, QStringLiteral("Pobieram model... 1%")},
        {Status::downloading(1), false, {}, QStringLiteral("Pobieram model... 100%")},
        {Status::failed(QStringLiteral("x")), false, {}, std::nullopt},
        {Status::missing(),
         true,
         {},
         QStringLiteral(
             "Potrzebny, gdy chmura nie odpowie, i do podglądu na żywo podczas nagrywania.")},
        {Status::missing(),
         false,
         {},
         QStringLiteral("Model nie jest pobrany (ok. 1,6 GB, działa bez internetu).")},
        {Status::optimizing(), false, {}, optimizing},
        {Status::optimizing(), false, now.addSecs(-75), optimizing + QStringLiteral(" · 1:15")},
        {Status::optimizing(), false, now.addSecs(-3725),
         optimizing + QStringLiteral(" · 1:02:05")},
        {Status::ready(), true, {}, QStringLiteral("Whisper large-v3 turbo")},
    };
    for (const Case &c : cases) {
        // The expected text names the failing case, with a placeholder for the case that expects
        // no subtitle.
        EXPECT_EQ(LocalModelSection::subtitle(c.status, c.cloud, c.since, now), c.expected)
            << c.expected.value_or(QStringLiteral("(none)")).toStdString();
    }
}

TEST(ModelsRules, DetectorLines)
{
    using State = SpeechDetectorStatus::State;
    EXPECT_EQ(SpeechDetectorStatusLine::line(State::missing()), std::nullopt);
    EXPECT_EQ(
        SpeechDetectorStatusLine::line(State::loading()),
        (InlineStatus{"Wykrywanie mowy do spotkań: pobieram...", InlineStatus::Tone::neutral}));
    EXPECT_EQ(SpeechDetectorStatusLine::line(State::ready()),
              (InlineStatus{"Wykrywanie mowy do spotkań: gotowe", InlineStatus::Tone::success}));
    EXPECT_EQ(
        SpeechDetectorStatusLine::line(State::failed(QString())),
        (InlineStatus{"Wykrywanie mowy do spotkań: nie pobrano ()", InlineStatus::Tone::error}));
    // A reason that itself contains %1 has to come out unchanged, so the text must not be put
    // through a second round of placeholder replacement.
    EXPECT_EQ(SpeechDetectorStatusLine::line(State::failed(QStringLiteral("%1 brak"))),
              (InlineStatus{"Wykrywanie mowy do spotkań: nie pobrano (%1 brak)",
                            InlineStatus::Tone::error}));
}

TEST(ModelsRules, SummaryTexts)
{
    EXPECT_EQ(CloudSummary::texts({Kind::none}).button, "Dodaj klucz");
    EXPECT_EQ(CloudSummary::texts({Kind::velmora}).button, "Zmień");
    EXPECT_EQ(CloudSummary::texts({Kind::ownKey}).subtitle, "Twój klucz API chmury");
    EXPECT_TRUE(CloudSummary::texts({Kind::none}).caption.startsWith("Do tego czasu"));

    QList<OpenRouterModel> list(2);
    list[0].id = QStringLiteral("a/one");
    list[0].name = QStringLiteral("One");
    list[1].id = QStringLiteral("b/two");
    list[1].name = QStringLiteral("Two");
    // The name is looked up by id, and an id the list lacks is shown as it is, so a summary has
    // something to show before any list is loaded.
    EXPECT_EQ(AISummary::modelName(list, QStringLiteral("b/two")), "Two");
    EXPECT_EQ(AISummary::modelName(list, QStringLiteral("c/three")), "c/three");
    EXPECT_EQ(AISummary::modelName({}, QStringLiteral("c/three")), "c/three");
    EXPECT_EQ(AISummary::subtitle({Kind::ownKey}, QStringLiteral("c/three")),
              "c/three, przez Twój klucz API do AI");
}

// The time stays in milliseconds however long it is, without a thousands separator or a change to
// seconds.
TEST(ModelsRules, TestRowWritesWholeMilliseconds)
{
    EXPECT_EQ(TestButtonRow::successText(0), "OK, 0 ms");
    EXPECT_EQ(TestButtonRow::successText(12345), "OK, 12345 ms");
}
