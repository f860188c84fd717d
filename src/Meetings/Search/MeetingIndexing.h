#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Data/NoteRecord.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>
#include <utility>

// The counts of the store that the search index compares with its own at
// start-up: meetings, segments that are not echoes, notes.
struct SearchIndexCounts
{
    qint64 meetings = 0;
    qint64 segments = 0;
    qint64 notes = 0;

    bool operator==(const SearchIndexCounts &) const = default;
};

// Texts a committed write replaced or removed, as the store held them
// before it: the index takes the rows it made of them out by these. Keyed
// by the kind of text and the id of its meeting, note or segment.
struct ReplacedTexts
{
    enum class Kind { meetingTitle, meetingNotes, noteTitle, noteBody, segment };
    QHash<std::pair<int, QUuid>, QString> texts;

    void insert(Kind kind, const QUuid &id, const QString &text)
    {
        texts.insert({int(kind), id}, text);
    }
    std::optional<QString> find(Kind kind, const QUuid &id) const
    {
        const auto found = texts.constFind({int(kind), id});
        return found == texts.cend() ? std::nullopt : std::optional(*found);
    }
};

// The write side of the search index, as the Database feeds it after each
// committed change. Every call only queues a write on the index's own queue
// and returns at once; writes run in the order queued; none reports an error;
// on a read-only index each does nothing.
class MeetingIndexing
{
public:
    virtual ~MeetingIndexing() = default;

    // Replaces every entry of the meeting: title, notes, and one per segment
    // that is not an echo.
    virtual void indexMeeting(const MeetingRecord &meeting,
                              const QList<MeetingSegmentRecord> &segments) = 0;
    // Replaces the note's title and body entries.
    virtual void indexNote(const NoteRecord &note) = 0;
    // For each segment: drops its entry, then adds a fresh one unless it is
    // an echo. Nothing for an empty list.
    virtual void indexSegments(const QList<MeetingSegmentRecord> &segments) = 0;
    // Replaces the meeting's title and notes entries.
    virtual void indexTitleNotes(const MeetingRecord &meeting) = 0;
    virtual void removeMeeting(const QUuid &meetingID) = 0;
    virtual void removeNote(const QUuid &noteID) = 0;
    // The texts the next writes replace, handed before them; kept until a
    // write takes out the row made of one.
    virtual void replacing(const ReplacedTexts &texts) = 0;
};
