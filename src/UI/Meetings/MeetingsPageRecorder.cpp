/*
 * Funnels the recorder's separate change signals into the single `changed` that the page listens
 * to.
 */
#include "UI/Meetings/MeetingsPageRecorder.h"

RecorderPageState::RecorderPageState(MeetingRecorder &recorder, QObject *parent)
    : MeetingsPageRecorder(parent)
    , m_recorder(recorder)
{
    // A value the page reads needs its signal here, or the page misses its changes.
    for (auto signal :
         {&MeetingRecorder::phaseChanged, &MeetingRecorder::isStartingChanged,
          &MeetingRecorder::lastErrorChanged, &MeetingRecorder::needsSpeechModelChanged,
          &MeetingRecorder::lastFinishedMeetingIDChanged, &MeetingRecorder::processedCountChanged})
        connect(&recorder, signal, this, &MeetingsPageRecorder::changed);
}
