#include "App/AppState.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Dictation/DictationController.h"
#include "Learning/LearningStore.h"
#include "Networking/KeyStore.h"
#include "Platform/Desktop/DictationBus.h"
#include "Platform/Desktop/GnomeCustomShortcut.h"
#include "Platform/Portal/RemoteDesktopPortal.h"
#include "Platform/Session/SessionProbe.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionPanel.h"
#include "UI/Correction/ManualCorrection.h"
#include "UI/Main/Settings/SessionWaysRow.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/ToastCenter.h"

#include "DictationTestApp.h"
#include "WaylandDictationSteps.h"
#include "support/ListeningRouter.h"
#include "support/LogCapture.h"
#include "support/MutterKeyboard.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"
#include "support/WaylandField.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using TestSupport::waitUntil;

// Dictation in a headless GNOME session (scripts/test-gnome-session): the
// shell's own shortcut handling, the desktop portal with GNOME's backend and
// its dialog, and a native Wayland GTK field of another process.
namespace {

const QString spokenText = QStringLiteral("  yyy dzień   dobry  ");
const QString pastedText = QStringLiteral("Dzień dobry ");
const QString usersClipboard = QStringLiteral("schowek użytkownika");
// Ctrl+Alt+D as the user's dictation key: GNOME binds no modifier alone.
const Hotkey chordHotkey{Hotkey::Kind::key, 2, Hotkey::control | Hotkey::option};
const QList<quint32> chordKeys{29, 56, 32}; // evdev: left Ctrl, left Alt, D
constexpr quint32 shift = 42;

QByteArray tone()
{
    QByteArray audio;
    for (int i = 0; i < 16000 * 12 / 10; ++i) {
        const auto sample = qint16(12000 * std::sin(2 * M_PI * 440 * i / 16000.0));
        audio.append(reinterpret_cast<const char *>(&sample), 2);
    }
    return audio + QByteArray(9600, '\0');
}

int gnomeVersion()
{
    return qEnvironmentVariable("VELMORA_TEST_GNOME").section(QLatin1Char('.'), 0, 0).toInt();
}

bool setGnomeLayout(const QString &layout)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"),
                  {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.input-sources"),
                   QStringLiteral("sources"), QStringLiteral("[('xkb', '%1')]").arg(layout)});
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

// The program's desktop entry, where an installed copy has it: the portal
// knows a program outside a sandbox by it (GNOME 48 refuses global
// shortcuts to one it cannot name).
bool installDesktopEntry()
{
    QFile entry(QStringLiteral(VELMORA_DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = entry.readAll();
    const qsizetype exec = text.indexOf("\nExec=");
    const qsizetype end = text.indexOf('\n', exec + 1);
    text.replace(exec + 1, end - exec - 1, "Exec=" + QByteArray(VELMORA_BINARY) + " %U");
    const QString folder =
        qEnvironmentVariable("VELMORA_TEST_GNOME_DATA") + QStringLiteral("/applications");
    QFile installed(folder + QStringLiteral("/com.velmora.app.desktop"));
    if (installed.exists())
        return true;
    if (!QDir().mkpath(folder) || !installed.open(QIODevice::WriteOnly) ||
        installed.write(text) != text.size())
        return false;
    installed.close();
    // The portal's index of entries sees a new one a moment later, and a
    // program it could not name once stays unnamed on that connection.
    QTest::qWait(2000);
    return true;
}

// The user answering the desktop's remote-desktop dialog.
class PortalDialogAnswer
{
public:
    explicit PortalDialogAnswer(const QString &answer)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(VELMORA_PORTAL_DIALOG), answer});
    }
    ~PortalDialogAnswer()
    {
        if (!m_process.waitForFinished(100))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool answered()
    {
        return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 40000) &&
               m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

class GnomeDictationTest : public ::testing::Test
{
protected:
    // The shell's keyboard layout the test starts on.
    virtual QString layout() const { return QStringLiteral("us"); }

    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_GNOME"))
            GTEST_SKIP() << "needs scripts/test-gnome-session";
        // The program and the desktop share the user's settings folder:
        // GNOME's settings are read from each reader's own.
        qputenv("XDG_CONFIG_HOME", qgetenv("VELMORA_TEST_GNOME_CONFIG"));
        ASSERT_TRUE(installDesktopEntry());
        // Each test starts with the desktop asking.
        UserDefaults::standard().remove(QString::fromLatin1(RemoteDesktopPortal::restoreTokenKey));
        ASSERT_TRUE(setGnomeLayout(layout()));
        GnomeCustomShortcut().remove();
        // A headless shell's seat has no keyboard until a key of one is
        // pressed: without it no Wayland program gets the keyboard, nor the
        // clipboard.
        ASSERT_TRUE(user.isReady());
        ASSERT_TRUE(user.chord({shift}));
        ASSERT_TRUE(field.start());
        ASSERT_TRUE(waitUntil([&] { return field.hasFocus(); }, 10000));
        // The user's own copy, made in the field's program.
        field.copy(usersClipboard);
        ASSERT_TRUE(waitUntil([&] { return field.clipboard() == usersClipboard; }, 10000));
    }

    void TearDown() override
    {
        if (state)
            state->stopServices();
        state.reset();
        GnomeCustomShortcut().remove();
    }

    void start(std::optional<SessionOffer> offer = std::nullopt)
    {
        defaults = std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.gnome-e2e"));
        defaults->removeAll();
        settings = std::make_unique<AppSettings>(defaults);
        DictationTestApp::quietCloudSettings(*settings);
        settings->setHotkey(chordHotkey);
        AppStateOverrides overrides = DictationTestApp::scratchOverrides(scratch, defaults);
        overrides.keyStore = KeyStore::inMemory();
        overrides.router = router;
        overrides.sessionOffer = std::move(offer);
        state = std::make_unique<AppState>(*settings, overrides);
        state->startServices();
        if (!std::exchange(busServing, true)) {
            ASSERT_TRUE(bus.registerOnBus());
        }
        QObject::connect(&bus, &DictationBusService::commandReceived, state.get(),
                         [this](DictationCommand command) { state->runDictationCommand(command); });
    }

    // Starts the program and answers the desktop's remote-desktop dialog
    // with `answer`; from GNOME 48 also the global shortcuts' with Add,
    // which the desktop shows at this program's first bind only. Returns
    // once the session has started or been refused: GNOME 48's portal
    // backend dies when a session is closed while its start is still
    // answering, and the next test's session then finds none.
    void startAnswering(const QString &answer)
    {
        PortalDialogAnswer dialog(answer);
        std::optional<PortalDialogAnswer> shortcuts;
        if (gnomeVersion() >= 48)
            shortcuts.emplace(QStringLiteral("add"));
        start();
        ASSERT_TRUE(dialog.answered());
        const QString outcome = answer == QLatin1String("cancel")
                                    ? QStringLiteral("refused or failed")
                                    : QStringLiteral("Remote desktop session started");
        ASSERT_TRUE(waitUntil([&] { return log.contains(outcome); }, 10000))
            << outcome.toStdString();
    }
    void expectPastedAndRestored()
    {
        EXPECT_TRUE(field.waitForText(pastedText, 20000)) << field.text().toStdString();
        EXPECT_TRUE(waitUntil([&] { return field.clipboard() == usersClipboard; }, 10000))
            << field.clipboard().toStdString();
        expectOneTake();
    }

    // The custom shortcut as the settings' button adds it, running the
    // velmora program: this test program stands where velmora would.
    void installShortcut()
    {
        ASSERT_TRUE(state->sessionWaysInfo().installBinding);
        ASSERT_TRUE(state->sessionWaysInfo().installBinding(settings->hotkey()));
        // The settings service writes a moment after it answered.
        std::optional<GnomeCustomShortcut::Entry> installed;
        ASSERT_TRUE(waitUntil(
            [&] {
                installed = GnomeCustomShortcut().current();
                return installed.has_value();
            },
            5000));
        EXPECT_EQ(installed->binding, QStringLiteral("<Control><Alt>d"));
        ASSERT_EQ(installed->command,
                  GnomeCustomShortcut::dictationCommand(QCoreApplication::applicationFilePath()));
        ASSERT_TRUE(GnomeCustomShortcut().install(
            {installed->name, GnomeCustomShortcut::dictationCommand(QStringLiteral(VELMORA_BINARY)),
             installed->binding}));
        // The settings daemon takes a change a moment later.
        QTest::qWait(1000);
    }

    bool waitForRecording()
    {
        return waitUntil([&] { return state->recorderPanel().isVisible(); }, 10000);
    }
    void speak()
    {
        const TestSupport::MicrophonePlayer microphone(tone());
        ASSERT_TRUE(waitUntil([&] { return microphone.done(); }, 20000));
    }
    void expectOneTake()
    {
        ASSERT_TRUE(waitUntil(
            [&] { return state->database().history(QString(), 10).result().size() == 1; }, 10000));
    }
    void toggleFromTheCommandLine()
    {
        // Detached: the answer needs this process's event loop.
        QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                                {QStringLiteral("--dictation"), QStringLiteral("toggle")});
    }
    void expectLeftOnTheClipboard()
    {
        QString seen;
        ASSERT_TRUE(waitUntil(
            [&] {
                seen = field.clipboard();
                return seen == pastedText;
            },
            20000))
            << seen.toStdString();
        ASSERT_TRUE(waitUntil([&] { return state->toasts().current().has_value(); }, 5000));
        EXPECT_EQ(state->toasts().current()->message,
                  QStringLiteral("Skopiowano - naciśnij Ctrl+V"));
        EXPECT_TRUE(field.text().isEmpty()) << field.text().toStdString();
        expectOneTake();
    }

    bool learned(const QString &misheard, const QString &correct) const
    {
        return WaylandDictationSteps::learned(*state, misheard, correct);
    }
    bool waitForFront(qint64 pid) const { return WaylandDictationSteps::waitForFront(*state, pid); }
    bool clipboardIsTheUsers()
    {
        return waitUntil([&] { return field.clipboard() == usersClipboard; }, 10000);
    }

    LogCapture log;
    MutterKeyboard user;
    TestSupport::ScratchDir scratch;
    WaylandField field;
    DictationBusService bus;
    bool busServing = false;
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<ListeningRouter> router = std::make_shared<ListeningRouter>(spokenText);
    std::unique_ptr<AppState> state;
};

class GnomeLayoutTest : public GnomeDictationTest, public ::testing::WithParamInterface<QString>
{};

// GNOME 48 and later: the GlobalShortcuts portal reports press and release.
class GnomeGlobalShortcutsTest : public GnomeDictationTest
{
protected:
    void SetUp() override
    {
        GnomeDictationTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (gnomeVersion() < 48)
            GTEST_SKIP() << "GNOME has the GlobalShortcuts portal from 48";
        startAnswering(QStringLiteral("share"));
        ASSERT_TRUE(waitUntil(
            [&] { return log.contains(QStringLiteral("Global shortcuts bound")); }, 10000));
    }
    // The chord's keys pressed in order, or released in reverse.
    bool press(bool down)
    {
        QList<quint32> keys = chordKeys;
        if (!down)
            std::reverse(keys.begin(), keys.end());
        for (const quint32 code : keys)
            if (!user.post(code, down))
                return false;
        return true;
    }
};

class GnomeGlobalShortcutsLayoutTest : public GnomeGlobalShortcutsTest,
                                       public ::testing::WithParamInterface<QString>
{
protected:
    QString layout() const override { return GetParam(); }
};

} // namespace

TEST_F(GnomeDictationTest, SessionWaysAreWhatTheShellOffers)
{
    startAnswering(QStringLiteral("share"));
    const SessionWays &ways = state->sessionWays();
    if (gnomeVersion() >= 48) {
        EXPECT_EQ(ways.shortcut.id, QStringLiteral("global-shortcuts-portal"));
        EXPECT_EQ(ways.clipboard.id, QStringLiteral("clipboard-portal"));
    } else {
        // No global shortcuts and no clipboard portal before GNOME 48.
        EXPECT_EQ(ways.shortcut.id, QStringLiteral("gnome-custom-shortcut"));
        EXPECT_EQ(ways.clipboard.id, QStringLiteral("qt"));
    }
    EXPECT_EQ(ways.typing.id, QStringLiteral("remote-desktop-portal"));
    // The shell's own global tells the probe to ask GNOME's settings.
    EXPECT_TRUE(SessionProbe::probe().gnomeCustomShortcuts);
}

TEST_P(GnomeLayoutTest, TappingTheCustomShortcutTwicePastesTheTakeIntoTheField)
{
    if (gnomeVersion() >= 48)
        GTEST_SKIP() << "the custom shortcut is GNOME 43 to 47's way";
    ASSERT_TRUE(setGnomeLayout(GetParam()));
    startAnswering(QStringLiteral("share"));
    // The shell's layout is XWayland's too: the program reads it there.
    if (GetParam() == QStringLiteral("pl")) {
        EXPECT_TRUE(log.contains(QStringLiteral("Right Alt is AltGr")));
    }
    installShortcut();
    ASSERT_TRUE(user.chord(chordKeys));
    ASSERT_TRUE(waitForRecording());
    speak();
    // Released long ago, the take still records: the shortcut reports presses only.
    EXPECT_EQ(state->dictation().phase(), DictationPhase::recording);
    ASSERT_TRUE(user.chord(chordKeys));
    expectPastedAndRestored();
}

INSTANTIATE_TEST_SUITE_P(Layouts, GnomeLayoutTest,
                         ::testing::Values(QStringLiteral("us"), QStringLiteral("pl")),
                         [](const auto &info) { return info.param.toStdString(); });

TEST_F(GnomeDictationTest, RefusedRemoteDesktopLeavesTheTakeOnTheClipboardAndSaysSo)
{
    startAnswering(QStringLiteral("cancel"));
    toggleFromTheCommandLine();
    ASSERT_TRUE(waitForRecording());
    speak();
    toggleFromTheCommandLine();
    expectLeftOnTheClipboard();
}

TEST_F(GnomeDictationTest, MissingRemoteDesktopLeavesTheTakeOnTheClipboardAndSaysSo)
{
    SessionOffer offer = SessionProbe::probe();
    offer.portals.remove(QStringLiteral("org.freedesktop.portal.RemoteDesktop"));
    start(offer);
    ASSERT_EQ(state->sessionWays().typing.id, QStringLiteral("none"));
    toggleFromTheCommandLine();
    ASSERT_TRUE(waitForRecording());
    speak();
    toggleFromTheCommandLine();
    expectLeftOnTheClipboard();
}

// The selection of the GTK field is read over the accessibility bus, and
// the fix typed through the remote-desktop session over it.
TEST_F(GnomeDictationTest, TheFixReplacesTheSelectedWordAndIsLearned)
{
    const QString sentence = QStringLiteral("Spotkanie z firmą akme jutro");
    field.insert(sentence);
    ASSERT_TRUE(field.waitForText(sentence));
    startAnswering(QStringLiteral("share"));
    ASSERT_TRUE(waitForFront(field.pid()));
    const int at = int(sentence.indexOf(QStringLiteral("akme")));
    field.select(at, at + 4);
    QTest::qWait(300); // the field has taken the selection
    // As the desktop's shortcut for the correction chord runs it.
    QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--dictation"), QStringLiteral("correction")});
    ASSERT_TRUE(waitUntil([&] { return state->manualCorrection().panel() != nullptr; }, 10000));
    CorrectionModel &model = state->manualCorrection().panel()->model();
    EXPECT_EQ(model.original(), QStringLiteral("akme"));
    // Not by a copy: the copy road would pass as well.
    EXPECT_TRUE(log.contains(QStringLiteral("Fix selection: read over the accessibility bus")));
    model.setText(QStringLiteral("Acme"));
    model.onSubmit();
    EXPECT_TRUE(field.waitForText(QStringLiteral("Spotkanie z firmą Acme jutro"), 20000))
        << field.text().toStdString();
    EXPECT_TRUE(clipboardIsTheUsers()) << field.clipboard().toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return learned(QStringLiteral("akme"), QStringLiteral("Acme")); }, 10000));
}

// The pasted field is followed over the accessibility bus: a word the user
// retypes over its selection is learned once the user goes on elsewhere.
TEST_F(GnomeDictationTest, AWordRetypedInThePastedTextIsLearned)
{
    router->spokenText = QStringLiteral("Spotkanie z firmą akme jutro");
    startAnswering(QStringLiteral("share"));
    ASSERT_TRUE(waitForFront(field.pid()));
    toggleFromTheCommandLine();
    ASSERT_TRUE(waitForRecording());
    speak();
    toggleFromTheCommandLine();
    // The user goes on in another program: the watch ends and reports.
    WaylandField other;
    ASSERT_NO_FATAL_FAILURE(WaylandDictationSteps::retypeThenLeave(
        *state, field, other, QStringLiteral("Spotkanie z firmą akme jutro "),
        QStringLiteral("akme"), QStringLiteral("Acme")));
    EXPECT_TRUE(
        waitUntil([&] { return learned(QStringLiteral("akme"), QStringLiteral("Acme")); }, 30000));
    EXPECT_TRUE(clipboardIsTheUsers()) << field.clipboard().toStdString();
}

TEST_F(GnomeGlobalShortcutsTest, HoldingTheChordRecordsUntilItsRelease)
{
    ASSERT_TRUE(press(true));
    ASSERT_TRUE(waitForRecording());
    speak();
    ASSERT_TRUE(press(false));
    expectPastedAndRestored();
}

TEST_P(GnomeGlobalShortcutsLayoutTest, TappingTheChordTwiceRunsATake)
{
    // The shell's layout is XWayland's too: the program reads it there.
    if (GetParam() == QStringLiteral("pl")) {
        EXPECT_TRUE(log.contains(QStringLiteral("Right Alt is AltGr")));
    }
    ASSERT_TRUE(user.chord(chordKeys));
    ASSERT_TRUE(waitForRecording());
    speak();
    EXPECT_EQ(state->dictation().phase(), DictationPhase::recording);
    ASSERT_TRUE(user.chord(chordKeys));
    expectPastedAndRestored();
}

INSTANTIATE_TEST_SUITE_P(Layouts, GnomeGlobalShortcutsLayoutTest,
                         ::testing::Values(QStringLiteral("us"), QStringLiteral("pl")),
                         [](const auto &info) { return info.param.toStdString(); });

TEST_F(GnomeGlobalShortcutsTest, TheKeptGrantTypesAtTheNextStartWithoutAsking)
{
    ASSERT_TRUE(UserDefaults::standard()
                    .string(QString::fromLatin1(RemoteDesktopPortal::restoreTokenKey))
                    .has_value());
    state->stopServices();
    state.reset();
    log.clear();
    // No one answers a dialog now.
    start();
    ASSERT_TRUE(waitUntil(
        [&] { return log.contains(QStringLiteral("Remote desktop session started")); }, 10000));
    toggleFromTheCommandLine();
    ASSERT_TRUE(waitForRecording());
    speak();
    toggleFromTheCommandLine();
    expectPastedAndRestored();
}
