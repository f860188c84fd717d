#pragma once

#include "Data/MeetingSegmentRecord.h"
#include "UI/Meetings/MeetingLiveState.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>

// What the meeting detail reads and changes of the recorder while a meeting
// records: what the live bar reads, the live transcript and the consent
// reminder flag. The application's recorder behind it, a stand-in in tests
// and the design preview. `changed` follows every value but the levels,
// the bar's values among them.
class MeetingDetailLive : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual MeetingLiveState &barState() = 0;
    virtual const QList<MeetingSegmentRecord> &liveSegments() const = 0;
    virtual const QMap<MeetingTrack, QString> &partials() const = 0;
    virtual bool showsConsentReminder() const = 0;
    virtual void setShowsConsentReminder(bool value) = 0;
    virtual QCoro::Task<void> stop() = 0;

    MeetingRecorder::Phase phase() { return barState().phase(); }

Q_SIGNALS:
    void changed();
};

// The running recorder as the detail sees it.
class RecorderDetailLive final : public MeetingDetailLive
{
    Q_OBJECT

public:
    // `recorder` outlives this object.
    explicit RecorderDetailLive(MeetingRecorder &recorder, QObject *parent = nullptr);

    MeetingLiveState &barState() override { return m_bar; }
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
    RecorderLiveState m_bar;
};
