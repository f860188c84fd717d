/*
 * Passes each index call on to a wrapped target, but first hands it the old texts that triggers on
 * the store's connection have gathered. A write fires the triggers, which fill a temporary table;
 * the next index call empties it through handReplaced, gives the target the old texts and then the
 * new record or removal. The order matters: the target learns what its rows were made of before it
 * is told to change them. The connection is held by reference and has to outlive this object.
 */
#include "Data/SearchIndexFeed.h"

#include "Data/Sql.h"

namespace {

// Only a change of a text the index holds is kept, the first one since the
// index was last handed them: that is the text its row was made of.
constexpr const char *triggers = R"(
CREATE TEMP TABLE IF NOT EXISTS search_replaced (
    kind INTEGER NOT NULL, id TEXT NOT NULL, text TEXT NOT NULL, PRIMARY KEY (kind, id));
CREATE TEMP TRIGGER IF NOT EXISTS search_meeting_title AFTER UPDATE OF title ON main.meetings
WHEN OLD.title IS NOT NEW.title
BEGIN INSERT OR IGNORE INTO search_replaced VALUES (0, OLD.id, OLD.title); END;
CREATE TEMP TRIGGER IF NOT EXISTS search_meeting_notes AFTER UPDATE OF notes ON main.meetings
WHEN OLD.notes IS NOT NEW.notes
BEGIN INSERT OR IGNORE INTO search_replaced VALUES (1, OLD.id, OLD.notes); END;
CREATE TEMP TRIGGER IF NOT EXISTS search_meeting_gone AFTER DELETE ON main.meetings
BEGIN
    INSERT OR IGNORE INTO search_replaced VALUES (0, OLD.id, OLD.title);
    INSERT OR IGNORE INTO search_replaced VALUES (1, OLD.id, OLD.notes);
END;
CREATE TEMP TRIGGER IF NOT EXISTS search_note_title AFTER UPDATE OF title ON main.notes
WHEN OLD.title IS NOT NEW.title
BEGIN INSERT OR IGNORE INTO search_replaced VALUES (2, OLD.id, OLD.title); END;
CREATE TEMP TRIGGER IF NOT EXISTS search_note_body AFTER UPDATE OF body ON main.notes
WHEN OLD.body IS NOT NEW.body
BEGIN INSERT OR IGNORE INTO search_replaced VALUES (3, OLD.id, OLD.body); END;
CREATE TEMP TRIGGER IF NOT EXISTS search_note_gone AFTER DELETE ON main.notes
BEGIN
    INSERT OR IGNORE INTO search_replaced VALUES (2, OLD.id, OLD.title);
    INSERT OR IGNORE INTO search_replaced VALUES (3, OLD.id, OLD.body);
END;
CREATE TEMP TRIGGER IF NOT EXISTS search_segment_changed
AFTER UPDATE OF text, isEcho, meetingID ON main.meeting_segments
WHEN OLD.isEcho = 0 AND (OLD.text IS NOT NEW.text OR NEW.isEcho <> 0
                         OR OLD.meetingID IS NOT NEW.meetingID)
BEGIN INSERT OR IGNORE INTO search_replaced VALUES (4, OLD.id, OLD.text); END;
CREATE TEMP TRIGGER IF NOT EXISTS search_segment_gone AFTER DELETE ON main.meeting_segments
WHEN OLD.isEcho = 0
BEGIN INSERT OR IGNORE INTO search_replaced VALUES (4, OLD.id, OLD.text); END;
)";

} // namespace

SearchIndexFeed::SearchIndexFeed(Sql::Connection &store, std::shared_ptr<MeetingIndexing> target)
    : m_store(store)
    , m_target(std::move(target))
{
    // The temporary table and triggers belong to this connection: they see only writes made
    // through it and vanish when it closes. IF NOT EXISTS lets a second feed on the same
    // connection start without an error.
    m_store.execute(triggers);
}

void SearchIndexFeed::handReplaced()
{
    ReplacedTexts replaced;
    {
        // The inner scope ends the select before the DELETE below, so this read of the table is
        // closed when it is emptied.
        Sql::Statement select(m_store, "SELECT kind, id, text FROM temp.search_replaced");
        while (select.step()) {
            replaced.insert(ReplacedTexts::Kind(select.integer(0)), select.uuid(1), select.text(2));
        }
    }
    if (replaced.texts.isEmpty()) {
        return;
    }
    // Rows left here would block later ones, since the triggers insert with OR IGNORE. Say a title
    // goes from A to B, is indexed, then becomes C: with A still stored, B would not be recorded.
    m_store.execute("DELETE FROM temp.search_replaced");
    m_target->replacing(replaced);
}

void SearchIndexFeed::indexMeeting(const MeetingRecord &meeting,
                                   const QList<MeetingSegmentRecord> &segments)
{
    handReplaced();
    m_target->indexMeeting(meeting, segments);
}

void SearchIndexFeed::indexNote(const NoteRecord &note)
{
    handReplaced();
    m_target->indexNote(note);
}

void SearchIndexFeed::indexSegments(const QList<MeetingSegmentRecord> &segments)
{
    handReplaced();
    m_target->indexSegments(segments);
}

void SearchIndexFeed::indexTitleNotes(const MeetingRecord &meeting)
{
    handReplaced();
    m_target->indexTitleNotes(meeting);
}

void SearchIndexFeed::removeMeeting(const QUuid &meetingID)
{
    handReplaced();
    m_target->removeMeeting(meetingID);
}

void SearchIndexFeed::removeNote(const QUuid &noteID)
{
    handReplaced();
    m_target->removeNote(noteID);
}

// Texts given by the caller go straight through; the trigger table waits for the next index call.
void SearchIndexFeed::replacing(const ReplacedTexts &texts)
{
    m_target->replacing(texts);
}
