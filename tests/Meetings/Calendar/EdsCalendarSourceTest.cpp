// The desktop's calendar store as the meeting side reads it: a real
// Evolution Data Server, started by the test session's bus with the run's
// own home folder, holding events made here through libecal.
#include "Platform/Calendar/EdsCalendarSource.h"

#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Calendar/MeetingCalendar.h"
#include "Meetings/MeetingRecorder.h"

#include "../Recording/MeetingFakes.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <libecal/libecal.h>

#include <gtest/gtest.h>

namespace {

// Kept in UTC, so the expected times do not depend on the machine's time zone. The weekly series
// starts here and falls on 2, 9 and 16 March.
const QDateTime monday(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

// The quotes keep T and Z as plain letters in Qt's format. The Z marks the value as UTC, which is
// why the time is converted first: monday becomes 20260302T100000Z.
QByteArray icsTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

// Each line in rest must bring its own CRLF, because END:VEVENT is joined on directly.
QByteArray vevent(const QByteArray &uid, const QDateTime &start, const QDateTime &end,
                  const QByteArray &rest)
{
    return "BEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + icsTime(start) +
           "\r\nDTEND:" + icsTime(end) + "\r\n" + rest + "END:VEVENT\r\n";
}

// One calendar and a mail identity of the user in the store, removed again
// at the end.
class CalendarStore
{
public:
    // Stops at the first step that fails and keeps its message in m_problem, leaving the later
    // members null. Callers must look at problem() before they add events, since write() needs a
    // connected client.
    CalendarStore()
    {
        GError *error = nullptr;
        m_registry = e_source_registry_new_sync(nullptr, &error);
        if (!m_registry) {
            m_problem = error ? error->message : "no registry";
            g_clear_error(&error);
            return;
        }
        // Without a D-Bus object this is a scratch source that exists in this process alone until
        // it is committed below.
        m_identity = e_source_new(nullptr, nullptr, nullptr);
        e_source_set_display_name(m_identity, "Me");
        e_source_mail_identity_set_address(E_SOURCE_MAIL_IDENTITY(e_source_get_extension(
                                               m_identity, E_SOURCE_EXTENSION_MAIL_IDENTITY)),
                                           "me@example.com");
        m_calendar = e_source_new(nullptr, nullptr, nullptr);
        e_source_set_display_name(m_calendar, "Praca");
        // The local backend keeps events on this machine, so no account or network is needed.
        e_source_backend_set_backend_name(
            E_SOURCE_BACKEND(e_source_get_extension(m_calendar, E_SOURCE_EXTENSION_CALENDAR)),
            "local");
        for (ESource *source : {m_identity, m_calendar}) {
            if (!e_source_registry_commit_source_sync(m_registry, source, nullptr, &error)) {
                m_problem = error ? error->message : "commit failed";
                g_clear_error(&error);
                return;
            }
        }
        // The 30 is the number of seconds to wait for the backend to be connected.
        EClient *client = e_cal_client_connect_sync(m_calendar, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 30,
                                                    nullptr, &error);
        if (!client) {
            m_problem = error ? error->message : "connect failed";
            g_clear_error(&error);
            return;
        }
        // Takes over the reference that the connect call returned; the destructor gives it back.
        m_client = E_CAL_CLIENT(client);
    }
    // Copes with a constructor that stopped halfway, as each member may still be null. The client
    // goes before the calendar it is connected to, and the registry last. Errors from the removal
    // are not looked at.
    ~CalendarStore()
    {
        if (m_client)
            g_object_unref(m_client);
        for (ESource *source : {m_calendar, m_identity}) {
            if (source) {
                e_source_remove_sync(source, nullptr, nullptr);
                g_object_unref(source);
            }
        }
        if (m_registry)
            g_object_unref(m_registry);
    }
    const std::string &problem() const { return m_problem; }

    bool add(const QByteArray &event) { return write(event, false); }
    bool modify(const QByteArray &event) { return write(event, true); }

private:
    // Returns false both for text that does not parse and for a refused call; only the refused
    // call also reports a message. Modifying finds the event by the UID in the text, and
    // E_CAL_OBJ_MOD_ALL applies the change to the whole series.
    bool write(const QByteArray &event, bool existing)
    {
        ICalComponent *component = i_cal_component_new_from_string(event.constData());
        if (!component)
            return false;
        GError *error = nullptr;
        gchar *uid = nullptr;
        const bool ok =
            existing ? e_cal_client_modify_object_sync(m_client, component, E_CAL_OBJ_MOD_ALL,
                                                       E_CAL_OPERATION_FLAG_NONE, nullptr, &error)
                     : e_cal_client_create_object_sync(
                           m_client, component, E_CAL_OPERATION_FLAG_NONE, &uid, nullptr, &error);
        if (error)
            ADD_FAILURE() << error->message;
        // Both this and g_free accept null, which is what they get after a success or a
        // modification.
        g_clear_error(&error);
        g_free(uid);
        g_object_unref(component);
        return ok;
    }

    ESourceRegistry *m_registry = nullptr;
    ESource *m_identity = nullptr;
    ESource *m_calendar = nullptr;
    ECalClient *m_client = nullptr;
    std::string m_problem;
};

// Each line feeds one expectation: the spaces around the title must be trimmed, the count gives
// three occurrences, the location names the call service, and the user and the room must not
// appear as participants.
QByteArray weeklySync()
{
    QByteArray rest = "SUMMARY:  Weekly sync \r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n"
                      "LOCATION:https://us02web.zoom.us/j/81234567890\r\n"
                      "ORGANIZER;CN=Olga Nowak:mailto:olga@example.com\r\n"
                      "ATTENDEE;CN=Me;PARTSTAT=ACCEPTED:mailto:me@example.com\r\n"
                      "ATTENDEE;CUTYPE=ROOM;CN=Sala 4:mailto:sala4@example.com\r\n";
    // Sixty people go past the limit of 50 names. With the organiser first, that leaves room for
    // Osoba 1 to Osoba 49.
    for (int i = 1; i <= 60; ++i)
        rest += "ATTENDEE;CUTYPE=INDIVIDUAL;CN=Osoba " + QByteArray::number(i) + ":mailto:osoba" +
                QByteArray::number(i) + "@example.com\r\n";
    return vevent("weekly-sync", monday, monday.addSecs(3600), rest);
}

// Runs from 08:00 to 09:00. The user has declined it, yet it is still expected among the events
// read.
QByteArray declined()
{
    return vevent("declined", monday.addSecs(-3600 * 2), monday.addSecs(-3600),
                  "SUMMARY:Review\r\nATTENDEE;CN=Me;PARTSTAT=DECLINED:mailto:me@example.com\r\n");
}

// Dates without times make it an all-day event. The end date is exclusive, so it covers 2 March
// alone; the reads are expected to leave it out.
QByteArray allDay()
{
    return "BEGIN:VEVENT\r\nUID:holiday\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:"
           "20260302\r\n"
           "DTEND;VALUE=DATE:20260303\r\nSUMMARY:Holiday\r\nEND:VEVENT\r\n";
}

// Starts on 1 April, outside every window read here until a test moves it. The colon in the title
// is harmless, as the value begins after the first one.
QByteArray moving()
{
    return vevent("moving", monday.addDays(30), monday.addDays(30).addSecs(1200),
                  "SUMMARY:1:1\r\n");
}

// One calendar for the whole program: the store starts slowly.
class EdsCalendar : public testing::Test
{
protected:
    // Without the variable, store stays null and SetUp skips each test before touching it.
    static void SetUpTestSuite()
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES"))
            return;
        store = new CalendarStore();
        if (!store->problem().empty())
            return;
        // Stops at the first event that cannot be added, which leaves ready false.
        ready = store->add(weeklySync()) && store->add(declined()) && store->add(allDay()) &&
                store->add(moving());
    }
    static void TearDownTestSuite()
    {
        delete store;
        store = nullptr;
    }
    // The skip has to come first, because store is null without the variable. The problem is
    // compared as text before ready is checked, so that a failure shows the message and not just a
    // false flag.
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES"))
            GTEST_SKIP() << "needs scripts/with-test-services";
        ASSERT_EQ(store->problem(), "");
        ASSERT_TRUE(ready);
    }

    // The source does not have access as soon as it is made, so this polls until it does. The long
    // limit leaves time for a slow start of the store.
    static bool waitForAccess(CalendarEventSource &source)
    {
        return TestSupport::waitUntil([&] { return source.access() == CalendarAccess::fullAccess; },
                                      60000);
    }

    // Shared by all tests of the suite: a change to an event outlasts the test that made it.
    static inline CalendarStore *store = nullptr;
    static inline bool ready = false;
};

// The window runs from 1 to 22 March. It holds the declined event and three occurrences of the
// series, but not the all-day event, nor the one on 1 April.
TEST_F(EdsCalendar, ReadsOccurrencesInOrderWithTheParticipantRule)
{
    EdsCalendarSource source;
    ASSERT_TRUE(waitForAccess(source));
    const QList<CalendarEvent> events =
        TestAwait::run(source.events(monday.addDays(-1), monday.addDays(20)));
    // Occurrences of a series carry the same id, so the start is added to tell them apart.
    QStringList seen;
    for (const CalendarEvent &event : events)
        seen.append(event.id + QLatin1Char('@') + event.start.toUTC().toString(Qt::ISODate));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("declined@2026-03-02T08:00:00Z"),
                                 QStringLiteral("weekly-sync@2026-03-02T10:00:00Z"),
                                 QStringLiteral("weekly-sync@2026-03-09T10:00:00Z"),
                                 QStringLiteral("weekly-sync@2026-03-16T10:00:00Z")}));
    ASSERT_EQ(events.size(), 4);
    const CalendarEvent &sync = events[1];
    EXPECT_EQ(sync.title, QStringLiteral("Weekly sync"));
    EXPECT_EQ(sync.end, monday.addSecs(3600));
    EXPECT_EQ(sync.calendarTitle, QStringLiteral("Praca"));
    EXPECT_EQ(sync.callApp, QStringLiteral("Zoom"));
    // Olga Nowak and Osoba 1 to 49 make 50. The user is left out through the mail identity and
    // Sala 4 through CUTYPE=ROOM.
    ASSERT_EQ(sync.participants.size(), 50);
    EXPECT_EQ(sync.participants.first(), QStringLiteral("Olga Nowak"));
    EXPECT_EQ(sync.participants[1], QStringLiteral("Osoba 1"));
    EXPECT_EQ(sync.participants.last(), QStringLiteral("Osoba 49"));
    EXPECT_FALSE(sync.participants.contains(QStringLiteral("Me")));
    EXPECT_FALSE(sync.participants.contains(QStringLiteral("Sala 4")));
    EXPECT_FALSE(events[0].callApp.has_value());
}

// The recorder is started without an event or a title and has to ask env.currentEvent. The
// calendar's clock stands at 10:02, two minutes into the weekly sync. The folder and the calendar
// are declared before the recorder, so they outlive the callbacks that hold them by reference.
TEST_F(EdsCalendar, AMeetingStartedWithNothingGivenIsLinkedToTheEvent)
{
    TestSupport::ScratchDir dir;
    auto database = std::make_shared<Database>(Store::openContainer(dir.file("Velmora.store")));
    MeetingCalendar calendar(
        std::make_unique<EdsCalendarSource>(), [] { return true; },
        [] { return monday.addSecs(120); },
        [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
    // A refresh made before the source has access brings no events, so it is repeated until the
    // list fills.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            auto refreshing = calendar.refresh();
            TestAwait::run(std::move(refreshing));
            return !calendar.upcoming().isEmpty();
        },
        60000));

    auto mic = std::make_shared<FakeSourceState>();
    auto system = std::make_shared<FakeSourceState>();
    MeetingEnvironment env;
    env.makeMic = [mic] { return std::make_unique<FakeSource>(mic); };
    env.makeSystem = [system] { return std::make_unique<FakeSource>(system); };
    env.database = database;
    // Each track of a meeting needs a file of its own, hence the suffix behind the meeting's id.
    env.trackURL = [&dir](QUuid id, MeetingTrack track) {
        return dir.file(id.toString(QUuid::WithoutBraces) +
                        (track == MeetingTrack::me ? "-me.caf" : "-them.caf"));
    };
    env.expectingSystemAudio = [] { return false; };
    env.language = [] { return std::optional<QString>(QStringLiteral("pl")); };
    env.setMuteSuppressed = [](bool) {};
    env.outputUsesBuiltInSpeakers = [] { return false; };
    env.speechModelReady = [] { return true; };
    // Uses the same 10:02 as the calendar's clock. The declined event ended at 09:00 and no longer
    // matches, which leaves the sync.
    env.currentEvent = [&calendar] { return calendar.currentEvent(monday.addSecs(120)); };
    MeetingRecorder recorder(std::move(env));
    recorder.recoverInterruptedMeetings();
    TestAwait::run(recorder.start());
    ASSERT_EQ(recorder.phase().kind, MeetingRecorder::Phase::Kind::recording);
    // Read while the recording still runs, so the event's details must have been stored at the
    // start and not when it stops.
    const std::optional<MeetingRecord> meeting =
        TestAwait::run(database->meeting(recorder.phase().meetingID));
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->title, QStringLiteral("Weekly sync"));
    EXPECT_EQ(meeting->calendarEventID, QStringLiteral("weekly-sync"));
    EXPECT_EQ(meeting->appName, QStringLiteral("Zoom"));
    EXPECT_EQ(meeting->participants.size(), 50);
    EXPECT_EQ(meeting->participants.first(), QStringLiteral("Olga Nowak"));
    TestAwait::run(recorder.stop());
}

// The clock stands at 07:00, so the window reaches from 06:45 to 19:00. With the timer blocked, a
// second read can only be set off by the source's change stream.
TEST_F(EdsCalendar, AMovedEventReachesUpcomingThroughTheChanges)
{
    MeetingCalendar calendar(
        std::make_unique<EdsCalendarSource>(), [] { return true; },
        [] { return monday.addSecs(-3600 * 3); },
        [](std::chrono::milliseconds) -> QCoro::Task<void> {
            // The periodic refresh never comes back in this test.
            QPromise<void> never;
            // The promise lives in the coroutine's frame and is never finished, so the wait below
            // lasts as long as the frame does.
            never.start();
            QFuture<void> future = never.future();
            co_await future;
        });
    calendar.start();
    // Empty when the event is not among the upcoming ones, which the test uses both before and
    // after the move.
    const auto startOf = [&](const QString &id) -> std::optional<QDateTime> {
        for (const CalendarEvent &event : calendar.upcoming()) {
            if (event.id == id)
                return event.start;
        }
        return std::nullopt;
    };
    // Waits for a completed first read. Without it the event would be missing simply because
    // nothing had been read yet.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return calendar.refreshedAt().has_value(); }, 60000));
    EXPECT_FALSE(startOf(QStringLiteral("moving")));
    // Moved from next month into the calendar's window.
    ASSERT_TRUE(store->modify(
        vevent("moving", monday.addSecs(-1800), monday.addSecs(-600), "SUMMARY:1:1\r\n")));
    // The new start is 09:30, inside the window. The change arrives from another process, so the
    // list is polled.
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return startOf(QStringLiteral("moving")) == monday.addSecs(-1800); }, 60000));
    calendar.stop();
}

} // namespace
