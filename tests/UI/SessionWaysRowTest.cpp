/*
 * Checks that the session row touches the desktop only when it is clicked, and that it leaves out
 * the controls it has no callbacks for. The fixture's gnome43() builds the row's input from
 * lambdas that write what they are asked into the fixture, so a test can compare what happened
 * before and after a click. Those lambdas hold a pointer to the fixture, which therefore has to
 * outlive the rows built from them.
 */
#include "UI/Main/Settings/SessionWaysRow.h"
#include "App/Settings/AppSettings.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/Tools/ToolCaption.h"

#include "support/TestSupport.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

namespace {

struct SessionWaysRowTest : ::testing::Test
{
    TestSupport::ScratchDir dir;
    UserDefaults defaults = UserDefaults::atPath(dir.file(QStringLiteral("settings.json")));
    AppSettings settings{defaults};
    QList<Hotkey> installed;
    bool installs = true;
    std::optional<bool> reader;

    // The result of installBinding is read from installs at the moment of the click, so a test
    // picks success or failure without building another info.
    SessionWaysInfo gnome43()
    {
        SessionWaysInfo info;
        info.wayland = true;
        info.shortcut = QStringLiteral("gnome-custom-shortcut");
        info.typing = QStringLiteral("remote-desktop-portal");
        info.clipboard = QStringLiteral("qt");
        info.bindLines = [](const Hotkey &) {
            return QStringList{QStringLiteral("velmora --dictation toggle")};
        };
        info.installBinding = [this](const Hotkey &hotkey) {
            installed.append(hotkey);
            return installs;
        };
        info.readsKeyboardDevices = [] { return false; };
        info.setReadsKeyboardDevices = [this](bool on) { reader = on; };
        return info;
    }
};

// The desktop's shortcut is added only on the click, for the user's key,
// and the row says whether it worked.
TEST_F(SessionWaysRowTest, TheShortcutIsAddedOnlyWhenTheUserAsks)
{
    const Hotkey chord{Hotkey::Kind::key, 2, Hotkey::control | Hotkey::option};
    settings.setHotkey(chord);
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works);
        installs = works;
        // Both passes record into the same list, so the chord of the first would otherwise still
        // be there when the second checks that showing adds nothing.
        installed.clear();
        SessionWaysRow row(gnome43(), settings);
        EXPECT_TRUE(installed.isEmpty()) << "nothing is added by showing the row";
        auto *install = row.findChild<QAbstractButton *>(QStringLiteral("installShortcut"));
        ASSERT_NE(install, nullptr);
        install->click();
        EXPECT_EQ(installed, QList<Hotkey>{chord});
        auto *outcome = row.findChild<ToolCaption *>(QStringLiteral("installOutcome"));
        ASSERT_NE(outcome, nullptr);
        EXPECT_FALSE(outcome->isHidden());
        // The success text must appear exactly when the callback returned true. The failing pass
        // still needs a visible outcome, only with other words.
        EXPECT_EQ(outcome->text().startsWith(QStringLiteral("Skrót dodany")), works)
            << outcome->text().toStdString();
    }
}

TEST_F(SessionWaysRowTest, TheDeviceReaderIsOffUntilTurnedOnAndSaysWhatItSees)
{
    SessionWaysRow row(gnome43(), settings);
    auto *toggle = row.findChild<GlassToggleRow *>(QStringLiteral("keyboardDevices"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->isOn());
    ASSERT_NE(toggle->subtitleLabel(), nullptr);
    EXPECT_TRUE(toggle->subtitleLabel()->text().contains(
        QStringLiteral("każdy klawisz naciśnięty w każdym programie")));
    // The optional tells "never asked" from "asked to turn off": a plain bool could not show that
    // building the row left the reader alone.
    EXPECT_FALSE(reader.has_value());
    toggle->toggle()->click();
    EXPECT_EQ(reader, true);

    SessionWaysInfo without = gnome43();
    without.installBinding = {};
    // setReadsKeyboardDevices is still set here, so a missing getter is enough to leave the toggle
    // out.
    without.readsKeyboardDevices = {};
    SessionWaysRow plain(without, settings);
    EXPECT_EQ(plain.findChild<QAbstractButton *>(QStringLiteral("installShortcut")), nullptr);
    EXPECT_EQ(plain.findChild<GlassToggleRow *>(QStringLiteral("keyboardDevices")), nullptr);
}

} // namespace
