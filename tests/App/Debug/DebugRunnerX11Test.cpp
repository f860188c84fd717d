// The developer commands that need the desktop, run as processes on the test
// display with its sound server and accessibility bus: the widget demo, the
// accessibility probe and watch-paste.
#include "../../Learning/FieldWindow.h"
#include "support/AccessibilityBus.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Starts the application binary as separate processes and judges them from outside: by their
// standard output, by the X window tree and by the text that ends up in a field of another
// process. The fixture gives each test its own directories and environment, which a test may
// extend before it launches anything. Commands run alongside the test, so checks poll growing
// output or window state under a time limit. Tests that use a text field first wait for the window
// manager and for the field to be ready.
const QString binary = QStringLiteral(VELMORA_BINARY);

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Blocks for up to 10 seconds and returns standard output alone; a program that cannot start
// yields an empty array.
QByteArray output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

// The compact JSON lines a command printed so far.
QList<QJsonObject> lines(const QByteArray &out)
{
    QList<QJsonObject> objects;
    for (const QByteArray &line : out.split('\n')) {
        // Output read while the command is still writing may end in half a line; asking for both
        // braces leaves that piece out, along with log lines and JSON indented over several lines.
        if (line.startsWith('{') && line.endsWith('}'))
            objects.append(QJsonDocument::fromJson(line).object());
    }
    return objects;
}

class DebugRunnerDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves SetUp at once, and the test body does not run.
        if (qEnvironmentVariableIsEmpty("VELMORA_TEST_SERVICES"))
            GTEST_SKIP() << "needs scripts/with-test-services";
        // With no platform forced, Qt picks its plugin from the session, so windows appear on the
        // test display where xwininfo can find them.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("VELMORA_DATA_DIR"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.file("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.file("data"));
    }

    // The desktop's accessibility switch on, whatever an earlier test left.
    const TestSupport::AccessibilityBusSwitch accessibilityOn{true};
    TestSupport::ScratchDir scratch;
    TestSupport::ScratchDir runtime;
    // Must stay declared after runtime, since members are initialised in order and this one uses
    // its path.
    QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());
};

TEST_F(DebugRunnerDesktop, WidgetDemoShowsItsPanelUntilASignalEndsIt)
{
    // Through a shell, which reports a death by signal as 128 + its number.
    const QString pidFile = scratch.file("pid");
    QProcess shell;
    shell.setProcessEnvironment(environment);
    // The arguments after the script become $0 (the binary) and $1 (the pid file), so paths need
    // no escaping inside it. The demo runs in the background because $! is then its own pid, not
    // the shell's, and wait hands its exit status to the echo.
    shell.start("/bin/sh", {"-c",
                            "\"$0\" --show-widget transcribing & echo $! > \"$1\"; wait $!; "
                            "echo \"status=$?\"",
                            binary, pidFile});
    ASSERT_TRUE(shell.waitForStarted());
    QByteArray out;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            shell.waitForReadyRead(100);
            // Each read drains the buffer, so the pieces are added up until the closing brace of
            // the report has come.
            out += shell.readAllStandardOutput();
            return out.contains("}\n");
        },
        30000))
        << shell.readAllStandardError().toStdString();
    EXPECT_EQ(out, QByteArray("{\n    \"ok\": true,\n    \"widget\": \"transcribing\"\n}\n"));

    // The panel is on screen; no other window of it is.
    QByteArray tree;
    // The report may be printed before the panel reaches the X server, hence the polling; the last
    // tree is kept for the checks below.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            tree = output("xwininfo", {"-root", "-tree"});
            return tree.contains("\"recorderPanel\"");
        },
        10000));
    const QRegularExpression panelLine(QStringLiteral("(0x[0-9a-f]+) \"recorderPanel\""));
    const QString panel = panelLine.match(QString::fromUtf8(tree)).captured(1);
    ASSERT_FALSE(panel.isEmpty());
    // The tree also lists windows that are not mapped, so being listed does not prove the panel is
    // visible.
    EXPECT_TRUE(output("xwininfo", {"-id", panel}).contains("Map State: IsViewable"));
    EXPECT_FALSE(tree.contains("\"main\""));
    // A demo records nothing.
    EXPECT_EQ(output("pactl", {"list", "short", "source-outputs"}), QByteArray());

    const qint64 pid = TestSupport::readFile(pidFile).trimmed().toLongLong();
    // An empty or unreadable pid file converts to 0, and kill with 0 would signal the test's own
    // process group.
    ASSERT_GT(pid, 0);
    // The demo has to outlive this pause: had it ended by itself, the status below would not be
    // that of the signal.
    QTest::qWait(500);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(shell.waitForFinished(10000));
    out += shell.readAllStandardOutput();
    // SIGTERM is 15, so the shell reports 128 + 15 = 143; a demo that caught the signal and exited
    // normally would give status=0.
    EXPECT_TRUE(out.endsWith("status=143\n")) << out.toStdString();
}

TEST_F(DebugRunnerDesktop, ProbeFollowsTheFocusedFieldAndNeverReadsAPassword)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_TEST_ACCESSIBILITY"))
        GTEST_SKIP() << "needs the accessibility bus of scripts/with-test-services";
    ASSERT_TRUE(WindowManager::waitUntilManaging());
    QString text;
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("słowo %1, ").arg(i);
    // Ten pieces of 9 characters and ten of 10 make 190, well over the 80 characters of the tail,
    // so a tail holding the whole text would be noticed.
    ASSERT_GT(text.size(), 120);
    FieldWindow field(Toolkit::gtk, QStringLiteral("text"), text);
    const std::optional<qint64> fieldPid = field.waitReady();
    ASSERT_TRUE(fieldPid);

    ProcessRunner::Running probe(binary, {"--ax-probe", "--show-text"}, environment);
    QList<QJsonObject> seen;
    const auto snapshotOf = [&seen](qint64 length) {
        for (const QJsonObject &line : seen) {
            // A line without a length counts as 0 and cannot match 190. The length is in UTF-16
            // units, where ł is one, not in UTF-8 bytes.
            if (line.value("length").toInteger() == length)
                return line;
        }
        return QJsonObject();
    };
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            seen = lines(probe.out());
            return !snapshotOf(text.size()).isEmpty();
        },
        30000))
        << probe.out().toStdString() << probe.err().toStdString();
    EXPECT_EQ(seen.first(), (QJsonObject{{"probe", "started"}, {"showText", true}}));
    qsizetype manual = 0;
    for (const QJsonObject &line : seen) {
        if (line.contains("manualAccessibility")) {
            ++manual;
            EXPECT_EQ(line.value("manualAccessibility"), QJsonValue(true));
            // QJsonObject returns its keys sorted, so this list is alphabetical and also rules out
            // further keys.
            EXPECT_EQ(line.keys(), (QStringList{"bundleID", "manualAccessibility"}));
        }
    }
    EXPECT_EQ(manual, 1);
    const QJsonObject snapshot = snapshotOf(text.size());
    EXPECT_EQ(snapshot.value("secure"), QJsonValue(false));
    EXPECT_EQ(snapshot.value("readable"), QJsonValue(true));
    EXPECT_EQ(snapshot.value("tail"), QJsonValue(text.right(80)));
    EXPECT_FALSE(snapshot.value("time").toString().isEmpty());

    // A password field of another process: secure, unread, without a tail.
    FieldWindow secret(Toolkit::gtk, QStringLiteral("password"), u8("tajne hasło"));
    ASSERT_TRUE(secret.waitReady());
    QJsonObject secure;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            for (const QJsonObject &line : lines(probe.out())) {
                if (line.value("secure").toBool())
                    secure = line;
            }
            return !secure.isEmpty();
        },
        30000))
        << probe.out().toStdString();
    EXPECT_EQ(secure.value("readable"), QJsonValue(false));
    EXPECT_FALSE(secure.contains("tail"));
    // Searches the whole output, not just the secure line, as --show-text lets the probe print the
    // text of ordinary fields.
    EXPECT_FALSE(probe.out().contains(u8("tajne").toUtf8()));
    // One manual line per application.
    qsizetype manualLines = 0;
    for (const QJsonObject &line : lines(probe.out()))
        manualLines += line.contains("manualAccessibility") ? 1 : 0;
    // One for the text field's process and one for the password field's.
    EXPECT_EQ(manualLines, 2);
}

TEST_F(DebugRunnerDesktop, WatchPastePastesFollowsTheEditAndReportsWhatWasLearned)
{
    if (qEnvironmentVariableIsEmpty("VELMORA_TEST_ACCESSIBILITY"))
        GTEST_SKIP() << "needs the accessibility bus of scripts/with-test-services";
    ASSERT_TRUE(WindowManager::waitUntilManaging());
    FieldWindow field(Toolkit::gtk, QStringLiteral("text"));
    ASSERT_TRUE(field.waitReady());
    field.focus();
    // The paste goes to whatever holds the focus, so the command may start only once the field has
    // it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return field.hasFocus(); }, 30000));
    // The watch tells when it follows the paste.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("com.velmora.app.learning.debug=true"));

    const QString pasted = u8("Spotkanie z firmą akme jutro");
    ProcessRunner::Running watch(binary, {"--watch-paste", pasted}, environment);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return watch.out().contains("\"pasted\""); }, 30000))
        << watch.err().toStdString();
    EXPECT_TRUE(watch.out().startsWith("{\"pasted\":true,\"watching\":true}\n"))
        << watch.out().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return field.text() == pasted; }, 10000));

    // The correction has to wait for this message; an edit made before the watch follows the field
    // could go unnoticed.
    ASSERT_TRUE(watch.waitForOutput(QStringLiteral("Watching a paste"), 30000))
        << watch.err().toStdString();
    // Inserting over the selection replaces just that word, giving "Spotkanie z firmą Acme jutro".
    field.select(pasted, u8("akme"));
    field.insert(u8("Acme"));
    QString fixed = pasted;
    fixed.replace(u8("akme"), u8("Acme"));
    // The edit must have arrived before the focus leaves, because leaving closes the watch.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return field.text() == fixed; }, 10000));
    field.focusOther(); // leaving the field ends the watch
    ASSERT_TRUE(watch.waitForExit(60000)) << watch.err().toStdString();
    EXPECT_EQ(watch.exitCode(), 0);
    const QByteArray out = watch.out();
    // Skips the first line, already checked above, and parses all the rest as one document, so the
    // report may span several lines.
    const QJsonObject report = QJsonDocument::fromJson(out.mid(out.indexOf('\n') + 1)).object();
    EXPECT_EQ(report.keys(), (QStringList{"candidates", "learned", "styleSamples"}));
    QStringList pairs;
    // The pair may stand in either list: the test does not fix whether one correction is learned
    // at once or stays a candidate.
    for (const char *list : {"candidates", "learned"}) {
        for (const QJsonValue &entry : report.value(QLatin1String(list)).toArray())
            pairs.append(entry["misheard"].toString() + "->" + entry["correct"].toString());
    }
    EXPECT_TRUE(pairs.contains(u8("akme->Acme"))) << out.toStdString() << watch.err().toStdString();
}

TEST_F(DebugRunnerDesktop, WatchPasteRefusesBesideTheRunningApplication)
{
    ASSERT_TRUE(WindowManager::waitUntilManaging());
    ProcessRunner::Running app(binary, {}, environment);
    // The refusal depends on a running instance, so the second command waits until the first has
    // reported its start.
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Velmora started"))) << app.err().toStdString();
    FieldWindow field(Toolkit::gtk, QStringLiteral("text"));
    ASSERT_TRUE(field.waitReady());
    const auto result = ProcessRunner::run(binary, {"--watch-paste", "tekst"}, environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(QJsonDocument::fromJson(result.out)
                    .object()
                    .value("error")
                    .toString()
                    .contains("Velmora is running"))
        << result.out.toStdString();
    // Gives a late paste a second to show up before the field is checked for being empty.
    QTest::qWait(1000);
    EXPECT_EQ(field.text(), QString()); // nothing was pasted
}

} // namespace
