/*
 * Stores, finds and deletes meetings, and reads their transcript segments in order. Writes that
 * concern search share one shape: change the rows in a transaction, commit, then tell
 * m_searchIndex if there is one. An edit loads a full row through fetchMeeting, alters it and
 * writes it all back through writeMeeting. Lists use narrower selects that leave out the search
 * texts, and a text query is matched in SQL against those stored columns, not through the index.
 */
#include "Data/Database.h"

#include "Data/Meeting.h"
#include "Data/MeetingSearch.h"
#include "Data/MeetingSegment.h"
#include "Data/Sql.h"
#include "Data/SqlIds.h"

#include <QHash>

namespace {

// Every select passed in must list the same 21 columns, id to questionsJSON, in the order that the
// three meetings() overloads use. The row order is the statement's own.
QList<MeetingRecord> readListed(Sql::Statement &select)
{
    QList<MeetingRecord> records;
    while (select.step()) {
        records.append(Meeting::readListed(select));
    }
    return records;
}

} // namespace

// Reads all 25 columns, search texts included, because writeMeeting puts every one of them back;
// one left out here would not survive an edit.
std::optional<Meeting> Database::fetchMeeting(const QUuid &id)
{
    Sql::Statement select(
        db(), "SELECT id, createdAt, title, status, duration, appName, notes, noteLinesJSON,"
              " summary, summaryTemplateID, summaryModel, summaryError, speakerNamesJSON, hasAudio,"
              " interruptionsJSON, transcriptModel, transcriptAIModel, transcriptError,"
              " calendarEventID, participantsJSON, questionsJSON, searchText,"
              " titleNotesSearchText, updatedAt, deviceID FROM meetings WHERE id = ?1 LIMIT 1");
    select.bind(1, id);
    if (!select.step()) {
        return std::nullopt;
    }
    return Meeting::read(select);
}

// Segments that start at the same moment are ordered by rowid, so the transcript reads the same
// each time. The column name "end" is quoted because END is an SQL keyword. A meeting without
// segments gives an empty list.
QList<MeetingSegment> Database::fetchSegments(const QUuid &meetingID)
{
    QList<MeetingSegment> rows;
    Sql::Statement select(db(), "SELECT id, meetingID, track, start, \"end\", text, wordsJSON,"
                                " speaker, isEcho, originalText FROM meeting_segments"
                                " WHERE meetingID = ?1 ORDER BY start ASC, rowid ASC");
    select.bind(1, meetingID);
    while (select.step()) {
        rows.append(MeetingSegment::read(select));
    }
    return rows;
}

// Shares its parameter numbers with the insert in createMeeting, since Meeting::bind fills both:
// id is ?1 and deviceID ?25. All other columns are overwritten, so the row should come from
// fetchMeeting in the same transaction.
void Database::writeMeeting(const Meeting &row)
{
    Sql::Statement update(
        db(), "UPDATE meetings SET createdAt = ?2, title = ?3, status = ?4, duration = ?5,"
              " appName = ?6, notes = ?7, noteLinesJSON = ?8, summary = ?9,"
              " summaryTemplateID = ?10, summaryModel = ?11, summaryError = ?12,"
              " speakerNamesJSON = ?13, hasAudio = ?14, interruptionsJSON = ?15,"
              " transcriptModel = ?16, transcriptAIModel = ?17, transcriptError = ?18,"
              " calendarEventID = ?19, participantsJSON = ?20, questionsJSON = ?21,"
              " searchText = ?22, titleNotesSearchText = ?23, updatedAt = ?24, deviceID = ?25"
              " WHERE id = ?1");
    row.bind(update);
    update.run();
}

QFuture<void> Database::createMeeting(MeetingRecord record)
{
    return m_executor.run([this, record] {
        const Meeting row = Meeting::make(record, now());
        Sql::Transaction transaction(db());
        Sql::Statement insert(
            db(), "INSERT INTO meetings (id, createdAt, title, status, duration, appName, notes,"
                  " noteLinesJSON, summary, summaryTemplateID, summaryModel, summaryError,"
                  " speakerNamesJSON, hasAudio, interruptionsJSON, transcriptModel,"
                  " transcriptAIModel, transcriptError, calendarEventID, participantsJSON,"
                  " questionsJSON, searchText, titleNotesSearchText, updatedAt, deviceID)"
                  " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,"
                  " ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25)");
        row.bind(insert);
        insert.run();
        transaction.commit();
        // Title and notes are all the index needs here, as this call stores no segments.
        if (m_searchIndex) {
            m_searchIndex->indexTitleNotes(record);
        }
    });
}

// Here nullopt means that there is no such meeting; a failed read is not caught, unlike in
// record() for dictations.
QFuture<std::optional<MeetingRecord>> Database::meeting(QUuid id)
{
    return m_executor.run([this, id]() -> std::optional<MeetingRecord> {
        if (const auto row = fetchMeeting(id)) {
            return row->record();
        }
        return std::nullopt;
    });
}

QFuture<std::optional<MeetingRecord>>
Database::modifyMeeting(QUuid id, std::function<void(MeetingRecord &)> edit)
{
    return m_executor.run([this, id, edit]() -> std::optional<MeetingRecord> {
        Sql::Transaction transaction(db());
        std::optional<Meeting> row = fetchMeeting(id);
        // For an unknown id the edit is not called and nothing is written.
        if (!row) {
            return std::nullopt;
        }
        MeetingRecord record = row->record();
        // Copies taken before the edit, which changes the record in place; without them there
        // would be nothing to compare with after the commit.
        const QString oldTitle = record.title;
        const QString oldNotes = record.notes;
        // The edit runs on the executor with the transaction open. It must not wait for another
        // Database future, because that work is queued behind this one and could not start. If it
        // throws, the commit is not reached and the meeting stays as it was.
        edit(record);
        row->apply(record, now());
        writeMeeting(*row);
        transaction.commit();
        // Read back from the row after apply, so the caller and the index get what was written
        // rather than the record as the edit left it.
        const MeetingRecord stored = row->record();
        // Spares the index work when its text is unchanged: an edit that sets only the summary
        // leaves title and notes equal, and no call is made.
        if (m_searchIndex && (stored.title != oldTitle || stored.notes != oldNotes)) {
            m_searchIndex->indexTitleNotes(stored);
        }
        return stored;
    });
}

QFuture<void> Database::deleteMeeting(QUuid id)
{
    return m_executor.run([this, id] {
        Sql::Transaction transaction(db());
        // The marker is written only while the row exists, so deleting the same meeting twice adds
        // no second one.
        if (fetchMeeting(id)) {
            insertTombstone(Tombstone::Entity::meeting, id);
            Sql::Statement remove(db(), "DELETE FROM meetings WHERE id = ?1");
            remove.bind(1, id).run();
        }
        // Runs even when the meeting has no row, which clears segments left behind without one.
        // The index is likewise told in both cases.
        Sql::Statement removeSegments(db(), "DELETE FROM meeting_segments WHERE meetingID = ?1");
        removeSegments.bind(1, id).run();
        transaction.commit();
        if (m_searchIndex) {
            m_searchIndex->removeMeeting(id);
        }
    });
}

QFuture<void> Database::setMeetingAudioRemoved(QList<QUuid> ids)
{
    return m_executor.run([this, ids] {
        // An empty list returns before a transaction is opened.
        if (ids.isEmpty()) {
            return;
        }
        Sql::Transaction transaction(db());
        Sql::Statement clear(db(), "UPDATE meetings SET hasAudio = 0"
                                   " WHERE id IN (SELECT value FROM json_each(?1))");
        clear.bind(1, SqlIds::jsonList(ids)).run();
        transaction.commit();
    });
}

QFuture<QList<MeetingRecord>> Database::meetings(QString query, int limit)
{
    return m_executor.run([this, query, limit] {
        // SQLite takes a negative LIMIT as no limit at all, so without this check a limit of -1
        // would return every match.
        if (limit < 1) {
            return QList<MeetingRecord>();
        }
        // instr looks for a plain substring, so % and _ in a query have no special meaning as they
        // would with LIKE. If the folded query is "budget" and searchText holds "the budget talk",
        // instr gives 5 and the meeting matches. Ordering by id after createdAt keeps meetings
        // with equal times in a fixed order, so the limit cuts at the same place each time.
        Sql::Statement select(
            db(), "SELECT id, createdAt, title, status, duration, appName, notes, noteLinesJSON,"
                  " summary, summaryTemplateID, summaryModel, summaryError, speakerNamesJSON,"
                  " hasAudio, interruptionsJSON, transcriptModel, transcriptAIModel,"
                  " transcriptError, calendarEventID, participantsJSON, questionsJSON"
                  " FROM meetings WHERE ?1 = '' OR instr(titleNotesSearchText, ?1) > 0"
                  " OR instr(searchText, ?1) > 0 ORDER BY createdAt DESC, id ASC LIMIT ?2");
        // instr compares exactly, so the query has to be folded before it can match the stored
        // search texts.
        select.bind(1, MeetingSearch::foldQuery(query)).bind(2, limit);
        return readListed(select);
    });
}

QFuture<qint64> Database::meetingCount(QString query)
{
    return m_executor.run([this, query] {
        // The condition and the folding repeat those of meetings(query, limit). Change them
        // together, or the count stops agreeing with the list.
        Sql::Statement count(db(), "SELECT count(*) FROM meetings WHERE ?1 = ''"
                                   " OR instr(titleNotesSearchText, ?1) > 0"
                                   " OR instr(searchText, ?1) > 0");
        count.bind(1, MeetingSearch::foldQuery(query));
        return count.step() ? count.integer(0) : qint64(0);
    });
}

QFuture<QList<MeetingRecord>> Database::meetings(DateInterval createdIn, int limit)
{
    return m_executor.run([this, createdIn, limit] {
        if (limit < 1) {
            return QList<MeetingRecord>();
        }
        // The start is included and the end is not, so neighbouring intervals share no meeting:
        // one created at midnight falls in the day that begins then, not in the day that ends.
        Sql::Statement select(
            db(), "SELECT id, createdAt, title, status, duration, appName, notes, noteLinesJSON,"
                  " summary, summaryTemplateID, summaryModel, summaryError, speakerNamesJSON,"
                  " hasAudio, interruptionsJSON, transcriptModel, transcriptAIModel,"
                  " transcriptError, calendarEventID, participantsJSON, questionsJSON"
                  " FROM meetings WHERE createdAt >= ?1 AND createdAt < ?2"
                  " ORDER BY createdAt DESC, id ASC LIMIT ?3");
        select.bind(1, createdIn.start).bind(2, createdIn.end).bind(3, limit);
        return readListed(select);
    });
}

QFuture<QList<MeetingRecord>> Database::meetings(QList<QUuid> ids)
{
    return m_executor.run([this, ids] {
        QList<MeetingRecord> ordered;
        if (ids.isEmpty()) {
            return ordered;
        }
        Sql::Statement select(
            db(), "SELECT id, createdAt, title, status, duration, appName, notes, noteLinesJSON,"
                  " summary, summaryTemplateID, summaryModel, summaryError, speakerNamesJSON,"
                  " hasAudio, interruptionsJSON, transcriptModel, transcriptAIModel,"
                  " transcriptError, calendarEventID, participantsJSON, questionsJSON"
                  " FROM meetings WHERE id IN (SELECT value FROM json_each(?1))");
        select.bind(1, SqlIds::jsonList(ids));
        // IN returns rows in no set order, so they are looked up by id to follow the caller's
        // list. With A and B stored, the ids B, A, X, B give B, A, B: unknown ids are dropped and
        // repeated ones are repeated.
        QHash<QUuid, MeetingRecord> byID;
        for (const MeetingRecord &record : readListed(select)) {
            byID.insert(record.id, record);
        }
        for (const QUuid &id : ids) {
            if (const auto found = byID.constFind(id); found != byID.constEnd()) {
                ordered.append(*found);
            }
        }
        return ordered;
    });
}

QFuture<QList<MeetingRecord>> Database::shownMeetings(QList<QUuid> ids)
{
    return m_executor.run([this, ids] {
        QList<MeetingRecord> records;
        if (ids.isEmpty()) {
            return records;
        }
        // Nine columns in the order for Meeting::readShown, without the summary and most of the
        // JSON columns. Unlike meetings(ids), repeated ids give one row, and the caller has to
        // sort.
        Sql::Statement select(db(), "SELECT id, createdAt, title, status, duration, appName, notes,"
                                    " speakerNamesJSON, hasAudio FROM meetings"
                                    " WHERE id IN (SELECT value FROM json_each(?1))");
        select.bind(1, SqlIds::jsonList(ids));
        while (select.step()) {
            records.append(Meeting::readShown(select));
        }
        return records;
    });
}

QFuture<QList<QUuid>> Database::meetingsWithAudio(QDateTime olderThan)
{
    return m_executor.run([this, olderThan] {
        QList<QUuid> ids;
        // A meeting created exactly at olderThan is not included. Once setMeetingAudioRemoved has
        // cleared hasAudio, the meeting no longer turns up here.
        Sql::Statement select(db(),
                              "SELECT id FROM meetings WHERE hasAudio != 0 AND createdAt < ?1");
        select.bind(1, olderThan);
        while (select.step()) {
            ids.append(select.uuid(0));
        }
        return ids;
    });
}

QFuture<QList<QUuid>> Database::deletedMeetingIDs()
{
    return m_executor.run([this] {
        QList<QUuid> ids;
        // DISTINCT returns an id once even if it has several markers. A meeting that has a marker
        // and also a row is left out, and the kind keeps markers of dictations out.
        Sql::Statement select(db(), "SELECT DISTINCT entityID FROM tombstones WHERE kind = ?1"
                                    " AND entityID NOT IN (SELECT id FROM meetings)");
        select.bind(1, Tombstone::rawValue(Tombstone::Entity::meeting));
        while (select.step())
            ids.append(select.uuid(0));
        return ids;
    });
}

QFuture<QList<QUuid>> Database::meetingIDs()
{
    return m_executor.run([this] {
        QList<QUuid> ids;
        // The same order as the meeting lists, newest first and then by id, but without a limit.
        Sql::Statement select(db(), "SELECT id FROM meetings ORDER BY createdAt DESC, id ASC");
        while (select.step()) {
            ids.append(select.uuid(0));
        }
        return ids;
    });
}
