#pragma once

#include "Support/RawValue.h"

// How long the audio files of a finished meeting stay on disk. Stored as its
// raw text by "meetings.audioRetention", never as JSON.
enum class MeetingAudioRetention { none, days7, days30, forever };

template<>
struct RawValues<MeetingAudioRetention>
{
    static constexpr std::array<std::pair<MeetingAudioRetention, const char *>, 4> table{{
        {MeetingAudioRetention::none, "none"},
        {MeetingAudioRetention::days7, "days7"},
        {MeetingAudioRetention::days30, "days30"},
        {MeetingAudioRetention::forever, "forever"},
    }};
};
