#pragma once

#include "App/Base/AppPaths.h"
#include "Meetings/MeetingPostProcessing.h"
#include "Meetings/Speakers/SpeakerDiarizing.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class Database;

// The second step after a meeting: labels the other side's segments by
// voice with the on-device diarizer. Failures are logged only; the chain
// goes on. Main thread; the diarizer works on its own thread.
class SpeakerLabelProcessor final : public MeetingPostProcessing
{
public:
    SpeakerLabelProcessor(std::shared_ptr<Database> database,
                          std::shared_ptr<SpeakerDiarizing> diarizer,
                          std::function<QString(QUuid, MeetingTrack)> trackURL,
                          bool systemSupported);

    QCoro::Task<void> process(QUuid meetingID) override;

private:
    std::shared_ptr<Database> m_database;
    std::shared_ptr<SpeakerDiarizing> m_diarizer;
    std::function<QString(QUuid, MeetingTrack)> m_trackURL;
    bool m_systemSupported;
};
