#pragma once

#include "Meetings/Calendar/CalendarAccess.h"
#include "Meetings/Calendar/CalendarEvent.h"
#include "Meetings/MeetingLoop.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CalendarChanges;
class CalendarEventSource;

// Picks the calendar event that belongs to a call at a given moment. Pure.
namespace CalendarEventMatcher {

// From 10 minutes before an event's start until 5 minutes after its end;
// an event with a call link first, then one that has started (the latest),
// else the soonest, then the shorter, then the smaller id.
std::optional<CalendarEvent> match(const QList<CalendarEvent> &events, const QDateTime &at);

} // namespace CalendarEventMatcher

// The application's one view of the user's calendar: the access state and
// the timed events from 15 minutes ago to 12 hours ahead, reloaded every
// 300 s and on every change the source reports. Holds nothing while the
// feature is off or access is not full. Main thread only.
class MeetingCalendar : public QObject
{
    Q_OBJECT
public:
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    MeetingCalendar(std::unique_ptr<CalendarEventSource> source, std::function<bool()> isOn,
                    std::function<QDateTime()> now, Sleep sleep, QObject *parent = nullptr);
    ~MeetingCalendar() override;

    CalendarAccess access() const { return m_access; }
    const QList<CalendarEvent> &upcoming() const { return m_upcoming; }
    const std::optional<QDateTime> &refreshedAt() const { return m_refreshedAt; }
    bool isStarted() const { return m_loop.isRunning(); }

    // The refresh loop and the change watch; once.
    void start();
    void stop();
    QCoro::Task<void> refresh();
    // Asks for access only while undecided, then refreshes.
    QCoro::Task<void> requestAccess();
    std::optional<CalendarEvent> currentEvent(const QDateTime &at) const;

Q_SIGNALS:
    void accessChanged();
    void upcomingChanged();
    void refreshedAtChanged();

private:
    void setAccess(CalendarAccess access);
    void setUpcoming(QList<CalendarEvent> events);
    bool canRead() const;

    std::unique_ptr<CalendarEventSource> m_source;
    std::function<bool()> m_isOn;
    std::function<QDateTime()> m_now;
    Sleep m_sleep;
    CalendarAccess m_access;
    QList<CalendarEvent> m_upcoming;
    std::optional<QDateTime> m_refreshedAt;
    MeetingLoop m_loop;
    std::unique_ptr<CalendarChanges> m_changes;
};
