/*
 * Folds three signals of the recorder and one of the live bar's state into the single changed(),
 * so a listener reads the values again without knowing which one moved.
 */
#include "UI/Meetings/MeetingDetailLive.h"

RecorderDetailLive::RecorderDetailLive(MeetingRecorder &recorder, QObject *parent)
    : MeetingDetailLive(parent)
    , m_recorder(recorder)
    , m_bar(recorder)
{
    connect(&m_bar, &MeetingLiveState::changed, this, &MeetingDetailLive::changed);
    connect(&recorder, &MeetingRecorder::liveSegmentsChanged, this, &MeetingDetailLive::changed);
    connect(&recorder, &MeetingRecorder::partialsChanged, this, &MeetingDetailLive::changed);
    connect(&recorder, &MeetingRecorder::showsConsentReminderChanged, this,
            &MeetingDetailLive::changed);
}
