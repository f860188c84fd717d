/*
 * Drives the meetings settings panel, its MCP configuration row and its system audio check row
 * through real Qt widgets, with the calendar store and the audio check replaced by fakes.
 * PanelFixture wires a panel to a scratch settings file, a stub calendar and recording callbacks;
 * CheckFixture hosts a lone check row with a slow fake check. A test flips a control or a setting,
 * then compares what the widgets show with what landed in the file or the counters. Effects that
 * arrive through coroutines or timers are awaited with a timeout, while the others are checked
 * straight after the call.
 */
#include "FakeLiveState.h"

#include "App/Settings/AppSettings.h"
#include "Meetings/Calendar/CalendarEventSource.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/MeetingAudioSource.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Meetings/MCPSettingsRow.h"
#include "UI/Meetings/MeetingsSettingsPanel.h"
#include "UI/Meetings/SystemAudioCheckRow.h"

#include <QGraphicsOpacityEffect>
#include <QProcess>
#include <QTest>

#include <QCoroTimer>
#include <QVBoxLayout>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Outcome = SystemAudioCheck::Outcome;
using Phase = MeetingRecorder::Phase;

// A calendar store whose access changes as the test says.
class StubCalendarSource final : public CalendarEventSource
{
public:
    // Takes shared pointers because the source itself is moved into the calendar; the test keeps
    // the other handles and can still change the access or read the request count afterwards.
    explicit StubCalendarSource(std::shared_ptr<CalendarAccess> access,
                                std::shared_ptr<CalendarAccess> afterRequest,
                                std::shared_ptr<int> requests)
        : m_access(std::move(access))
        , m_afterRequest(std::move(afterRequest))
        , m_requests(std::move(requests))
    {}
    CalendarAccess access() override { return *m_access; }
    // Answers the permission prompt by copying the prepared answer into the shared access before
    // returning it, so a later access() agrees with the result. With notDetermined before and
    // denied prepared, both the return value and the next access() give denied.
    QCoro::Task<CalendarAccess> requestAccess() override
    {
        ++*m_requests;
        *m_access = *m_afterRequest;
        co_return *m_access;
    }
    QCoro::Task<QList<CalendarEvent>> events(QDateTime, QDateTime) override { co_return {}; }
    std::unique_ptr<CalendarChanges> changes() override
    {
        // Hands each caller a new object of its own and keeps no reference to it, so the stub
        // itself announces no changes.
        return std::make_unique<CalendarChanges>();
    }

private:
    std::shared_ptr<CalendarAccess> m_access;
    std::shared_ptr<CalendarAccess> m_afterRequest;
    std::shared_ptr<int> m_requests;
};

// Member order matters here. The settings need the defaults, which need the scratch directory, so
// they are declared in that order; the window comes after everything the panel refers to and is
// therefore destroyed first, taking the panel down while the settings, calendar and recorder still
// exist.
struct PanelFixture
{
    // The defaults describe a user at the basic level who has not been asked for calendar access
    // yet and will refuse when asked.
    explicit PanelFixture(SettingsLevel level = SettingsLevel::basic,
                          CalendarAccess initial = CalendarAccess::notDetermined)
        : defaults(
              std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("settings.json"))))
        , settings(defaults)
        , access(std::make_shared<CalendarAccess>(initial))
        , afterRequest(std::make_shared<CalendarAccess>(CalendarAccess::denied))
        , requests(std::make_shared<int>(0))
        , calendar(
              std::make_unique<StubCalendarSource>(access, afterRequest, requests),
              [this] { return settings.meetingsCalendar(); },
              [] { return QDateTime::currentDateTime(); },
              [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; })
    {
        window.resize(900, 900);
        auto *layout = new QVBoxLayout(&window);
        GlassEnvironment::install(&window);
        // The callbacks write into the fixture's own fields, so a test can see what would have
        // reached the clipboard or opened a system window. The audio check finishes at once with
        // nextOutcome.
        panel = new MeetingsSettingsPanel(
            {settings, calendar, &recorder,
             [this]() -> QCoro::Task<Outcome> { co_return nextOutcome; },
             QStringLiteral("Ctrl+Alt+Super+M"), QStringLiteral("/opt/velmora/bin/velmora"),
             [this](const QString &text) { copied.append(text); }, false, std::nullopt,
             [this] { ++calendarSettingsOpened; }, [this] { ++onlineAccountsOpened; }},
            level);
        // Adding the panel to the layout makes the window its parent and owner, which is why the
        // fixture holds a plain pointer and does not delete it.
        layout->addWidget(panel);
        layout->addStretch(1);
        // isVisible() is true for a child only when its window is shown as well, so the visibility
        // checks in the tests depend on this.
        window.show();
        QCoreApplication::processEvents();
    }
    // What another program finds in the settings file for `key`.
    QString storedByAnotherProcess(const QString &key) const
    {
        QProcess python;
        // Reading from a separate process proves the value reached the disk and not just the
        // memory of this one. The result is JSON text: a boolean gives true, a string keeps its
        // quotes, as in "none" with quotes around it, and a missing key gives null.
        python.start(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json,sys; print(json.dumps(json.load(open(sys.argv[1]))"
                            ".get(sys.argv[2])))"),
             scratch.file("settings.json"), key});
        // If python does not start or finish in ten seconds, the output is empty or partial, and
        // the comparison in the test fails.
        python.waitForFinished(10000);
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    }
    // Gives null both when the current level has no row with this title and when the row is not a
    // toggle row.
    GlassToggleRow *toggle(const QString &title) const
    {
        return qobject_cast<GlassToggleRow *>(panel->row(title));
    }

    TestSupport::ScratchDir scratch;
    std::shared_ptr<UserDefaults> defaults;
    AppSettings settings;
    // The same object the stub reads, so a change made here shows in its next access().
    std::shared_ptr<CalendarAccess> access;
    // Denied unless a test overwrites it before switching the calendar on.
    std::shared_ptr<CalendarAccess> afterRequest;
    std::shared_ptr<int> requests;
    MeetingCalendar calendar;
    FakeLiveState recorder;
    Outcome nextOutcome{Outcome::Kind::works, {}};
    QStringList copied;
    int calendarSettingsOpened = 0;
    int onlineAccountsOpened = 0;
    QWidget window;
    // Owned by the window through its layout.
    MeetingsSettingsPanel *panel;
};

TEST(MCPConfiguration, IsTheServerEntryAnAssistantStarts)
{
    const QString path = QStringLiteral("/home/ola/Moje programy/velmora-ł/velmora");
    const QString expected = QStringLiteral("{\n"
                                            "    \"mcpServers\": {\n"
                                            "        \"velmora\": {\n"
                                            "            \"args\": [\n"
                                            "                \"--mcp\"\n"
                                            "            ],\n"
                                            "            \"command\": \"%1\"\n"
                                            "        }\n"
                                            "    }\n"
                                            "}")
                                 .arg(path);
    const QString text = MCPSettingsRow::configuration(path);
    EXPECT_EQ(text, expected);
    // Nine line breaks and none after the closing brace make ten lines.
    EXPECT_EQ(text.split(QLatin1Char('\n')).size(), 10);
    // JSON allows a slash to be written with a backslash before it; the path has to stay readable,
    // so that form is refused.
    EXPECT_FALSE(text.contains(QStringLiteral("\\/")));
    EXPECT_LT(text.indexOf(QStringLiteral("\"args\"")),
              text.indexOf(QStringLiteral("\"command\"")));
}

TEST(MCPConfiguration, EscapesOnlyWhatJsonRequires)
{
    // The path here is /opt/a"b\c/velmora. The quote gains one backslash and the backslash is
    // doubled, giving /opt/a\"b\\c/velmora, while the slashes stay single.
    const QString text = MCPSettingsRow::configuration(QStringLiteral("/opt/a\"b\\c/velmora"));
    EXPECT_TRUE(text.contains(QStringLiteral("\"command\": \"/opt/a\\\"b\\\\c/velmora\"")));
}

TEST(MCPConfiguration, NoWorkingEntryFromABrokenPath)
{
    // An empty path, a relative one, and one ending in half of a surrogate pair, which has no
    // valid UTF-8 form. Each must give an empty text instead of an entry that cannot start
    // anything.
    const QString broken[] = {QString(), QStringLiteral("velmora"),
                              QStringLiteral("/opt/velmora") + QChar(0xD800)};
    for (const QString &path : broken)
        EXPECT_EQ(MCPSettingsRow::configuration(path), QString()) << path.toStdString();
}

TEST(MCPSettingsRowCopy, OnlyWhileOnCopiesAndConfirms)
{
    // The advanced level is needed because the basic one does not show the MCP row.
    PanelFixture fixture(SettingsLevel::advanced);
    MCPSettingsRow *row = fixture.panel->mcpRow();
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->details()->isVisible());
    row->toggleRow()->setOn(true);
    EXPECT_TRUE(fixture.settings.meetingsMCP());
    EXPECT_EQ(fixture.storedByAnotherProcess(QStringLiteral("meetings.mcp")),
              QStringLiteral("true"));
    EXPECT_TRUE(row->details()->isVisible());
    row->copyButton()->click();
    ASSERT_EQ(fixture.copied.size(), 1);
    EXPECT_EQ(fixture.copied[0], MCPSettingsRow::configuration("/opt/velmora/bin/velmora"));
    EXPECT_EQ(row->copyButton()->text(), QStringLiteral("Skopiowano"));
    // The confirmation goes away by itself; 3500 ms is the longest the test will wait for that,
    // not the exact time it stays.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !row->isShowingCopied(); }, 3500));
    EXPECT_EQ(row->copyButton()->text(), QStringLiteral("Skopiuj konfigurację"));

    // Turning the setting off and on again while the confirmation shows must bring the plain label
    // back. Nothing waits between the click and the last check, so the timed return cannot be what
    // restored it.
    row->copyButton()->click();
    fixture.settings.setMeetingsMCP(false);
    EXPECT_FALSE(row->details()->isVisible());
    fixture.settings.setMeetingsMCP(true);
    EXPECT_EQ(row->copyButton()->text(), QStringLiteral("Skopiuj konfigurację"));
}

TEST(MCPSettingsRowCopy, AConfigurationThatCannotBeBuiltLeavesTheClipboardAlone)
{
    TestSupport::ScratchDir scratch;
    AppSettings settings(
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("s.json"))));
    // Switched on first, so that the empty program path is the reason nothing is copied, not a row
    // that is off.
    settings.setMeetingsMCP(true);
    QStringList copied;
    MCPSettingsRow row(settings, QString(), [&](const QString &text) { copied.append(text); });
    row.show();
    row.copyButton()->click();
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_FALSE(row.isShowingCopied());
    EXPECT_EQ(row.copyButton()->text(), QStringLiteral("Skopiuj konfigurację"));
}

TEST(MeetingsSettingsPanelLevels, AFreshInstallationAndItsRows)
{
    PanelFixture fixture;
    const QString basic[] = {"Wykrywaj spotkania",
                             "Przypominaj o poinformowaniu uczestników",
                             "Skrót Ctrl+Alt+Super+M",
                             "Kalendarz",
                             "Przypominaj przed spotkaniem",
                             "Dokładniejszy transkrypt z chmury",
                             "Poprawiaj transkrypt przez AI",
                             "Zachowuj nagrania spotkań"};
    const QString advanced[] = {"Dostęp dla asystentów AI (MCP)", "Dostęp do dźwięku systemu",
                                "Redukcja echa (eksperymentalna)"};
    // The title goes into the failure message, since the line number is the same for each turn of
    // the loop.
    for (const QString &title : basic)
        EXPECT_NE(fixture.panel->row(title), nullptr) << title.toStdString();
    for (const QString &title : advanced)
        EXPECT_EQ(fixture.panel->row(title), nullptr) << title.toStdString();

    EXPECT_TRUE(fixture.toggle("Wykrywaj spotkania")->isOn());
    EXPECT_TRUE(fixture.toggle("Przypominaj o poinformowaniu uczestników")->isOn());
    EXPECT_TRUE(fixture.toggle("Skrót Ctrl+Alt+Super+M")->isOn());
    EXPECT_FALSE(fixture.toggle("Kalendarz")->isOn());
    EXPECT_FALSE(fixture.toggle("Dokładniejszy transkrypt z chmury")->isOn());
    EXPECT_FALSE(fixture.toggle("Poprawiaj transkrypt przez AI")->isOn());
    // The reminder depends on the calendar link, which is off at first, so its row starts disabled
    // and dimmed.
    EXPECT_FALSE(fixture.panel->reminderRow()->isEnabled());
    auto *effect =
        qobject_cast<QGraphicsOpacityEffect *>(fixture.panel->reminderRow()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.55);
    EXPECT_EQ(fixture.panel->reminderPicker()->selection().toInt(), 1);
    EXPECT_EQ(fixture.panel->retentionPicker()->selection().toInt(),
              int(MeetingAudioRetention::days7));
    EXPECT_EQ(fixture.panel->calendarStatus(), nullptr);

    // Changing the level replaces the rows instead of adding to them: titles found a moment ago
    // now give null. Look a row up again after this call instead of keeping its pointer.
    fixture.panel->setLevel(SettingsLevel::advanced);
    for (const QString &title : basic)
        EXPECT_EQ(fixture.panel->row(title), nullptr) << title.toStdString();
    for (const QString &title : advanced)
        EXPECT_NE(fixture.panel->row(title), nullptr) << title.toStdString();
}

TEST(MeetingsSettingsPanelWrites, EachControlStoresItsKeyAtOnce)
{
    PanelFixture fixture;
    const struct
    {
        QString title;
        QString key;
        QString stored;
    } toggles[] = {
        {"Wykrywaj spotkania", "meetings.autoDetect", "false"},
        {"Przypominaj o poinformowaniu uczestników", "meetings.consentReminder", "false"},
        {"Skrót Ctrl+Alt+Super+M", "meetings.shortcut", "false"},
        {"Dokładniejszy transkrypt z chmury", "meetings.cloudTranscript", "true"},
        {"Poprawiaj transkrypt przez AI", "meetings.aiCorrection", "true"},
    };
    // Each toggle is flipped away from its default, so the stored value is the opposite of what a
    // fresh installation shows: detection starts on and stores false, the cloud transcript starts
    // off and stores true.
    for (const auto &t : toggles) {
        GlassToggleRow *row = fixture.toggle(t.title);
        ASSERT_NE(row, nullptr);
        row->setOn(!row->isOn());
        EXPECT_EQ(fixture.storedByAnotherProcess(t.key), t.stored) << t.key.toStdString();
    }
    // Emitting the picker's signal takes the path of a user's choice without simulating clicks on
    // its segments.
    Q_EMIT fixture.panel->retentionPicker()->selectionWritten(int(MeetingAudioRetention::none));
    EXPECT_EQ(fixture.storedByAnotherProcess("meetings.audioRetention"),
              QStringLiteral("\"none\""));
    Q_EMIT fixture.panel->reminderPicker()->selectionWritten(5);
    EXPECT_EQ(fixture.storedByAnotherProcess("meetings.calendarReminderMinutes"),
              QStringLiteral("5"));

    fixture.panel->setLevel(SettingsLevel::advanced);
    fixture.toggle("Redukcja echa (eksperymentalna)")->setOn(true);
    EXPECT_EQ(fixture.storedByAnotherProcess("meetings.voiceProcessing"), QStringLiteral("true"));
}

TEST(MeetingsSettingsPanelCalendar, TheStatusLineFollowsTheLinkAndTheAccess)
{
    EXPECT_EQ(MeetingsSettingsPanel::calendarStatusText(CalendarAccess::notDetermined),
              std::nullopt);
    // Full access gives no text from this function, yet the panel does show a line for it once the
    // calendar is on, so that line has to come from elsewhere in the panel.
    EXPECT_EQ(MeetingsSettingsPanel::calendarStatusText(CalendarAccess::fullAccess), std::nullopt);
    EXPECT_EQ(MeetingsSettingsPanel::calendarStatusText(CalendarAccess::writeOnly),
              QStringLiteral("Velmora ma tylko dostęp do zapisu. Włącz pełny dostęp."));
    for (const CalendarAccess refused : {CalendarAccess::denied, CalendarAccess::restricted})
        EXPECT_EQ(MeetingsSettingsPanel::calendarStatusText(refused),
                  QStringLiteral("Brak dostępu do kalendarza. Zezwól w Ustawieniach systemowych."));

    PanelFixture fixture;
    // Undecided and switched on: nothing until the answer, then the refusal.
    fixture.toggle("Kalendarz")->setOn(true);
    EXPECT_EQ(fixture.storedByAnotherProcess("meetings.calendar"), QStringLiteral("true"));
    EXPECT_TRUE(fixture.panel->reminderRow()->isEnabled());
    // The request is made in response to the switch and may arrive later, so the test waits for it
    // before looking for the status line.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return *fixture.requests == 1; }));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fixture.panel->calendarStatus() != nullptr; }));
    EXPECT_EQ(fixture.panel->calendarStatusShown(),
              QStringLiteral("Brak dostępu do kalendarza. Zezwól w Ustawieniach systemowych."));
    // A refusal does not undo the user's choice: the link stays on and the line explains what is
    // missing.
    EXPECT_TRUE(fixture.settings.meetingsCalendar());
    for (auto *button : fixture.panel->calendarStatus()->findChildren<GlassButton *>()) {
        EXPECT_EQ(button->text(), QStringLiteral("Otwórz Ustawienia systemowe"));
        button->click();
    }
    // Also proves there was exactly one button, because the loop above would pass silently with
    // none and would count two clicks with two.
    EXPECT_EQ(fixture.calendarSettingsOpened, 1);

    // Off: no line whatever the access.
    fixture.toggle("Kalendarz")->setOn(false);
    EXPECT_EQ(fixture.panel->calendarStatus(), nullptr);
    EXPECT_FALSE(fixture.panel->reminderRow()->isEnabled());
}

TEST(MeetingsSettingsPanelCalendar, FullAndWriteOnlyAccess)
{
    for (const auto &[access, text, button] :
         {std::tuple{CalendarAccess::fullAccess,
                     QStringLiteral("Velmora widzi kalendarze z Evolution i Kalendarza GNOME. "
                                    "Google lub Outlooka dodasz w Kontach online."),
                     QStringLiteral("Konta online")},
          std::tuple{CalendarAccess::writeOnly,
                     QStringLiteral("Velmora ma tylko dostęp do zapisu. Włącz pełny dostęp."),
                     QStringLiteral("Otwórz Ustawienia systemowe")}}) {
        // The prepared answer is set to the same access, since a request would otherwise turn it
        // into the default refusal.
        PanelFixture fixture(SettingsLevel::basic, access);
        *fixture.afterRequest = access;
        fixture.toggle("Kalendarz")->setOn(true);
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return fixture.panel->calendarStatus() != nullptr; }));
        EXPECT_EQ(fixture.panel->calendarStatusShown(), text);
        const auto buttons = fixture.panel->calendarStatus()->findChildren<GlassButton *>();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons[0]->text(), button);
    }
}

TEST(MeetingsSettingsPanelCalendar, TheReminderSwitchDisablesOnlyThePicker)
{
    PanelFixture fixture;
    // Written through the settings and not through the controls, which shows that the open panel
    // follows changes made elsewhere.
    fixture.settings.setMeetingsCalendar(true);
    fixture.settings.setMeetingsCalendarReminderMinutes(2);
    fixture.settings.setMeetingsCalendarReminder(false);
    // The row has to stay enabled, or the user could not switch the reminder back on. The picker
    // is disabled but still visible and keeps showing the stored 2 minutes.
    EXPECT_TRUE(fixture.panel->reminderRow()->isEnabled());
    EXPECT_FALSE(fixture.panel->reminderPicker()->isEnabled());
    EXPECT_TRUE(fixture.panel->reminderPicker()->isVisible());
    EXPECT_EQ(fixture.panel->reminderPicker()->selection().toInt(), 2);
    EXPECT_EQ(fixture.storedByAnotherProcess("meetings.calendarReminder"), QStringLiteral("false"));
}

// Hosts a single check row whose fake check takes long enough to be observed. The window owns the
// row and is declared after the recorder, so the row goes before the recorder it follows.
struct CheckFixture
{
    CheckFixture(bool preview = false, std::optional<Outcome> previewOutcome = std::nullopt)
    {
        row = new SystemAudioCheckRow(
            recorder,
            [this]() -> QCoro::Task<Outcome> {
                // Counted before the first suspension, so a run is recorded even if its result is
                // never used.
                ++runs;
                // Keeps the row in its busy phase for a while, so a test can look at it or
                // interfere.
                co_await QCoro::sleepFor(std::chrono::milliseconds(150));
                // Reads the fixture after the delay, so the fixture must outlive any check that
                // has started.
                co_return outcome;
            },
            preview, previewOutcome);
        window.resize(800, 200);
        auto *layout = new QVBoxLayout(&window);
        GlassEnvironment::install(&window);
        layout->addWidget(row);
        window.show();
        QCoreApplication::processEvents();
    }
    FakeLiveState recorder;
    Outcome outcome{Outcome::Kind::works, {}};
    int runs = 0;
    QWidget window;
    SystemAudioCheckRow *row;
};

TEST(SystemAudioCheckRowPhases, BadgeAndLineForEachOutcome)
{
    using Kind = Outcome::Kind;
    const struct
    {
        Outcome outcome;
        QString badge;
        QString status;
    } cases[] = {
        {{Kind::works, {}}, "Działa", "Velmora słyszy dźwięk innych aplikacji."},
        {{Kind::noAccess, {}},
         "Brak dostępu",
         "Coś gra, a Velmora słyszy ciszę. Zezwól na nagrywanie dźwięku systemu i sprawdź "
         "ponownie."},
        {{Kind::nothingPlaying, {}}, "", "Puść coś na chwilę (np. film) i sprawdź ponownie."},
        {{Kind::failed, "Nie ma monitora."}, "", "Nie ma monitora."},
    };
    for (const auto &c : cases) {
        CheckFixture fixture;
        EXPECT_EQ(fixture.row->statusText(), QString());
        fixture.outcome = c.outcome;
        // click() runs its handlers before returning, so the busy state can be checked without
        // waiting.
        fixture.row->checkButton()->click();
        EXPECT_EQ(fixture.row->badgeText(), QStringLiteral("busy"));
        EXPECT_EQ(fixture.row->statusText(),
                  QStringLiteral("Słucham dźwięku systemu przez 2 sekundy..."));
        EXPECT_FALSE(fixture.row->checkButton()->isEnabled());
        // A second call during a run must be ignored; the count of 1 after the wait confirms it.
        // The disabled button alone would not show this, because check() can be called directly.
        fixture.row->check();
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return fixture.row->phase().kind == SystemAudioCheckRow::Phase::Kind::done; }));
        EXPECT_EQ(fixture.runs, 1);
        EXPECT_EQ(fixture.row->phase().outcome, c.outcome);
        EXPECT_EQ(fixture.row->badgeText(), c.badge);
        EXPECT_EQ(fixture.row->statusText(), c.status);
        EXPECT_TRUE(fixture.row->checkButton()->isEnabled());
        // Lack of access is the one outcome the user can mend in the system settings, so it alone
        // brings a button.
        const auto buttons = fixture.row->statusLine()->findChildren<GlassButton *>();
        EXPECT_EQ(buttons.size(), c.outcome.kind == Kind::noAccess ? 1 : 0);
    }
}

// A long result wraps over the row's width, not in a column of its own,
// and ends, or the button it may offer ends, where "Sprawdź" ends.
TEST(SystemAudioCheckRowPhases, TheStatusLineRunsTheRowsWidth)
{
    using Kind = Outcome::Kind;
    const Outcome cases[] = {
        {Kind::failed, MeetingAudioError::tap(-50).description()},
        {Kind::noAccess, {}},
    };
    for (const Outcome &outcome : cases) {
        SCOPED_TRACE(int(outcome.kind));
        // Preview mode shows the outcome straight away, so the layout can be measured without
        // running a check.
        CheckFixture fixture(true, outcome);
        SystemAudioCheckRow &row = *fixture.row;
        ASSERT_NE(row.statusLine(), nullptr);
        const auto *line = row.statusLine()->findChild<ToolStatusLine *>();
        ASSERT_NE(line, nullptr);
        const auto *button = row.statusLine()->findChild<GlassButton *>();
        // Right edges are converted to the row's coordinates, because the line and the buttons sit
        // in different parents and their own positions cannot be compared.
        const int lineEnd = line->mapTo(&row, QPoint(line->width(), 0)).x();
        const GlassButton &check = *row.checkButton();
        const int rowEnd = check.mapTo(&row, QPoint(check.width(), 0)).x();
        if (button) {
            EXPECT_EQ(button->mapTo(&row, QPoint(button->width(), 0)).x(), rowEnd);
            // A gap of 10 pixels separates text and button: with the button starting at x = 600,
            // the line has to end at 590.
            EXPECT_EQ(lineEnd + 10, button->mapTo(&row, QPoint(0, 0)).x());
        } else {
            EXPECT_EQ(lineEnd, rowEnd);
        }
        EXPECT_LE(line->label()->visibleLines(line->label()->width()).size(), 2);
    }
}

TEST(SystemAudioCheckRowPhases, NotWhileAMeetingRecords)
{
    CheckFixture fixture;
    fixture.recorder.set([](FakeLiveState &s) {
        s.phaseValue = Phase::recording(QUuid::createUuid(), QDateTime::currentDateTime());
    });
    EXPECT_FALSE(fixture.row->checkButton()->isEnabled());
    EXPECT_EQ(fixture.row->statusText(),
              QStringLiteral("Sprawdzisz po zakończeniu nagrywania spotkania."));
    // Calls the method directly, past the disabled button, to show that the row itself refuses to
    // start while a meeting records.
    fixture.row->check();
    EXPECT_EQ(fixture.row->phase().kind, SystemAudioCheckRow::Phase::Kind::idle);
    fixture.recorder.set([](FakeLiveState &s) { s.phaseValue = Phase::idle(); });
    EXPECT_TRUE(fixture.row->checkButton()->isEnabled());
    EXPECT_EQ(fixture.row->statusText(), QString());

    // A finished result stays while the next meeting records; only the button waits.
    fixture.row->check();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return fixture.row->phase().kind == SystemAudioCheckRow::Phase::Kind::done; }));
    // Finishing a meeting blocks the check just as recording does, although the recorder has left
    // its recording phase.
    fixture.recorder.set(
        [](FakeLiveState &s) { s.phaseValue = Phase::finishing(QUuid::createUuid()); });
    EXPECT_EQ(fixture.row->badgeText(), QStringLiteral("Działa"));
    EXPECT_FALSE(fixture.row->checkButton()->isEnabled());
}

TEST(SystemAudioCheckRowPhases, ThePreviewShowsItsOutcomeAndNeverChecks)
{
    CheckFixture fixture(true, Outcome{Outcome::Kind::noAccess, {}});
    EXPECT_EQ(fixture.row->badgeText(), QStringLiteral("Brak dostępu"));
    fixture.row->checkButton()->click();
    // Longer than the 150 ms of the fake check, so a run started by mistake would have ended and
    // changed the badge to the default outcome's "Działa".
    QTest::qWait(200);
    EXPECT_EQ(fixture.runs, 0);
    EXPECT_EQ(fixture.row->badgeText(), QStringLiteral("Brak dostępu"));
}

TEST(SystemAudioCheckRowPhases, ARowGoneBeforeTheResultDropsIt)
{
    // Created on the heap so that the row can be deleted on its own while the fixture, which the
    // suspended check still uses, stays alive.
    auto *fixture = new CheckFixture;
    fixture->row->check();
    // The check is in its 150 ms sleep at this point. Deleting the row also removes it from the
    // window, so the window will not delete it a second time.
    delete fixture->row;
    // Lets the sleep end and the result arrive with no row left to take it; the fixture may be
    // deleted only after that.
    QTest::qWait(300);
    EXPECT_EQ(fixture->runs, 1);
    delete fixture;
}

} // namespace
