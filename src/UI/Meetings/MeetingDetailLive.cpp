#include "UI/Meetings/MeetingDetailLive.h"

RecorderDetailLive::RecorderDetailLive(MeetingRecorder &recorder, QObject *parent)
    : MeetingDetailLive(parent)
    , m_recorder(recorder)
{
    for (auto signal :
         {&MeetingRecorder::phaseChanged, &MeetingRecorder::transcriptionProblemChanged,
          &MeetingRecorder::systemAudioIssueChanged, &MeetingRecorder::lastErrorChanged,
          &MeetingRecorder::usesBuiltInSpeakersChanged, &MeetingRecorder::liveSegmentsChanged,
          &MeetingRecorder::partialsChanged, &MeetingRecorder::showsConsentReminderChanged})
        connect(&recorder, signal, this, &MeetingLiveState::changed);
}
