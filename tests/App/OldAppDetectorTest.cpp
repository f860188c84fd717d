/*
 * Checks the detector of running copies of an older application: which processes it lists, how it
 * asks them to quit, and how it notices changes. Most tests start real processes from renamed
 * copies of sleep and read the real process table with a fake identity to watch. A detector that
 * was not started is refreshed by the test until a copy appears; after a quit request it scans
 * again by itself once the re-scan delay has passed. Single parts of the table are replaced where
 * a test needs a stale start time or a copy without a name.
 */
#include "Platform/Desktop/OldAppDetector.h"
#include "Output/AppIdentity.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString fakeID = QStringLiteral("velmora-fake-dictation");

// Real processes under a fake identity: copies of sleep named after it.
class OldAppDetectorTest : public testing::Test
{
protected:
    OldAppDetectorTest()
    {
        LogCapture::clear();
        fake = scratch.file(fakeID);
        other = scratch.file(QStringLiteral("velmora-other-tool"));
        QFile::copy(QStringLiteral("/bin/sleep"), fake);
        QFile::copy(QStringLiteral("/bin/sleep"), other);
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::ExeOwner);
        QFile::setPermissions(other, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~OldAppDetectorTest() override
    {
        // Killed outright, as one copy ignores SIGTERM, and waited for, so that no copy lives on
        // to be listed in the next test.
        for (auto &process : processes) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // The reference stays valid when later launches grow the vector, since the vector holds
    // pointers. A copy sleeps for 600 seconds, longer than the waits in these tests, so it does
    // not end on its own.
    QProcess &launch(const QString &program, bool ignoresTerm = false)
    {
        auto process = std::make_unique<QProcess>();
        // The program is the argument after the script, which the shell sees as $0. With exec the
        // copy replaces the shell and keeps its pid, so processId() is the pid to look for.
        if (ignoresTerm) {
            // An ignored signal stays ignored across exec.
            process->start(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec \"$0\" 600"), program});
        } else {
            process->start(program, {QStringLiteral("600")});
        }
        EXPECT_TRUE(process->waitForStarted(10000));
        processes.push_back(std::move(process));
        return *processes.back();
    }
    OldAppDetector::System system(const QString &watched = fakeID)
    {
        OldAppDetector::System table = OldAppDetector::processTable(watched);
        // A known delay, so the tests can tell how long to wait for the scan after a quit request.
        table.rescanDelay = std::chrono::milliseconds(1000);
        return table;
    }
    static bool lists(const OldAppDetector &detector, qint64 pid)
    {
        const auto &apps = detector.running();
        return std::any_of(apps.begin(), apps.end(),
                           [pid](const auto &app) { return app.pid == pid; });
    }
    // The exec of the shell above takes a moment.
    bool waitListed(OldAppDetector &detector, qint64 pid)
    {
        // Refreshes on every try, because the detectors passed here are not started and would not
        // scan again by themselves.
        return TestSupport::waitUntil(
            [&] {
                detector.refresh();
                return lists(detector, pid);
            },
            30000);
    }

    TestSupport::ScratchDir scratch;
    QString fake;
    QString other;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(OldAppDetectorTest, NothingRunningListsNothing)
{
    OldAppDetector detector(system());
    EXPECT_TRUE(detector.running().isEmpty());
    EXPECT_EQ(detector.oldAppName(), std::nullopt);
}

TEST_F(OldAppDetectorTest, ListedCopiesGetSIGTERMAndLeaveTheListOneSecondLater)
{
    QProcess &first = launch(fake);
    QProcess &second = launch(fake);
    QProcess &bystander = launch(other);
    OldAppDetector detector(system());
    ASSERT_TRUE(waitListed(detector, first.processId()));
    ASSERT_TRUE(waitListed(detector, second.processId()));
    EXPECT_FALSE(lists(detector, bystander.processId()));
    EXPECT_EQ(detector.oldAppName(), fakeID);
    // Connected after both copies are listed, so it counts just the changes that follow the quit
    // request.
    QSignalSpy changed(&detector, &OldAppDetector::runningChanged);

    const LogCapture log;
    detector.quitOldApps();
    // One log line for each of the two copies; the bystander gets none.
    EXPECT_EQ(LogCapture::count(QStringLiteral("Asking ") + fakeID + QStringLiteral(" to quit")),
              2);
    ASSERT_TRUE(first.waitForFinished(30000));
    ASSERT_TRUE(second.waitForFinished(30000));
    // QProcess reports a process ended by a signal as a crash, while a sleep that ran out would
    // exit normally.
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit) << "ended by the signal";
    // The re-scan comes on its own, without a call from the interface.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return detector.running().isEmpty(); }, 30000));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(bystander.state(), QProcess::Running) << "another identity is never signalled";
}

TEST_F(OldAppDetectorTest, ACopyIgnoringSIGTERMStaysListed)
{
    QProcess &stubborn = launch(fake, true);
    OldAppDetector detector(system());
    ASSERT_TRUE(waitListed(detector, stubborn.processId()));
    detector.quitOldApps();
    // Well past the re-scan.
    TestSupport::waitUntil([] { return false; }, 2500);
    // The request alone does not take a copy off the list; the re-scan finds it alive and it
    // stays.
    EXPECT_TRUE(lists(detector, stubborn.processId()));
    EXPECT_EQ(stubborn.state(), QProcess::Running);
}

TEST_F(OldAppDetectorTest, AReusedPidIsNeverSignalled)
{
    QProcess &copy = launch(fake);
    OldAppDetector::System table = system();
    QList<qint64> signalled;
    // Notes the pid instead of sending a signal and reports success, so a wrong request would show
    // in the list and leave the copy running.
    table.terminate = [&](qint64 pid) {
        signalled << pid;
        return true;
    };
    // The list as it was before the pid changed hands: an older start time.
    const auto scan = table.scan;
    // Shifts the start time in every scan, so the listed one never matches that of the live
    // process: a copy started at 5000 is listed with 4999. The pid is the same, and the differing
    // time has to be enough to hold the signal back.
    table.scan = [scan] {
        QList<OldAppDetector::RunningApp> apps = scan();
        for (auto &app : apps)
            app.startTime -= 1;
        return apps;
    };
    OldAppDetector detector(table);
    ASSERT_TRUE(waitListed(detector, copy.processId()));
    detector.quitOldApps();
    EXPECT_TRUE(signalled.isEmpty());
    EXPECT_EQ(copy.state(), QProcess::Running);
}

TEST_F(OldAppDetectorTest, OwnIdentityIsNeverListedEvenWhenWatched)
{
    QProcess &copy = launch(fake);
    // The identity of the test program itself, so the watched name matches a process that is
    // surely running.
    const QString own = AppIdentity::ofProcess(QCoreApplication::applicationPid()).id;
    OldAppDetector watchingSelf(system(own));
    EXPECT_FALSE(lists(watchingSelf, QCoreApplication::applicationPid()));
    EXPECT_TRUE(watchingSelf.running().isEmpty());
    OldAppDetector watchingFake(system());
    // The same kind of scan does find the copy, so the empty list above comes from leaving out the
    // own process.
    ASSERT_TRUE(waitListed(watchingFake, copy.processId()));
    // An empty identity to watch matches nothing, even with a copy running.
    OldAppDetector unconfigured(system(QString()));
    unconfigured.refresh();
    EXPECT_TRUE(unconfigured.running().isEmpty());
}

TEST_F(OldAppDetectorTest, StartedDetectorNoticesLaunchesByItself)
{
    OldAppDetector::System table = system();
    // A short interval, so that launches and exits are noticed soon by polling alone; this test
    // never calls refresh().
    table.pollInterval = std::chrono::milliseconds(100);
    OldAppDetector detector(table);
    detector.start();
    // A second start is allowed and leaves the detector running.
    detector.start();
    EXPECT_TRUE(detector.isStarted());
    QProcess &copy = launch(fake);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return lists(detector, copy.processId()); }, 30000));
    copy.kill();
    copy.waitForFinished(10000);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return detector.running().isEmpty(); }, 30000));
}

TEST(OldAppDetectorName, CopyWithoutNameHasNoOldAppName)
{
    // A table made by hand with one entry whose name is empty. It counts as running without a
    // refresh() call first, but the name comes back as nullopt and not as an empty string.
    OldAppDetector detector(
        {[] {
             return QList<OldAppDetector::RunningApp>{{42, {}, QStringLiteral("x"), 1}};
         },
         [](qint64) { return true; },
         std::chrono::milliseconds(1000),
         std::chrono::milliseconds(5000),
         {}});
    EXPECT_TRUE(detector.isRunning());
    EXPECT_EQ(detector.oldAppName(), std::nullopt);
}

TEST(OldAppDetectorStat, StartTimeReadsPastAParenthesisedName)
{
    // In /proc the process name stands in parentheses before the start time and may itself hold
    // spaces or parentheses, so fields cannot simply be counted from the start of the line.
    const auto own = OldAppDetector::startTime(QCoreApplication::applicationPid());
    ASSERT_TRUE(own.has_value());
    EXPECT_GT(*own, 0u);
    // No process has a negative pid, so there is no start time to give, and the answer is nullopt
    // rather than 0.
    EXPECT_EQ(OldAppDetector::startTime(-1), std::nullopt);
}

} // namespace
