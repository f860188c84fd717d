// The settings page the application builds, on the test display and sound
// server: its shortcut switches take and release the chords for other
// clients, its microphone row follows the sound server's sources.
#include "App/AppState.h"
#include "App/AppStateOverrides.h"
#include "App/MainPages.h"
#include "App/Settings/AppSettings.h"
#include "Data/Store.h"
#include "Networking/KeyStore.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/Settings/MicrophoneRow.h"
#include "UI/Main/Settings/SettingsView.h"

#include "support/TestSupport.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"
#include <X11/keysym.h>

namespace {

// The variable only has to exist: an empty value or "0" counts as services present too.
bool servicesPresent()
{
    return qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES");
}

// Runs pactl to its end and returns its trimmed standard output, which for load-module is the
// index of the new module. The exit code is not looked at and standard error is not returned, so a
// pactl that cannot start shows up as an empty string. Callers that need a result test for that.
QString pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class SettingsPageDesktopTest : public testing::Test
{
protected:
    // GTEST_SKIP returns from here at once, before any of the pointers is set, and GoogleTest
    // still calls TearDown after a skip. That is why TearDown tests them for null.
    void SetUp() override
    {
        if (!servicesPresent())
            GTEST_SKIP() << "needs scripts/with-test-services";
        // This suite is found by its name, not by a path in the scratch folder. It is emptied here
        // and again in TearDown, so values kept under that name cannot decide how a switch starts.
        defaults = std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.settings-test"));
        defaults->removeAll();
        settings = std::make_unique<AppSettings>(defaults);
        AppStateOverrides overrides;
        overrides.modelContainer = Store::makeInMemoryContainer();
        overrides.dictionaryURL = scratch.file(QStringLiteral("dictionary.json"));
        overrides.autostartFolder = scratch.file(QStringLiteral("autostart"));
        overrides.systemMuteDefaults = defaults;
        overrides.keyStore = KeyStore::inMemory();
        overrides.pinnedAccessibilityTrust = true;
        state = std::make_unique<AppState>(*settings, overrides);
        pages = std::make_unique<MainPages>(*state);
        GlassEnvironment::install(&window);
        // The layout installs itself on the window, which owns it. showPage() relies on
        // window.layout() being there.
        new QVBoxLayout(&window);
    }
    void TearDown() override
    {
        // Services stop before the settings are cleared, so they are not running while the values
        // vanish beneath them.
        if (state)
            state->stopServices();
        if (defaults)
            defaults->removeAll();
    }

    // Builds the page through MainPages, as the application does, and gives nullptr if the result
    // is not a SettingsView. Adding it to the layout makes the window its owner. The events are
    // run so that the rows have their geometry before flip() aims at the centre of a switch.
    SettingsView *showPage()
    {
        auto *page = qobject_cast<SettingsView *>(pages->build(MainSection::ustawienia, router));
        if (!page)
            return nullptr;
        window.layout()->addWidget(page);
        window.resize(900, 1400);
        window.show();
        QCoreApplication::processEvents();
        return page;
    }

    // Clicks the switch and waits for the state's reaction to the change.
    void flip(GlassToggleRow *row)
    {
        // The spy exists before the click, so a signal sent during the click itself is counted.
        QSignalSpy applied(state.get(), &AppState::settingsApplied);
        QTest::mouseClick(row->toggle(), Qt::LeftButton, {}, row->toggle()->rect().center());
        // A failed ASSERT leaves only this helper; the calling test goes on to its next
        // expectation.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return applied.count() > 0; }));
        QCoreApplication::processEvents();
    }

    // Members are destroyed from the bottom up: the window goes first and takes the page with it,
    // then the pages, the state and the settings they were built on.
    TestSupport::ScratchDir scratch;
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainPages> pages;
    SelectedSection selection;
    MainRouter router{selection};
    QWidget window;
};

} // namespace

// A second X client tries to grab each chord. X11 gives a key with its modifiers to one client per
// window, so a refused grab means the application holds it. Each switch starts on: the first flip
// frees its chord, the second takes it back.
TEST_F(SettingsPageDesktopTest, TheShortcutSwitchesReleaseAndTakeTheirChords)
{
    state->startServices();
    SettingsView *page = showPage();
    ASSERT_NE(page, nullptr);
    UserKeyboard other;
    // Control, Mod1 and Mod4 are the Ctrl+Alt+Super of the row titles under the usual modifier
    // mapping.
    const unsigned int chord = ControlMask | Mod1Mask | Mod4Mask;
    const struct
    {
        QString title;
        KeySym key;
    } cases[] = {{QStringLiteral("Popraw zaznaczony tekst: Ctrl+Alt+Super+P"), XK_p},
                 {QStringLiteral("Notatka głosowa: Ctrl+Alt+Super+N"), XK_n}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        GlassToggleRow *row = page->toggle(c.title);
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(other.canGrab(c.key, chord));
        flip(row);
        EXPECT_TRUE(other.canGrab(c.key, chord));
        flip(row);
        EXPECT_FALSE(other.canGrab(c.key, chord));
    }
    // The meeting chord stays with the application throughout.
    EXPECT_FALSE(other.canGrab(XK_m, chord));
}

TEST_F(SettingsPageDesktopTest, TheMicrophoneRowFollowsASourceUnpluggedAndPluggedBack)
{
    // The twin has its own source name but the same description as the harness's microphone, so
    // the menu texts are equal and only the name tells the two apart.
    const QString twin = QStringLiteral("velmora_settings_twin");
    const auto load = [&] {
        return pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                      "source_name=" + twin, "file=" + scratch.file(QStringLiteral("twin.fifo")),
                      QStringLiteral("format=s16le"), QStringLiteral("rate=16000"),
                      QStringLiteral("channels=1"),
                      QStringLiteral("source_properties=device.description=Velmora-Mic")});
    };
    state->startServices();
    QString module = load();
    ASSERT_FALSE(module.isEmpty());
    // The guard holds the module by reference, so it unloads whichever one is loaded when the test
    // ends, also after a failed ASSERT.
    const auto unload = qScopeGuard([&] {
        if (!module.isEmpty())
            pactl({QStringLiteral("unload-module"), module});
    });
    SettingsView *page = showPage();
    ASSERT_NE(page, nullptr);
    MicrophoneRow *row = page->microphoneRow();
    GlassMenuValue *menu = row->menuValue();
    const auto entries = [menu] {
        QStringList texts;
        for (const QAction *action : menu->menu()->actions())
            texts.append(action->text());
        return texts;
    };
    // Both sources of one description are listed.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return entries().count("Velmora-Mic") == 2; }, 10000))
        << entries().join(", ").toStdString();

    settings->setMicSelection(AudioInputSelection::device(twin, QString()));
    EXPECT_EQ(menu->value(), "Velmora-Mic");
    // The exchange empties the variable as the module is unloaded; otherwise the guard would
    // unload the same index again if a later ASSERT ended the test.
    pactl({QStringLiteral("unload-module"), std::exchange(module, QString())});
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return menu->value() == "Zapisany mikrofon (niepodłączony)"; }, 10000));
    const QAction *checked = nullptr;
    for (const QAction *action : menu->menu()->actions()) {
        if (action->isChecked())
            checked = action;
    }
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->text(), "Zapisany mikrofon (niepodłączony)");
    // The fallback is the server's default input, the harness's microphone.
    EXPECT_EQ(row->row()->subtitleLabel()->text(), "Teraz nagrywa: Velmora-Mic");
    // While the saved source is away, triggering the menu's last entry must not write to the
    // settings.
    QSignalSpy writes(settings.get(), &AppSettings::micSelectionChanged);
    menu->menu()->actions().constLast()->trigger();
    EXPECT_EQ(writes.count(), 0);

    // The new module brings back the same source name, so the stored selection matches again with
    // no action by the user. Neither the unplugging nor the return may have rewritten it.
    module = load();
    ASSERT_FALSE(module.isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return menu->value() == "Velmora-Mic"; }, 10000));
    EXPECT_FALSE(entries().contains("Zapisany mikrofon (niepodłączony)"));
    EXPECT_EQ(settings->micSelection(), AudioInputSelection::device(twin, QString()));
}
