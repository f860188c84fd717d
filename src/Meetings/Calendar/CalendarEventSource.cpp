/*
 * Holds the ordering and name rules for calendar events, and a source that answers from the fixed
 * list m_fixed. That source grants full access at once, filters and sorts its list for each query
 * and reports no changes.
 */
#include "Meetings/Calendar/CalendarEventSource.h"

#include <algorithm>

void CalendarEventSource::sortInEventOrder(QList<CalendarEvent> &events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const CalendarEvent &a, const CalendarEvent &b) {
                         if (a.start != b.start)
                             return a.start < b.start;
                         // Equal starts are ordered by id, so the result does not depend on the
                         // order of arrival.
                         return a.id < b.id;
                     });
}

QList<QString> CalendarEventSource::participantNames(const QList<Participant> &participants)
{
    constexpr qsizetype maxParticipants = 50;
    QList<QString> names;
    for (const Participant &participant : participants) {
        if (participant.isCurrentUser || participant.type == Participant::Type::other)
            continue;
        const QString name = participant.name.trimmed();
        // Names are compared after trimming, and the first occurrence keeps its place.
        if (name.isEmpty() || names.contains(name))
            continue;
        names.append(name);
    }
    // Cut after filtering, so skipped and repeated entries do not use up the limit: 60 distinct
    // names leave the first 50.
    if (names.size() > maxParticipants)
        names.resize(maxParticipants);
    return names;
}

QCoro::Task<CalendarAccess> FixedCalendarSource::requestAccess()
{
    co_return CalendarAccess::fullAccess;
}

QCoro::Task<QList<CalendarEvent>> FixedCalendarSource::events(QDateTime from, QDateTime to)
{
    QList<CalendarEvent> kept;
    for (const CalendarEvent &event : m_fixed) {
        // Keeps events that overlap the range; for 10:00 to 11:00 one that ends at 10:00 or starts
        // at 11:00 is left out.
        if (!event.isAllDay && event.end > from && event.start < to)
            kept.append(event);
    }
    sortInEventOrder(kept);
    co_return kept;
}

std::unique_ptr<CalendarChanges> FixedCalendarSource::changes()
{
    auto stream = std::make_unique<CalendarChanges>();
    // The fixed list announces no changes, so the stream is handed out already finished.
    stream->finish();
    return stream;
}
