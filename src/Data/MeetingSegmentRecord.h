/*
 * Defines the transcript segment that passes between the store and its callers, and the text form
 * of each track.
 */
#pragma once

#include "Meetings/Base/MeetingTrack.h"
#include "Meetings/MeetingWord.h"
#include "Support/RawValue.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

template<>
struct RawValues<MeetingTrack>
{
    // MeetingSegment reads tracks back by comparing with the literal "me", so the two must stay in
    // step.
    static constexpr std::array<std::pair<MeetingTrack, const char *>, 2> table{{
        {MeetingTrack::me, "me"},
        {MeetingTrack::them, "them"},
    }};
};

// One transcript segment of one track as it crosses the store's boundary.
struct MeetingSegmentRecord
{
    QUuid id = QUuid::createUuid();
    // Null until the caller sets it, unlike id, which is fresh in a new record.
    QUuid meetingID;
    MeetingTrack track = MeetingTrack::me;
    double start = 0;
    double end = 0;
    QString text;
    QList<MeetingWord> words;
    std::optional<QString> speaker;
    bool isEcho = false;
    std::optional<QString> originalText;

    bool operator==(const MeetingSegmentRecord &) const = default;
};
