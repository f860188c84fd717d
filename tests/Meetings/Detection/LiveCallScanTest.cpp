// The call scan's desktop side: the identity it gives a process, and a
// browser's tabs read over the accessibility bus from a real Qt window.
#include "Platform/Desktop/LiveCallScan.h"
#include "Platform/Accessibility/AtspiWindows.h"
#include "Platform/Accessibility/AtspiWorker.h"

#include "support/Await.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Check = BrowserCallWindows::Check;
using TestSupport::ScratchDir;
using TestSupport::writeFile;

QByteArray menuEntry(const QByteArray &name, const QByteArray &exec)
{
    // Holds just the keys that a menu entry needs here; Exec is what ties an entry to an
    // executable.
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n";
}

// Builds a small process folder and a menu folder on disk and asks for the identity of each
// process. The snap's menu entry is called firefox_firefox, yet the expected identity is the
// executable's plain name, firefox, which is one the catalog knows.
TEST(LiveCallScanIdentity, TheDesktopsIdUnlessOnlyTheExecutableNamesACallApp)
{
    ScratchDir dir;
    const QString applications = dir.file("applications");
    writeFile(applications + "/us.zoom.Zoom.desktop", menuEntry("Zoom", "/usr/bin/zoom %U"));
    writeFile(applications + "/firefox_firefox.desktop", menuEntry("Firefox", "/snap/bin/firefox"));
    writeFile(applications + "/org.gnome.gedit.desktop", menuEntry("Text Editor", "gedit"));
    const auto entries = AppIdentity::DesktopEntries::fromFolders({applications});
    const QString proc = dir.file("proc");
    const auto process = [&](int pid, const QString &exe) {
        const QString folder = proc + '/' + QString::number(pid);
        QDir().mkpath(folder);
        // The same process name everywhere, so none of the expected identities can come from it.
        writeFile(folder + "/comm", "comm\n");
        // The link's target need not exist, since the text of the link is what matters. Linux adds
        // " (deleted)" to it when the executable of a running process was removed or replaced, as
        // an update does; process 102 covers that.
        QFile::link(exe, folder + "/exe");
    };
    process(100, "/opt/zoom/zoom");
    process(101, "/snap/firefox/4336/usr/lib/firefox/firefox");
    process(102, "/snap/firefox/4336/usr/lib/firefox/firefox (deleted)");
    process(103, "/app/slack/slack");
    // The path of the executable is one inside the sandbox, so the Flatpak id is expected from the
    // scope name, without the app-flatpak- prefix and the trailing number.
    writeFile(proc + "/103/cgroup", "0::/user.slice/app-flatpak-com.slack.Slack-4821.scope\n");
    process(104, "/usr/bin/gedit");

    struct Case
    {
        int pid;
        QString expected;
    };
    // Process 105 has no folder at all and must give an empty identity.
    const Case cases[] = {
        {100, "us.zoom.Zoom"},    {101, "firefox"},         {102, "firefox"},
        {103, "com.slack.Slack"}, {104, "org.gnome.gedit"}, {105, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pid);
        EXPECT_EQ(LiveCallScan::identity(c.pid, entries, proc), c.expected);
    }
}

// A Qt window whose tab bar holds `tabs`, in a process of its own.
class TabWindow
{
public:
    explicit TabWindow(const QStringList &tabs)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A platform chosen for the test run itself, such as offscreen, would otherwise be
        // inherited by the child.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(VELMORA_QT_TABS), tabs);
    }
    ~TabWindow()
    {
        // Closing the channel gives the child end-of-file on its standard input, its cue to leave.
        // If it has not gone after 10 s it is killed, and the last wait collects it before the
        // QProcess is destroyed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }

    // Waits up to 30 s for the child's first line and returns the process id in it: "READY 4321"
    // gives 4321. A timeout or a different first line gives nothing.
    std::optional<qint64> waitReady()
    {
        QByteArray out;
        const bool ready = TestSupport::waitUntil(
            [&] {
                m_process.waitForReadyRead(20);
                // Output is collected over the rounds because the line may arrive in pieces.
                out += m_process.readAllStandardOutput();
                return out.contains('\n');
            },
            30000);
        if (!ready || !out.startsWith("READY "))
            return std::nullopt;
        return out.mid(6).trimmed().toLongLong();
    }

private:
    QProcess m_process;
};

class BrowserTabsOnTheBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so the bodies may rely on the
        // bus being there.
        if (qEnvironmentVariableIsEmpty("VELMORA_TEST_ACCESSIBILITY"))
            GTEST_SKIP() << "needs the accessibility bus of scripts/with-test-services";
        ASSERT_TRUE(worker->isAvailable());
    }

    std::optional<Check> check(qint64 pid)
    {
        return TestAwait::run(AtspiWindows::check(*worker, {pid}, 10s));
    }
    // The first answer once the window's tree is on the bus: unknown until
    // the toolkit has registered there.
    std::optional<Check> settled(const std::function<std::optional<Check>()> &read)
    {
        std::optional<Check> answer;
        // If the answer never settles, the last one read is returned, and the caller's comparison
        // then fails with that value.
        TestSupport::waitUntil(
            [&] {
                answer = read();
                return answer && *answer != Check::unknown;
            },
            30000);
        return answer;
    }

    std::shared_ptr<AtspiWorker> worker = std::make_shared<AtspiWorker>();
};

TEST_F(BrowserTabsOnTheBus, AMeetTabIsACallAndAnInboxTabAloneIsNot)
{
    struct Case
    {
        const char *name;
        QStringList tabs;
        Check expected;
    };
    const Case cases[] = {
        {"a Meet tab beside the inbox",
         {QStringLiteral("Odebrane (3) - Poczta"), QStringLiteral("Weekly sync - Meet")},
         Check::call},
        {"the inbox alone", {QStringLiteral("Odebrane (3) - Poczta")}, Check::noCall},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The window lives for one case: its process is ended before the next case opens another.
        TabWindow window(c.tabs);
        const std::optional<qint64> pid = window.waitReady();
        ASSERT_TRUE(pid);
        EXPECT_EQ(settled([&] { return check(*pid); }), c.expected);
    }
    // No application of that process on the bus: unknown, never noCall.
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForStarted(10000));
    // Read before the process finishes, because QProcess reports 0 as the id of a process that has
    // ended.
    const qint64 gonePid = gone.processId();
    gone.waitForFinished(10000);
    EXPECT_EQ(check(gonePid), Check::unknown);
}

TEST_F(BrowserTabsOnTheBus, TheScanReadsTheTabsFromItsOwnThread)
{
    TabWindow window({QStringLiteral("Weekly sync - Meet")});
    const std::optional<qint64> pid = window.waitReady();
    ASSERT_TRUE(pid);
    const auto system = LiveCallScan::system(nullptr, worker);
    EXPECT_TRUE(system->trusted());
    // No process runs under this browser's ids: the given process stands in.
    const QString owner = QStringLiteral("company.thebrowser.Browser");
    ASSERT_TRUE(LiveCallScan::processesOf(owner).isEmpty());
    // The window's own title names no call: only its tab does.
    EXPECT_EQ(settled([&] {
                  // This thread blocks until the check is done, so the check must not depend on
                  // this thread's event loop; if it did, the test would hang here. Waiting also
                  // keeps the objects captured by reference alive.
                  QFuture<Check> scan =
                      QtConcurrent::run([&] { return system->checkWindows(owner, *pid); });
                  scan.waitForFinished();
                  return std::optional<Check>(scan.result());
              }),
              Check::call);
}

} // namespace
