#include "Data/Database.h"

#include "Data/Base/DataLog.h"
#include "Data/DeviceIdentity.h"
#include "Data/Meeting.h"
#include "Data/MeetingSearch.h"
#include "Data/MeetingSegment.h"
#include "Data/Sql.h"
#include "Data/SqlIds.h"

#include <QHash>

#include <algorithm>

namespace {

QList<MeetingSegmentRecord> recordsOf(const QList<MeetingSegment> &rows)
{
    QList<MeetingSegmentRecord> records;
    records.reserve(rows.size());
    for (const MeetingSegment &row : rows) {
        records.append(row.record());
    }
    return records;
}

} // namespace

void Database::insertSegment(const MeetingSegment &row)
{
    Sql::Statement insert(db(),
                          "INSERT INTO meeting_segments (id, meetingID, track, start, \"end\","
                          " text, wordsJSON, speaker, isEcho, originalText)"
                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    row.bind(insert);
    insert.run();
}

void Database::writeSegment(const MeetingSegment &row)
{
    Sql::Statement update(db(), "UPDATE meeting_segments SET meetingID = ?2, track = ?3,"
                                " start = ?4, \"end\" = ?5, text = ?6, wordsJSON = ?7,"
                                " speaker = ?8, isEcho = ?9, originalText = ?10 WHERE id = ?1");
    row.bind(update);
    update.run();
}

void Database::rebuildSearchText(const QUuid &meetingID)
{
    std::optional<Meeting> meeting = fetchMeeting(meetingID);
    if (!meeting) {
        return;
    }
    QList<QString> texts;
    for (const MeetingSegment &segment : fetchSegments(meetingID)) {
        if (!segment.isEcho) {
            texts.append(segment.text);
        }
    }
    meeting->searchText = MeetingSearch::transcript(texts);
    meeting->touch(now());
    writeMeeting(*meeting);
}

void Database::reindexMeetingNow(const QUuid &id, MeetingIndexing &target)
{
    const std::optional<Meeting> meeting = fetchMeeting(id);
    if (!meeting) {
        target.removeMeeting(id);
        return;
    }
    target.indexMeeting(meeting->record(), recordsOf(fetchSegments(id)));
}

void Database::queueReindex(const QUuid &meetingID)
{
    if (!m_searchIndex) {
        return;
    }
    try {
        reindexMeetingNow(meetingID, *m_searchIndex);
    } catch (const std::exception &error) {
        qCCritical(Log::data(), "Search index update skipped: %s", error.what());
    }
}

QFuture<void> Database::appendSegment(MeetingSegmentRecord record)
{
    return m_executor.run([this, record] {
        Sql::Transaction transaction(db());
        insertSegment(MeetingSegment::make(record));
        if (!record.isEcho) {
            // Appended, not rebuilt: a live segment costs only its own text.
            Sql::Statement append(db(), "UPDATE meetings SET searchText = searchText || ?2,"
                                        " updatedAt = ?3, deviceID = ?4 WHERE id = ?1");
            append.bind(1, record.meetingID)
                .bind(2, MeetingSearch::transcript({record.text}))
                .bind(3, now())
                .bind(4, DeviceIdentity::current())
                .run();
        }
        transaction.commit();
        if (m_searchIndex && !record.isEcho) {
            m_searchIndex->indexSegments({record});
        }
    });
}

QFuture<void> Database::updateSegments(QList<MeetingSegmentRecord> records)
{
    return m_executor.run([this, records] {
        if (records.isEmpty()) {
            return;
        }
        QHash<QUuid, MeetingSegmentRecord> byID;
        QList<QUuid> ids;
        for (const MeetingSegmentRecord &record : records) {
            byID.insert(record.id, record); // the later one counts
            ids.append(record.id);
        }
        Sql::Transaction transaction(db());
        QList<MeetingSegment> rows;
        {
            Sql::Statement select(db(), "SELECT id, meetingID, track, start, \"end\", text,"
                                        " wordsJSON, speaker, isEcho, originalText"
                                        " FROM meeting_segments"
                                        " WHERE id IN (SELECT value FROM json_each(?1))");
            select.bind(1, SqlIds::jsonList(ids));
            while (select.step()) {
                rows.append(MeetingSegment::read(select));
            }
        }
        QList<QUuid> rebuild;
        QList<MeetingSegmentRecord> changed;
        for (MeetingSegment &row : rows) {
            const MeetingSegmentRecord &record = byID.value(row.id);
            if (row.text != record.text || row.isEcho != record.isEcho) {
                if (!rebuild.contains(row.meetingID)) {
                    rebuild.append(row.meetingID);
                }
            }
            if (row.text != record.text || row.isEcho != record.isEcho ||
                row.start != record.start || row.track != rawValue(record.track)) {
                MeetingSegmentRecord indexed = record;
                indexed.meetingID = row.meetingID;
                changed.append(indexed);
            }
            row.apply(record);
            writeSegment(row);
        }
        for (const QUuid &meetingID : rebuild) {
            rebuildSearchText(meetingID);
        }
        transaction.commit();
        if (m_searchIndex) {
            m_searchIndex->indexSegments(changed);
        }
    });
}

QFuture<void> Database::replaceSegments(QUuid meetingID, MeetingTrack track,
                                        QList<MeetingSegmentRecord> records)
{
    return m_executor.run([this, meetingID, track, records] {
        Sql::Transaction transaction(db());
        Sql::Statement remove(db(),
                              "DELETE FROM meeting_segments WHERE meetingID = ?1 AND track = ?2");
        remove.bind(1, meetingID).bind(2, rawValue(track)).run();
        for (const MeetingSegmentRecord &record : records) {
            if (record.meetingID == meetingID && record.track == track) {
                insertSegment(MeetingSegment::make(record));
            }
        }
        rebuildSearchText(meetingID);
        transaction.commit();
        queueReindex(meetingID);
    });
}

QFuture<int> Database::restoreOriginalTranscript(QUuid meetingID)
{
    return m_executor.run([this, meetingID] {
        Sql::Transaction transaction(db());
        int restored = 0;
        for (MeetingSegment &row : fetchSegments(meetingID)) {
            if (!row.originalText) {
                continue;
            }
            row.text = *row.originalText;
            row.originalText.reset();
            writeSegment(row);
            ++restored;
        }
        // Not a change stamp of its own; only the rebuild below moves it.
        Sql::Statement clear(db(), "UPDATE meetings SET transcriptAIModel = NULL WHERE id = ?1");
        clear.bind(1, meetingID).run();
        if (restored > 0) {
            rebuildSearchText(meetingID);
        }
        transaction.commit();
        if (restored > 0) {
            queueReindex(meetingID);
        }
        return restored;
    });
}

QFuture<QList<MeetingSegmentRecord>> Database::segments(QUuid meetingID)
{
    return m_executor.run([this, meetingID] {
        QList<MeetingSegmentRecord> records = recordsOf(fetchSegments(meetingID));
        sortIntoSegmentOrder(records);
        return records;
    });
}

QFuture<QList<MeetingSegmentRecord>> Database::segments(QList<QUuid> ids)
{
    return m_executor.run([this, ids] {
        QList<MeetingSegmentRecord> records;
        if (ids.isEmpty()) {
            return records;
        }
        Sql::Statement select(db(), "SELECT id, meetingID, track, start, \"end\", text, wordsJSON,"
                                    " speaker, isEcho, originalText FROM meeting_segments"
                                    " WHERE id IN (SELECT value FROM json_each(?1))"
                                    " ORDER BY rowid");
        select.bind(1, SqlIds::jsonList(ids));
        while (select.step()) {
            records.append(MeetingSegment::read(select).record());
        }
        sortIntoSegmentOrder(records);
        return records;
    });
}

QFuture<QList<MeetingSegmentRecord>> Database::shownSegments(QList<QUuid> ids)
{
    return m_executor.run([this, ids] {
        QList<MeetingSegmentRecord> records;
        if (ids.isEmpty()) {
            return records;
        }
        Sql::Statement select(db(), "SELECT id, meetingID, track, start, \"end\", text, speaker,"
                                    " isEcho FROM meeting_segments"
                                    " WHERE id IN (SELECT value FROM json_each(?1))");
        select.bind(1, SqlIds::jsonList(ids));
        while (select.step()) {
            records.append(MeetingSegment::readShown(select));
        }
        return records;
    });
}

QFuture<void> Database::reindexMeeting(QUuid id, std::shared_ptr<MeetingIndexing> target)
{
    return m_executor.run([this, id, target] { reindexMeetingNow(id, *target); });
}

QFuture<SearchIndexCounts> Database::searchIndexCounts()
{
    return m_executor.run([this] {
        SearchIndexCounts counts;
        counts.meetings = db().queryInteger("SELECT count(*) FROM meetings");
        // A store read before its update has no kept count.
        const bool kept =
            db().queryInteger("SELECT count(*) FROM sqlite_master"
                              " WHERE type = 'table' AND name = 'segment_counts'") > 0;
        counts.segments =
            db().queryInteger(kept ? "SELECT spoken FROM segment_counts"
                                   : "SELECT count(*) FROM meeting_segments WHERE isEcho = 0");
        counts.notes = db().queryInteger("SELECT count(*) FROM notes");
        return counts;
    });
}

QFuture<MeetingRecovery> Database::markInterruptedMeetings(RecordedLength recordedLength,
                                                           EchoMarker markEchoes)
{
    return m_executor.run([this, recordedLength, markEchoes] {
        MeetingRecovery recovery;
        QList<Meeting> left;
        {
            Sql::Statement select(
                db(), "SELECT id, createdAt, title, status, duration, appName, notes,"
                      " noteLinesJSON, summary, summaryTemplateID, summaryModel, summaryError,"
                      " speakerNamesJSON, hasAudio, interruptionsJSON, transcriptModel,"
                      " transcriptAIModel, transcriptError, calendarEventID, participantsJSON,"
                      " questionsJSON, searchText, titleNotesSearchText, updatedAt, deviceID"
                      " FROM meetings WHERE status IN ('recording', 'processing')"
                      " ORDER BY createdAt ASC, rowid ASC");
            while (select.step()) {
                left.append(Meeting::read(select));
            }
        }
        // A meeting left processing keeps that status until its resumed steps
        // have finished, so a second crash resumes it again.
        for (const Meeting &meeting : left) {
            if (meeting.status != QLatin1String("recording")) {
                recovery.resumable.append(meeting.id);
            }
        }
        if (recovery.resumable.size() == left.size()) {
            return recovery;
        }
        QList<QUuid> reindex;
        Sql::Transaction transaction(db());
        for (Meeting &meeting : left) {
            if (meeting.status != QLatin1String("recording")) {
                continue;
            }
            recovery.interrupted.append(meeting.id);
            const QList<MeetingSegment> rows = fetchSegments(meeting.id);
            double longestEnd = 0;
            for (const MeetingSegment &row : rows) {
                longestEnd = std::max(longestEnd, row.end);
            }
            meeting.status = QStringLiteral("interrupted");
            meeting.duration = std::max({recordedLength(meeting.id), meeting.duration, longestEnd});
            writeMeeting(meeting);

            QHash<QUuid, MeetingSegmentRecord> marked;
            for (const MeetingSegmentRecord &record : markEchoes(recordsOf(rows))) {
                marked.insert(record.id, record);
            }
            if (marked.isEmpty()) {
                continue;
            }
            for (MeetingSegment row : rows) {
                if (const auto found = marked.constFind(row.id); found != marked.constEnd()) {
                    row.apply(*found);
                    writeSegment(row);
                }
            }
            rebuildSearchText(meeting.id);
            reindex.append(meeting.id);
        }
        transaction.commit();
        for (const QUuid &id : reindex) {
            queueReindex(id);
        }
        return recovery;
    });
}
