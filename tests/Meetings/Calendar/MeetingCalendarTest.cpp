/*
 * Covers the path from a calendar source to a reminder: which event matches a moment, what a
 * source hands out, when MeetingCalendar reads again and when CalendarReminder speaks up. The
 * clock is a variable that the tests set, and the loops sleep on a fake that records each pause,
 * so no test waits for minutes to pass. Reads by the calendar stay open until a test answers them,
 * which lets it change the clock or the switch in between.
 */
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/Calendar/CalendarEventSource.h"
#include "Meetings/Calendar/CalendarReminder.h"

#include "../Detection/DetectionFakes.h"
#include "support/Await.h"

#include <gtest/gtest.h>

namespace {

// All times fall on one day in UTC, so a case needs only hour, minute and second.
QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second), Qt::UTC);
}

// An empty title is replaced by the id, so a test that needs an untitled event has to clear the
// title afterwards.
CalendarEvent event(const QString &id, QDateTime start, QDateTime end,
                    std::optional<QString> callApp = std::nullopt, const QString &title = {})
{
    CalendarEvent e;
    e.id = id;
    e.title = title.isEmpty() ? id : title;
    e.start = std::move(start);
    e.end = std::move(end);
    e.callApp = std::move(callApp);
    return e;
}

// The range includes its start and excludes its end: for an event from 10:00 to 11:00 it matches
// at 09:50:00 and no longer at 11:05:00. An all-day event does not match even in the middle of its
// time.
TEST(CalendarEventMatcher, MatchesFromTenMinutesBeforeToFiveAfter)
{
    const CalendarEvent ten = event(QStringLiteral("a"), at(10, 0), at(11, 0));
    EXPECT_FALSE(CalendarEventMatcher::match({ten}, at(9, 49, 59)));
    EXPECT_EQ(CalendarEventMatcher::match({ten}, at(9, 50)), ten);
    EXPECT_EQ(CalendarEventMatcher::match({ten}, at(11, 4, 59)), ten);
    EXPECT_FALSE(CalendarEventMatcher::match({ten}, at(11, 5)));
    CalendarEvent allDay = ten;
    allDay.isAllDay = true;
    EXPECT_FALSE(CalendarEventMatcher::match({allDay}, at(10, 30)));
}

TEST(CalendarEventMatcher, PrefersCallLinksThenStartedThenCloserStartThenShorterThenId)
{
    const QString zoom = QStringLiteral("Zoom");
    struct Case
    {
        const char *name;
        QList<CalendarEvent> events;
        QString expected;
    };
    // Each case ties on the earlier criteria and differs in the next. The expected event stands
    // second each time, so taking the first would fail. At 10:05 the event at 10:08 is three
    // minutes away and the one at 10:00 five, yet the started one wins; closeness counts only
    // between two that have both started or both not.
    const QList<Case> cases{
        {"call link beats started",
         {event("started", at(10, 0), at(11, 0)), event("linked", at(10, 10), at(11, 0), zoom)},
         "linked"},
        {"started beats upcoming",
         {event("soon", at(10, 8), at(11, 0), zoom), event("started", at(10, 0), at(11, 0), zoom)},
         "started"},
        {"later start of two started",
         {event("early", at(9, 30), at(11, 0), zoom), event("late", at(10, 0), at(11, 0), zoom)},
         "late"},
        {"earlier start of two upcoming",
         {event("later", at(10, 12), at(11, 0), zoom), event("sooner", at(10, 8), at(11, 0), zoom)},
         "sooner"},
        {"shorter of equal starts",
         {event("long", at(10, 0), at(11, 0)), event("short", at(10, 0), at(10, 30))},
         "short"},
        {"smaller id of equal times",
         {event("b", at(10, 0), at(11, 0)), event("a", at(10, 0), at(11, 0))},
         "a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = CalendarEventMatcher::match(c.events, at(10, 5));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->id, c.expected);
    }
}

// Touching the window is not enough: an event that ends at 09:00 or starts at 12:00 is left out.
// Events a and b start together and a ends later, so the id decides their order and not the end.
TEST(FixedCalendarSource, KeepsTimedEventsThatOverlapTheWindowInOrder)
{
    CalendarEvent allDay = event(QStringLiteral("all-day"), at(0, 0), at(23, 59));
    allDay.isAllDay = true;
    FixedCalendarSource source({event(QStringLiteral("ends-at-from"), at(8, 0), at(9, 0)),
                                event(QStringLiteral("starts-at-to"), at(12, 0), at(13, 0)),
                                event(QStringLiteral("b"), at(10, 0), at(10, 30)),
                                event(QStringLiteral("spans"), at(8, 0), at(13, 0)), allDay,
                                event(QStringLiteral("a"), at(10, 0), at(11, 0))});
    const QList<CalendarEvent> events = TestAwait::run(source.events(at(9, 0), at(12, 0)));
    QStringList ids;
    for (const CalendarEvent &e : events)
        ids.append(e.id);
    EXPECT_EQ(ids,
              (QStringList{QStringLiteral("spans"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(source.access(), CalendarAccess::fullAccess);
    // A fixed list has no changes to report, so its stream is already finished.
    EXPECT_TRUE(source.changes()->isFinished());
}

// Names are trimmed before they are compared, so " Ann \n" and "Ann" count once, while "ann" stays
// as a different name. The user, entries of type other and blank names drop out; an unknown type
// is kept.
TEST(CalendarEventSource, ParticipantRule)
{
    using P = CalendarEventSource::Participant;
    QList<P> invited{{QStringLiteral("Me"), true, P::Type::person},
                     {QStringLiteral(" Ann \n"), false, P::Type::person},
                     {QStringLiteral("Room 4"), false, P::Type::other},
                     {QStringLiteral("Ann"), false, P::Type::unknown},
                     {QStringLiteral("ann"), false, P::Type::unknown},
                     {QStringLiteral("  "), false, P::Type::person}};
    EXPECT_EQ(CalendarEventSource::participantNames(invited),
              (QList<QString>{QStringLiteral("Ann"), QStringLiteral("ann")}));
    // Sixty names are cut to the first 50, so Person 49 is the last one.
    QList<P> many;
    for (int i = 0; i < 60; ++i)
        many.append({QStringLiteral("Person %1").arg(i), false, P::Type::person});
    const QList<QString> names = CalendarEventSource::participantNames(many);
    ASSERT_EQ(names.size(), 50);
    EXPECT_EQ(names.last(), QStringLiteral("Person 49"));
}

// A source whose reads end when the test says so.
class ScriptedSource final : public CalendarEventSource
{
public:
    // Held by both the test and the source, because the source itself moves into the calendar and
    // is out of the test's reach.
    struct State
    {
        CalendarAccess access = CalendarAccess::fullAccess;
        // The access that a request leads to, as if the user had answered.
        CalendarAccess afterRequest = CalendarAccess::fullAccess;
        int requests = 0;
        QList<std::pair<QDateTime, QDateTime>> reads;
        // One open promise for each unanswered read, the oldest first.
        QList<std::shared_ptr<QPromise<QList<CalendarEvent>>>> pending;
        // A QPointer turns null when the calendar destroys its stream, which is how a test sees
        // that stop() let go of it.
        QList<QPointer<CalendarChanges>> streams;
    };
    explicit ScriptedSource(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {}
    CalendarAccess access() override { return m_state->access; }
    QCoro::Task<CalendarAccess> requestAccess() override
    {
        ++m_state->requests;
        m_state->access = m_state->afterRequest;
        co_return m_state->access;
    }
    // A task starts running when it is called, so the read is recorded before the caller goes on;
    // tests check reads straight after refresh(). The coroutine then waits until answer() finishes
    // the promise.
    QCoro::Task<QList<CalendarEvent>> events(QDateTime from, QDateTime to) override
    {
        m_state->reads.append({from, to});
        // Shared, so that it stays alive when answer() takes it off the list.
        auto promise = std::make_shared<QPromise<QList<CalendarEvent>>>();
        promise->start();
        m_state->pending.append(promise);
        QFuture<QList<CalendarEvent>> future = promise->future();
        const QList<CalendarEvent> events = co_await future;
        co_return events;
    }
    std::unique_ptr<CalendarChanges> changes() override
    {
        auto stream = std::make_unique<CalendarChanges>();
        // Only a weak pointer is kept; the caller owns the stream.
        m_state->streams.append(stream.get());
        return stream;
    }

private:
    std::shared_ptr<State> m_state;
};

class Calendar : public testing::Test
{
protected:
    // Tests also call this themselves to get a new calendar after changing the state. The state is
    // kept, so counts of requests and reads carry on.
    void SetUp() override
    {
        calendar = std::make_unique<MeetingCalendar>(
            std::make_unique<ScriptedSource>(state), [this] { return isOn; },
            [this] { return now; }, sleeper.function());
    }
    // Ends the oldest open read. The condition of the wait is never true: it just gives the
    // waiting coroutine time to take the result and store it. A failed assertion leaves this
    // helper, not the test.
    void answer(QList<CalendarEvent> events)
    {
        ASSERT_FALSE(state->pending.isEmpty());
        auto promise = state->pending.takeFirst();
        promise->addResult(events);
        promise->finish();
        TestSupport::waitUntil([] { return false; }, 30);
    }

    std::shared_ptr<ScriptedSource::State> state = std::make_shared<ScriptedSource::State>();
    FakeSleeper sleeper;
    bool isOn = true;
    QDateTime now = at(10, 0);
    std::unique_ptr<MeetingCalendar> calendar;
};

TEST_F(Calendar, ARefreshReadsFifteenMinutesBackAndTwelveHoursAhead)
{
    auto refreshing = calendar->refresh();
    ASSERT_EQ(state->reads.size(), 1);
    EXPECT_EQ(state->reads[0].first, at(9, 45));
    EXPECT_EQ(state->reads[0].second, at(22, 0));
    // The clock moves on while the read is open, yet refreshedAt() must give 10:00, the time at
    // which the read began.
    now = at(10, 1);
    answer({event(QStringLiteral("b"), at(10, 30), at(11, 0)),
            event(QStringLiteral("a"), at(10, 30), at(11, 0))});
    EXPECT_EQ(calendar->refreshedAt(), at(10, 0));
    ASSERT_EQ(calendar->upcoming().size(), 2);
    EXPECT_EQ(calendar->upcoming()[0].id, QStringLiteral("a"));
    // At 10:25 both events are within ten minutes of their start, and the smaller id decides.
    EXPECT_EQ(calendar->currentEvent(at(10, 25))->id, QStringLiteral("a"));
}

TEST_F(Calendar, SwitchedOffItHoldsNothing)
{
    auto first = calendar->refresh();
    answer({event(QStringLiteral("a"), at(10, 30), at(11, 0))});
    ASSERT_EQ(calendar->upcoming().size(), 1);

    // Off during the read: the answer is not stored.
    auto second = calendar->refresh();
    isOn = false;
    answer({event(QStringLiteral("a"), at(10, 30), at(11, 0))});
    EXPECT_TRUE(calendar->upcoming().isEmpty());
    EXPECT_EQ(calendar->refreshedAt(), at(10, 0));

    now = at(10, 20);
    // Returns without opening a read, so the test can wait for it here without an answer. The
    // clock is at 10:20 by now, so a refreshedAt() of 10:00 shows that a refresh while switched
    // off does not count.
    TestAwait::run(calendar->refresh());
    EXPECT_EQ(state->reads.size(), 2);
    EXPECT_EQ(calendar->refreshedAt(), at(10, 0));
    EXPECT_FALSE(calendar->currentEvent(at(10, 30)));
}

// A denial is final for the calendar: it neither asks again nor reads. Only an undecided state
// leads to a request, and once access is granted the first read follows at once.
TEST_F(Calendar, RequestsAccessOnlyWhileUndecided)
{
    state->access = CalendarAccess::denied;
    SetUp();
    auto denied = calendar->requestAccess();
    EXPECT_EQ(state->requests, 0);
    EXPECT_EQ(calendar->access(), CalendarAccess::denied);
    EXPECT_TRUE(state->reads.isEmpty());

    state->access = CalendarAccess::notDetermined;
    SetUp();
    auto asking = calendar->requestAccess();
    EXPECT_EQ(state->requests, 1);
    EXPECT_EQ(calendar->access(), CalendarAccess::fullAccess);
    EXPECT_EQ(state->reads.size(), 1);
}

TEST_F(Calendar, StartsOneLoopAndRefreshesOnEveryChange)
{
    calendar->start();
    // The second start must not add a loop or a read.
    calendar->start();
    ASSERT_EQ(state->reads.size(), 1);
    answer({});
    // The loop sleeps only once its read is answered.
    ASSERT_EQ(sleeper.pending.size(), 1);
    EXPECT_EQ(sleeper.pending[0].duration, std::chrono::seconds(300));
    ASSERT_EQ(state->streams.size(), 1);
    // The pause is still pending, so the second read comes from the notification and not from the
    // timer.
    state->streams[0]->notify();
    TestSupport::waitUntil([&] { return state->reads.size() == 2; }, 2000);
    EXPECT_EQ(state->reads.size(), 2);
    answer({event(QStringLiteral("moved"), at(10, 40), at(11, 0))});
    EXPECT_EQ(calendar->upcoming().size(), 1);
    calendar->stop();
    EXPECT_TRUE(state->streams[0].isNull());
    // Starting again after a stop reads at once and takes a new stream, which brings the totals to
    // three reads and two streams.
    calendar->start();
    EXPECT_EQ(state->reads.size(), 3);
    EXPECT_EQ(state->streams.size(), 2);
}

class Reminder : public testing::Test
{
protected:
    // A new reminder has forgotten which events it handled, so tests call this again between
    // cases. Events, lead time and recorder stay as they are, and the callbacks read the members
    // at the time of the tick.
    void SetUp() override
    {
        CalendarReminder::Collaborators c;
        c.recorder = &recorder;
        c.toasts = &toasts;
        c.events = [this] { return events; };
        c.isEnabled = [this] { return enabled; };
        c.minutesBefore = [this] { return minutes; };
        c.lastDetectorOffer = [this] { return detectorOffer; };
        c.openMeetings = [this] { ++opened; };
        c.now = [this] { return now; };
        c.sleep = sleeper.function();
        reminder = std::make_unique<CalendarReminder>(std::move(c));
    }
    // Clears the old toasts first, so the result is what this one tick has shown.
    QStringList tickAt(const QDateTime &time)
    {
        now = time;
        toasts.shown.clear();
        reminder->tick();
        return toasts.messages();
    }

    FakeRecorder recorder;
    FakeToasts toasts;
    FakeSleeper sleeper;
    QList<CalendarEvent> events{event(QStringLiteral("sync"), at(10, 0), at(10, 30),
                                      QStringLiteral("Zoom"), QStringLiteral("Weekly sync"))};
    bool enabled = true;
    int minutes = 1;
    std::optional<QDateTime> detectorOffer;
    int opened = 0;
    QDateTime now = at(9, 0);
    std::unique_ptr<CalendarReminder> reminder;
};

// With a lead of one minute, 65 seconds before the start is too early. At 35 seconds the reminder
// comes and is rounded up to "1 min"; the tick at five seconds is still in range but the event has
// been handled.
TEST_F(Reminder, RemindsOnceWithinTheLeadTime)
{
    EXPECT_TRUE(tickAt(at(9, 58, 55)).isEmpty());
    EXPECT_EQ(tickAt(at(9, 59, 25)),
              QStringList{QStringLiteral("Za 1 min: „Weekly sync” (Zoom). Nagrać notatki?")});
    EXPECT_EQ(toasts.shown[0].button, QStringLiteral("Nagraj"));
    EXPECT_EQ(reminder->lastReminderAt(), at(9, 59, 25));
    EXPECT_TRUE(tickAt(at(9, 59, 55)).isEmpty());
}

TEST_F(Reminder, LeadTimesAndTheLastMinute)
{
    struct Case
    {
        const char *name;
        int minutes;
        QDateTime tick;
        QString expected;
    };
    // Both ends are inclusive: 300 seconds before with a lead of five minutes, and 60 seconds
    // after the start. Minutes are rounded up, so 200 seconds give "4 min" and 61 seconds "2 min".
    // An empty text stands for no reminder.
    const QList<Case> cases{
        {"5 min, 300 s before", 5, at(9, 55),
         QStringLiteral("Za 5 min: „Weekly sync” (Zoom). Nagrać notatki?")},
        {"5 min, 301 s before", 5, at(9, 54, 59), QString()},
        {"5 min, 200 s before", 5, at(9, 56, 40),
         QStringLiteral("Za 4 min: „Weekly sync” (Zoom). Nagrać notatki?")},
        {"2 min, 61 s before", 2, at(9, 58, 59),
         QStringLiteral("Za 2 min: „Weekly sync” (Zoom). Nagrać notatki?")},
        {"0 min, at the start", 0, at(10, 0),
         QStringLiteral("Zaczyna się: „Weekly sync” (Zoom). Nagrać notatki?")},
        {"0 min, 1 s before", 0, at(9, 59, 59), QString()},
        {"60 s after the start", 1, at(10, 1),
         QStringLiteral("Zaczyna się: „Weekly sync” (Zoom). Nagrać notatki?")},
        {"61 s after the start", 1, at(10, 1, 1), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same event, so without a new reminder it would count as handled after
        // the first message.
        SetUp();
        minutes = c.minutes;
        const QStringList shown = tickAt(c.tick);
        EXPECT_EQ(shown, c.expected.isEmpty() ? QStringList{} : QStringList{c.expected});
    }
}

TEST_F(Reminder, TheDetectorKeepsItQuietForLessThanTwoMinutes)
{
    // 119 seconds since the detector's offer keep the reminder quiet; at 120, tested below, it
    // speaks.
    detectorOffer = at(9, 59, 30).addSecs(-119);
    EXPECT_TRUE(tickAt(at(9, 59, 30)).isEmpty());
    EXPECT_FALSE(reminder->lastReminderAt().has_value());
    // Handled: no second chance once the detector is quiet.
    detectorOffer.reset();
    EXPECT_TRUE(tickAt(at(9, 59, 40)).isEmpty());

    SetUp();
    detectorOffer = at(9, 59, 30).addSecs(-120);
    EXPECT_EQ(tickAt(at(9, 59, 30)).size(), 1);
}

TEST_F(Reminder, SkipsEventsWithoutCallLinksAndWaitsForABusyRecorder)
{
    const QList<CalendarEvent> linked = events;
    events = {event(QStringLiteral("plain"), at(10, 0), at(10, 30))};
    EXPECT_TRUE(tickAt(at(9, 59, 30)).isEmpty());

    events = linked;
    SetUp();
    recorder.record();
    // Unlike a recent detector offer, a busy recorder does not use up the reminder: the next tick
    // with an idle recorder shows it.
    EXPECT_TRUE(tickAt(at(9, 59, 30)).isEmpty());
    recorder.phaseValue = MeetingRecorder::Phase::idle();
    EXPECT_EQ(tickAt(at(9, 59, 40)).size(), 1);
}

// The second event has the same id as the first but starts an hour later, so an event is
// remembered by more than its id. Two events with the same start each get a message of their own.
TEST_F(Reminder, RemindsEachOccurrenceAndEachEventOfOneStart)
{
    events.append(event(QStringLiteral("sync"), at(11, 0), at(11, 30), QStringLiteral("Zoom"),
                        QStringLiteral("Weekly sync")));
    events.append(event(QStringLiteral("tuesday"), at(11, 0), at(11, 30), QStringLiteral("Meet"),
                        QStringLiteral("Planning")));
    EXPECT_EQ(tickAt(at(9, 59, 30)).size(), 1);
    EXPECT_EQ(tickAt(at(10, 59, 30)),
              (QStringList{QStringLiteral("Za 1 min: „Weekly sync” (Zoom). Nagrać notatki?"),
                           QStringLiteral("Za 1 min: „Planning” (Meet). Nagrać notatki?")}));
}

TEST_F(Reminder, AnEmptyTitleGetsTheRecordersDefault)
{
    CalendarEvent untitled = events[0];
    untitled.title.clear();
    // The default title is built from the event's start at 10:00, not from the 09:59 of the tick.
    EXPECT_EQ(CalendarReminder::message(untitled, at(9, 59)),
              QStringLiteral("Za 1 min: „%1” (Zoom). Nagrać notatki?")
                  .arg(MeetingRecorder::defaultTitle(QStringLiteral("Zoom"), at(10, 0))));
}

TEST_F(Reminder, TheButtonStartsARecordingLinkedToTheEvent)
{
    tickAt(at(9, 59, 30));
    ASSERT_EQ(toasts.shown.size(), 1);
    // While a recording is already starting, the button does nothing. Had the first press opened
    // the meetings, the count below would be 2.
    recorder.starting = true;
    toasts.shown[0].action();
    EXPECT_TRUE(recorder.starts.isEmpty());
    recorder.starting = false;
    toasts.shown[0].action();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(recorder.starts.size(), 1);
    EXPECT_EQ(recorder.starts[0].event, events[0]);
    // The event goes along whole, so the app is not passed separately.
    EXPECT_FALSE(recorder.starts[0].appName.has_value());
}

// The first tick comes at once with the start, and a second start adds neither a toast nor a
// pause.
TEST_F(Reminder, StartsOneLoopThatTicksEveryThirtySeconds)
{
    now = at(9, 59, 30);
    reminder->start();
    reminder->start();
    EXPECT_EQ(toasts.shown.size(), 1);
    ASSERT_EQ(sleeper.pending.size(), 1);
    EXPECT_EQ(sleeper.pending[0].duration, std::chrono::seconds(30));
    reminder->stop();
    // Wakes the loop after the stop. An empty list then shows that it has ended, as a running loop
    // would sleep again.
    sleeper.wakeAll();
    EXPECT_TRUE(sleeper.pending.isEmpty());
}

} // namespace
