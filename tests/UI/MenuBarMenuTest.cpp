/*
 * Checks the tray menu's contents without showing a tray. A table of cases arranges a State, has
 * MenuBarMenu::entries turn it into a flat list, and inspects titles, ticks and enablement by
 * position; callbacks write into a Recorded, so a case can also trigger an entry and see which
 * action ran. Further tests pour the same list into a real QMenu, and run the copy of the last
 * transcript against a ready future and a toast log. Positions are shared by the cases: 0
 * dictation, 1 meeting, 2 voice note, 4 microphones, 5 AI modes, 8 updates, 11 and 12 the toggles.
 */
#include "UI/MenuBar/MenuBarMenu.h"
#include "Dictation/ToastPresenting.h"
#include "UI/MenuBar/MenuBarLabel.h"
#include "support/Await.h"

#include <QAction>
#include <QMenu>
#include <QPromise>

#include <gtest/gtest.h>

namespace {

using Kind = MeetingRecorder::Phase::Kind;

// What the callbacks saw. The callbacks hold references to it, so it has to outlive the actions
// and the entries built from them. The optionals tell "never called" from a value, except mode,
// where nullopt is also a real choice; there calls has to be checked too.
struct Recorded
{
    QStringList calls;
    std::optional<QUuid> mode;
    std::optional<AudioInputSelection> microphone;
    std::optional<MainSection> opened;
};

MenuBarMenu::Actions recordingActions(Recorded &out)
{
    MenuBarMenu::Actions actions;
    // Builds a callback that appends a fixed word. The inner lambda refers to the caller's
    // Recorded, not to a local of note, and name points at a string literal, so both stay valid
    // after note returns.
    auto note = [&out](const char *name) { return [&out, name] { out.calls << name; }; };
    actions.startDictation = note("start");
    actions.stopDictation = note("stop");
    actions.toggleMeeting = note("meeting");
    actions.toggleVoiceNote = note("note");
    actions.copyLastTranscript = note("copy");
    actions.checkForUpdates = note("updates");
    actions.quit = note("quit");
    actions.selectMode = [&out](std::optional<QUuid> id) {
        out.calls << "mode";
        out.mode = id;
    };
    actions.selectMicrophone = [&out](const AudioInputSelection &selection) {
        out.calls << "microphone";
        out.microphone = selection;
    };
    // Unlike the others this leaves calls alone: opening a window shows up in opened, and a check
    // on calls will not notice it.
    actions.openMain = [&out](MainSection section) { out.opened = section; };
    actions.setMenuBarOnly = [&out](bool on) {
        // The direction is part of the word, so a toggle that passes on the current value instead
        // of the flipped one fails the comparison.
        out.calls << (on ? "trayOnly:on" : "trayOnly:off");
    };
    actions.setLaunchAtLogin = [&out](bool on) { out.calls << (on ? "login:on" : "login:off"); };
    return actions;
}

AIMode mode(const char *name)
{
    AIMode value;
    // A fresh id per mode, so that ticks and selections can be told apart by id even if two modes
    // shared a name.
    value.id = QUuid::createUuid();
    value.name = QString::fromUtf8(name);
    value.symbol = QStringLiteral("sparkles");
    return value;
}

// One row of the table. arrange edits a State that already holds one built-in microphone, and
// check gets the resulting state, the entries and the record of calls. The rows use generic
// lambdas, which std::function fits to these signatures.
struct Case
{
    const char *name;
    std::function<void(MenuBarMenu::State &)> arrange;
    std::function<void(const MenuBarMenu::State &, const QList<MenuBarEntry> &, Recorded &)> check;
};

// Plays a user's click, which a disabled entry could not receive. ASSERT_TRUE returns from this
// helper only: the failure is recorded, but the calling check carries on. An entry without a
// callback is accepted and does nothing.
void trigger(const MenuBarEntry &entry)
{
    ASSERT_TRUE(entry.enabled) << entry.text.toStdString();
    if (entry.trigger)
        entry.trigger();
}

bool labelRecords(const MenuBarMenu::State &state)
{
    // Combines both sources as the label does: a dictation take or a meeting that records is
    // enough to switch the icon.
    return MenuBarLabel::isRecording(state.dictation, state.meeting);
}

const Case cases[] = {
    {"TranscribingShowsStartTitleDisabled",
     [](auto &s) { s.dictation = DictationPhase::transcribing; },
     [](const auto &s, const auto &e, auto &) {
         // While a finished take is being transcribed the title is already back to "start", but
         // the entry stays disabled. The voice note entry remains usable, and the label no longer
         // counts as recording.
         EXPECT_EQ(e[0].text, QStringLiteral("Rozpocznij dyktowanie (Prawy Alt)"));
         EXPECT_FALSE(e[0].enabled);
         EXPECT_EQ(e[2].text, QStringLiteral("Nowa notatka głosowa"));
         EXPECT_TRUE(e[2].enabled);
         EXPECT_FALSE(labelRecords(s));
         EXPECT_EQ(MenuBarLabel::imageName(labelRecords(s)), QStringLiteral("MenuBarIcon"));
     }},
    {"EnhancingShowsStartTitleDisabled", [](auto &s) { s.dictation = DictationPhase::enhancing; },
     [](const auto &s, const auto &e, auto &) {
         EXPECT_FALSE(e[0].enabled);
         EXPECT_EQ(e[2].text, QStringLiteral("Nowa notatka głosowa"));
         EXPECT_FALSE(labelRecords(s));
     }},
    {"RecordingOrPausedTakeStopsBoth", [](auto &s) { s.dictation = DictationPhase::paused; },
     [](const auto &s, const auto &e, auto &out) {
         EXPECT_EQ(e[0].text, QStringLiteral("Zakończ dyktowanie"));
         EXPECT_EQ(e[2].text, QStringLiteral("Zakończ nagrywanie"));
         EXPECT_TRUE(labelRecords(s));
         EXPECT_EQ(MenuBarLabel::imageName(true), QStringLiteral("MenuBarIconRecording"));
         EXPECT_EQ(MenuBarLabel::accessibleLabel(true), QStringLiteral("Velmora, nagrywanie"));
         trigger(e[0]);
         // Comparing the whole list also proves that nothing else ran besides stop.
         EXPECT_EQ(out.calls, QStringList{"stop"});
     }},
    {"MeetingRecordingAloneShowsRecordingIcon", [](auto &s) { s.meeting = Kind::recording; },
     [](const auto &s, const auto &e, auto &) {
         EXPECT_TRUE(labelRecords(s));
         EXPECT_EQ(e[1].text, QStringLiteral("Zakończ spotkanie"));
         EXPECT_TRUE(e[1].enabled);
         // A meeting does not turn the dictation title into "stop"; the two are independent
         // although they share one icon.
         EXPECT_EQ(e[0].text, QStringLiteral("Rozpocznij dyktowanie (Prawy Alt)"));
     }},
    {"MeetingFinishingCannotStartAnother", [](auto &s) { s.meeting = Kind::finishing; },
     [](const auto &s, const auto &e, auto &) {
         // Same pattern as a transcribing take: the start title returns at once, but it stays
         // disabled until the meeting has finished.
         EXPECT_EQ(e[1].text, QStringLiteral("Nagraj spotkanie"));
         EXPECT_FALSE(e[1].enabled);
         EXPECT_FALSE(labelRecords(s));
     }},
    {"MeetingStartingCannotStartAnother", [](auto &s) { s.meetingIsStarting = true; },
     [](const auto &, const auto &e, auto &) { EXPECT_FALSE(e[1].enabled); }},
    {"ShortcutsOffDropOnlyTheChords",
     [](auto &s) {
         s.meetingsShortcut = false;
         s.notesShortcut = false;
     },
     [](const auto &, const auto &e, auto &) {
         // An empty shortcut means that no chord is shown; the titles must stay as they are.
         EXPECT_TRUE(e[1].shortcut.isEmpty());
         EXPECT_TRUE(e[2].shortcut.isEmpty());
         EXPECT_EQ(e[1].text, QStringLiteral("Nagraj spotkanie"));
         EXPECT_EQ(e[2].text, QStringLiteral("Nowa notatka głosowa"));
     }},
    {"ShortcutsOnNameTheLinuxChords", [](auto &) {},
     [](const auto &, const auto &e, auto &) {
         EXPECT_EQ(MenuBarMenu::hint(e[1].shortcut), QStringLiteral("Ctrl+Alt+Super+M"));
         EXPECT_EQ(MenuBarMenu::hint(e[2].shortcut), QStringLiteral("Ctrl+Alt+Super+N"));
         EXPECT_EQ(MenuBarMenu::hint(e[9].shortcut), QStringLiteral("Ctrl+,"));
         EXPECT_EQ(MenuBarMenu::hint(e[14].shortcut), QStringLiteral("Ctrl+Q"));
     }},
    {"NoInputDevicesLeavesOnlyTheDefault", [](auto &s) { s.inputs.clear(); },
     [](const auto &, const auto &e, auto &) {
         // Without devices the separator goes as well, so the submenu shrinks to one child. ASSERT
         // stops the check before children[0] is read from an empty list.
         ASSERT_EQ(e[4].children.size(), 1);
         EXPECT_EQ(e[4].children[0].text, QStringLiteral("Domyślny systemowy"));
         EXPECT_TRUE(e[4].children[0].checked);
     }},
    {"ChosenDeviceIsTickedByUidAndModel",
     [](auto &s) {
         // Both devices share the uid "usb" and differ in model, so matching by uid alone would
         // tick both. Only the first also has the model "Yeti".
         s.inputs = {{1, "usb", "Yeti", "Yeti Nano", false}, {2, "usb", "Other", "Twin", false}};
         s.microphone = AudioInputSelection::device("usb", "Yeti");
     },
     [](const auto &, const auto &e, auto &out) {
         const auto &mics = e[4].children;
         // Four children: the system default at 0, a separator at 1, then the devices at 2 and 3
         // in the order of inputs.
         ASSERT_EQ(mics.size(), 4);
         EXPECT_EQ(mics[1].kind, MenuBarEntry::Kind::separator);
         EXPECT_FALSE(mics[0].checked);
         EXPECT_TRUE(mics[2].checked);
         EXPECT_FALSE(mics[3].checked);
         EXPECT_EQ(mics[2].text, QStringLiteral("Yeti Nano"));
         // The ticked device is still enabled, otherwise trigger would fail, yet choosing it again
         // must not send a selection.
         trigger(mics[2]);
         EXPECT_TRUE(out.calls.isEmpty()) << "a ticked item changes nothing";
         trigger(mics[0]);
         EXPECT_EQ(out.microphone, AudioInputSelection::systemDefault());
     }},
    {"AIOffTicksBezAIAndChoosingAModeSwitchesItOn",
     [](auto &s) {
         s.modes = {mode("Porządek"), mode("E-mail")};
         // An active mode stays stored while AI is off. It must not be ticked then: the tick
         // belongs to the first child, which stands for no AI.
         s.activeModeID = s.modes[0].id;
         s.aiEnabled = false;
     },
     [](const auto &s, const auto &e, auto &out) {
         const auto &modes = e[5].children;
         // Six children: no AI at 0, the two modes at 2 and 3, a separator at 4 and the edit entry
         // at 5. Mode i therefore sits at index i + 2.
         ASSERT_EQ(modes.size(), 6);
         EXPECT_TRUE(modes[0].checked);
         EXPECT_FALSE(modes[2].checked);
         EXPECT_FALSE(modes[3].checked);
         EXPECT_EQ(modes[4].kind, MenuBarEntry::Kind::separator);
         EXPECT_EQ(modes[5].text, QStringLiteral("Edytuj tryby..."));
         trigger(modes[3]);
         EXPECT_EQ(out.mode, std::optional<QUuid>(s.modes[1].id));
         trigger(modes[5]);
         EXPECT_EQ(out.opened, MainSection::modele);
     }},
    {"AIOnTicksTheActiveMode",
     [](auto &s) {
         s.modes = {mode("Porządek"), mode("E-mail")};
         s.activeModeID = s.modes[1].id;
         s.aiEnabled = true;
     },
     [](const auto &, const auto &e, auto &out) {
         const auto &modes = e[5].children;
         EXPECT_FALSE(modes[0].checked);
         EXPECT_TRUE(modes[3].checked);
         trigger(modes[0]);
         // The record of the call matters here: mode starts as nullopt, so the next check alone
         // would also pass if nothing had been called.
         EXPECT_EQ(out.calls, QStringList{"mode"});
         EXPECT_EQ(out.mode, std::nullopt);
     }},
    {"UnconfiguredUpdaterDisablesTheCheck", [](auto &s) { s.updaterConfigured = false; },
     [](const auto &, const auto &e, auto &) {
         EXPECT_EQ(e[8].text, QStringLiteral("Sprawdź aktualizacje…"));
         EXPECT_FALSE(e[8].enabled);
     }},
    {"StartedUpdaterFollowsCanCheckNow",
     [](auto &s) {
         // Once the updater has started, canCheckNow decides; being configured is no longer enough
         // to enable the entry.
         s.updaterConfigured = true;
         s.updaterStarted = true;
         s.canCheckNow = false;
     },
     [](const auto &, const auto &e, auto &) { EXPECT_FALSE(e[8].enabled); }},
    {"ConfiguredUnstartedUpdaterIsEnabledButDoesNothing",
     [](auto &s) { s.updaterConfigured = true; },
     [](const auto &, const auto &e, auto &out) {
         EXPECT_TRUE(e[8].enabled);
         trigger(e[8]);
         EXPECT_TRUE(out.calls.isEmpty());
     }},
    {"UnavailableLoginItemDisablesTheToggle", [](auto &s) { s.loginItemUnavailable = true; },
     [](const auto &, const auto &e, auto &) {
         EXPECT_EQ(e[12].text, QStringLiteral("Uruchamiaj przy logowaniu"));
         EXPECT_FALSE(e[12].enabled);
     }},
    {"TogglesFlipTheirSetting",
     [](auto &s) {
         s.menuBarOnly = true;
         s.launchesAtLogin = false;
     },
     [](const auto &, const auto &e, auto &out) {
         EXPECT_EQ(e[11].text, QStringLiteral("Ukryj ikonę na pasku zadań"));
         EXPECT_TRUE(e[11].checked);
         trigger(e[11]);
         trigger(e[12]);
         // Each toggle sends the opposite of its current state: true gives "trayOnly:off", false
         // gives "login:on".
         EXPECT_EQ(out.calls, (QStringList{"trayOnly:off", "login:on"}));
     }},
    {"NoHotkeyAnywhereNamesRightAlt", [](auto &s) { s.hotkey = Hotkey::defaultHotkey(); },
     [](const auto &, const auto &e, auto &out) {
         EXPECT_EQ(e[0].text, QStringLiteral("Rozpocznij dyktowanie (Prawy Alt)"));
         trigger(e[0]);
         EXPECT_EQ(out.calls, QStringList{"start"});
     }},
    {"KeyHotkeyNamesModifiersAndKey",
     [](auto &s) {
         // The title puts the modifier before the key: code 96 with control has to read "Ctrl+F5".
         s.hotkey = Hotkey{Hotkey::Kind::key, 96, Hotkey::control};
     },
     [](const auto &, const auto &e, auto &) {
         EXPECT_EQ(e[0].text, QStringLiteral("Rozpocznij dyktowanie (Ctrl+F5)"));
     }},
};

class MenuBarMenuTest : public testing::TestWithParam<Case>
{};

TEST_P(MenuBarMenuTest, Entries)
{
    MenuBarMenu::State state;
    // Set before arrange runs, so a case can replace or clear the list; the cases that don't care
    // get a menu with one device.
    state.inputs = {{7, "builtin", "HDA", "Wbudowany", true}};
    GetParam().arrange(state);
    Recorded out;
    const QList<MenuBarEntry> entries = MenuBarMenu::entries(state, recordingActions(out));
    // Fatal on purpose: the checks index up to entries[14] without looking at the size.
    ASSERT_EQ(entries.size(), 15) << "12 entries and 3 separators";
    GetParam().check(state, entries, out);
}

// The row's name becomes part of the test's name, so it has to be unique and made of ASCII
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EdgeCases, MenuBarMenuTest, testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MenuBarMenuLayout, FillsAQMenuInOrderWithSeparatorsSubmenusAndTicks)
{
    MenuBarMenu::State state;
    state.menuBarOnly = true;
    Recorded out;
    // Declared after out, so the menu and its actions, which refer to out, are destroyed first.
    QMenu menu;
    MenuBarMenu::fill(menu, MenuBarMenu::entries(state, recordingActions(out)));
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts,
              (QStringList{"Rozpocznij dyktowanie (Prawy Alt)", "Nagraj spotkanie",
                           "Nowa notatka głosowa", "Kopiuj ostatnią transkrypcję", "Mikrofon",
                           "Tryb AI", "-", "Otwórz Velmora", "Sprawdź aktualizacje…",
                           "Ustawienia...", "-", "Ukryj ikonę na pasku zadań",
                           "Uruchamiaj przy logowaniu", "-", "Zakończ Velmora"}));
    EXPECT_NE(menu.actions()[4]->menu(), nullptr);
    EXPECT_TRUE(menu.actions()[11]->isChecked());
    menu.actions()[7]->trigger();
    EXPECT_EQ(out.opened, MainSection::pulpit);

    // A rebuild replaces the submenus instead of piling them up.
    MenuBarMenu::fill(menu, MenuBarMenu::entries(state, recordingActions(out)));
    // Objects given to deleteLater go away when an event loop handles the event, and none runs
    // here. Sending those events by hand lets old submenus disappear before the count, which
    // expects the microphones and the AI modes only.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(menu.findChildren<QMenu *>(Qt::FindDirectChildrenOnly).size(), 2);
}

// Collects info, error and action toasts in one list, so an empty list means silence on all three
// channels. Button text, duration and callback are dropped.
class ToastLog : public ToastPresenting
{
public:
    void showInfo(const QString &message) override { infos << message; }
    void showErrorMessage(const QString &message) override { infos << message; }
    void showAction(const QString &message, const QString &, std::optional<double>,
                    std::function<void()>) override
    {
        infos << message;
    }
    QStringList infos;
};

// A future that has already finished, standing in for the history lookup. finish has to come
// before the promise is destroyed, since QPromise cancels an unfinished future; the result itself
// lives on in the shared state.
QFuture<std::optional<QString>> ready(std::optional<QString> value)
{
    QPromise<std::optional<QString>> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

TEST(MenuBarCopy, EmptyHistoryToastsAndLeavesTheClipboard)
{
    // Over a temporary store the user's history is out of reach, not empty.
    const struct
    {
        bool storeTemporary;
        const char *toast;
    } cases[] = {
        {false, "Historia jest pusta."},
        {true, "Biblioteka nie została otwarta, a w tej sesji nie ma jeszcze dyktowań."},
    };
    // This is the local array above, which hides the table of the same name at namespace scope.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toast);
        ToastLog toasts;
        QStringList copied;
        // run has to bring the copy to its end, as the lists are read right after it. nullopt
        // means that no transcript was found; the flag then picks the toast.
        TestAwait::run(MenuBarMenu::copyLastTranscript(
            ready(std::nullopt), [&](const QString &text) { copied << text; }, toasts,
            c.storeTemporary));
        EXPECT_TRUE(copied.isEmpty());
        EXPECT_EQ(toasts.infos, QStringList{QString::fromUtf8(c.toast)});
    }
}

TEST(MenuBarCopy, NewestTextGoesToTheClipboardSilently)
{
    ToastLog toasts;
    QStringList copied;
    TestAwait::run(MenuBarMenu::copyLastTranscript(
        ready(QStringLiteral("Ostatni tekst")), [&](const QString &text) { copied << text; },
        toasts, false));
    EXPECT_EQ(copied, QStringList{"Ostatni tekst"});
    EXPECT_TRUE(toasts.infos.isEmpty());
}

} // namespace
