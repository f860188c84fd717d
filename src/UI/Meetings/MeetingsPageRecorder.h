#pragma once

#include "Meetings/Calendar/CalendarEvent.h"
#include "Meetings/MeetingRecorder.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

// What the meetings page reads and drives of the recorder; the
// application's recorder behind it, a stand-in in tests. Main thread only;
// `changed` follows every value below.
class MeetingsPageRecorder : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual MeetingRecorder::Phase phase() const = 0;
    virtual bool isStarting() const = 0;
    virtual std::optional<QString> lastError() const = 0;
    virtual bool needsSpeechModel() const = 0;
    virtual std::optional<QUuid> lastFinishedMeetingID() const = 0;
    virtual qint64 processedCount() const = 0;
    virtual QCoro::Task<void> start(std::optional<CalendarEvent> event) = 0;
    virtual QCoro::Task<void> stop() = 0;

    // The meeting being recorded or finished, if any.
    std::optional<QUuid> liveMeetingID() const
    {
        const MeetingRecorder::Phase now = phase();
        if (now.kind == MeetingRecorder::Phase::Kind::idle)
            return std::nullopt;
        return now.meetingID;
    }

Q_SIGNALS:
    void changed();
};

// The application's recorder as the page sees it.
class RecorderPageState final : public MeetingsPageRecorder
{
    Q_OBJECT

public:
    // `recorder` outlives this object.
    explicit RecorderPageState(MeetingRecorder &recorder, QObject *parent = nullptr);

    MeetingRecorder::Phase phase() const override { return m_recorder.phase(); }
    bool isStarting() const override { return m_recorder.isStarting(); }
    std::optional<QString> lastError() const override { return m_recorder.lastError(); }
    bool needsSpeechModel() const override { return m_recorder.needsSpeechModel(); }
    std::optional<QUuid> lastFinishedMeetingID() const override
    {
        return m_recorder.lastFinishedMeetingID();
    }
    qint64 processedCount() const override { return m_recorder.processedCount(); }
    QCoro::Task<void> start(std::optional<CalendarEvent> event) override
    {
        return m_recorder.start(std::nullopt, std::nullopt, std::move(event));
    }
    QCoro::Task<void> stop() override { return m_recorder.stop(); }

private:
    MeetingRecorder &m_recorder;
};
