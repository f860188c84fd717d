#pragma once

#include "Meetings/Calendar/CalendarEvent.h"
#include "Meetings/MeetingRecorder.h"

#include <qcoro/qcorotask.h>

#include <optional>

// What the call detector and the calendar reminder read and drive of the
// meeting recorder; the application hands in the recorder itself, tests a
// stand-in. Main thread only.
class MeetingRecorderControl
{
public:
    virtual ~MeetingRecorderControl() = default;
    virtual MeetingRecorder::Phase phase() const = 0;
    virtual bool isStarting() const = 0;
    virtual std::optional<CalendarEvent> linkedEvent() const = 0;
    virtual QCoro::Task<void> start(std::optional<QString> title, std::optional<QString> appName,
                                    std::optional<CalendarEvent> event) = 0;
    virtual QCoro::Task<void> stop() = 0;
};

// The recorder of the application behind that interface.
class LiveMeetingRecorderControl final : public MeetingRecorderControl
{
public:
    // `recorder` outlives this object.
    explicit LiveMeetingRecorderControl(MeetingRecorder &recorder)
        : m_recorder(recorder)
    {}
    MeetingRecorder::Phase phase() const override { return m_recorder.phase(); }
    bool isStarting() const override { return m_recorder.isStarting(); }
    std::optional<CalendarEvent> linkedEvent() const override { return m_recorder.linkedEvent(); }
    QCoro::Task<void> start(std::optional<QString> title, std::optional<QString> appName,
                            std::optional<CalendarEvent> event) override
    {
        return m_recorder.start(std::move(title), std::move(appName), std::move(event));
    }
    QCoro::Task<void> stop() override { return m_recorder.stop(); }

private:
    MeetingRecorder &m_recorder;
};
