#include "App/AppState.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Dictation/DictationController.h"
#include "Networking/KeyStore.h"
#include "Output/TextOutput.h"
#include "Platform/Desktop/DictationBus.h"
#include "Platform/Session/NoTyping.h"
#include "Platform/Wayland/SwayBinding.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandKeymap.h"
#include "Platform/Wayland/WlrVirtualKeyboard.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/ToastCenter.h"

#include "support/ListeningRouter.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"
#include "support/WaylandField.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using TestSupport::waitUntil;

namespace {

const QString spokenText = QStringLiteral("  yyy dzień   dobry  ");
const QString pastedText = QStringLiteral("Dzień dobry ");
const QString usersClipboard = QStringLiteral("schowek użytkownika");
constexpr quint32 rightAlt = 108;

// 1.2 s of a loud tone and 0.3 s of quiet, as the microphone's raw format:
// the stand-in router hears any take louder than silence.
QByteArray tone()
{
    QByteArray audio;
    for (int i = 0; i < 16000 * 12 / 10; ++i) {
        const auto sample = qint16(12000 * std::sin(2 * M_PI * 440 * i / 16000.0));
        audio.append(reinterpret_cast<const char *>(&sample), 2);
    }
    return audio + QByteArray(9600, '\0');
}

// The compositor runs its binds' commands as its own user, who may not be
// the session bus's (a root run starts it as nobody): its binds write the
// command's words to a pipe, and this process runs `velmora` with them, as
// the bind would have.
class BindRelay
{
public:
    BindRelay()
    {
        // In /tmp, not the run's private TMPDIR: the compositor's binds run
        // as its own user (nobody, under root), who cannot pass through that.
        m_dir = QStringLiteral("/tmp/velmora-binds-%1").arg(getpid());
        QDir().mkpath(m_dir);
        ::chmod(QFile::encodeName(m_dir).constData(), 0777);
        const QByteArray fifo = QFile::encodeName(m_dir + QStringLiteral("/words"));
        ::mkfifo(fifo.constData(), 0666);
        ::chmod(fifo.constData(), 0666);
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n# relay the bind's words\nshift\necho \"$*\" >" + fifo + "\n");
        script.close();
        ::chmod(QFile::encodeName(program()).constData(), 0755);
        m_fd = ::open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { relay(); });
    }
    ~BindRelay()
    {
        m_notifier.reset();
        ::close(m_fd);
        QDir(m_dir).removeRecursively();
    }

    // What the binds run in place of `velmora`: the first word stands where
    // the program's own name would.
    QString program() const { return m_dir + QStringLiteral("/relay"); }
    QStringList ran() const { return m_ran; }

private:
    void relay()
    {
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (const QByteArray &line : QByteArray(buffer, n).split('\n')) {
            if (line.isEmpty())
                continue;
            const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '));
            m_ran.append(words.join(QLatin1Char(' ')));
            // Detached: the answer needs this process's event loop.
            QProcess::startDetached(QStringLiteral(VELMORA_BINARY), words);
        }
    }

    QString m_dir;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QStringList m_ran;
};

class WaylandDictationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SWAY"))
            GTEST_SKIP() << "needs scripts/with-test-services --sway";
        ASSERT_TRUE(field.start());
        ASSERT_TRUE(WaylandClipboard::copy(usersClipboard.toUtf8()));
    }

    void TearDown() override
    {
        if (state)
            state->stopServices();
        state.reset();
        swaymsg({QStringLiteral("unbindsym"), QStringLiteral("Alt_R")});
        swaymsg(
            {QStringLiteral("unbindsym"), QStringLiteral("--release"), QStringLiteral("Alt_R")});
    }

    void start(std::optional<SessionOffer> offer = std::nullopt)
    {
        defaults = std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.wayland-e2e"));
        defaults->removeAll();
        settings = std::make_unique<AppSettings>(defaults);
        settings->setSttEngine(STTEngine::elevenLabs);
        settings->setLivePreview(false);
        settings->setSounds(false);
        AppStateOverrides overrides;
        overrides.modelContainer =
            Store::openContainer(scratch.file(QStringLiteral("Velmora.store")));
        overrides.searchIndexURL = scratch.file(QStringLiteral("Search.sqlite"));
        overrides.dictionaryURL = scratch.file(QStringLiteral("dictionary.json"));
        overrides.systemMuteDefaults = defaults;
        overrides.keyStore = KeyStore::inMemory();
        overrides.router = router;
        overrides.sessionOffer = std::move(offer);
        state = std::make_unique<AppState>(*settings, overrides);
        state->startServices();
        ASSERT_TRUE(bus.registerOnBus());
        QObject::connect(&bus, &DictationBusService::commandReceived, state.get(),
                         [this](DictationCommand command) { state->runDictationCommand(command); });
    }

    // The binds the settings show, made in the compositor (through the relay).
    void bindAsTheSettingsSay()
    {
        const ShortcutBinding *binding = state->shortcutBinding();
        ASSERT_NE(binding, nullptr);
        ASSERT_TRUE(binding->reportsRelease());
        const QStringList shown = binding->lines(settings->hotkey());
        const QStringList relayed =
            SwayBinding(WaylandKeymap::fromDefaults(), relay.program() + QStringLiteral(" velmora"))
                .lines(settings->hotkey());
        ASSERT_EQ(shown.size(), relayed.size());
        for (qsizetype i = 0; i < shown.size(); ++i) {
            ASSERT_EQ(QString(relayed[i])
                          .replace(relay.program() + QStringLiteral(" velmora"),
                                   QStringLiteral("velmora")),
                      shown[i]);
            ASSERT_TRUE(swaymsg({relayed[i]})) << relayed[i].toStdString();
        }
    }

    static bool swaymsg(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("swaymsg"), arguments);
        return process.waitForFinished(5000) && process.exitCode() == 0;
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
    void expectPastedAndRestored()
    {
        EXPECT_TRUE(field.waitForText(pastedText, 20000)) << field.text().toStdString();
        EXPECT_TRUE(
            waitUntil([&] { return WaylandClipboard::paste() == usersClipboard.toUtf8(); }, 10000));
        ASSERT_TRUE(waitUntil(
            [&] { return state->database().history(QString(), 10).result().size() == 1; }, 10000));
    }

    TestSupport::ScratchDir scratch;
    WaylandField field;
    BindRelay relay;
    DictationBusService bus;
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<ListeningRouter> router = std::make_shared<ListeningRouter>(spokenText);
    std::unique_ptr<AppState> state;
};

// The user's keyboard: a virtual one of its own on the seat.
std::unique_ptr<WlrVirtualKeyboard> usersKeyboard()
{
    return std::make_unique<WlrVirtualKeyboard>(
        WaylandConnection::open(qEnvironmentVariable("WAYLAND_DISPLAY")),
        WaylandKeymap::fromDefaults());
}

} // namespace

TEST_F(WaylandDictationTest, SessionWaysAreTheCompositorsOwn)
{
    start();
    EXPECT_EQ(state->sessionWays().shortcut.id, QStringLiteral("sway-binds"));
    EXPECT_EQ(state->sessionWays().typing.id, QStringLiteral("wlr-virtual-keyboard"));
    EXPECT_EQ(state->sessionWays().clipboard.id, QStringLiteral("wlr-data-control"));
}

TEST_F(WaylandDictationTest, HoldingTheBoundKeyRecordsUntilItsRelease)
{
    start();
    bindAsTheSettingsSay();
    const std::unique_ptr<WlrVirtualKeyboard> user = usersKeyboard();
    ASSERT_TRUE(user->post(rightAlt, true));
    ASSERT_TRUE(waitForRecording());
    speak();
    ASSERT_TRUE(user->post(rightAlt, false));
    expectPastedAndRestored();
    EXPECT_EQ(relay.ran(), (QStringList{QStringLiteral("--dictation press"),
                                        QStringLiteral("--dictation release")}));
}

TEST_F(WaylandDictationTest, TappingTheBoundKeyTogglesTheTake)
{
    start();
    bindAsTheSettingsSay();
    const std::unique_ptr<WlrVirtualKeyboard> user = usersKeyboard();
    ASSERT_TRUE(user->post(rightAlt, true));
    ASSERT_TRUE(user->post(rightAlt, false));
    ASSERT_TRUE(waitForRecording());
    speak();
    // Released long ago, the take still records.
    EXPECT_EQ(state->dictation().phase(), DictationPhase::recording);
    ASSERT_TRUE(user->post(rightAlt, true));
    ASSERT_TRUE(user->post(rightAlt, false));
    expectPastedAndRestored();
}

TEST_F(WaylandDictationTest, CommandLineStartAndStopRunATake)
{
    start();
    // Detached: the answer needs this process's event loop.
    QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--dictation"), QStringLiteral("start")});
    ASSERT_TRUE(waitForRecording());
    speak();
    QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--dictation"), QStringLiteral("stop")});
    expectPastedAndRestored();
}

TEST_F(WaylandDictationTest, NoWayToTypeLeavesTheTakeOnTheClipboardAndSaysSo)
{
    SessionOffer offer;
    offer.wayland = true;
    offer.waylandGlobals = {QStringLiteral("zwlr_data_control_manager_v1")};
    start(offer);
    ASSERT_EQ(state->sessionWays().typing.id, QStringLiteral("none"));
    QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--dictation"), QStringLiteral("toggle")});
    ASSERT_TRUE(waitForRecording());
    speak();
    QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--dictation"), QStringLiteral("toggle")});
    ASSERT_TRUE(waitUntil([&] { return WaylandClipboard::paste() == pastedText.toUtf8(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return state->toasts().current().has_value(); }, 5000));
    EXPECT_EQ(state->toasts().current()->message, QStringLiteral("Skopiowano - naciśnij Ctrl+V"));
    EXPECT_TRUE(field.text().isEmpty());
    // The take is kept.
    ASSERT_TRUE(waitUntil(
        [&] { return state->database().history(QString(), 10).result().size() == 1; }, 10000));
}
