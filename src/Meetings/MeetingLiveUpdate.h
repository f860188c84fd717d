#pragma once

#include "App/Base/AppPaths.h"
#include "Data/MeetingSegmentRecord.h"

#include <QString>

#include <optional>
#include <variant>

// What the live transcriber tells the recorder.
struct MeetingLiveUpdate
{
    // Why speech is not turning into lines.
    enum class Problem { speechDetector, speechModel };
    // The preview of a track's utterance in progress; empty clears it.
    struct Partial
    {
        MeetingTrack track = MeetingTrack::me;
        QString text;
        bool operator==(const Partial &) const = default;
    };
    // The problem now in force; none means transcription works.
    struct ProblemChange
    {
        std::optional<Problem> problem;
        bool operator==(const ProblemChange &) const = default;
    };

    // A final segment (already saved), a partial or a problem change.
    std::variant<MeetingSegmentRecord, Partial, ProblemChange> value;

    bool operator==(const MeetingLiveUpdate &) const = default;
};
