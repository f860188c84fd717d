/*
 * Exercises the detector against fakes, from the offer to record through the link between call and
 * recording to the countdown that stops it, and then the scan that supplies it with apps. The
 * detector tests pose a scan result, advance the clock and run one tick at a time, then read
 * toasts, recorder calls and pending sleeps. The scan tests use no detector: they describe
 * processes and window checks and compare the resulting scan. Delays are 5 s to start, 45 s to end
 * and 15 s of countdown, with polls 2 s apart, so an event shows at the first even second at or
 * after it falls due.
 */
#include "Meetings/Detection/MeetingDetector.h"

#include "DetectionFakes.h"
#include "support/Await.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const MeetingApp zoom{QStringLiteral("Zoom"), false};
const MeetingApp teams{QStringLiteral("Teams"), false};
const MeetingApp chrome{QStringLiteral("Chrome"), true};

// Takes the scan by value, so the result is fixed at the time of the call even if the test changes
// its own copy afterwards.
QCoro::Task<CallScan> answer(CallScan scan)
{
    co_return scan;
}

// The id and the call app are always the same; the tests vary the title and the times, which
// decide the wording of an offer and whether the event has overrun.
CalendarEvent event(const QString &title, const QDateTime &start, const QDateTime &end)
{
    CalendarEvent e;
    e.id = QStringLiteral("event-1");
    e.title = title;
    e.start = start;
    e.end = end;
    e.callApp = QStringLiteral("Zoom");
    return e;
}

class Detector : public testing::Test
{
protected:
    // Also between the cases of one test: a new detector over fresh fakes.
    void SetUp() override
    {
        // The old detector goes first because it holds pointers to the fakes that are reset below.
        // The clock, the current time, the enabled flag and the sleeper keep their values; poll()
        // sets both times itself.
        detector.reset();
        recorder = FakeRecorder();
        toasts.shown.clear();
        keeps.clear();
        scan = {};
        current.reset();
        alive.clear();
        opened = 0;
        MeetingDetector::Collaborators c;
        c.recorder = &recorder;
        c.toasts = &toasts;
        c.isEnabled = [this] { return enabled; };
        c.openMeetings = [this] { ++opened; };
        c.scan = [this](QSet<QString> keep) {
            // Keeps the names passed to each scan. The length of this list also serves as the
            // number of scans made.
            keeps.append(keep);
            return answer(scan);
        };
        c.clock = [this] { return clock; };
        c.currentEvent = [this] { return current; };
        c.now = [this] { return now; };
        c.sleep = sleeper.function();
        c.isRunning = [this](qint64 pid) { return alive.contains(pid); };
        detector = std::make_unique<MeetingDetector>(std::move(c), DetectionTracker(5, 45),
                                                     std::chrono::seconds(15));
    }

    void poll(double at)
    {
        clock = at;
        // Both times move together: at 6 the calendar time is 10:00:06. Milliseconds are used so
        // that a fraction of a second is not lost.
        now = start.addMSecs(qint64(at * 1000));
        TestAwait::run(detector->tick());
    }
    // Polls every 2 s over [from, to] with `apps` in the scan.
    void polls(double from, double to, QList<MeetingApp> apps)
    {
        // Clears main processes and idle browsers as well, so a test that needs those fills the
        // scan itself and calls poll() directly.
        scan = {};
        scan.apps = apps;
        for (double t = from; t <= to; t += 2)
            poll(t);
    }
    // Four polls at 0, 2, 4 and 6, the last of which passes the start delay; on return the call
    // has started and any offer has been made.
    void startCall(QList<MeetingApp> apps = {zoom}) { polls(0, 6, apps); }

    FakeRecorder recorder;
    FakeToasts toasts;
    FakeSleeper sleeper;
    CallScan scan;
    QList<QSet<QString>> keeps;
    double clock = 0;
    const QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    QDateTime now = start;
    bool enabled = true;
    std::optional<CalendarEvent> current;
    QSet<qint64> alive;
    int opened = 0;
    // Last member, so it is destroyed before the fakes and values that its callbacks refer to.
    std::unique_ptr<MeetingDetector> detector;
};

TEST_F(Detector, OffersToRecordOnceACallLastedFiveSeconds)
{
    polls(0, 4, {zoom});
    EXPECT_TRUE(toasts.shown.isEmpty());
    poll(6);
    ASSERT_EQ(toasts.shown.size(), 1);
    EXPECT_EQ(toasts.shown[0].message,
              QStringLiteral("Wygląda na spotkanie w Zoom. Nagrać notatki?"));
    EXPECT_EQ(toasts.shown[0].button, QStringLiteral("Nagraj"));
    EXPECT_FALSE(toasts.shown[0].lifetime.has_value());
    // The time of the offer is the calendar time of the poll that made it, 10:00:06.
    EXPECT_EQ(detector->lastOfferAt(), now);
    polls(8, 30, {zoom});
    EXPECT_EQ(toasts.shown.size(), 1);
    // A call in progress is named to the scan, which uses that to keep a browser whose window no
    // longer shows a call.
    EXPECT_EQ(keeps.last(), QSet<QString>{QStringLiteral("Zoom")});

    // The fake recorder starts without suspending, so its phase is already recording when the
    // action returns.
    toasts.shown[0].action();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(recorder.starts.size(), 1);
    EXPECT_EQ(recorder.starts[0].appName, QStringLiteral("Zoom"));
    EXPECT_FALSE(recorder.starts[0].title.has_value());
    // A late second tap does nothing once recording.
    toasts.shown[0].action();
    EXPECT_EQ(recorder.starts.size(), 1);
}

// The cases cross an event, its title and a recent reminder. A reminder silences the offer only
// together with a matching event and only when it is less than 120 s old; at exactly 120 s the
// offer is made.
TEST_F(Detector, TheMatchingEventNamesTheOfferAndTheReminderKeepsItQuiet)
{
    struct Case
    {
        const char *name;
        QString title;
        bool withEvent;
        std::optional<qint64> reminderSecondsBefore;
        QString expected;
    };
    const QList<Case> cases{
        {"event with a title", QStringLiteral("Weekly sync"), true, std::nullopt,
         QStringLiteral("Wygląda na spotkanie „Weekly sync” w Zoom. Nagrać notatki?")},
        {"event without a title", QString(), true, std::nullopt,
         QStringLiteral("Wygląda na spotkanie w Zoom. Nagrać notatki?")},
        {"reminder 60 s before", QStringLiteral("Weekly sync"), true, 60, QString()},
        {"reminder exactly 120 s before", QStringLiteral("Weekly sync"), true, 120,
         QStringLiteral("Wygląda na spotkanie „Weekly sync” w Zoom. Nagrać notatki?")},
        {"reminder without a matching event", QString(), false, 60,
         QStringLiteral("Wygląda na spotkanie w Zoom. Nagrać notatki?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        toasts.shown.clear();
        current =
            c.withEvent ? std::optional(event(c.title, start, start.addSecs(3600))) : std::nullopt;
        const std::optional<qint64> before = c.reminderSecondsBefore;
        detector->setRecentReminder([this, before]() -> std::optional<QDateTime> {
            if (!before)
                return std::nullopt;
            // The offer falls due at second 6, so the reminder is placed relative to that: 60
            // gives 54 s before the start of the test, which is 60 s before the offer.
            return start.addSecs(6 - *before);
        });
        startCall();
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(toasts.shown.isEmpty());
            // A silenced offer must leave no offer time either.
            EXPECT_FALSE(detector->lastOfferAt().has_value());
        } else {
            EXPECT_EQ(toasts.messages(), QStringList{c.expected});
        }
        if (c.withEvent && !toasts.shown.isEmpty()) {
            toasts.shown[0].action();
            ASSERT_EQ(recorder.starts.size(), 1);
            // Accepting the offer hands the matched event to the recorder, so the recording is
            // linked to it from the start.
            EXPECT_EQ(recorder.starts[0].event, current);
        }
    }
}

// Four rounds, each with a new detector. A recorder that is starting or recording suppresses the
// offer; one that is finishing merely delays it, provided the call is still going on when it
// becomes idle.
TEST_F(Detector, ABusyRecorderGetsNoOfferAndAFinishingOneGetsItLater)
{
    recorder.starting = true;
    startCall();
    EXPECT_TRUE(toasts.shown.isEmpty());

    SetUp();
    recorder.starting = false;
    recorder.record();
    startCall();
    EXPECT_TRUE(toasts.shown.isEmpty());

    SetUp();
    recorder.phaseValue = MeetingRecorder::Phase::finishing(QUuid::createUuid());
    startCall();
    polls(8, 10, {zoom});
    EXPECT_TRUE(toasts.shown.isEmpty());
    // The call started at 6 and its offer was held back over the polls at 8 and 10; the first poll
    // with an idle recorder delivers it.
    recorder.phaseValue = MeetingRecorder::Phase::idle();
    poll(12);
    EXPECT_EQ(toasts.messages(),
              QStringList{QStringLiteral("Wygląda na spotkanie w Zoom. Nagrać notatki?")});

    // Held back, then the call ended before saving was over: nothing.
    SetUp();
    toasts.shown.clear();
    recorder.phaseValue = MeetingRecorder::Phase::finishing(QUuid::createUuid());
    startCall();
    // Last seen at 6, the call ends at 52, while the recorder is still finishing. By 62 there is
    // no call left to offer.
    polls(8, 60, {});
    recorder.phaseValue = MeetingRecorder::Phase::idle();
    poll(62);
    EXPECT_TRUE(toasts.shown.isEmpty());
}

TEST_F(Detector, AnEndedLinkedCallOffersToStopAndStopsAfterTheCountdown)
{
    startCall();
    recorder.record();
    // These polls see the call while the recorder is running, which links the two; a stop is
    // offered only for linked calls.
    polls(8, 100, {zoom});
    toasts.shown.clear();
    // The call app stops using input after 100 s: ended at the first poll >= 145 s.
    polls(102, 144, {});
    EXPECT_TRUE(toasts.shown.isEmpty());
    poll(146);
    ASSERT_EQ(toasts.shown.size(), 1);
    EXPECT_EQ(toasts.shown[0].message,
              QStringLiteral("Spotkanie w Zoom zakończone? Kończę notatki za 15 s."));
    EXPECT_EQ(toasts.shown[0].button, QStringLiteral("Nagrywaj dalej"));
    // The toast stays exactly as long as the countdown runs, so its button is available until the
    // recording stops.
    EXPECT_EQ(toasts.shown[0].lifetime, 15.0);
    ASSERT_EQ(sleeper.pending.size(), 1);
    EXPECT_EQ(sleeper.pending[0].duration, std::chrono::seconds(15));
    EXPECT_TRUE(detector->hasPendingStop());
    // Ending the sleep is what completes the countdown and stops the recorder.
    sleeper.wakeAll();
    EXPECT_EQ(recorder.stops, 1);
    EXPECT_FALSE(detector->hasPendingStop());
}

TEST_F(Detector, GoingOnRecordingCancelsTheCountdown)
{
    startCall();
    recorder.record();
    polls(8, 20, {zoom});
    // Last seen at 20, the call is due to end at 65, so the poll at 66 is the one that offers to
    // stop.
    polls(22, 66, {});
    ASSERT_EQ(toasts.shown.size(), 2);
    // The first toast is the offer to record, the second the offer to stop.
    toasts.shown[1].action();
    EXPECT_FALSE(detector->hasPendingStop());
    // Cancelling does not remove the pending sleep. It is ended here to show that the coroutine
    // waking from it leaves the recorder alone.
    sleeper.wakeAll();
    EXPECT_EQ(recorder.stops, 0);
}

TEST_F(Detector, TheCallComingBackCancelsTheCountdown)
{
    startCall();
    recorder.record();
    polls(8, 20, {zoom});
    polls(22, 66, {});
    ASSERT_TRUE(detector->hasPendingStop());
    // A single sighting is enough to cancel; the countdown does not wait for the 5 s that a new
    // call needs.
    polls(68, 68, {zoom});
    EXPECT_FALSE(detector->hasPendingStop());
    sleeper.wakeAll();
    EXPECT_EQ(recorder.stops, 0);
}

TEST_F(Detector, AStoppedRecordingDropsTheCountdownAtTheNextPoll)
{
    startCall();
    recorder.record();
    polls(8, 20, {zoom});
    polls(22, 66, {});
    ASSERT_TRUE(detector->hasPendingStop());
    // Sets the phase directly, as if the recording had been stopped elsewhere, so the stop counter
    // stays at 0 and would reveal a stop made by the countdown.
    recorder.phaseValue = MeetingRecorder::Phase::idle();
    poll(68);
    EXPECT_FALSE(detector->hasPendingStop());
    sleeper.wakeAll();
    EXPECT_EQ(recorder.stops, 0);
}

// Once the linked event is over, absence counts for 15 s instead of 45. Last seen at 20, the call
// survives the poll at 34 (14 s) and ends at 36 (16 s); the message names the event instead of the
// app.
TEST_F(Detector, AnOverrunEventEndsCallsAfterFifteenSecondsAndNamesTheEvent)
{
    startCall();
    recorder.record();
    // The linked event ended 10 minutes before the polls.
    recorder.linked =
        event(QStringLiteral("Weekly sync"), start.addSecs(-3600), start.addSecs(-600));
    polls(8, 20, {zoom});
    toasts.shown.clear();
    polls(22, 34, {});
    EXPECT_TRUE(toasts.shown.isEmpty());
    poll(36);
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral(
                                     "„Weekly sync” już się skończyło? Kończę notatki za 15 s.")});
}

TEST_F(Detector, TheStopOfferWaitsForTheLastLinkedCall)
{
    polls(0, 6, {zoom, teams});
    recorder.record();
    polls(8, 20, {zoom, teams});
    toasts.shown.clear();
    // Zoom was last seen at 20 and ends at 66, but Teams is also linked and still running, so
    // nothing is shown.
    polls(22, 80, {teams});
    EXPECT_TRUE(toasts.shown.isEmpty());
    // Teams was last seen at 80 and ends at 126. The offer names the call that ended last.
    polls(82, 130, {});
    EXPECT_EQ(toasts.messages(),
              QStringList{QStringLiteral("Spotkanie w Teams zakończone? Kończę notatki za 15 s.")});
}

TEST_F(Detector, ACallNeverLinkedToTheRecordingGetsNoStopOffer)
{
    startCall();
    polls(8, 20, {zoom});
    polls(22, 60, {});
    // Zoom was last seen at 20, so at this point the tracker still waits for its 45 s to pass. No
    // scan sees it while recording, so its end at 66 brings no second toast.
    recorder.record();
    polls(62, 100, {});
    EXPECT_EQ(toasts.shown.size(), 1);
}

TEST_F(Detector, AQuitApplicationEndsItsCallAtTheNextPoll)
{
    alive = {41};
    scan.apps = {zoom};
    // Both processes are reported but only 41 is alive. One that was never seen running must not
    // count as having quit, or the call would end at once.
    scan.mainProcesses[QStringLiteral("Zoom")] = {41, 42};
    // Polls by hand, because polls() would clear the main processes.
    for (double t = 0; t <= 20; t += 2)
        poll(t);
    recorder.record();
    poll(22);
    toasts.shown.clear();
    // Process 42 was never alive; 41 ends and the stream goes with it.
    alive.clear();
    scan = {};
    // The call was last seen at 22, so an end after 2 s can come only from process 41 having gone.
    poll(24);
    EXPECT_EQ(toasts.messages(),
              QStringList{QStringLiteral("Spotkanie w Zoom zakończone? Kończę notatki za 15 s.")});
    EXPECT_FALSE(detector->inCall().contains(QStringLiteral("Zoom")));
}

TEST_F(Detector, AnIdleBrowserIsDroppedAfterThirtySecondsThenEnds)
{
    startCall({chrome});
    recorder.record();
    polls(8, 20, {chrome});
    toasts.shown.clear();
    // The browser goes on using the input and stays in the scan, but is now marked as having no
    // call window. These fields are set after the last polls(), which would have cleared them.
    scan.apps = {chrome};
    scan.browsersWithoutCallWindow = {QStringLiteral("Chrome")};
    double endedAt = -1;
    for (double t = 22; t <= 120 && endedAt < 0; t += 2) {
        poll(t);
        if (!toasts.shown.isEmpty())
            endedAt = t;
    }
    // Idle from 22 s, dropped at 52 s (last seen 50 s), ended 45 s later.
    EXPECT_EQ(endedAt, 96);
}

TEST_F(Detector, SwitchedOffItScansNothingAndCancelsTheCountdown)
{
    startCall();
    recorder.record();
    polls(8, 20, {zoom});
    polls(22, 66, {});
    ASSERT_TRUE(detector->hasPendingStop());
    const qsizetype scans = keeps.size();
    enabled = false;
    poll(68);
    // No new entry means that the scan was not even called while switched off.
    EXPECT_EQ(keeps.size(), scans);
    EXPECT_FALSE(detector->hasPendingStop());
    EXPECT_TRUE(detector->inCall().isEmpty());
    sleeper.wakeAll();
    EXPECT_EQ(recorder.stops, 0);
}

// The second start() must not add a loop: one scan and one pending sleep show that there is a
// single one. The loop scans first and then sleeps for 2 s.
TEST_F(Detector, StartsOneLoopAndStopStartsAfresh)
{
    scan.apps = {zoom};
    detector->start();
    detector->start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return sleeper.pending.size() == 1; }));
    EXPECT_EQ(keeps.size(), 1);
    EXPECT_EQ(sleeper.pending[0].duration, std::chrono::seconds(2));
    // The loop reads the clock itself, so the test moves it by hand: first seen at 0 and again at
    // 6, the call gets its offer in the second scan.
    clock = 6;
    sleeper.wakeAll();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return keeps.size() == 2; }));
    EXPECT_EQ(toasts.shown.size(), 1);
    detector->stop();
    EXPECT_TRUE(detector->inCall().isEmpty());
    sleeper.wakeAll();
    // The loop that was asleep when stop() was called wakes up here and has to end without
    // scanning again.
    EXPECT_EQ(keeps.size(), 2);
    detector->start();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return keeps.size() == 3; }));
    // The new loop begins with no calls in progress, although Zoom was in one before the stop.
    EXPECT_TRUE(keeps.last().isEmpty());
}

// The call scan over a described system.
class Scan : public testing::Test
{
protected:
    CallScan run(QSet<QString> keep = {})
    {
        MeetingDetector::ScanSystem system;
        system.usingInput = [this] { return processes; };
        // The id of the scanning program itself; the first test gives a process this id to show
        // that it is skipped.
        system.ownPid = 1;
        system.trusted = [this] { return trusted; };
        system.checkWindows = [this](const QString &owner, qint64 pid) {
            // Records who was asked about, and answers alike for each browser, so a test can count
            // the checks.
            checks.append({owner, pid});
            return check;
        };
        return MeetingDetector::appsInCalls(system, keep);
    }

    QList<MeetingDetector::InputProcess> processes;
    bool trusted = true;
    BrowserCallWindows::Check check = BrowserCallWindows::Check::call;
    QList<std::pair<QString, qint64>> checks;
};

// Process 1 is the program itself and 7 is not in the catalog, so both drop out. Processes 5 and 6
// give one Zoom entry, and of them only 5 is a main process, because 6 is a helper.
TEST_F(Scan, NamesCallAppsOnceAndLeavesOutItselfAndStrangers)
{
    processes = {{1, QStringLiteral("zoom")},
                 {5, QStringLiteral("zoom")},
                 {6, QStringLiteral("us.zoom.xos.helper")},
                 {7, QStringLiteral("gnome-sound-recorder")},
                 {8, QStringLiteral("slack")}};
    const CallScan scan = run();
    EXPECT_EQ(scan.apps, (QList<MeetingApp>{zoom, {QStringLiteral("Slack"), false}}));
    EXPECT_EQ(scan.mainProcesses.value(QStringLiteral("Zoom")), QSet<qint64>{5});
    EXPECT_TRUE(run().browsersWithoutCallWindow.isEmpty());
    processes = {};
    EXPECT_EQ(run(), CallScan{});
}

// A helper and the main browser share the owner com.google.Chrome, so one check is enough. It
// receives the id of the first stream found, 10, even though that one is the helper.
TEST_F(Scan, ChecksEachBrowserOwnerOnce)
{
    processes = {{10, QStringLiteral("com.google.Chrome.helper")},
                 {11, QStringLiteral("chromium")}};
    const CallScan scan = run();
    EXPECT_EQ(scan.apps, QList<MeetingApp>{chrome});
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].first, QStringLiteral("com.google.Chrome"));
    EXPECT_EQ(checks[0].second, 10);
}

// A browser enters a scan only if its windows can be read and show a call, but one already in a
// call stays in whatever the check says. It is marked idle only on a definite "no call";
// unreadable or untrusted windows prove nothing, so they must not start the 30 s after which an
// idle browser is dropped.
TEST_F(Scan, BrowsersNeedACallWindowUnlessAlreadyInACall)
{
    processes = {{10, QStringLiteral("chromium")}};
    struct Case
    {
        const char *name;
        bool trusted;
        BrowserCallWindows::Check check;
        bool kept;
        bool inScan;
        bool idle;
    };
    using C = BrowserCallWindows::Check;
    const QList<Case> cases{
        {"call window", true, C::call, false, true, false},
        {"no call window", true, C::noCall, false, false, false},
        {"no call window, already in a call", true, C::noCall, true, true, true},
        {"unreadable", true, C::unknown, false, false, false},
        {"unreadable, already in a call", true, C::unknown, true, true, false},
        {"untrusted", false, C::call, false, false, false},
        {"untrusted, already in a call", false, C::call, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        trusted = c.trusted;
        check = c.check;
        // Passing the browser's name is how a running call is posed, just as the detector passes
        // its calls in progress.
        const CallScan scan =
            run(c.kept ? QSet<QString>{QStringLiteral("Chrome")} : QSet<QString>{});
        EXPECT_EQ(scan.apps.contains(chrome), c.inScan);
        EXPECT_EQ(scan.browsersWithoutCallWindow.contains(QStringLiteral("Chrome")), c.idle);
    }
}

} // namespace
