#pragma once

#include "Data/MeetingSegmentRecord.h"
#include "Meetings/Speakers/SpeakerTurn.h"

#include <QList>

#include <vector>

// Labels the other side's segments "1", "2", … by the diarizer's turns, in
// the order the voices are first heard. Pure; any thread.
namespace SpeakerAssigner {

// The segments that got a label, as copies, in start order. Nothing when
// the turns hold fewer than two voices; `me` and echo segments never.
QList<MeetingSegmentRecord> assign(QList<MeetingSegmentRecord> segments,
                                   const std::vector<SpeakerTurn> &turns);

} // namespace SpeakerAssigner
