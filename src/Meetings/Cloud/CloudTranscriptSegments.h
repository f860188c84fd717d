#pragma once

#include "Data/MeetingSegmentRecord.h"
#include "Transcription/ElevenLabsSTT.h"

#include <QList>
#include <QUuid>

#include <vector>

// Groups the cloud's timed words (on the meeting clock) into transcript
// segments: at pauses of a second, before 25 s, or at a sentence end after
// 14 s. Pure; any thread.
namespace CloudTranscriptSegments {

QList<MeetingSegmentRecord> build(std::vector<ElevenLabsSTT::Word> words, const QUuid &meetingID,
                                  MeetingTrack track);

} // namespace CloudTranscriptSegments
