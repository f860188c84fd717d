#pragma once

#include "Meetings/Calendar/CalendarAccess.h"
#include "Meetings/Calendar/CalendarEvent.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

// One stream of change signals of a calendar source: each `changed` means
// only that the calendar may have changed and should be read again. Lives
// on the main thread; the source stops feeding it when it is destroyed.
class CalendarChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    bool isFinished() const { return m_finished; }
    // Called by the source, on the stream's thread.
    void notify()
    {
        if (!m_finished)
            Q_EMIT changed();
    }
    void finish()
    {
        if (std::exchange(m_finished, true))
            return;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void changed();
    void finished();

private:
    bool m_finished = false;
};

// Where the meeting side reads the calendar. Called from the main thread;
// a source does its reading elsewhere.
class CalendarEventSource
{
public:
    virtual ~CalendarEventSource() = default;
    // Never asks the user.
    virtual CalendarAccess access() = 0;
    // Asks for access when it is undecided; the state afterwards.
    virtual QCoro::Task<CalendarAccess> requestAccess() = 0;
    // The timed events that overlap [from, to], in event order; empty
    // without access. Never fails.
    virtual QCoro::Task<QList<CalendarEvent>> events(QDateTime from, QDateTime to) = 0;
    // A new, independent stream on every call.
    virtual std::unique_ptr<CalendarChanges> changes() = 0;

    // One invited party as a source reads it, organizer first.
    struct Participant
    {
        enum class Type { unknown, person, other };
        QString name;
        bool isCurrentUser = false;
        // Rooms, resources and groups are `other`.
        Type type = Type::unknown;
    };

    // By start, then by id; stable.
    static void sortInEventOrder(QList<CalendarEvent> &events);
    // The names of the other people invited, in the order given: the user,
    // rooms and resources, nameless and repeated names left out, at most 50.
    static QList<QString> participantNames(const QList<Participant> &participants);
};

// A fixed list of events, for the design preview and isolated runs.
class FixedCalendarSource final : public CalendarEventSource
{
public:
    explicit FixedCalendarSource(QList<CalendarEvent> events)
        : m_fixed(std::move(events))
    {}
    CalendarAccess access() override { return CalendarAccess::fullAccess; }
    QCoro::Task<CalendarAccess> requestAccess() override;
    QCoro::Task<QList<CalendarEvent>> events(QDateTime from, QDateTime to) override;
    // Already finished: it never changes.
    std::unique_ptr<CalendarChanges> changes() override;

private:
    const QList<CalendarEvent> m_fixed;
};
