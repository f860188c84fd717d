#pragma once

#include "App/Base/AppPaths.h"
#include "Meetings/Calendar/CalendarEvent.h"
#include "Meetings/MeetingAudioSource.h"
#include "Meetings/MeetingPostProcessing.h"
#include "Meetings/MeetingTranscribing.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;

// The meeting recorder's collaborators, built once by the application root.
// Callables may be called from any thread unless marked main-thread only.
struct MeetingEnvironment
{
    using MakeTranscriber = std::function<std::shared_ptr<MeetingTranscribing>(
        QUuid meetingID, std::optional<QString> language, MeetingTranscribing::Save save)>;

    // Main thread only: a new microphone source for one meeting.
    std::function<std::unique_ptr<MeetingAudioSource>()> makeMic;
    // A new source of the sound of the other programs.
    std::function<std::unique_ptr<MeetingAudioSource>()> makeSystem;
    // Absent while no live transcriber is built: tracks are then only recorded.
    MakeTranscriber makeTranscriber;
    std::shared_ptr<Database> database;
    std::function<QString(QUuid, MeetingTrack)> trackURL;
    // Whether other programs play sound now; asked per silent block.
    std::function<bool()> expectingSystemAudio;
    // Main thread only: the transcription language, nothing for "auto".
    std::function<std::optional<QString>()> language;
    // Main thread only.
    std::function<void(bool)> setMuteSuppressed;
    std::vector<std::shared_ptr<MeetingPostProcessing>> postProcessors;
    std::vector<std::shared_ptr<MeetingPostProcessing>> resumeProcessors;
    std::function<bool()> outputUsesBuiltInSpeakers;
    std::function<bool()> speechModelReady;
    // Main thread only: the calendar event that matches a call now.
    std::function<std::optional<CalendarEvent>()> currentEvent;
};
