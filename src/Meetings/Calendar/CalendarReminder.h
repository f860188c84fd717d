#pragma once

#include "Meetings/Calendar/CalendarEvent.h"
#include "Meetings/MeetingLoop.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MeetingRecorderControl;
class ToastPresenting;

// Offers to record shortly before a calendar event with a call link: every
// 30 s it looks at the upcoming events and shows one toast per occurrence
// from the lead time before its start until a minute after. Quiet while a
// recording runs or starts, and just after the call detector offered.
// Main thread only.
class CalendarReminder : public QObject
{
    Q_OBJECT
public:
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    struct Collaborators
    {
        // Both outlive the reminder.
        MeetingRecorderControl *recorder = nullptr;
        ToastPresenting *toasts = nullptr;
        // The calendar's upcoming events while it is on and readable.
        std::function<QList<CalendarEvent>()> events;
        std::function<bool()> isEnabled;
        // One of 0, 1, 2, 5.
        std::function<int()> minutesBefore;
        // When the call detector last offered to record.
        std::function<std::optional<QDateTime>()> lastDetectorOffer;
        std::function<void()> openMeetings;
        std::function<QDateTime()> now;
        Sleep sleep;
    };

    explicit CalendarReminder(Collaborators collaborators, QObject *parent = nullptr);
    ~CalendarReminder() override;

    void start();
    void stop();
    // One pass; the loop runs it every 30 s.
    void tick();

    const std::optional<QDateTime> &lastReminderAt() const { return m_lastReminderAt; }
    bool isStarted() const { return m_loop.isRunning(); }

    static QString message(const CalendarEvent &event, const QDateTime &now);

private:
    struct Occurrence
    {
        QString id;
        QDateTime start;
        bool operator==(const Occurrence &) const = default;
    };
    friend size_t qHash(const Occurrence &occurrence, size_t seed)
    {
        return qHashMulti(seed, occurrence.id, occurrence.start);
    }

    QCoro::Task<void> tickTask();
    void show(const CalendarEvent &event, const QDateTime &at);
    void record(const CalendarEvent &event);
    bool recorderBusy() const;

    Collaborators m_c;
    QSet<Occurrence> m_reminded;
    std::optional<QDateTime> m_lastReminderAt;
    MeetingLoop m_loop;
};
