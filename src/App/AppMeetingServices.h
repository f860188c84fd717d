#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

// What the application's start, stop and toggles need of the meeting side.
// The meeting recorder, call detector, calendar and reminder implement these;
// until they are plugged into the state, each position is left empty and
// the step skips it.

class MeetingRecording
{
public:
    enum class Phase { idle, recording, finishing };
    virtual ~MeetingRecording() = default;

    virtual Phase phase() const = 0;
    // A start is under way (the phase is still idle).
    virtual bool isStarting() const = 0;
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    // Returns at once; meetings a crash left recording or processing are
    // settled in the background.
    virtual void recoverInterruptedMeetings() = 0;
    // Cuts a running recording short, without post-processing.
    virtual void abortForTermination() = 0;
};

class MeetingRetentionSweeping
{
public:
    virtual ~MeetingRetentionSweeping() = default;
    virtual QCoro::Task<> sweep() = 0;
};

class MeetingDetecting
{
public:
    virtual ~MeetingDetecting() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // When the calendar reminder last asked; the detector holds its own
    // offer back shortly after one.
    virtual void setRecentReminder(std::function<std::optional<QDateTime>()> recentReminder) = 0;
};

class MeetingCalendaring
{
public:
    virtual ~MeetingCalendaring() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class CalendarReminding
{
public:
    virtual ~CalendarReminding() = default;
    virtual void start() = 0;
    // Cancels the reminder's loop and forgets it.
    virtual void stop() = 0;
    virtual std::optional<QDateTime> lastReminderAt() const = 0;
};

// The meeting side as the state holds it; any member may be absent.
struct AppMeetingServices
{
    std::shared_ptr<MeetingRecording> recorder;
    std::shared_ptr<MeetingRetentionSweeping> retention;
    std::shared_ptr<MeetingDetecting> detector;
    std::shared_ptr<MeetingCalendaring> calendar;
    std::shared_ptr<CalendarReminding> reminder;
};
