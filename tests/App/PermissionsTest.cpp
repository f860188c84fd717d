#include "Platform/Desktop/Permissions.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Audio/PulseAudioServer.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Status = MicrophonePermission::Status;

// The hint delay stands in for five seconds: the test's clock runs faster,
// and the waits around it are many times longer than needed.
constexpr auto hint = 400ms;

class PermissionsTest : public testing::Test
{
protected:
    // Called from the initializer of permissions, so the lambdas keep this and touch the counters
    // and the microphone status only when an action runs.
    Permissions::Actions actions()
    {
        return {[this] {
                    ++settingsOpened;
                    return true;
                },
                hint,
                [this]() -> QCoro::Task<bool> {
                    ++prompts;
                    co_return microphone == Status::Authorized;
                }};
    }
    // Waits well past the hint delay.
    static void pastTheHint()
    {
        // The condition never holds, so the wait lasts its whole limit: 3 * 400 = 1200 ms.
        TestSupport::waitUntil([] { return false; }, 3 * int(hint.count()));
    }

    bool trusted = false;
    Status microphone = Status::Authorized;
    int settingsOpened = 0;
    int prompts = 0;
    // Without a pinned value the watcher asks the lambda, so assigning trusted is enough to change
    // its answer.
    AccessibilityWatcher watcher{std::nullopt, [this] { return trusted; }};
    // Must stay the last member: its initializer uses watcher, and its callbacks read the members
    // above.
    Permissions permissions{[this] { return microphone; }, watcher, actions()};
};

TEST_F(PermissionsTest, RequestWhileTrustedOpensNothingAndChecksNothing)
{
    trusted = true;
    // The trust is taken in before the spy exists and before the request, so the counts below
    // belong to the request alone.
    permissions.refresh();
    QSignalSpy hintChanged(&permissions, &Permissions::suggestsRelaunchChanged);
    permissions.requestAccessibility();
    pastTheHint();
    EXPECT_EQ(settingsOpened, 0);
    EXPECT_FALSE(permissions.suggestsRelaunch());
    EXPECT_EQ(hintChanged.count(), 0);
}

TEST_F(PermissionsTest, TwoRequestsGiveOneRecheckAfterTheSecond)
{
    QSignalSpy hintChanged(&permissions, &Permissions::suggestsRelaunchChanged);
    permissions.requestAccessibility();
    // 400 * 6 / 10 = 240 ms, so the second request arrives while the first check is still pending.
    // After the next wait 480 ms have passed since the first request but only 240 ms since the
    // second.
    TestSupport::waitUntil([] { return false; }, int(hint.count()) * 6 / 10);
    permissions.requestAccessibility();
    // Past the first request's delay, not yet the second's.
    TestSupport::waitUntil([] { return false; }, int(hint.count()) * 6 / 10);
    EXPECT_FALSE(permissions.suggestsRelaunch()) << "the first check was replaced";
    EXPECT_TRUE(TestSupport::waitUntil([&] { return permissions.suggestsRelaunch(); }, 10000));
    EXPECT_EQ(hintChanged.count(), 1);
    EXPECT_EQ(settingsOpened, 2);
}

TEST_F(PermissionsTest, TrustGrantedWithinTheDelayLeavesNoHint)
{
    permissions.requestAccessibility();
    trusted = true;
    // The test does not call refresh() after granting trust; the new state has to be noticed
    // without it.
    pastTheHint();
    EXPECT_FALSE(permissions.suggestsRelaunch());
    EXPECT_TRUE(permissions.accessibilityTrusted());
}

TEST_F(PermissionsTest, TrustStillMissingSuggestsRelaunchUntilARefreshSeesIt)
{
    permissions.requestAccessibility();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return permissions.suggestsRelaunch(); }, 10000));
    trusted = true;
    permissions.refresh();
    EXPECT_FALSE(permissions.suggestsRelaunch());
}

TEST_F(PermissionsTest, DeniedMicrophoneAnswersFalseAndRefreshFollowsChanges)
{
    microphone = Status::Denied;
    permissions.refresh();
    EXPECT_FALSE(TestAwait::run(permissions.requestMicrophone()));
    EXPECT_EQ(permissions.microphone(), Status::Denied);

    // Created after the denial was taken in, so the count starts at a settled state.
    QSignalSpy changed(&permissions, &Permissions::changed);
    permissions.refresh();
    EXPECT_EQ(changed.count(), 0) << "no change, nothing redraws";
    microphone = Status::Authorized;
    permissions.refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(permissions.microphoneAuthorized());
    EXPECT_TRUE(TestAwait::run(permissions.requestMicrophone()));
}

// A sound server that takes no client: nothing answers on its socket.
TEST(PermissionsSoundServer, ARefusingServerMeansNoMicrophone)
{
    TestSupport::ScratchDir scratch;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    // The scratch folder is new and holds no socket named native, so a connection has nothing to
    // reach. The variable is set before the server object is made.
    qputenv("PULSE_SERVER", "unix:" + scratch.file(QStringLiteral("native")).toUtf8());
    auto server = std::make_shared<PulseAudioServer>();
    AccessibilityWatcher watcher{true};
    Permissions permissions([server] { return MicrophonePermission::authorizationStatus(*server); },
                            watcher, Permissions::desktopActions(server));
    EXPECT_FALSE(permissions.microphoneAuthorized());
    EXPECT_FALSE(TestAwait::run(permissions.requestMicrophone()));
    qputenv("PULSE_SERVER", previous);
}

} // namespace
