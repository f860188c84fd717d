#pragma once

#include "Data/MeetingSegmentRecord.h"
#include "UI/Meetings/MeetingLiveState.h"

#include <QCoroTask>
#include <QList>
#include <QMap>

// What the meeting detail reads and changes of the recorder while a meeting
// records: the live bar's values, the live transcript and the consent
// reminder flag. The application's recorder behind it, a stand-in in tests
// and the design preview. `changed` follows every value but the levels.
class MeetingDetailLive : public MeetingLiveState
{
    Q_OBJECT

public:
    using MeetingLiveState::MeetingLiveState;

    virtual const QList<MeetingSegmentRecord> &liveSegments() const = 0;
    virtual const QMap<MeetingTrack, QString> &partials() const = 0;
    virtual bool showsConsentReminder() const = 0;
    virtual void setShowsConsentReminder(bool value) = 0;
    virtual QCoro::Task<void> stop() = 0;
};

// The running recorder as the detail sees it.
class RecorderDetailLive final : public MeetingDetailLive
{
    Q_OBJECT

public:
    // `recorder` outlives this object.
    explicit RecorderDetailLive(MeetingRecorder &recorder, QObject *parent = nullptr);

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
    const QList<MeetingSegmentRecord> &liveSegments() const override
    {
        return m_recorder.liveSegments();
    }
    const QMap<MeetingTrack, QString> &partials() const override { return m_recorder.partials(); }
    bool showsConsentReminder() const override { return m_recorder.showsConsentReminder(); }
    void setShowsConsentReminder(bool value) override { m_recorder.setShowsConsentReminder(value); }
    QCoro::Task<void> stop() override { return m_recorder.stop(); }

private:
    MeetingRecorder &m_recorder;
};
