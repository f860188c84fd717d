/*
 * Keeps a cached list of timed events in step with a calendar source and picks from it the event a
 * call belongs to. The loop, the change stream and requestAccess() all lead to refresh(), which
 * reads the access state anew, loads the window and stores it through setters that signal only
 * real changes. The object can be destroyed during a co_await, so a QPointer is checked before
 * members are used again.
 */
#include "Meetings/Calendar/MeetingCalendar.h"

#include "Meetings/Calendar/CalendarLog.h"
#include "Meetings/Calendar/CalendarEventSource.h"
#include "Support/DetachedTask.h"

#include <QPointer>

namespace {

// Longer than `matchAfterSeconds`, so an event that has just ended is still loaded while it can
// match a call.
constexpr qint64 lookBackSeconds = 900;
constexpr qint64 lookAheadSeconds = 43200;
constexpr qint64 matchBeforeSeconds = 600;
constexpr qint64 matchAfterSeconds = 300;
constexpr std::chrono::seconds refreshPause{300};

// Whether `c` should replace `best` as the event of a call at `t`.
bool prefers(const CalendarEvent &c, const CalendarEvent &best, const QDateTime &t)
{
    // A call link outranks everything below: an event with a link that is yet to start beats a
    // running one without.
    if (c.callApp.has_value() != best.callApp.has_value())
        return c.callApp.has_value();
    const bool cStarted = c.start <= t;
    const bool bestStarted = best.start <= t;
    if (cStarted != bestStarted)
        return cStarted;
    // Among started events the latest wins, so at 10:05 a 10:00 event beats a 9:00 one; among
    // coming events the earliest wins.
    if (c.start != best.start)
        return cStarted ? c.start > best.start : c.start < best.start;
    const qint64 cLength = c.start.msecsTo(c.end);
    const qint64 bestLength = best.start.msecsTo(best.end);
    if (cLength != bestLength)
        return cLength < bestLength;
    // The final tie-break keeps the choice independent of the order of the list.
    return c.id < best.id;
}

} // namespace

std::optional<CalendarEvent> CalendarEventMatcher::match(const QList<CalendarEvent> &events,
                                                         const QDateTime &at)
{
    std::optional<CalendarEvent> best;
    for (const CalendarEvent &event : events) {
        // The start bound is inclusive and the end bound exclusive: a 10:00 to 10:30 event matches
        // from 9:50:00 until just before 10:35:00.
        if (event.isAllDay || event.start > at.addSecs(matchBeforeSeconds) ||
            !(at < event.end.addSecs(matchAfterSeconds)))
            continue;
        if (!best || prefers(event, *best, at))
            best = event;
    }
    return best;
}

MeetingCalendar::MeetingCalendar(std::unique_ptr<CalendarEventSource> source,
                                 std::function<bool()> isOn, std::function<QDateTime()> now,
                                 Sleep sleep, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_isOn(std::move(isOn))
    , m_now(std::move(now))
    , m_sleep(std::move(sleep))
    , m_access(m_source->access())
{}

MeetingCalendar::~MeetingCalendar()
{
    stop();
}

void MeetingCalendar::start()
{
    // A second call would otherwise replace the change stream of the running loop.
    if (m_loop.isRunning())
        return;
    m_loop.start(
        this, [this] { return refresh(); }, m_sleep, refreshPause);

    m_changes = m_source->changes();
    const QPointer<MeetingCalendar> self(this);
    connect(m_changes.get(), &CalendarChanges::changed, this, [self] {
        if (self)
            detachTask([&] { return self->refresh(); });
    });
}

void MeetingCalendar::stop()
{
    m_loop.stop();
    // Destroying the stream drops its connection; a refresh it has already set off can still be
    // under way.
    m_changes.reset();
}

bool MeetingCalendar::canRead() const
{
    return m_isOn() && m_access == CalendarAccess::fullAccess;
}

QCoro::Task<void> MeetingCalendar::refresh()
{
    const QPointer<MeetingCalendar> self(this);
    setAccess(m_source->access());
    if (!canRead()) {
        setUpcoming({});
        co_return;
    }
    // One reading of the clock sets both window ends and the refresh stamp, which therefore tells
    // when reading began.
    const QDateTime t = m_now();
    auto reading = m_source->events(t.addSecs(-lookBackSeconds), t.addSecs(lookAheadSeconds));
    QList<CalendarEvent> events = co_await reading;
    if (!self)
        co_return;
    // Switched off, or access lost, while the source read.
    if (!canRead()) {
        setUpcoming({});
        co_return;
    }
    events.removeIf([](const CalendarEvent &event) { return event.isAllDay; });
    // The setter compares whole lists, so a fixed order keeps a mere reshuffle by the source from
    // counting as a change.
    CalendarEventSource::sortInEventOrder(events);
    setUpcoming(std::move(events));
    if (m_refreshedAt != t) {
        m_refreshedAt = t;
        Q_EMIT refreshedAtChanged();
    }
}

QCoro::Task<void> MeetingCalendar::requestAccess()
{
    const QPointer<MeetingCalendar> self(this);
    CalendarAccess access = CalendarAccess::notDetermined;
    if (m_access == CalendarAccess::notDetermined) {
        auto requesting = m_source->requestAccess();
        access = co_await requesting;
        if (!self)
            co_return;
    } else {
        access = m_source->access();
    }
    setAccess(access);
    qCInfo(Log::calendar(), "Calendar access: %s",
           qUtf8Printable(CalendarAccessLinks::name(access)));
    auto refreshing = refresh();
    co_await refreshing;
}

std::optional<CalendarEvent> MeetingCalendar::currentEvent(const QDateTime &at) const
{
    // The list can still hold events after a switch-off until the next refresh, so the check is
    // repeated here.
    if (!canRead())
        return std::nullopt;
    return CalendarEventMatcher::match(m_upcoming, at);
}

void MeetingCalendar::setAccess(CalendarAccess access)
{
    if (access == m_access)
        return;
    m_access = access;
    Q_EMIT accessChanged();
}

void MeetingCalendar::setUpcoming(QList<CalendarEvent> events)
{
    if (events == m_upcoming)
        return;
    m_upcoming = std::move(events);
    Q_EMIT upcomingChanged();
}
