/*
 * Exercises delayed muting, restoring and crash recovery of the output device, first against an
 * in-memory server and then against a real PulseAudio sink. MuteFixture joins a SystemMute to a
 * server, a scratch settings file, a switchable flag and a fixed clock. A test requests a mute,
 * lets settle() run out the delay, and compares the sink, the number of writes and the stored
 * marker. The marker is what outlives a crash: it is there while a mute is held and gone after a
 * restore or a recovery. The last test obtains one from a helper process that it kills.
 */
#include "Audio/SystemMute.h"
#include "Platform/Audio/PulseAudioServer.h"
#include "Support/Settings/UserDefaults.h"

#include "AudioTestSupport.h"
#include "FakeAudioServer.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace AudioTestSupport;
using namespace std::chrono_literals;

namespace {

// Standing still, this clock makes the marker ages in the recovery test exact.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);

struct MuteFixture
{
    // The lambda captures this and reads the flag anew at each call, so a test can flip it
    // mid-delay, but the fixture must not be copied or moved.
    explicit MuteFixture(std::shared_ptr<AudioServer> server)
        : mute(
              std::move(server), [this] { return enabled; }, defaults, [] { return now; })
    {}
    bool hasMarker() const { return defaults.contains(SystemMute::markerKey); }
    // True once no delayed mute is pending. That does not say a mute took place: it may have been
    // cancelled or refused, so callers check the outcome themselves.
    bool settle()
    {
        return TestSupport::waitUntil([&] { return !mute.isWaiting(); });
    }

    // The order of these members matters: defaults takes its path from dir, and mute is built from
    // defaults and reads enabled, so it has to come last and be destroyed first.
    TestSupport::ScratchDir dir;
    UserDefaults defaults = UserDefaults::atPath(dir.file("defaults.json"));
    bool enabled = true;
    SystemMute mute;
};

std::shared_ptr<FakeAudioServer> fakeWithSink(bool muted = false)
{
    auto server = std::make_shared<FakeAudioServer>();
    server->defaultSink = "speakers";
    server->sinks = {{"speakers", muted}};
    return server;
}

TEST(SystemMuteTest, MarkerRoundTripsInSecondsSince2001)
{
    // One minute past midnight UTC on 1 January 2001 lies 60 seconds after the start of the count,
    // hence mutedAt 60.
    const SystemMute::Marker marker{"speakers", QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC)};
    EXPECT_EQ(SystemMute::encodeMarker(marker), R"({"mutedAt":60,"uid":"speakers"})");
    EXPECT_EQ(SystemMute::decodeMarker(SystemMute::encodeMarker(marker)), marker);
    // Valid JSON that lacks the fields and text that is not JSON both decode to nothing instead of
    // throwing.
    EXPECT_EQ(SystemMute::decodeMarker("{}"), std::nullopt);
    EXPECT_EQ(SystemMute::decodeMarker("garbage"), std::nullopt);
}

TEST(SystemMuteTest, DelayedMuteHappensOnceAndOnlyWhenWanted)
{
    struct Case
    {
        const char *what;
        bool userMutedBefore;
        bool turnOffDuringDelay;
        bool restoreDuringDelay;
        bool suppressed;
        bool expectMuted;
    };
    const Case cases[] = {
        {"plain take", false, false, false, false, true},
        {"the user's own mute is left alone", true, false, false, false, false},
        {"setting turned off during the delay", false, true, false, false, false},
        {"restored during the delay", false, false, true, false, false},
        {"suppressed during a meeting", false, false, false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto server = fakeWithSink(c.userMutedBefore);
        MuteFixture f(server);
        f.mute.setSuppressed(c.suppressed);
        f.mute.muteIfEnabled(20ms);
        // The request was made with the setting on, so this case passes only if the setting is
        // looked at again when the delay ends.
        if (c.turnOffDuringDelay)
            f.enabled = false;
        // Nothing is muted yet at this point, so restore() has to cancel the pending request as
        // well as undo a finished one.
        if (c.restoreDuringDelay)
            f.mute.restore();
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(f.mute.mutedDevice().has_value(), c.expectMuted);
        EXPECT_EQ(f.hasMarker(), c.expectMuted);
        // The count catches what the sink's state cannot: writing "muted" over the user's own mute
        // would look the same afterwards.
        EXPECT_EQ(server->muteWrites, c.expectMuted ? 1 : 0);
        f.mute.restore();
        EXPECT_EQ(server->sinks["speakers"], c.userMutedBefore);
        EXPECT_FALSE(f.hasMarker());
    }
}

TEST(SystemMuteTest, SecondRequestRestartsTheWait)
{
    auto server = fakeWithSink();
    MuteFixture f(server);
    f.mute.muteIfEnabled(200ms);
    // The shorter second delay replaces the first, so one mute comes after about 20 ms and none at
    // 200 ms.
    f.mute.muteIfEnabled(20ms);
    ASSERT_TRUE(f.settle());
    QTest::qWait(250); // the first request's time passes too
    EXPECT_EQ(server->muteWrites, 1);
}

TEST(SystemMuteTest, SuppressionUnmutesAtOnce)
{
    auto server = fakeWithSink();
    MuteFixture f(server);
    f.mute.muteIfEnabled(0ms);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(server->sinks["speakers"]);
    f.mute.setSuppressed(true);
    // Checked without settle(), so the unmute has to be done by the time setSuppressed() returns.
    EXPECT_FALSE(server->sinks["speakers"]);
    f.mute.muteIfEnabled(0ms);
    ASSERT_TRUE(f.settle());
    EXPECT_FALSE(server->sinks["speakers"]);
}

TEST(SystemMuteTest, RestoresTheDeviceItMuted)
{
    auto server = fakeWithSink();
    server->sinks["headphones"] = false;
    MuteFixture f(server);
    f.mute.muteIfEnabled(0ms);
    ASSERT_TRUE(f.settle());
    // The default output moves while the mute is held. restore() must go by the remembered name,
    // so the two writes are the mute and unmute of speakers.
    server->defaultSink = "headphones";
    f.mute.restore();
    EXPECT_FALSE(server->sinks["speakers"]);
    EXPECT_FALSE(server->sinks["headphones"]);
    EXPECT_EQ(server->muteWrites, 2);
}

TEST(SystemMuteTest, FailedMuteLeavesNoMarker)
{
    auto server = fakeWithSink();
    server->unsettable = {"speakers"};
    MuteFixture f(server);
    f.mute.muteIfEnabled(0ms);
    ASSERT_TRUE(f.settle());
    // A marker left by a failed mute would make a later recovery unmute a sink that this program
    // had not muted.
    EXPECT_FALSE(f.mute.mutedDevice());
    EXPECT_FALSE(f.hasMarker());

    auto noOutput = std::make_shared<FakeAudioServer>();
    MuteFixture g(noOutput);
    g.mute.muteIfEnabled(0ms);
    ASSERT_TRUE(g.settle());
    EXPECT_EQ(noOutput->muteWrites, 0);
}

TEST(SystemMuteTest, RecoversOnlyRecentMarkers)
{
    struct Case
    {
        const char *what;
        qint64 ageSeconds;
        const char *uid;
        bool expectUnmuted;
    };
    // A marker of exactly 86400 seconds still counts, 90000 is too old, and -60 puts the marker a
    // minute ahead of now. In the last three rows speakers stays muted.
    const Case cases[] = {
        {"an hour old", 3600, "speakers", true},        {"a day old", 86400, "speakers", true},
        {"older than a day", 90000, "speakers", false}, {"from the future", -60, "speakers", false},
        {"device gone", 3600, "gone", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto server = fakeWithSink(true);
        MuteFixture f(server);
        f.defaults.set(SystemMute::markerKey,
                       SystemMute::encodeMarker({c.uid, now.addSecs(-c.ageSeconds)}));
        f.mute.recoverAfterAbnormalExit(now);
        EXPECT_EQ(server->sinks["speakers"], !c.expectUnmuted);
        // The marker goes even when it is refused, so a stale one is not examined again at the
        // next start.
        EXPECT_FALSE(f.hasMarker());
    }
    // A device the user unmuted meanwhile is not touched.
    auto server = fakeWithSink(false);
    MuteFixture f(server);
    f.defaults.set(SystemMute::markerKey, SystemMute::encodeMarker({"speakers", now.addSecs(-10)}));
    f.mute.recoverAfterAbnormalExit(now);
    EXPECT_EQ(server->muteWrites, 0);
}

// --- with the test services' PulseAudio -----------------------------------

class SystemMuteServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown() still runs, which is why
        // it checks server for null.
        if (!haveTestServices())
            GTEST_SKIP() << "needs scripts/with-test-services";
        server = PulseAudioServer::shared();
        ASSERT_EQ(server->defaultSinkName(), "velmora_null");
        // An earlier run that died could have left the sink muted, so the starting state is set
        // explicitly.
        server->setSinkMuted("velmora_null", false);
    }
    void TearDown() override
    {
        if (server)
            server->setSinkMuted("velmora_null", false);
    }
    std::shared_ptr<AudioServer> server;
};

TEST_F(SystemMuteServerTest, MutesAndRestoresTheOutputSink)
{
    MuteFixture f(server);
    f.mute.muteIfEnabled(50ms);
    // The event loop has not run since the request, so the 50 ms delay cannot have ended yet.
    EXPECT_EQ(server->sinkMuted("velmora_null"), false);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(server->sinkMuted("velmora_null"), true);
    const auto marker = SystemMute::decodeMarker(*f.defaults.data(SystemMute::markerKey));
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->uid, "velmora_null");
    f.mute.restore();
    EXPECT_EQ(server->sinkMuted("velmora_null"), false);
    EXPECT_FALSE(f.hasMarker());
}

TEST_F(SystemMuteServerTest, RecoversAMuteLeftByAKilledProcess)
{
    TestSupport::ScratchDir dir;
    const QString defaultsPath = dir.file("defaults.json");
    QProcess helper;
    helper.start(VELMORA_MUTE_HELPER, {defaultsPath});
    ASSERT_TRUE(helper.waitForStarted());
    // Stopping on an exit too means a helper that fails early is noticed at once, by the
    // comparison below, and not after 20 seconds.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return helper.canReadLine() || helper.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(helper.readLine().trimmed(), "muted");
    // On Unix this is SIGKILL: no destructor runs in the helper, so nothing there can undo the
    // mute or remove the marker.
    helper.kill();
    helper.waitForFinished();
    EXPECT_EQ(server->sinkMuted("velmora_null"), true) << "the killed process left its mute";

    UserDefaults defaults = UserDefaults::atPath(defaultsPath);
    ASSERT_TRUE(defaults.contains(SystemMute::markerKey));
    SystemMute recovery(
        server, [] { return true; }, defaults);
    // The helper stamped its marker by its own clock, so the age is measured against real time and
    // not the fixed now.
    recovery.recoverAfterAbnormalExit(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(server->sinkMuted("velmora_null"), false);
    EXPECT_FALSE(defaults.contains(SystemMute::markerKey));
}

} // namespace
