// The settings page over the application's own login item, updater and
// window presenter, as its builder wires them.
#include "../Audio/FakeAudioServer.h"
#include "DesignPreview/PreviewRunFixture.h"

#include "App/AppState.h"
#include "App/AppUpdater.h"
#include "App/DesignPreview/DesignPreviewTarget.h"
#include "App/LaunchAtLogin.h"
#include "App/MainPages/SettingsPageWiring.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Audio/AudioDevices.h"
#include "Dictation/ToastPresenting.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassSlider.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainView.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Settings/LaunchAtLoginRow.h"
#include "UI/Main/Settings/OnboardingResetRow.h"
#include "UI/Main/Settings/SettingsView.h"
#include "UI/Main/Settings/ToneSliderRow.h"
#include "UI/Main/Settings/UpdatesRow.h"

#include "support/Await.h"
#include "support/SilentToasts.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The login item, updater and presenter are the application's own classes, while sound comes from
// a fake server and every file lies in the scratch folder. The tests reach them through the page's
// rows, then compare the rows with the files and objects behind them.
class SettingsPageWiringTest : public testing::Test
{
protected:
    // Members are initialised in the order of their declaration, not of this list. The location()
    // call is possible before the object is complete because it reads only the scratch folder,
    // which is declared first. The updater gets an empty map, which the version line in the footer
    // later reflects.
    SettingsPageWiringTest()
        : defaults(UserDefaults::atPath(scratch.file("settings.json")))
        , settings(defaults)
        , devices(std::make_shared<FakeAudioServer>(),
                  {[this] { return settings.micSelection(); },
                   [this](const AudioInputSelection &value) { settings.setMicSelection(value); }})
        , presenter(settings)
        , updater(QVariantMap{}, false)
        , login(location())
    {
        GlassEnvironment::install(&window);
        new QVBoxLayout(&window);
    }

    // An installed binary under the home's prefix, in folders with a blank
    // and a percent sign.
    LaunchAtLogin::Location location()
    {
        return {scratch.file("config/autostart/com.velmora.app.desktop"),
                scratch.file("home/.local/opt/My Apps/100% velmora/velmora"), scratch.file("home")};
    }
    QString entry() { return location().entryPath; }

    // Wires a page to the fixture's objects and shows it in the window, which becomes its owner
    // through the layout. The hotkey callback does nothing and the two chords are plain text, so
    // no key is grabbed. The link callback is empty too, so nothing is opened outside the test.
    SettingsView *makePage()
    {
        SettingsPageServices services{devices,
                                      [](std::optional<Hotkey>) {},
                                      QStringLiteral("Ctrl+Alt+Super+P"),
                                      QStringLiteral("Ctrl+Alt+Super+N"),
                                      {defaults, defaults.suiteName(), {"pl-PL"}, "pl", {}, {}},
                                      SettingsPageWiring::loginItem(login),
                                      SettingsPageWiring::updates(updater),
                                      SettingsPageWiring::anchor(presenter),
                                      scratch.path(),
                                      {},
                                      {}};
        auto *page = new SettingsView(
            PageContext{settings, router, toasts, [](const QUrl &) {}, [] {}, false}, services);
        window.layout()->addWidget(page);
        window.resize(900, 1400);
        window.show();
        QCoreApplication::processEvents();
        return page;
    }

    // The tests read the entry and the row as soon as this returns, without waiting, so the login
    // change has to be complete within the click.
    static void click(GlassToggleRow *row)
    {
        QTest::mouseClick(row->toggle(), Qt::LeftButton, {}, row->toggle()->rect().center());
    }

    // The order matters at both ends: settings are built from defaults, and devices, presenter and
    // login from what stands above them. The window is last, so the page in it is destroyed before
    // the objects it refers to.
    TestSupport::ScratchDir scratch;
    UserDefaults defaults;
    AppSettings settings;
    AudioDevices devices;
    WindowPresenter presenter;
    AppUpdater updater;
    LaunchAtLogin login;
    SelectedSection selection;
    MainRouter router{selection};
    SilentToasts toasts;
    QWidget window;
};

} // namespace

// Follows one switch both ways: on writes the desktop entry, off deletes the file instead of
// leaving a disabled one.
TEST_F(SettingsPageWiringTest, TheLoginSwitchWritesAValidEntryAndRemovesIt)
{
    SettingsView *page = makePage();
    GlassToggleRow *row = page->loginRow()->toggleRow();
    EXPECT_FALSE(row->isOn());
    EXPECT_TRUE(row->isEnabled());

    click(row);
    ASSERT_TRUE(QFile::exists(entry()));
    EXPECT_TRUE(row->isOn());
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {entry()});
    // This also fails when desktop-file-validate is not installed, since a process that never
    // started cannot finish.
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    // In the Exec key of a desktop entry a single % begins a field code, so a literal one is
    // doubled: the folder "100% velmora" must appear as "100%% velmora".
    EXPECT_TRUE(TestSupport::readFile(entry()).contains("100%% velmora")) << "the % is escaped";

    click(row);
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_FALSE(row->isOn());
}

TEST_F(SettingsPageWiringTest, AFailedChangeShowsTheErrorUntilALaterSuccess)
{
    // A file where the autostart folder belongs: no write succeeds, even as root.
    TestSupport::writeFile(scratch.file("config/autostart"), "not a folder");
    SettingsView *page = makePage();
    LaunchAtLoginRow *row = page->loginRow();
    click(row->toggleRow());
    // The switch shows what was achieved, not what was clicked: with no entry written it is back
    // to off.
    EXPECT_FALSE(row->toggleRow()->isOn());
    // Has to stop the test when there is no status, because the next lines dereference it.
    ASSERT_TRUE(row->noteLine()->status().has_value());
    EXPECT_EQ(row->noteLine()->status()->tone, InlineStatus::Tone::error);
    EXPECT_EQ(row->noteLine()->status()->text, *login.lastError());

    // With the obstacle gone the folder can be made. The failed attempt left the switch off, so
    // this click asks for on again, and its success clears the note.
    QFile::remove(scratch.file("config/autostart"));
    click(row->toggleRow());
    EXPECT_TRUE(row->toggleRow()->isOn());
    EXPECT_EQ(row->noteLine()->status(), std::nullopt);
}

// An autostart entry with Hidden=true is treated as absent by the desktop. The file still exists
// here, so the row must go by its content.
TEST_F(SettingsPageWiringTest, AnEntryHiddenFromOutsideShowsOffOnTheNextAppearance)
{
    SettingsView *page = makePage();
    click(page->loginRow()->toggleRow());
    ASSERT_TRUE(page->loginRow()->toggleRow()->isOn());
    QByteArray text = TestSupport::readFile(entry());
    text.append("Hidden=true\n");
    TestSupport::writeFile(entry(), text);
    EXPECT_TRUE(page->loginRow()->toggleRow()->isOn()) << "no polling while shown";

    // Hiding and showing the page is what makes the row read the entry again.
    page->hide();
    page->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->loginRow()->toggleRow()->isOn());
}

// The updater was built from an empty map: its row offers no check button, and a question mark
// stands in for the version.
TEST_F(SettingsPageWiringTest, AnUnconfiguredUpdaterShowsTheNoticeAndTheFooterItsVersionLine)
{
    SettingsView *page = makePage();
    EXPECT_EQ(page->updatesRow()->checkButton(), nullptr);
    // No short version in the bundle.
    EXPECT_EQ(page->footer()->versionText(), "Wersja ?");
    EXPECT_EQ(page->footer()->dataLabel()->fullText(), "Dane: " + scratch.path());
}

TEST_F(SettingsPageWiringTest, ThePresentersRequestIsConsumedOnceAndBringsTheBasicLevel)
{
    SettingsView *page = makePage();
    // Starts from the advanced level, so that the move to basic can be seen.
    page->setLevel(SettingsLevel::advanced);
    int changes = 0;
    QObject::connect(&presenter, &WindowPresenter::settingsAnchorChanged, &window,
                     [&] { ++changes; });
    presenter.setSettingsAnchor(SettingsAnchor::account);
    // The level has changed by the time setSettingsAnchor() returns, while the request may be
    // cleared later, hence the wait that follows.
    EXPECT_EQ(page->level(), SettingsLevel::basic);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !presenter.settingsAnchor(); }));
    // Leaves time for a third change to arrive: a request that was set or cleared again would
    // raise the count above 2.
    QTest::qWait(50);
    // Set once, cleared once.
    EXPECT_EQ(changes, 2);
}

// The window's backdrop and glass follow the tone sliders while they move.
TEST(SettingsPagePreviewTest, TheToneSlidersChangeTheWindowBehindThePage)
{
    PreviewRunFixture preview;
    // The run has to succeed first, as the main view and its page are read from the runner
    // afterwards.
    ASSERT_EQ(TestAwait::run(preview.runner.run(DesignPreviewTarget::mainUstawienia)), 0);
    auto *page = qobject_cast<SettingsView *>(preview.runner.mainView()->page());
    ASSERT_NE(page, nullptr);
    page->setLevel(SettingsLevel::advanced);
    QCoreApplication::processEvents();
    // The sidebar: glass over the backdrop, far from the sliders.
    const auto sidebar = [&] {
        // Repaints still in the event queue are handled before the grab, so the picture shows the
        // latest slider value.
        QCoreApplication::processEvents();
        return preview.runner.window()->grab(QRect(0, 0, 200, 600)).toImage();
    };
    // Taken after the change of level, so the slider is the only difference between this picture
    // and the next.
    const QImage before = sidebar();
    // A fraction of 1.0 is the top of the slider's range, which is 40 for the dimming and 50 for
    // the smoke below.
    page->dimSlider()->slider()->setFraction(1.0);
    EXPECT_EQ(preview.state->settings->backgroundDim(), 40);
    const QImage dimmed = sidebar();
    EXPECT_NE(dimmed, before);
    page->smokeSlider()->slider()->setFraction(1.0);
    EXPECT_EQ(preview.state->settings->panelSmoke(), 50);
    // Compared with the dimmed picture, not the first one, so the difference comes from the smoke
    // alone.
    EXPECT_NE(sidebar(), dimmed);
}
