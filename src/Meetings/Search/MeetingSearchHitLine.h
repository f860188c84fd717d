#pragma once

#include "App/Base/AppPaths.h"
#include "Meetings/Search/MeetingSearchSnippet.h"

#include <QUuid>

#include <variant>

// One place where a search matched under a meeting: a transcript segment at
// a moment, or the meeting's notes.
struct MeetingSearchHitLine
{
    struct Segment
    {
        QUuid id;
        double start = 0;
        bool operator==(const Segment &) const = default;
    };
    struct Notes
    {
        bool operator==(const Notes &) const = default;
    };
    using Source = std::variant<Segment, Notes>;

    Source source;
    QString label;
    MeetingSearchSnippet snippet;

    bool operator==(const MeetingSearchHitLine &) const = default;

    // "notes", or the segment id's upper-case text.
    QString id() const
    {
        if (const auto *segment = std::get_if<Segment>(&source)) {
            return AppPaths::idText(segment->id);
        }
        return QStringLiteral("notes");
    }
};
