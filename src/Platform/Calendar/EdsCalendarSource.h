#pragma once

#include "Meetings/Calendar/CalendarEventSource.h"

#include <memory>

// The desktop's calendar store (Evolution Data Server) as a calendar
// source: every enabled calendar, repeating events expanded to their
// occurrences, and the store's own change signals. All store work runs on
// one thread of the source's, which iterates a GLib context of its own;
// the calls here are made from the main thread.
class EdsCalendarSource final : public CalendarEventSource
{
public:
    EdsCalendarSource();
    ~EdsCalendarSource() override;
    EdsCalendarSource(const EdsCalendarSource &) = delete;
    EdsCalendarSource &operator=(const EdsCalendarSource &) = delete;

    // The last state the store gave: `fullAccess` once it answered with at
    // least one enabled calendar. A change of it is signalled on the
    // change streams.
    CalendarAccess access() override;
    // Asks the store again.
    QCoro::Task<CalendarAccess> requestAccess() override;
    QCoro::Task<QList<CalendarEvent>> events(QDateTime from, QDateTime to) override;
    std::unique_ptr<CalendarChanges> changes() override;

    class Worker;

private:
    std::shared_ptr<Worker> m_worker;
};
