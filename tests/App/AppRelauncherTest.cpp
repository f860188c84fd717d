#include "App/AppRelauncher.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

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

TEST(AppRelauncherTest, CopyThatCannotStartKeepsThisOneRunning)
{
    EXPECT_FALSE(AppRelauncher::relaunch(QStringLiteral("/nonexistent/velmora"), {}));
    // Zero-time timers fire in order: a quit queued by the failed relaunch
    // would end the loop before this one does.
    QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 7);
}

} // namespace
