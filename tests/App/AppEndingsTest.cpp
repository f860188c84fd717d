// How a running copy ends and what it leaves behind: the built program
// ended by signals in the middle of a take, links and files handed over by
// a later launch, and the chords given back to the display.
#include "App/AppSettings.h"
#include "App/AppState.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Networking/KeyStore.h"
#include "Platform/Settings/UserDefaults.h"

#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"
#include <X11/keysym.h>

using namespace std::chrono_literals;
using ProcessRunner::Running;

namespace {

const QString binary = QStringLiteral(VELMORA_BINARY);

bool servicesPresent()
{
    return qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES");
}

// The null sink's mute as the sound server reports it.
std::optional<bool> sinkMuted()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("get-sink-mute"), QStringLiteral("velmora_null")});
    if (!pactl.waitForFinished(10000))
        return std::nullopt;
    const QByteArray out = pactl.readAllStandardOutput();
    if (out.contains("yes"))
        return true;
    if (out.contains("no"))
        return false;
    return std::nullopt;
}

// Keeps the test microphone fed with quiet sound while it lives.
class QuietMicrophone
{
public:
    QuietMicrophone()
        : m_thread([this] {
            const int fd = ::open(qgetenv("VELMORA_TEST_MIC_FIFO").constData(), O_WRONLY);
            const QByteArray chunk(3200, '\0');
            while (fd >= 0 && !m_stop) {
                if (::write(fd, chunk.constData(), size_t(chunk.size())) < 0)
                    break;
                std::this_thread::sleep_for(100ms);
            }
            if (fd >= 0)
                ::close(fd);
        })
    {}
    ~QuietMicrophone()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A copy of the program with its own settings, data and runtime folders.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           scratch.file(QStringLiteral("config")));
        environment.insert(QStringLiteral("VELMORA_DATA_DIR"),
                           scratch.file(QStringLiteral("data")));
    }

    void writeSettings(const QJsonObject &values)
    {
        QDir().mkpath(scratch.file(QStringLiteral("config/Velmora")));
        TestSupport::writeFile(scratch.file(QStringLiteral("config/Velmora/com.velmora.app.json")),
                               QJsonDocument(values).toJson());
    }

    TestSupport::ScratchDir scratch;
    TestSupport::ScratchDir runtime;
    QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());
};

} // namespace

TEST_F(ProgramTest, TestHostStartsNothing)
{
    environment.insert(QStringLiteral("VELMORA_TEST_HOST"), QStringLiteral("1"));
    Running app(binary, {}, environment);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Launched as test host, services off")))
        << app.err().toStdString();
    EXPECT_FALSE(app.err().contains("Global shortcut"));
}

// A voice note is being recorded (and the output muted) when the session
// ends the program.
TEST_F(ProgramTest, SignalsEndATakeCleanly)
{
    if (!servicesPresent())
        GTEST_SKIP() << "needs scripts/with-test-services";
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        // The cloud engine needs no model on disk to start a take.
        writeSettings({{"sttEngine", "elevenLabs"}, {"sounds", false}, {"livePreview", false}});
        const QuietMicrophone microphone;
        Running app(binary, {}, environment);
        ASSERT_TRUE(
            app.waitForOutput(QStringLiteral("Global shortcut Ctrl+Alt+Super+N registered")))
            << app.err().toStdString();
        UserKeyboard keyboard;
        keyboard.chord({XK_Control_L, XK_Alt_L, XK_Super_L, XK_n});
        ASSERT_TRUE(app.waitForOutput(QStringLiteral("System output muted")))
            << app.err().toStdString();
        EXPECT_EQ(sinkMuted(), true);

        ::kill(pid_t(app.pid()), number);
        ASSERT_TRUE(app.waitForExit()) << app.err().toStdString();
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_TRUE(app.err().contains("Dictation aborted by quit")) << app.err().toStdString();
        EXPECT_EQ(sinkMuted(), false);
    }
}

TEST_F(ProgramTest, LaterLaunchHandsItsLinkAndFilesToTheRunningCopy)
{
    const QString a = scratch.file(QStringLiteral("a.wav"));
    const QString b = scratch.file(QStringLiteral("b.mp3"));
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), a,
                           QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
                           QStringLiteral("440")}),
        0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-loglevel"), QStringLiteral("error"),
                                 QStringLiteral("-i"), a, b}),
              0);
    TestSupport::writeFile(scratch.file(QStringLiteral("notes.txt")), "just words");

    Running first(binary, {}, environment);
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Velmora started")))
        << first.err().toStdString();
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Single instance: listening")));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(scratch.path());
    second.start(binary, {QStringLiteral("velmora://account/refresh"), QStringLiteral("a.wav"),
                          QStringLiteral("b.mp3"), QStringLiteral("notes.txt")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(first.waitForOutput(QStringLiteral("File queue: added 2 files, skipped 1")))
        << first.err().toStdString();
    const QString log = QString::fromUtf8(first.err());
    const qsizetype settingsPage = log.indexOf(QStringLiteral("Main window on ustawienia"));
    const qsizetype filePage = log.indexOf(QStringLiteral("Main window on plik"));
    EXPECT_GE(settingsPage, 0);
    EXPECT_GT(filePage, settingsPage);
    EXPECT_EQ(log.count(QStringLiteral("File queue: added")), 1);

    // Both files end as rows (failed here: no speech model on this machine).
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("File b.mp3")));
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("File a.wav")));
    ::kill(pid_t(first.pid()), SIGTERM);
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.exitCode(), 0);
    Database database(Store::openContainer(scratch.file(QStringLiteral("data/Velmora.store"))),
                      nullptr);
    EXPECT_EQ(database.history(QString(), 10).result().size(), 2);
}

// The three chords of the running state are the display's again once the
// services stopped, and so is the right Alt key.
TEST(AppStateDisplayTest, StopGivesTheChordsBackToOtherClients)
{
    if (!servicesPresent())
        GTEST_SKIP() << "needs scripts/with-test-services";
    const TestSupport::ScratchDir scratch;
    auto defaults = std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.chords-test"));
    defaults->removeAll();
    AppSettings settings(defaults);
    AppStateOverrides overrides;
    overrides.modelContainer = Store::makeInMemoryContainer();
    overrides.dictionaryURL = scratch.file(QStringLiteral("dictionary.json"));
    overrides.systemMuteDefaults = defaults;
    overrides.keyStore = KeyStore::inMemory();
    overrides.pinnedAccessibilityTrust = true;
    AppState state(settings, overrides);
    state.startServices();

    UserKeyboard other;
    const unsigned int chord = ControlMask | Mod1Mask | Mod4Mask;
    for (const KeySym key : {XK_m, XK_p, XK_n}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(other.canGrab(key, chord));
    }
    state.stopServices();
    for (const KeySym key : {XK_m, XK_p, XK_n}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(other.canGrab(key, chord));
    }
    EXPECT_TRUE(other.canGrab(XK_Alt_R, AnyModifier));
}
