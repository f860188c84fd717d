#pragma once

#include "Data/MeetingRecord.h"
#include "Meetings/Base/MeetingTrack.h"

#include <QString>

#include <optional>

// How a speaker is named in one meeting.
namespace MeetingLabel {

// "Ja" for the microphone track, "Rozmówcy" for the other participants.
QString defaultLabel(MeetingTrack track);
// The name the meeting gives the speaker, else "Mówca <key>"; without a
// speaker the track's default label.
QString label(const MeetingRecord &meeting, MeetingTrack track,
              const std::optional<QString> &speaker);

} // namespace MeetingLabel
