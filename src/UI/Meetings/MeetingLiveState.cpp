#include "UI/Meetings/MeetingLiveState.h"

RecorderLiveState::RecorderLiveState(MeetingRecorder &recorder, QObject *parent)
    : MeetingLiveState(parent)
    , m_recorder(recorder)
{
    for (auto signal :
         {&MeetingRecorder::phaseChanged, &MeetingRecorder::transcriptionProblemChanged,
          &MeetingRecorder::systemAudioIssueChanged, &MeetingRecorder::lastErrorChanged,
          &MeetingRecorder::usesBuiltInSpeakersChanged})
        connect(&recorder, signal, this, &MeetingLiveState::changed);
}
