// The onboarding's steps and pieces: the drawing formulas, the permission
// rows, the model step's states, the try-it rules and the paste-only field.
#include "App/Base/AppTranslations.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassSecureField.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Hotkeys/HotkeyRecorderView.h"
#include "UI/Onboarding/AccessibilityBusCheck.h"
#include "UI/Onboarding/ModelStep.h"
#include "UI/Onboarding/OnboardingPieces.h"
#include "UI/Onboarding/PasteOnlyTextView.h"
#include "UI/Onboarding/PermissionsStep.h"
#include "UI/Onboarding/ShortcutStep.h"
#include "UI/Onboarding/TryItStep.h"

#include "OnboardingFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using TestSupport::waitUntil;

// A still waveform ignores the time and draws a bell round the middle bar, index 7 of 15, with no
// bar lower than its own width. The middle has d = 0 and gets 0.8 * 30 = 24. Bar 0 has d of about
// -1.61, which gives about 1.8 and is raised to 3.
TEST(OnboardingPiecesTest, StillWaveformIsASymmetricBell)
{
    const int count = 15;
    const double width = 3, high = 30;
    for (int i = 0; i < count; ++i) {
        const double d = (i - 7) / (0.62 * 7);
        const double expected = std::max(width, std::exp(-d * d) * 0.8 * high);
        EXPECT_DOUBLE_EQ(OnboardingWaveform::barHeight(i, count, width, high, 12345.6, true),
                         expected)
            << i;
        // Mirrored bars must match exactly, at a time other than the one above, which also shows
        // that the time plays no part.
        EXPECT_DOUBLE_EQ(OnboardingWaveform::barHeight(i, count, width, high, 0, true),
                         OnboardingWaveform::barHeight(count - 1 - i, count, width, high, 0, true));
    }
    EXPECT_DOUBLE_EQ(OnboardingWaveform::barHeight(7, count, width, high, 99, true), 24);
}

// When moving, the bell is the upper limit of a bar and not its height, and the full 30 is used
// instead of 0.8 of it. The middle bar swings between 0.62 * 30 = 18.6 and 30. The small tolerance
// covers rounding at the limits.
TEST(OnboardingPiecesTest, MovingBarsStayInsideTheirEnvelope)
{
    const int count = 15;
    // An uneven step samples 55 moments over 20 seconds, so the checks do not keep landing on the
    // same point of the movement.
    for (double t = 0; t < 20; t += 0.37) {
        const double middle = OnboardingWaveform::barHeight(7, count, 3, 30, t, false);
        EXPECT_GE(middle, 0.62 * 30 - 1e-9);
        EXPECT_LE(middle, 30 + 1e-9);
        for (int i = 0; i < count; ++i) {
            const double d = (i - 7) / (0.62 * 7);
            EXPECT_LE(OnboardingWaveform::barHeight(i, count, 3, 30, t, false),
                      std::max(3.0, std::exp(-d * d) * 30) + 1e-9);
        }
        // The outermost bars are dots at every moment.
        EXPECT_DOUBLE_EQ(OnboardingWaveform::barHeight(0, count, 3, 30, t, false), 3);
        // At the ends the limit is about 0.074 * 30 = 2.2, under the bar width of 3, so the
        // minimum wins whatever the time.
        EXPECT_DOUBLE_EQ(OnboardingWaveform::barHeight(14, count, 3, 30, t, false), 3);
    }
    // With one bar the distance from the middle to the end is zero, and the bell formula would
    // divide by it. The expected answer is the minimum, the bar's width.
    EXPECT_DOUBLE_EQ(OnboardingWaveform::barHeight(0, 1, 2.5, 16, 4.2, false), 2.5);
    // No bars must ask for no width, and not for a negative one made of gaps; the height is kept
    // so that the layout round it does not jump.
    OnboardingWaveform none(0, 3, 4, 30);
    EXPECT_EQ(none.sizeHint(), QSize(0, 30));
}

// A cap is at least 1.4 times as wide as it is high, 26 * 1.4 = 36.4 for a single letter, and a
// longer name widens it without changing the height.
TEST(OnboardingPiecesTest, KeycapAndTrackGeometry)
{
    EXPECT_NEAR(OnboardingKeycap::capSize(QStringLiteral("A"), 26).width(), 36.4, 1e-9);
    EXPECT_DOUBLE_EQ(OnboardingKeycap::capSize(QStringLiteral("A"), 26).height(), 26);
    const QSizeF longer = OnboardingKeycap::capSize(QStringLiteral("Prawy Alt + Shift"), 26);
    EXPECT_GT(longer.width(), 36.4);
    EXPECT_DOUBLE_EQ(longer.height(), 26);

    struct Case
    {
        double fraction;
        double width;
    };
    // The fraction is held between 0 and 1 and NaN counts as 0, so 1.5 fills the whole 320. A
    // small but real progress is raised to the minimum of 6: 0.01 * 320 would be 3.2. Zero stays
    // at nothing, so an empty track shows no dot.
    const Case cases[] = {
        {0, 0}, {-0.2, 0}, {1.5, 320}, {0.5, 160}, {0.01, 6}, {std::nan(""), 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(OnboardingProgressTrack::fillWidth(c.fraction, 6, 320), c.width)
            << c.fraction;
    EXPECT_DOUBLE_EQ(OnboardingOrb::highlightOpacity(false), 0.28);
    EXPECT_DOUBLE_EQ(OnboardingOrb::highlightOpacity(true), 0.08);
    // The glow rectangle starts 59.4 to the left of the widget, yet the widget's size is the orb's
    // alone. A layout therefore places the orb by its own edge, and the glow spreads over the
    // surroundings.
    OnboardingOrb orb(132);
    EXPECT_EQ(orb.size(), QSize(132, 132)) << "the glow takes no room";
    EXPECT_DOUBLE_EQ(orb.glowRect().left(), -0.45 * 132);
}

// The chip, symbol, tone, hint and actions of the microphone row all come from the status alone,
// through static functions, so no window is needed here. Permission can be asked for while it is
// undetermined; after a refusal or a restriction the row leads to the settings instead.
TEST(PermissionsStepTest, MicrophoneRows)
{
    using Status = MicrophonePermission::Status;
    using Tone = GlassBadge::Tone;
    // The last case uses a number outside the enumeration, as a newer system might report. It must
    // give a neutral row without symbol or hint that still offers the settings, not an empty one.
    struct Case
    {
        Status status;
        const char *chip;
        std::optional<QString> symbol;
        Tone tone;
        std::optional<QString> hint;
        QStringList actions;
    };
    const Case cases[] = {
        {Status::Authorized,
         "Przyznano",
         QStringLiteral("checkmark"),
         Tone::success,
         std::nullopt,
         {}},
        {Status::NotDetermined,
         "Wymagane",
         QStringLiteral("exclamationmark"),
         Tone::warning,
         std::nullopt,
         {QStringLiteral("Zezwól")}},
        {Status::Denied,
         "Odmówiono",
         QStringLiteral("xmark"),
         Tone::danger,
         QStringLiteral("Włącz mikrofon w ustawieniach dźwięku."),
         {QStringLiteral("Otwórz ustawienia")}},
        {Status::Restricted,
         "Zablokowane",
         QStringLiteral("lock"),
         Tone::danger,
         QStringLiteral("Zablokowane przez ograniczenia systemu."),
         {QStringLiteral("Otwórz ustawienia")}},
        {Status(99),
         "Nieznany stan",
         std::nullopt,
         Tone::neutral,
         std::nullopt,
         {QStringLiteral("Otwórz ustawienia")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        const PermissionStatus status = PermissionsStep::microphoneStatus(c.status);
        EXPECT_EQ(status.chip, QString::fromUtf8(c.chip));
        EXPECT_EQ(status.symbol, c.symbol);
        EXPECT_EQ(status.tone, c.tone);
        EXPECT_EQ(status.hint, c.hint);
        EXPECT_EQ(PermissionsStep::microphoneActions(c.status), c.actions);
    }
}

// The first argument says whether the bus is on, the second whether a relaunch is suggested. Being
// on wins: with both true the row is granted and has no actions.
TEST(PermissionsStepTest, AccessibilityRows)
{
    EXPECT_EQ(PermissionsStep::accessibilityStatus(true, true).chip, QStringLiteral("Przyznano"));
    EXPECT_TRUE(PermissionsStep::accessibilityActions(true, true).isEmpty());
    // Dictation needs no accessibility on X11: the bus is offered, not demanded.
    const PermissionStatus missing = PermissionsStep::accessibilityStatus(false, false);
    EXPECT_EQ(missing.chip, QStringLiteral("Opcjonalne"));
    EXPECT_EQ(missing.tone, GlassBadge::Tone::neutral);
    EXPECT_TRUE(missing.hint->contains(
        QStringLiteral("gsettings set org.gnome.desktop.interface toolkit-accessibility true")));
    EXPECT_EQ(PermissionsStep::accessibilityActions(false, false), QStringList{"Zezwól"});
    EXPECT_TRUE(PermissionsStep::accessibilityStatus(false, true)
                    .hint->startsWith(QStringLiteral("Nadal wyłączone.")));
    // The order of the list is the order of the buttons, so the relaunch comes first once asking
    // has not helped, and asking again remains possible.
    EXPECT_EQ(PermissionsStep::accessibilityActions(false, true),
              (QStringList{QStringLiteral("Uruchom ponownie"), QStringLiteral("Zezwól")}));
}

// The Polish text is the key of the translation, together with the context "PermissionsStep".
// Rewording it in the step without changing the catalogue and this test breaks the match, and the
// English text would be missing.
TEST(PermissionsStepTest, TheAccessibilityRowSaysTheSameInEnglish)
{
    const auto english = AppTranslations::catalogue(QStringLiteral("en"));
    // Stops the test when the catalogue is not there, since the lambda below dereferences it.
    ASSERT_NE(english, nullptr);
    const auto translated = [&](const char *source) {
        return english->translate("PermissionsStep", source);
    };
    EXPECT_EQ(translated("Opcjonalne"), "Optional");
    EXPECT_TRUE(translated("Skrót i wklejanie działają bez niej. Przez szynę dostępności Velmora "
                           "czyta tekst, który poprawiasz po wklejeniu (żeby uczyć się z poprawek) "
                           "albo zaznaczasz do poprawy, i znajduje karty rozmów w przeglądarce.")
                    .startsWith("The shortcut and pasting work without it."));
}

// Follows one shown step through its life: the opening rows, their buttons, a change made outside
// the application, the old application going away, and the end of polling when the step is hidden.
TEST(PermissionsStepTest, RowsFollowTheBusTheMicrophoneAndTheOldEdition)
{
    OnboardingFixture fixture;
    fixture.microphone = MicrophonePermission::Status::Denied;
    // One running old application is enough to add a third row to the microphone and the
    // accessibility bus.
    fixture.oldApps = {{77, QString(), QStringLiteral("dictation-old"), 1}};
    OnboardingModel model(fixture.services());
    PermissionsStep step(model);
    step.show();
    // The bus is read asynchronously, so until the first reading arrives its row has nothing to
    // report.
    ASSERT_TRUE(waitUntil([&] { return model.accessibilityBus().hasReading(); }));
    auto rows = step.rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].status.chip, QStringLiteral("Odmówiono"));
    EXPECT_EQ(rows[1].status.chip, QStringLiteral("Opcjonalne"));
    // What the bus is for here: reading the edited text, never the shortcut or the paste.
    EXPECT_TRUE(
        rows[1].explanation.startsWith(QStringLiteral("Skrót i wklejanie działają bez niej.")))
        << rows[1].explanation.toStdString();
    EXPECT_TRUE(rows[1].explanation.contains(QStringLiteral("czyta tekst, który poprawiasz")));
    EXPECT_TRUE(rows[2].explanation.contains(QStringLiteral("(poprzednia aplikacja)")));
    EXPECT_TRUE(step.isPolling());

    // Refused microphone access leads to the sound input page and the bus button to the
    // accessibility page. The fixture records the pages in order, so the comparison below also
    // proves that one click opens one page.
    rows[0].buttons.at(0)->click();
    ASSERT_EQ(rows[1].buttons.size(), 1);
    rows[1].buttons.at(0)->click();
    EXPECT_EQ(fixture.openedPages,
              (QList<SettingsPages::Page>{SettingsPages::Page::soundInput,
                                          SettingsPages::Page::accessibility}));

    // Turned on elsewhere: within a poll the row is granted, its buttons gone.
    fixture.busEnabled->store(true);
    fixture.microphone = MicrophonePermission::Status::Authorized;
    // The rows are fetched again on every try, since the earlier copy describes the state before
    // the change. The size is checked first so that a list caught during a rebuild is not indexed
    // past its end.
    ASSERT_TRUE(waitUntil([&] {
        const auto now = step.rows();
        return now.size() == 3 && now[1].status.chip == QStringLiteral("Przyznano") &&
               now[0].status.chip == QStringLiteral("Przyznano");
    }));
    EXPECT_TRUE(step.rows()[1].buttons.isEmpty());
    // The old application's row is driven by the detector, not by the bus poll, so the detector
    // has to look again before the row can go.
    fixture.oldApps.clear();
    fixture.detector.refresh();
    ASSERT_TRUE(waitUntil([&] { return step.rows().size() == 2; }));
    // A hidden step must stop polling, or the bus would go on being read behind the later steps.
    step.hide();
    EXPECT_FALSE(step.isPolling());
}

// The suggestion to relaunch appears after a request that left the bus off, and it is withdrawn as
// soon as a reading finds the bus on. Before any request there is a reading but no suggestion.
TEST(AccessibilityBusCheckTest, RequestOpensSettingsAndSuggestsARelaunchWhenStillOff)
{
    auto enabled = std::make_shared<std::atomic<bool>>(false);
    int opened = 0;
    // The reading closure owns a share of the flag, so a read that finishes after the test body
    // still has something valid to load.
    AccessibilityBusCheck check([enabled] { return enabled->load(); },
                                [&] {
                                    ++opened;
                                    return true;
                                },
                                std::chrono::milliseconds(50));
    check.refresh();
    ASSERT_TRUE(waitUntil([&] { return check.hasReading(); }));
    EXPECT_FALSE(check.isEnabled());
    check.request();
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(waitUntil([&] { return check.suggestsRelaunch(); }));
    enabled->store(true);
    check.refresh();
    ASSERT_TRUE(waitUntil([&] { return check.isEnabled(); }));
    EXPECT_FALSE(check.suggestsRelaunch());
    check.request();
    EXPECT_EQ(opened, 1) << "nothing to ask once the bus is on";
}

// Percentages round to the nearest whole, with halves going up: 0.424 gives 42, 0.004 gives 0 and
// 0.005 gives 1. Values above one stop at 100, and NaN becomes 0 instead of an undefined
// conversion to int.
TEST(ModelStepTest, PercentAndLanguageNames)
{
    struct Case
    {
        double fraction;
        int percent;
    };
    for (const Case &c : {Case{0.996, 100}, Case{0.004, 0}, Case{0.424, 42}, Case{0.005, 1},
                          Case{1.7, 100}, Case{std::nan(""), 0}})
        EXPECT_EQ(ModelStep::percent(c.fraction), c.percent) << c.fraction;
    const QLocale polish(QStringLiteral("pl_PL")), english(QStringLiteral("en_US"));
    // Names come in the language of the locale and start with a capital, as they stand alone in
    // the menu. A code without a known name is shown in capitals, so the entry is never blank.
    EXPECT_EQ(ModelStep::languageName(QStringLiteral("de"), polish), QStringLiteral("Niemiecki"));
    EXPECT_EQ(ModelStep::languageName(QStringLiteral("de"), english), QStringLiteral("German"));
    EXPECT_EQ(ModelStep::languageName(QStringLiteral("qq"), polish), QStringLiteral("QQ"));
    EXPECT_EQ(ModelStep::languageValue(QStringLiteral("auto"), polish),
              QStringLiteral("Wykrywaj automatycznie"));
    // An empty setting means Polish and not automatic detection, which has to be stored as "auto".
    EXPECT_EQ(ModelStep::languageValue(QString(), polish), QStringLiteral("Polski"));
}

// Exactly one state, downloading, has a progress bar, and ready replaces the status line with a
// badge. The action is offered where the user can do something: to start after missing, to try
// again after failed.
TEST(ModelStepTest, EachStoreStateShowsItsLineAndAction)
{
    using Status = LocalModelStore::Status;
    struct Case
    {
        const char *name;
        Status status;
        // Null where the state has no line; the label itself must then be absent, not merely
        // empty.
        const char *line;
        std::optional<QString> action;
        bool progress;
        bool badge;
    };
    const Case cases[] = {
        {"missing", Status::missing(),
         "Model nie jest jeszcze pobrany. Pobranie zajmuje chwilę, potem działa bez internetu.",
         QStringLiteral("Pobierz model"), false, false},
        {"downloading", Status::downloading(0.424), "Pobieram model... 42%", std::nullopt, true,
         false},
        {"optimizing", Status::optimizing(),
         "Optymalizuję model dla Twojego komputera (jednorazowo, do kilku minut)", std::nullopt,
         false, false},
        {"failed", Status::failed(QStringLiteral("Brak miejsca na dysku.")),
         "Brak miejsca na dysku.", QStringLiteral("Spróbuj ponownie"), false, false},
        {"ready", Status::ready(), nullptr, std::nullopt, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingFixture fixture;
        // Fixed before the step is built, so these checks cover the first drawing and not a later
        // update.
        fixture.setModelStatus(c.status);
        OnboardingModel model(fixture.services());
        ModelStep step(model);
        if (c.line)
            EXPECT_EQ(step.statusLabel()->text(), QString::fromUtf8(c.line));
        else
            EXPECT_EQ(step.statusLabel(), nullptr);
        // An absent button is compared as nullopt, so a missing button and a wrong title both fail
        // here without a null pointer being read.
        EXPECT_EQ(step.actionButton() ? std::optional(step.actionButton()->text()) : std::nullopt,
                  c.action);
        EXPECT_EQ(step.progress() != nullptr, c.progress);
        EXPECT_EQ(step.readyBadge() != nullptr, c.badge);
    }
    // A speech detector that is merely missing is not worth a line, because meetings are not part
    // of this step; a failure is named together with its reason.
    EXPECT_EQ(ModelStep::speechDetectorLine(SpeechDetectorStatus::State::missing()), std::nullopt);
    EXPECT_EQ(ModelStep::speechDetectorLine(SpeechDetectorStatus::State::failed("x")),
              QStringLiteral("Wykrywanie mowy do spotkań: nie pobrano (x)"));
}

// The step writes to the settings directly, with no saving at the end, so each control is followed
// by a look at the setting behind it.
TEST(ModelStepTest, LanguageAndCloudWriteTheSettings)
{
    OnboardingFixture fixture;
    // The engine and the key are stored before the step exists, because whether the cloud section
    // starts open is decided from them.
    fixture.settings.setSttEngine(STTEngine::elevenLabs);
    fixture.keys->set(QStringLiteral("sk-test"), QString::fromLatin1(KeyStore::elevenLabsAccount));
    OnboardingModel model(fixture.services());
    ModelStep step(model);
    EXPECT_TRUE(step.isCloudExpanded()) << "a cloud user finds the section open";
    ASSERT_TRUE(step.keyMessage());
    EXPECT_EQ(step.keyMessage()->text(), QStringLiteral("Klucz jest zapisany w pęku kluczy."));
    EXPECT_TRUE(step.cloudToggle()->isOn());
    step.cloudToggle()->setOn(false);
    // The signal is emitted by hand, playing the part of a user's click after the switch has been
    // put in its new position.
    Q_EMIT step.cloudToggle()->toggled(false);
    EXPECT_EQ(fixture.settings.sttEngine(), STTEngine::local);
    // Turning the cloud off must not fold the section away under the user's pointer, although a
    // step built in this state would start closed.
    EXPECT_TRUE(step.isCloudExpanded());

    const QList<QAction *> entries = step.languageMenu()->menu()->actions();
    // Automatic, a divider, then the 25 languages in list order.
    ASSERT_EQ(entries.size(), 27);
    EXPECT_EQ(entries[0]->data().toString(), QStringLiteral("auto"));
    EXPECT_EQ(entries[2]->data().toString(), QStringLiteral("bg"));
    EXPECT_EQ(entries[26]->data().toString(), QStringLiteral("uk"));
    entries[0]->trigger();
    EXPECT_EQ(fixture.settings.language(), QStringLiteral("auto"));
    EXPECT_EQ(step.languageMenu()->value(), QStringLiteral("Wykrywaj automatycznie"));

    // A second fixture with its default settings shows the other start: the local engine, a closed
    // section and no message about a key.
    OnboardingFixture local;
    OnboardingModel localModel(local.services());
    ModelStep closed(localModel);
    EXPECT_FALSE(closed.isCloudExpanded());
    EXPECT_EQ(closed.keyMessage(), nullptr);
}

// Either an ElevenLabs key or a Velmora account is enough for the cloud switch to be usable. With
// neither, the step says what is missing and takes a key on the spot, and saving it must unlock
// the switch without a new step being built.
TEST(ModelStepTest, TheCloudSaysWhatItNeedsAndTakesAKeyInPlace)
{
    struct Case
    {
        const char *name;
        const char *storedAccount; // none: neither a key nor an account
        bool asksForAKey;
    };
    const Case cases[] = {
        {"nothing stored", nullptr, true},
        {"own key", KeyStore::elevenLabsAccount, false},
        {"signed in", KeyStore::velmoraAccount, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingFixture fixture;
        if (c.storedAccount)
            fixture.keys->set(QStringLiteral("secret"), QString::fromLatin1(c.storedAccount));
        OnboardingModel model(fixture.services());
        ModelStep step(model);
        // Opened by hand, because with the local engine the section starts closed and its controls
        // could not be checked.
        step.setCloudExpanded(true);
        EXPECT_EQ(step.cloudNeeds() != nullptr, c.asksForAKey);
        EXPECT_EQ(step.cloudToggle()->isEnabled(), !c.asksForAKey)
            << "the switch waits for an account or a key";
        // The rest is about entering a key, which the two cases with something stored do not ask
        // for.
        if (!c.asksForAKey)
            continue;
        EXPECT_TRUE(step.cloudNeeds()->text().contains(QStringLiteral("konta Velmora")));
        EXPECT_TRUE(step.cloudNeeds()->text().contains(QStringLiteral("klucza ElevenLabs")));
        EXPECT_FALSE(step.saveKeyButton()->isEnabled());
        // Spaces and a tab surround the key, as often happens when it is copied. The stored value
        // must come out as "sk-new".
        step.keyField()->setText(QStringLiteral("  sk-new \t"));
        // Setting the text from code is not typing, so the edit signal that wakes the save button
        // is emitted by the test.
        Q_EMIT step.keyField()->textEdited(step.keyField()->text());
        ASSERT_TRUE(step.saveKeyButton()->isEnabled());
        step.saveKeyButton()->click();
        const auto stored = fixture.keys->read(QString::fromLatin1(KeyStore::elevenLabsAccount));
        ASSERT_TRUE(stored.value);
        EXPECT_EQ(*stored.value, QStringLiteral("sk-new"));
        ASSERT_TRUE(step.keyMessage());
        EXPECT_EQ(step.keyMessage()->text(), QStringLiteral("Klucz jest zapisany w pęku kluczy."));
        // A new key makes the switch available but leaves it off: the local engine stays until the
        // user chooses the cloud.
        EXPECT_TRUE(step.cloudToggle()->isEnabled());
        EXPECT_EQ(fixture.settings.sttEngine(), STTEngine::local)
            << "saving a key turns nothing on";
    }
}

// The default key's name stands inside a sentence here, so "Prawy Alt" becomes "prawy Alt", while
// the recorder's badge keeps the capital.
TEST(ShortcutStepTest, NamesTheDefaultAndAppliesAChangeAtOnce)
{
    EXPECT_EQ(ShortcutStep::subtitle(QStringLiteral("Prawy Alt")),
              QStringLiteral("Jeden skrót, dwa sposoby użycia. Domyślnie prawy Alt."));
    OnboardingFixture fixture;
    OnboardingModel model(fixture.services());
    ShortcutStep step(model);
    EXPECT_EQ(step.header()->subtitleLabel()->text(),
              QStringLiteral("Jeden skrót, dwa sposoby użycia. Domyślnie prawy Alt."));
    EXPECT_EQ(step.recorder()->badgeText(), QStringLiteral("Prawy Alt"));
    const Hotkey rightSuper{Hotkey::Kind::modifierOnly, 54, Hotkey::command};
    // One call has to reach two places: the settings, which keep the hotkey, and the running tap,
    // which must answer to it without a relaunch. The fixture's "tapped" field holds what the tap
    // was given.
    step.recorder()->apply(rightSuper);
    EXPECT_EQ(fixture.settings.hotkey(), rightSuper);
    EXPECT_EQ(fixture.tapped, rightSuper);
}

// The clipboard counts as a success when three things hold: nothing has succeeded yet, the field
// is blank and the change count has moved from its baseline. With baseline 3 and count 4 it does;
// with 3 and 3 the take left nothing behind.
TEST(TryItStepTest, SuccessRules)
{
    struct Case
    {
        const char *name;
        bool succeeded;
        const char *text;
        qint64 baseline;
        qint64 count;
        bool clipboard;
    };
    const Case cases[] = {
        {"clipboard moved, field empty", false, "", 3, 4, true},
        {"clipboard unchanged", false, "", 3, 3, false},
        {"blank text counts as empty", false, " \n ", 3, 5, true},
        {"text arrived", false, "Dzień dobry", 3, 5, false},
        {"first success stays", true, "", 3, 5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TryItStep::clipboardFallbackSucceeds(c.succeeded, QString::fromUtf8(c.text),
                                                       c.baseline, c.count),
                  c.clipboard)
            << c.name;
    // Blank text is judged after trimming, but the surrounding spaces of a real text do no harm.
    EXPECT_FALSE(TryItStep::isSuccessText(QStringLiteral("  \n\t")));
    EXPECT_TRUE(TryItStep::isSuccessText(QStringLiteral(" a ")));
    EXPECT_EQ(
        TryItStep::instruction(QStringLiteral("Prawy Ctrl")),
        QStringLiteral("Przytrzymaj Prawy Ctrl i powiedz coś. Puść klawisz, a tekst wklei się "
                       "poniżej."));
}

// Takes the step through a whole dictation that ends without a paste. The fixture calls the phase
// watchers directly, so each status text can be checked right after setPhase().
TEST(TryItStepTest, StatusFollowsTheTakeAndTheField)
{
    OnboardingFixture fixture;
    OnboardingModel model(fixture.services());
    TryItStep step(model);
    step.show();
    EXPECT_EQ(step.statusText(), QStringLiteral("Czekam na skrót..."));
    ASSERT_TRUE(step.keycap());
    EXPECT_EQ(step.keycap()->keyName(), QStringLiteral("Prawy Alt"));

    fixture.setPhase(DictationPhase::recording);
    EXPECT_EQ(step.statusText(), QStringLiteral("Słucham... mów swobodnie"));
    // The keycap and the waveform take each other's place: the key to press is shown while
    // waiting, the moving bars while recording.
    EXPECT_EQ(step.keycap(), nullptr);
    ASSERT_TRUE(step.waveform());
    EXPECT_EQ(step.waveform()->barCount(), 9);
    fixture.setPhase(DictationPhase::paused);
    EXPECT_EQ(step.statusText(), QStringLiteral("Pauza"));
    fixture.setPhase(DictationPhase::transcribing);
    EXPECT_EQ(step.statusText(), QStringLiteral("Transkrybuję..."));

    // The take ended and only the clipboard moved: after 0.6 s, the clipboard message.
    fixture.changeCount += 2;
    fixture.setPhase(DictationPhase::idle);
    // No success yet: the delay leaves time for a paste to reach the field, which would be the
    // better outcome to report.
    EXPECT_FALSE(step.succeeded());
    ASSERT_TRUE(waitUntil([&] { return step.succeeded(); }, 3000));
    EXPECT_TRUE(step.copiedOnly());
    EXPECT_EQ(step.statusText(), QStringLiteral("Tekst jest w schowku. Naciśnij Ctrl+V, aby go "
                                                "wkleić."));
    EXPECT_TRUE(step.successOutline()->isVisible());
    // A later paste keeps the first success.
    QApplication::clipboard()->setText(QStringLiteral("Dzień dobry"));
    // The text does land in the field, but the message about the clipboard stays, since a success
    // that has been shown is not exchanged for another.
    step.field()->pasteAccepted();
    EXPECT_EQ(step.field()->toPlainText(), QStringLiteral("Dzień dobry"));
    EXPECT_TRUE(step.copiedOnly());
}

// Here the paste itself is the success, so copiedOnly() stays false and the status speaks of
// working everywhere instead of pointing to Ctrl+V. The blank paste comes first to show that it
// neither succeeds nor stands in the way of the next one.
TEST(TryItStepTest, APastedTextSucceedsABlankOneDoesNot)
{
    OnboardingFixture fixture;
    OnboardingModel model(fixture.services());
    TryItStep step(model);
    step.show();
    QApplication::clipboard()->setText(QStringLiteral("  \n "));
    step.field()->pasteAccepted();
    EXPECT_FALSE(step.succeeded());
    QApplication::clipboard()->setText(QStringLiteral("Dzień dobry"));
    step.field()->pasteAccepted();
    EXPECT_TRUE(step.succeeded());
    EXPECT_FALSE(step.copiedOnly());
    EXPECT_EQ(step.statusText(), QStringLiteral("Działa! Tak samo zadziała w każdej aplikacji."));

    // A take cancelled with the clipboard unchanged leaves a fresh step waiting.
    OnboardingFixture other;
    OnboardingModel otherModel(other.services());
    TryItStep waiting(otherModel);
    other.setPhase(DictationPhase::recording);
    other.setPhase(DictationPhase::idle);
    // Waits 200 ms past the delayed clipboard check, so that a wrong success would have had time
    // to appear.
    QTest::qWait(TryItStep::clipboardCheckDelayMs + 200);
    EXPECT_FALSE(waiting.succeeded());
    EXPECT_EQ(waiting.statusText(), QStringLiteral("Czekam na skrót..."));
}

// The warning concerns the local model, so a cloud engine silences it even when the model is
// missing. Missing and failed share one text and a button that leads to the model step; a download
// shows its percentage and offers no button, as there is nothing left to do but wait.
TEST(TryItStepTest, WarningsFollowTheEngineTheModelAndTrust)
{
    using Status = LocalModelStore::Status;
    struct Case
    {
        const char *name;
        STTEngine engine;
        Status status;
        std::optional<QString> warning;
        bool button;
    };
    const Case cases[] = {
        {"cloud engine", STTEngine::elevenLabs, Status::missing(), std::nullopt, false},
        {"missing", STTEngine::local, Status::missing(),
         QStringLiteral("Model lokalny nie jest pobrany, więc dyktowanie jeszcze nie zadziała."),
         true},
        {"failed", STTEngine::local, Status::failed(QStringLiteral("x")),
         QStringLiteral("Model lokalny nie jest pobrany, więc dyktowanie jeszcze nie zadziała."),
         true},
        {"downloading", STTEngine::local, Status::downloading(0.424),
         QStringLiteral("Model wciąż się pobiera (42%). Dyktowanie zadziała, gdy pobieranie się "
                        "skończy."),
         false},
        {"optimizing", STTEngine::local, Status::optimizing(), std::nullopt, false},
        {"ready", STTEngine::local, Status::ready(), std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OnboardingFixture fixture;
        fixture.settings.setSttEngine(c.engine);
        fixture.setModelStatus(c.status);
        // Starts the model on tryIt, so that arriving at the model step below can only be the
        // button's doing.
        fixture.settings.setOnboardingStep(QStringLiteral("tryit"));
        OnboardingModel model(fixture.services());
        TryItStep step(model);
        EXPECT_EQ(step.modelWarning() ? std::optional(step.modelWarning()->text()) : std::nullopt,
                  c.warning);
        EXPECT_EQ(step.modelButton() != nullptr, c.button);
        if (step.modelButton()) {
            step.modelButton()->click();
            // Waited for and not read at once, so the test also holds if the move is made after
            // the click has returned.
            ASSERT_TRUE(waitUntil([&] { return model.step() == OnboardingStep::model; }));
        }
    }
    // The second half is about trust and needs a shown step: this warning is a widget that is
    // hidden and shown, where the model's warning is absent when there is nothing to say.
    OnboardingFixture fixture;
    fixture.trusted = false;
    fixture.accessibility.recheck();
    OnboardingModel model(fixture.services());
    TryItStep step(model);
    step.show();
    EXPECT_TRUE(step.accessibilityWarning()->isVisible());
    fixture.trusted = true;
    // The step must follow a grant made while it is open, without being built again.
    fixture.accessibility.recheck();
    EXPECT_FALSE(step.accessibilityWarning()->isVisible());
}

// Every way of changing the text but a paste is refused.
TEST(PasteOnlyTextViewTest, OnlyAPasteChangesTheText)
{
    // The window owns the field through the parent, so the field needs no delete and goes with the
    // window at the end of the test.
    QWidget window;
    auto *field = new PasteOnlyTextView(QStringLiteral("Tutaj"), false, &window);
    window.resize(400, 200);
    field->resize(400, 200);
    window.show();
    field->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("wklejone"));
    field->setText(QStringLiteral("start"));
    // Kept for later: the text must not change during the refused cases, so this position at the
    // end is still right when the real paste is made.
    QTextCursor end = field->textCursor();
    end.movePosition(QTextCursor::End);
    field->setTextCursor(end);

    struct Case
    {
        const char *name;
        std::function<void()> act;
    };
    // The cases run one after another on the same field with no reset between them, so an edit
    // that slips through also fails the cases after it; the first name reported is the one to look
    // at.
    const Case refused[] = {
        {"letters", [&] { QTest::keyClicks(field, QStringLiteral("abc")); }},
        {"Return", [&] { QTest::keyClick(field, Qt::Key_Return); }},
        {"Tab", [&] { QTest::keyClick(field, Qt::Key_Tab); }},
        {"Backspace", [&] { QTest::keyClick(field, Qt::Key_Backspace); }},
        {"Delete", [&] { QTest::keyClick(field, Qt::Key_Delete); }},
        {"Shift+Insert", [&] { QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"Ctrl+Backspace", [&] { QTest::keyClick(field, Qt::Key_Backspace, Qt::ControlModifier); }},
        {"Ctrl+X",
         [&] {
             // Without a selection there would be nothing to cut, and the case would pass for the
             // wrong reason.
             field->selectAll();
             QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
         }},
        {"Ctrl+Z", [&] { QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier); }},
        {"Ctrl+Shift+V",
         [&] { QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"Ctrl+Alt+V",
         [&] { QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier); }},
        {"input method",
         [&] {
             // Composed characters arrive as an input method event and not as a key press, so
             // refusing keys alone would let them in.
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("ą"));
             QCoreApplication::sendEvent(field, &commit);
         }},
        {"middle click",
         [&] {
             // The primary selection exists on some platforms only, X11 among them. Where it does
             // not, the middle click is still sent but has nothing to insert.
             if (QClipboard *clipboard = QApplication::clipboard(); clipboard->supportsSelection())
                 clipboard->setText(QStringLiteral("zaznaczone"), QClipboard::Selection);
             QTest::mouseClick(field->viewport(), Qt::MiddleButton);
         }},
        {"drop",
         [&] {
             // The drop is sent straight to the viewport, which is where a text edit receives it.
             // The event merely points at the data, and sendEvent() returns after delivery, so a
             // local object lives long enough.
             QMimeData data;
             data.setText(QStringLiteral("upuszczone"));
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                             Qt::NoModifier);
             QCoreApplication::sendEvent(field->viewport(), &drop);
         }},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        c.act();
        // Lets an edit that was put off to the event loop happen before the text is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(field->toPlainText(), QStringLiteral("start"));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("wklejone"))
        << "Ctrl+X left the clipboard alone";

    // The Ctrl+X case selected the whole text. Putting the cursor back at the end makes the paste
    // append instead of replacing "start".
    field->setTextCursor(end);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("startwklejone"));

    // The caller owns the menu and deletes it below. Entries are told apart by object name, which
    // does not change with the language as their titles do.
    QMenu *menu = field->createMenu();
    QStringList names;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            names.append(action->objectName());
    EXPECT_FALSE(names.contains(QStringLiteral("edit-cut")));
    EXPECT_FALSE(names.contains(QStringLiteral("edit-delete")));
    EXPECT_FALSE(names.contains(QStringLiteral("edit-undo")));
    EXPECT_FALSE(names.contains(QStringLiteral("edit-redo")));
    EXPECT_TRUE(names.contains(QStringLiteral("edit-copy")));
    // The menu's own paste is the second permitted way in, and it appends at the cursor left by
    // the first: "start" and twice "wklejone".
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String("edit-paste"))
            action->trigger();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("startwklejonewklejone"));
    delete menu;

    // The host's text replaces the field's; an equal text keeps the selection.
    field->selectAll();
    // Replacing the text would drop the selection, so its survival shows that an equal text is not
    // written again. A host that keeps sending its current value back thus does not disturb the
    // user.
    field->setText(field->toPlainText());
    EXPECT_TRUE(field->textCursor().hasSelection());
    field->setText(QString());
    EXPECT_TRUE(field->toPlainText().isEmpty());
}

// Only the field built with the flag set to true asks for the focus, and it does so a little after
// the window appears. A line edit holds the focus first, so the field has to take it and cannot
// have it by default.
TEST(PasteOnlyTextViewTest, TakesTheFocusShortlyAfterAppearing)
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    other->setFocus();
    auto *field = new PasteOnlyTextView(QString(), true, &window);
    auto *quiet = new PasteOnlyTextView(QString(), false, &window);
    window.show();
    // hasFocus() is true only in the active window, so without this the wait below could run out
    // although the field had asked.
    QApplication::setActiveWindow(&window);
    EXPECT_FALSE(field->hasFocus());
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 2000));
    EXPECT_FALSE(quiet->hasFocus());
}

} // namespace
