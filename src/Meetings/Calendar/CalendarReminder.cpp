/*
 * Compares the calendar's events with the clock on each loop pass and offers to record those
 * inside a window around their start. An occurrence enters m_reminded before the choice between
 * showing and skipping, so later passes leave it alone either way. The toast's action leads to
 * record(), which asks about the recorder again because the press can come long after the toast
 * was shown.
 */
#include "Meetings/Calendar/CalendarReminder.h"

#include "Meetings/Calendar/CalendarLog.h"
#include "Dictation/ToastPresenting.h"
#include "Meetings/MeetingRecorderControl.h"
#include "Support/DetachedTask.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace {

constexpr std::chrono::seconds tickPause{30};
constexpr qint64 lateSeconds = 60;
constexpr qint64 detectorQuietSeconds = 120;

// Whole minutes until `start`, rounded up; 0 once it began.
qint64 minutesUntil(const QDateTime &start, const QDateTime &at)
{
    const qint64 ms = at.msecsTo(start);
    if (ms <= 0)
        return 0;
    // Rounding up keeps a future start from reading as 0: 60000 ms gives 1, 60001 ms gives 2.
    return qint64(std::ceil(double(ms) / 60000.0));
}

} // namespace

CalendarReminder::CalendarReminder(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
{}

CalendarReminder::~CalendarReminder()
{
    // The loop's callable holds a plain `this`, so the loop is stopped before the members go.
    stop();
}

QCoro::Task<void> CalendarReminder::tickTask()
{
    tick();
    co_return;
}

void CalendarReminder::start()
{
    m_loop.start(
        this, [this] { return tickTask(); }, m_c.sleep, tickPause);
}

void CalendarReminder::stop()
{
    m_loop.stop();
}

bool CalendarReminder::recorderBusy() const
{
    return m_c.recorder->phase().kind != MeetingRecorder::Phase::Kind::idle ||
           m_c.recorder->isStarting();
}

void CalendarReminder::tick()
{
    if (!m_c.isEnabled())
        return;
    const QList<CalendarEvent> events = m_c.events();
    if (events.isEmpty())
        return;
    // A busy recorder postpones the decision: nothing is marked.
    if (recorderBusy())
        return;
    const QDateTime now = m_c.now();
    // A negative setting counts as 0, which leaves only the minute after the start.
    const qint64 lead = qint64(std::max(0, m_c.minutesBefore())) * 60;
    const std::optional<QDateTime> offer = m_c.lastDetectorOffer();
    // The absolute difference also accepts an offer stamped slightly later than `now`.
    const bool detectorSpoke = offer && std::abs(offer->msecsTo(now)) < detectorQuietSeconds * 1000;
    for (const CalendarEvent &event : events) {
        if (!event.callApp || event.isAllDay)
            continue;
        // Keyed by id and start together, so an event moved to another time can be offered again.
        const Occurrence occurrence{event.id, event.start};
        if (m_reminded.contains(occurrence))
            continue;
        const qint64 ms = now.msecsTo(event.start);
        // Both ends are inclusive: with a lead of 2 minutes, a 10:00 event qualifies from 9:58:00
        // to 10:01:00.
        if (ms < -lateSeconds * 1000 || ms > lead * 1000)
            continue;
        // Marked before the detector check, so a skipped event does not pop up once the quiet time
        // is over.
        m_reminded.insert(occurrence);
        if (detectorSpoke) {
            qCInfo(Log::calendar(),
                   "Calendar reminder skipped: the detector offered a call just now");
            continue;
        }
        show(event, now);
    }
}

void CalendarReminder::show(const CalendarEvent &event, const QDateTime &at)
{
    m_lastReminderAt = at;
    qCInfo(Log::calendar(), "Calendar reminder %lld min before an event",
           static_cast<long long>(minutesUntil(event.start, at)));
    // The toast can still be on screen after the reminder is destroyed; the action then does
    // nothing.
    const QPointer<CalendarReminder> self(this);
    m_c.toasts->showAction(message(event, at),
                           QCoreApplication::translate("CalendarReminder", "Nagraj"), std::nullopt,
                           [self, event] {
                               if (self)
                                   self->record(event);
                           });
}

void CalendarReminder::record(const CalendarEvent &event)
{
    if (recorderBusy())
        return;
    m_c.openMeetings();
    MeetingRecorderControl *recorder = m_c.recorder;
    detachTask([&] { return recorder->start(std::nullopt, std::nullopt, event); });
}

QString CalendarReminder::message(const CalendarEvent &event, const QDateTime &now)
{
    const QString title = event.title.isEmpty()
                              ? MeetingRecorder::defaultTitle(event.callApp, event.start)
                              : event.title;
    const QString app = event.callApp.value_or(QString());
    // From the start moment on, the text drops the minute count instead of saying 0 minutes.
    if (now.msecsTo(event.start) > 0)
        return QCoreApplication::translate("CalendarReminder",
                                           "Za %1 min: „%2” (%3). Nagrać notatki?")
            .arg(QString::number(minutesUntil(event.start, now)), title, app);
    return QCoreApplication::translate("CalendarReminder",
                                       "Zaczyna się: „%1” (%2). Nagrać notatki?")
        .arg(title, app);
}
