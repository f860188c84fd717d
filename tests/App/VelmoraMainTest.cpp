// Runs the built application as its own processes: the command-line modes,
// and the hand-off between two ordinary launches.
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ProcessRunner::Running;

const QString binary = QStringLiteral(VELMORA_BINARY);
// These two lines are how the tests follow a running copy. They are log lines on standard error,
// since standard output stays empty in an ordinary run.
const QString started = QStringLiteral("Velmora started");
const QString forwarded = QStringLiteral("asked to come forward");

// Compared byte for byte with the program's output, so a change to the help text has to be made in
// both places.
const QByteArray usage =
    "Velmora: dictation, meeting notes and voice notes for Linux.\n"
    "\n"
    "Usage:\n"
    "  Velmora              open the app (or bring the running one forward)\n"
    "  Velmora --mcp        read-only MCP server for your AI assistant (stdin/stdout)\n"
    "  Velmora --version    print the version\n"
    "  Velmora --help       print this help\n"
    "  Velmora --dictation  start|stop|toggle (or press|release) the running app's dictation\n"
    "                       note|correction|meeting: its voice-note, fix-selection and meeting "
    "chords\n"
    "\n"
    "More: https://velmora.app\n";

const QByteArray version = QByteArray("Velmora ") + VELMORA_VERSION + "\n";

// Each test gets a fresh runtime folder, so its copies can find each other but not those of
// another test or of the user's desktop. The folder is declared before the environment, whose
// initialiser needs its path.
class VelmoraProcessTest : public ::testing::Test
{
protected:
    TestSupport::ScratchDir runtime;
    QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());
};

struct PrintCase
{
    QStringList arguments;
    QByteArray out;
};

// Help and version are recognised at any position and win over the other arguments shown here,
// even a command such as --check. Help also wins over version in either order: "--version -h"
// prints the usage text, while "file.wav --version x" prints the version.
TEST_F(VelmoraProcessTest, HelpAndVersionPrintAndExitZero)
{
    const PrintCase cases[] = {
        {{"--help"}, usage},
        {{"-h"}, usage},
        {{"--version"}, version},
        {{"--help", "--version"}, usage},
        {{"--version", "-h"}, usage},
        {{"file.wav", "--version", "x"}, version},
        {{"--check", "--help"}, usage},
        {{"--transcribe", "/a.wav", "--help"}, usage},
    };
    for (const PrintCase &c : cases) {
        const auto result = ProcessRunner::run(binary, c.arguments, environment);
        // A process that did not finish has no exit code worth comparing, so the test stops here.
        ASSERT_TRUE(result.finished) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, 0) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.out, c.out) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(VelmoraProcessTest, McpWinsOverHelpAndEndsWhenInputCloses)
{
    // The child's standard input is closed at once: the server starts and
    // stops cleanly without printing anything but replies.
    for (const QStringList &arguments : {QStringList{"--help", "--mcp"}, {"--mcp", "--version"}}) {
        const auto result = ProcessRunner::run(binary, arguments, environment);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, QByteArray());
        // The message is expected on standard error, because standard output belongs to the
        // protocol.
        EXPECT_TRUE(result.err.contains("MCP server stopped: input closed"))
            << result.err.toStdString();
    }
}

TEST_F(VelmoraProcessTest, WithoutADisplayAnOrdinaryRunSaysWhatItNeeds)
{
    QProcessEnvironment bare = environment;
    bare.remove(QStringLiteral("DISPLAY"));
    bare.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With this variable left in place Qt could pick a platform that needs no display, and the run
    // would not meet the missing one.
    bare.remove(QStringLiteral("QT_QPA_PLATFORM"));

    const auto app = ProcessRunner::run(binary, {}, bare);
    ASSERT_TRUE(app.finished);
    EXPECT_EQ(app.exitCode, 2);
    // Exactly one line: Qt's own complaint about its platform plugin, for example, would add more,
    // so the program has to notice the missing display before Qt does.
    EXPECT_EQ(app.err.count('\n'), 1) << app.err.toStdString();
    EXPECT_TRUE(app.err.startsWith("Velmora needs an X11 session (DISPLAY is not set)."))
        << app.err.toStdString();

    // The modes that open no window need no display.
    const auto versionRun = ProcessRunner::run(binary, {QStringLiteral("--version")}, bare);
    EXPECT_EQ(versionRun.exitCode, 0);
    EXPECT_EQ(versionRun.out, version);
    const auto helpRun = ProcessRunner::run(binary, {QStringLiteral("--help")}, bare);
    EXPECT_EQ(helpRun.exitCode, 0);
    EXPECT_EQ(helpRun.out, usage);
    const auto mcp = ProcessRunner::run(binary, {QStringLiteral("--mcp")}, bare);
    EXPECT_EQ(mcp.exitCode, 0);
    EXPECT_TRUE(mcp.err.contains("MCP server stopped: input closed")) << mcp.err.toStdString();
}

// Switches are compared with their case. "--HELP" is therefore no switch, and the launch goes on
// as an ordinary one without printing the usage text.
TEST_F(VelmoraProcessTest, UpperCaseSwitchesOpenTheApplication)
{
    for (const char *argument : {"--HELP", "-H", "--Version", "--MCP"}) {
        // Lives for one turn of the loop only. All copies share a runtime folder, so one still
        // running would be handed the next launch, which would then never report a start.
        Running app(binary, {QString::fromLatin1(argument)}, environment);
        EXPECT_TRUE(app.waitForOutput(started)) << argument << app.err().toStdString();
        EXPECT_EQ(app.out(), QByteArray()) << argument;
    }
}

// A first ordinary copy runs; each case is a second launch.
class HandOffTest : public VelmoraProcessTest
{
protected:
    // Waits until the first copy reports its start; a second launch made earlier might find nobody
    // to hand off to.
    void SetUp() override
    {
        first = std::make_unique<Running>(binary, QStringList{}, environment);
        ASSERT_TRUE(first->waitForOutput(started)) << first->err().toStdString();
    }

    QString firstPid() const { return QString::number(first->pid()); }

    // Created in SetUp rather than with the fixture. As a member of the derived class it is
    // destroyed before the base's runtime folder, so the folder outlives the process that uses it.
    std::unique_ptr<Running> first;
};

TEST_F(HandOffTest, SecondLaunchActivatesTheRunningCopyAndExitsZero)
{
    const auto second = ProcessRunner::run(binary, {}, environment);
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0);
    // The pid in the message shows that the second launch found this very copy.
    EXPECT_TRUE(second.err.contains(
        QStringLiteral("Velmora already runs (pid %1): activating it").arg(firstPid()).toUtf8()))
        << second.err.toStdString();
    EXPECT_FALSE(second.err.contains(started.toUtf8()));
    // The first copy handles the request in its own time, so its line is waited for even though
    // the second has already exited.
    EXPECT_TRUE(first->waitForOutput(forwarded));
}

TEST_F(HandOffTest, SecondLaunchForwardsItsLinksAndFiles)
{
    TestSupport::writeFile(runtime.file("talk.wav"), "RIFF");
    QProcess second;
    second.setProcessEnvironment(environment);
    // The relative name "talk.wav" has meaning only in the second launch's working folder. It must
    // be resolved there, as the first copy runs elsewhere; the log line expected below holds the
    // full file URL.
    second.setWorkingDirectory(runtime.path());
    second.start(binary, {"talk.wav", "velmora://auth/callback?code=s3cret", "missing.wav"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);

    const QString file = QUrl::fromLocalFile(runtime.file("talk.wav")).toString();
    ASSERT_TRUE(first->waitForOutput("asked to open " + file)) << first->err().toStdString();
    ASSERT_TRUE(first->waitForOutput("asked to open velmora://auth/callback"));
    // The link is logged without its query, so the sign-in code does not reach the log. Both lines
    // have arrived by now, so this looks at the complete text about the link.
    EXPECT_FALSE(first->err().contains("s3cret"));
    EXPECT_FALSE(first->err().contains("missing.wav"));
}

TEST_F(HandOffTest, LaunchThatReplacesTheRunningCopyStartsInstead)
{
    // Set after the first copy has started, so only the second sees it. It names the first copy's
    // pid, which takes that copy out of the search; the second finds no other and starts while the
    // first still runs.
    environment.insert("VELMORA_REPLACES_PID", firstPid());
    Running second(binary, {}, environment);
    EXPECT_TRUE(second.waitForOutput(started)) << second.err().toStdString();
    EXPECT_FALSE(first->err().contains(forwarded.toUtf8()));
}

TEST_F(HandOffTest, UnusableReplacedPidCountsAsAbsent)
{
    // None of these reads as a signed 32-bit decimal: 99999999999 is too large and "0x10" is not
    // decimal. The launch then behaves as if the variable were not set and hands off.
    for (const char *value : {"", "12x", " 5", "+", "99999999999", "0x10"}) {
        environment.insert("VELMORA_REPLACES_PID", QString::fromLatin1(value));
        const auto second = ProcessRunner::run(binary, {}, environment);
        ASSERT_TRUE(second.finished) << value;
        EXPECT_EQ(second.exitCode, 0) << value;
        EXPECT_TRUE(second.err.contains("Velmora already runs")) << value;
    }
}

// With a section name the program knows, this is still an ordinary launch. An unknown name is a
// malformed command instead, which the next test covers.
TEST_F(HandOffTest, OpenSectionHandsOffToo)
{
    const auto second = ProcessRunner::run(binary, {"--open-section", "ustawienia"}, environment);
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.err.contains("Velmora already runs"));
}

TEST_F(HandOffTest, DeveloperCommandsNeverHandOff)
{
    // A command runs beside the open application; a malformed one is
    // reported, never taken for an ordinary launch.
    const struct
    {
        QStringList arguments;
        int exitCode;
        // A key expected in the JSON object on standard output: the answer's own "version" for a
        // good command, "usage" for a malformed one.
        const char *key;
    } cases[] = {
        {{"--check"}, 0, "version"},
        {{"--transcribe"}, 2, "usage"},
        {{"--open-section", "settings"}, 2, "usage"},
    };
    for (const auto &c : cases) {
        const auto second = ProcessRunner::run(binary, c.arguments, environment);
        ASSERT_TRUE(second.finished);
        EXPECT_EQ(second.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_FALSE(second.err.contains("Velmora already runs"));
        // Also proves that the output is JSON, since text that cannot be parsed gives an empty
        // object without the key.
        EXPECT_TRUE(QJsonDocument::fromJson(second.out).object().contains(c.key))
            << second.out.toStdString();
    }
    EXPECT_FALSE(first->err().contains(forwarded.toUtf8()));
}

TEST_F(HandOffTest, TestHostNeverHandsOff)
{
    // Only the second process has the variable. The first was started before and would otherwise
    // accept the hand-off.
    environment.insert("VELMORA_TEST_HOST", "1");
    Running second(binary, {}, environment);
    EXPECT_TRUE(second.waitForOutput(started)) << second.err().toStdString();
    EXPECT_FALSE(first->err().contains(forwarded.toUtf8()));
}

TEST_F(VelmoraProcessTest, SocketOfACopyThatDiedDoesNotStopALaunch)
{
    // What a crashed copy leaves behind: its socket file, no process.
    QDir().mkpath(runtime.file("velmora"));
    // The folder gets private permissions, so the leftover socket is the only unusual thing the
    // launch meets.
    QFile::setPermissions(runtime.file("velmora"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The name carries the pid of its owner. 2147483000 fits in 32 bits but lies far above the
    // highest pid Linux gives out, 4194304, so no living process can match it.
    const QString stale = runtime.file("velmora/instance-2147483000.sock");
    TestSupport::writeFile(stale, {});

    Running app(binary, {}, environment);
    EXPECT_TRUE(app.waitForOutput(started)) << app.err().toStdString();
    // The new copy has also cleared the dead one's file by the time it reports its start.
    EXPECT_FALSE(QFile::exists(stale));
}

// The commands' own answers: one that cannot be written (a full disk under
// standard output) fails the command, whatever else it did.
TEST_F(VelmoraProcessTest, AnAnswerThatCannotBeWrittenExitsNonZero)
{
    // The reset command changes settings, so configuration and data are sent to a scratch folder.
    TestSupport::ScratchDir home;
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
    environment.insert(QStringLiteral("VELMORA_DATA_DIR"), home.file(QStringLiteral("data")));
    const QStringList commands[] = {
        {QStringLiteral("--version")},
        {QStringLiteral("--help")},
        {QStringLiteral("--check")},
        {QStringLiteral("--reset-onboarding")},
    };
    for (const QStringList &arguments : commands) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(environment);
        // /dev/full opens normally but fails every write with "no space left". Buffered output may
        // report that only when it is flushed, so a command has to flush and check before it
        // chooses its exit code.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(binary, arguments);
        ASSERT_TRUE(process.waitForFinished(120000));
        // A crash could give a non-zero code as well; this makes sure the program ended by its own
        // decision.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(process.exitCode(), 0);
        // Standard error is still a pipe to the test, so the reason can be read there.
        EXPECT_TRUE(process.readAllStandardError().contains("could not be written"));
    }
}

// The settings folder's disk full: the reset says it failed and the user's
// settings stay byte for byte, with or without a file before.
TEST_F(VelmoraProcessTest, ResetOnboardingOnAFullDiskFailsAndKeepsTheSettings)
{
    WriteFaults::SmallDisk disk(64 * 1024);
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    TestSupport::ScratchDir data;
    // Only the settings folder is on the small disk. The data folder has room, so the failure can
    // come only from writing the settings.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), disk.path());
    environment.insert(QStringLiteral("VELMORA_DATA_DIR"), data.path());
    const QString settings = disk.file(QStringLiteral("Velmora/com.velmora.app.json"));
    ASSERT_TRUE(QDir().mkpath(disk.file(QStringLiteral("Velmora"))));
    // The long value brings the file to over 6000 bytes, so a rewrite cut short by the full disk
    // would show in the comparison with the original.
    const QByteArray mine = QByteArrayLiteral("{\"language\": \"en\", \"sounds\": false, "
                                              "\"onboarding.done\": true, \"ai.model\": \"") +
                            QByteArray(6000, 'm') + "\"}";
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile ? "with a settings file" : "without one");
        QFile::remove(settings);
        // The file is written while there is still room, and the disk is filled afterwards. In the
        // other order this step itself would fail.
        if (withFile)
            TestSupport::writeFile(settings, mine);
        disk.fill(0);
        const auto result =
            ProcessRunner::run(binary, {QStringLiteral("--reset-onboarding")}, environment, 120000);
        // Space is given back before the first ASSERT can leave the test, and the next round needs
        // it too.
        disk.release();
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.exitCode, 1);
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        // A missing "ok" fails here as well, because an undefined JSON value is not equal to
        // false.
        EXPECT_EQ(answer.value(QStringLiteral("ok")), false);
        EXPECT_TRUE(answer.value(QStringLiteral("error"))
                        .toString()
                        .contains(QStringLiteral("No space left")))
            << result.out.toStdString();
        if (withFile) {
            EXPECT_EQ(TestSupport::readFile(settings), mine);
        }
        // The failed write leaves neither a set-aside copy nor a temporary file behind. The
        // temporary names begin with a dot, so they are listed only with QDir::Hidden.
        EXPECT_TRUE(QDir(disk.file(QStringLiteral("Velmora")))
                        .entryList({QStringLiteral("*.damaged-*"), QStringLiteral(".*.tmp-*")},
                                   QDir::Files | QDir::Hidden)
                        .isEmpty());
    }
}

// What stands where the settings file or the dictionary should be: a FIFO
// is refused at once, and a huge setting is not echoed whole by --check.
TEST_F(VelmoraProcessTest, CheckAnswersPromptlyWhateverStandsInTheFilesPlace)
{
    TestSupport::ScratchDir home;
    const QString config = home.file(QStringLiteral("config"));
    const QString data = home.file(QStringLiteral("data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("VELMORA_DATA_DIR"), data);
    // Both folders are made first, because the cases put their files straight at these paths.
    ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/Velmora")));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString settings = config + QStringLiteral("/Velmora/com.velmora.app.json");
    const QString dictionary = data + QStringLiteral("/dictionary.json");

    struct Case
    {
        const char *name;
        // Puts the obstacle in place. It is called only after both paths have been cleared, so
        // each round meets just its own.
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a FIFO as the settings", [&] { TestSupport::makeFifo(settings); }},
        {"a FIFO as the dictionary", [&] { TestSupport::makeFifo(dictionary); }},
        {"a huge setting",
         [&] {
             TestSupport::writeFile(settings,
                                    "{\"ai.model\": \"" + QByteArray(4'000'000, 'm') + "\"}");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settings);
        QFile::remove(dictionary);
        c.make();
        const auto result =
            ProcessRunner::run(binary, {QStringLiteral("--check")}, environment, 120000);
        // The time limit of the run turns a hang into this failure instead of a test that never
        // ends.
        ASSERT_TRUE(result.finished) << "--check never answered";
        // An unusable file does not make the check fail: it still answers and still includes the
        // settings part.
        EXPECT_EQ(result.exitCode, 0);
        const QJsonObject answer = QJsonDocument::fromJson(result.out).object();
        ASSERT_TRUE(answer.contains(QStringLiteral("settings")));
        // The setting is 4,000,000 characters long and the whole answer must stay below 20,000
        // bytes, so the value has to be shortened in it.
        EXPECT_LT(result.out.size(), 20000);
    }
    // This relies on the huge setting being the last case, as its file is the one left at the
    // path. isFile() is false for a FIFO.
    EXPECT_TRUE(QFileInfo(settings).isFile()) << "the huge setting's file is kept";
}

} // namespace
