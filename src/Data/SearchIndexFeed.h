#pragma once

#include "Meetings/Search/MeetingIndexing.h"

#include <memory>

namespace Sql {
class Connection;
}

// The search index as the Database feeds it: each write's call is handed,
// first, the texts the write replaced or removed, as the store held them.
// Temporary triggers on the store's own connection keep those texts in a
// temporary table, so that a write rolled back keeps none. Every call runs
// on the Database's executor, right after the write commits.
class SearchIndexFeed : public MeetingIndexing
{
public:
    // Creates the triggers; throws StoreError when they cannot be made.
    SearchIndexFeed(Sql::Connection &store, std::shared_ptr<MeetingIndexing> target);

    void indexMeeting(const MeetingRecord &meeting,
                      const QList<MeetingSegmentRecord> &segments) override;
    void indexNote(const NoteRecord &note) override;
    void indexSegments(const QList<MeetingSegmentRecord> &segments) override;
    void indexTitleNotes(const MeetingRecord &meeting) override;
    void removeMeeting(const QUuid &meetingID) override;
    void removeNote(const QUuid &noteID) override;
    void replacing(const ReplacedTexts &texts) override;

private:
    // What the triggers kept since the last call, taken out of their table.
    void handReplaced();

    Sql::Connection &m_store;
    std::shared_ptr<MeetingIndexing> m_target;
};
