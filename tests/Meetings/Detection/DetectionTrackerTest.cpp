/*
 * Checks how the tracker turns a series of timed scans into started and ended events, with a start
 * delay of 5 s and an end delay of 45 s. Time is a plain number passed to each update, so minutes
 * of polling run instantly and the results depend on nothing but the sequence of calls. The
 * fixture's tracker keeps its state between the helpers, which means that times within a test must
 * go on from where the previous run stopped.
 */
#include "Meetings/Detection/DetectionTracker.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using Event = DetectionTracker::Event;

const MeetingApp zoom{QStringLiteral("Zoom"), false};
const MeetingApp teams{QStringLiteral("Teams"), false};

// Equality of events includes the whole app, so a wrong browser flag fails a comparison as well as
// a wrong name.
Event started(const MeetingApp &app)
{
    return {Event::Kind::started, app};
}
Event ended(const MeetingApp &app)
{
    return {Event::Kind::ended, app};
}

class Tracker : public testing::Test
{
protected:
    QList<Event> seen(double at, QList<MeetingApp> apps = {zoom}, QSet<QString> quit = {},
                      std::optional<double> endAfter = std::nullopt)
    {
        return tracker.update(apps, at, quit, endAfter);
    }
    // Scans every 2 s from `from` to `to` with the app present; the events by time.
    QMap<double, QList<Event>> run(double from, double to, QList<MeetingApp> apps = {zoom})
    {
        // Updates without events are left out, so the size of the map is the number of polls that
        // reported something.
        QMap<double, QList<Event>> events;
        for (double t = from; t <= to; t += 2) {
            const QList<Event> e = seen(t, apps);
            if (!e.isEmpty())
                events.insert(t, e);
        }
        return events;
    }

    DetectionTracker tracker{5, 45};
};

TEST_F(Tracker, StartsOnceSeenInEveryScanForTheStartDelay)
{
    EXPECT_EQ(seen(0), QList<Event>{});
    EXPECT_EQ(seen(2), QList<Event>{});
    EXPECT_EQ(seen(4), QList<Event>{});
    // First seen at 0: at 4 s the delay of 5 s has not passed, at 6 s it has.
    EXPECT_EQ(seen(6), QList<Event>{started(zoom)});
    EXPECT_EQ(seen(8), QList<Event>{});
}

TEST_F(Tracker, AGapBeforeTheStartForgetsTheApp)
{
    seen(0);
    seen(2);
    EXPECT_EQ(seen(4, {}), QList<Event>{});
    const auto events = run(6, 14);
    ASSERT_EQ(events.size(), 1);
    // The empty scan at 4 s drops the sightings at 0 and 2, so counting restarts at 6: 10 - 6 = 4
    // is too short, 12 - 6 = 6 is enough.
    EXPECT_EQ(events.firstKey(), 12);
    EXPECT_EQ(events.first(), QList<Event>{started(zoom)});
}

TEST_F(Tracker, EndsAfterTheEndDelayAndAReturnKeepsTheCall)
{
    run(0, 100);
    QMap<double, QList<Event>> events;
    for (double t = 102; t <= 150; t += 2) {
        const QList<Event> e = seen(t, {});
        if (!e.isEmpty())
            events.insert(t, e);
    }
    ASSERT_EQ(events.size(), 1);
    // The last sighting was at 100: 144 gives 44 s of absence and 146 gives 46 s. The loop runs on
    // to 150 to show that the end is reported once.
    EXPECT_EQ(events.firstKey(), 146);
    EXPECT_EQ(events.first(), QList<Event>{ended(zoom)});

    DetectionTracker back(5, 45);
    for (double t = 0; t <= 100; t += 2)
        back.update({zoom}, t, {});
    for (double t = 102; t < 140; t += 2)
        EXPECT_TRUE(back.update({}, t, {}).isEmpty());
    EXPECT_TRUE(back.update({zoom}, 140, {}).isEmpty());
    EXPECT_TRUE(back.update({}, 145, {}).isEmpty());
    // The sighting at 140 restarts the absence, and 185 - 140 = 45 shows that reaching the delay
    // exactly is enough.
    EXPECT_EQ(back.update({}, 185, {}), QList<Event>{ended(zoom)});
}

TEST_F(Tracker, AnEndDelayOverrideAppliesToThatUpdateOnly)
{
    run(0, 100);
    EXPECT_TRUE(seen(114, {}).isEmpty());
    // After 16 s of absence the override of 15 s ends the call, while 14 s under the normal 45 s
    // did not.
    EXPECT_EQ(seen(116, {}, {}, 15), QList<Event>{ended(zoom)});
    EXPECT_EQ(tracker.endAfter(), 45);
}

TEST_F(Tracker, QuitEndsAStartedAppAtOnceAndDropsAWaitingOne)
{
    run(0, 10, {zoom});
    seen(12, {zoom, teams});
    // Teams was first seen at 12 and had not started, so it vanishes without an event. Slack was
    // never seen, and naming it has no effect.
    EXPECT_EQ(
        seen(14, {}, {QStringLiteral("Zoom"), QStringLiteral("Teams"), QStringLiteral("Slack")}),
        QList<Event>{ended(zoom)});
    EXPECT_TRUE(seen(16, {}, {QStringLiteral("Teams")}).isEmpty());
}

TEST_F(Tracker, QuitAndPresentInOneUpdateStartsOver)
{
    run(0, 10);
    // The quit is handled before the sighting, so 12 becomes the new first sight: 16 is 4 s later
    // and too early, 18 is 6 s later and starts the call.
    EXPECT_EQ(seen(12, {zoom}, {QStringLiteral("Zoom")}), QList<Event>{ended(zoom)});
    EXPECT_TRUE(seen(16).isEmpty());
    EXPECT_EQ(seen(18), QList<Event>{started(zoom)});
}

TEST_F(Tracker, EndsInOrderOfFirstSightThenName)
{
    const MeetingApp slack{QStringLiteral("Slack"), false};
    seen(0, {teams, zoom});
    seen(2, {slack, teams, zoom});
    seen(6, {slack, teams, zoom});
    seen(8, {slack, teams, zoom});
    // Teams and Zoom share the first sight at 0, so their names decide. Slack came at 2 and ends
    // last, although it was listed first in the scans.
    EXPECT_EQ(seen(60, {}), (QList<Event>{ended(teams), ended(zoom), ended(slack)}));
    EXPECT_TRUE(seen(62, {}).isEmpty());
}

TEST_F(Tracker, KeepsTheAppAsFirstSeen)
{
    const MeetingApp browser{QStringLiteral("Zoom"), true};
    seen(0, {zoom});
    // Apps are matched by name: the sighting with the other browser flag completes the delay, but
    // the event carries the app as it was at 0.
    EXPECT_EQ(seen(6, {browser}), QList<Event>{started(zoom)});
    EXPECT_EQ(seen(60, {}), QList<Event>{ended(zoom)});
}

} // namespace
