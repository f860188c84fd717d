#pragma once

#include "Dictation/DictationPhase.h"
#include "Meetings/MeetingRecorder.h"

#include <QIcon>
#include <QString>

// What the tray icon shows: the recording image while a take records or is
// paused or a meeting records, the idle image otherwise.
namespace MenuBarLabel {

bool isRecording(DictationPhase dictation, MeetingRecorder::Phase::Kind meeting);
// "MenuBarIconRecording" or "MenuBarIcon".
QString imageName(bool recording);
// The image of that name from the resources, else the theme's fall-back
// symbol.
QIcon icon(bool recording);
// "Velmora, nagrywanie" or "Velmora".
QString accessibleLabel(bool recording);

} // namespace MenuBarLabel
