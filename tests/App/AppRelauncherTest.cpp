#include "App/AppRelauncher.h"
#include "App/Debug/DebugCommand.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(AppRelauncherTest, NewCopyLearnsWhichProcessItReplacesAndThisCopyQuits)
{
    TestSupport::ScratchDir scratch;
    const QString marker = scratch.file("replaces");
    ASSERT_TRUE(AppRelauncher::relaunch(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("echo \"$VELMORA_REPLACES_PID\" > '%1'").arg(marker)}));

    // The quit arrives through the event loop; a stuck loop fails the test.
    QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    ASSERT_TRUE(
        TestSupport::waitUntil([&] { return !TestSupport::readFile(marker).isEmpty(); }, 30000));
    EXPECT_EQ(TestSupport::readFile(marker).trimmed(),
              QByteArray::number(QCoreApplication::applicationPid()));
}

// After a language relaunch the new copy opens on the page the user was on.
TEST(AppRelauncherTest, TheNewCopyIsToldThePageToOpenOn)
{
    for (const MainSection section : allCases<MainSection>()) {
        const auto command = DebugCommand::parse(QStringList{QStringLiteral("velmora")} +
                                                 AppRelauncher::openingOn(section));
        ASSERT_TRUE(command) << rawValue(section).toStdString();
        ASSERT_TRUE(command->is<DebugCommand::OpenSection>());
        EXPECT_EQ(std::get<DebugCommand::OpenSection>(command->value).section, section);
    }
}

TEST(AppRelauncherTest, CopyThatCannotStartKeepsThisOneRunning)
{
    EXPECT_FALSE(AppRelauncher::relaunch(QStringLiteral("/nonexistent/velmora"), {}));
    // Zero-time timers fire in order: a quit queued by the failed relaunch
    // would end the loop before this one does.
    QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7);
}

// The main window hides on a close request, which cancels a quit(): the
// old copy must still end, after its loop's normal way out, while the new
// one it started runs on.
TEST(AppRelauncherTest, BannerRelaunchEndsTheOldCopyAndTheNewOneRuns)
{
    TestSupport::ScratchDir scratch;
    QProcess old;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_PROBE_DIR"), scratch.path());
    environment.remove(QStringLiteral("VELMORA_REPLACES_PID"));
    old.setProcessEnvironment(environment);
    old.start(QStringLiteral(VELMORA_RELAUNCH_PROBE), {});
    ASSERT_TRUE(old.waitForStarted(10000));
    const qint64 oldPid = old.processId();

    const QString replacement = scratch.file(QStringLiteral("replacement"));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !TestSupport::readFile(replacement).isEmpty(); }, 60000));
    const QList<QByteArray> ids = TestSupport::readFile(replacement).split(' ');
    ASSERT_EQ(ids.size(), 2);
    const pid_t newPid = pid_t(ids[0].toLongLong());
    EXPECT_EQ(ids[1].toLongLong(), oldPid) << "the new copy knows which one it replaces";

    // It may be over already: waiting for the file ran the event loop.
    EXPECT_TRUE(TestSupport::waitUntil([&] { return old.state() == QProcess::NotRunning; }, 30000))
        << "the old copy is gone";
    EXPECT_EQ(old.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(old.exitCode(), 0);
    EXPECT_EQ(TestSupport::readFile(scratch.file(QStringLiteral("stopped"))),
              QByteArray::number(oldPid));
    if (old.state() != QProcess::NotRunning) {
        old.kill();
        old.waitForFinished(5000);
    }

    ASSERT_GT(newPid, 0);
    EXPECT_NE(newPid, pid_t(oldPid));
    EXPECT_EQ(::kill(newPid, 0), 0) << "the new copy runs";
    ::kill(newPid, SIGTERM);
    // Not our child: it is gone when its process entry is.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(newPid)); }, 30000));
}

} // namespace
