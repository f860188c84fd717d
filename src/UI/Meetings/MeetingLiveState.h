#pragma once

#include "Meetings/Base/MeetingTrack.h"
#include "Meetings/MeetingLiveUpdate.h"
#include "Meetings/MeetingRecorder.h"

#include <QObject>
#include <QString>

#include <optional>

// What the live recording views read of the recorder: the application's
// recorder behind it, a stand-in in tests and the design preview. Main
// thread only; `changed` follows every observable value but the levels,
// which are polled.
class MeetingLiveState : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual MeetingRecorder::Phase phase() const = 0;
    virtual std::optional<MeetingLiveUpdate::Problem> transcriptionProblem() const = 0;
    virtual std::optional<MeetingRecorder::SystemAudioIssue> systemAudioIssue() const = 0;
    virtual std::optional<QString> lastError() const = 0;
    virtual bool usesBuiltInSpeakers() const = 0;
    virtual float level(MeetingTrack track) const = 0;

Q_SIGNALS:
    void changed();
};

// The running recorder as the live views see it.
class RecorderLiveState final : public MeetingLiveState
{
    Q_OBJECT

public:
    // `recorder` outlives this object.
    explicit RecorderLiveState(MeetingRecorder &recorder, QObject *parent = nullptr);

    MeetingRecorder::Phase phase() const override { return m_recorder.phase(); }
    std::optional<MeetingLiveUpdate::Problem> transcriptionProblem() const override
    {
        return m_recorder.transcriptionProblem();
    }
    std::optional<MeetingRecorder::SystemAudioIssue> systemAudioIssue() const override
    {
        return m_recorder.systemAudioIssue();
    }
    std::optional<QString> lastError() const override { return m_recorder.lastError(); }
    bool usesBuiltInSpeakers() const override { return m_recorder.usesBuiltInSpeakers(); }
    float level(MeetingTrack track) const override { return m_recorder.level(track); }

private:
    MeetingRecorder &m_recorder;
};
