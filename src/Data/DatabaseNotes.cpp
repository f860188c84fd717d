#include "Data/Database.h"

#include "Data/MeetingSearch.h"
#include "Data/Note.h"
#include "Data/Sql.h"
#include "Data/SqlIds.h"

#include <QHash>

namespace {

QList<NoteRecord> readNotes(Sql::Statement &select)
{
    QList<NoteRecord> records;
    while (select.step()) {
        records.append(Note::read(select).record());
    }
    return records;
}

bool isBlankText(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

std::optional<Note> Database::fetchNote(const QUuid &id)
{
    Sql::Statement select(db(), "SELECT id, createdAt, updatedAt, deviceID, title, body,"
                                " originalBody, audioFileName, audioDuration, language,"
                                " transcriptModel, transcriptError, aiMode, searchText"
                                " FROM notes WHERE id = ?1 LIMIT 1");
    select.bind(1, id);
    if (!select.step()) {
        return std::nullopt;
    }
    return Note::read(select);
}

void Database::writeNote(const Note &row)
{
    Sql::Statement update(db(), "UPDATE notes SET createdAt = ?2, updatedAt = ?3, deviceID = ?4,"
                                " title = ?5, body = ?6, originalBody = ?7, audioFileName = ?8,"
                                " audioDuration = ?9, language = ?10, transcriptModel = ?11,"
                                " transcriptError = ?12, aiMode = ?13, searchText = ?14"
                                " WHERE id = ?1");
    row.bind(update);
    update.run();
}

QFuture<void> Database::createNote(NoteRecord record)
{
    return m_executor.run([this, record] {
        const Note row = Note::make(record, now());
        Sql::Transaction transaction(db());
        Sql::Statement insert(db(), "INSERT INTO notes (id, createdAt, updatedAt, deviceID, title,"
                                    " body, originalBody, audioFileName, audioDuration, language,"
                                    " transcriptModel, transcriptError, aiMode, searchText)"
                                    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12,"
                                    " ?13, ?14)");
        row.bind(insert);
        insert.run();
        transaction.commit();
        if (m_searchIndex) {
            m_searchIndex->indexNote(row.record());
        }
    });
}

QFuture<std::optional<NoteRecord>> Database::note(QUuid id)
{
    return m_executor.run([this, id]() -> std::optional<NoteRecord> {
        if (const auto row = fetchNote(id)) {
            return row->record();
        }
        return std::nullopt;
    });
}

QFuture<std::optional<NoteRecord>> Database::modifyNote(QUuid id,
                                                        std::function<void(NoteRecord &)> edit)
{
    return m_executor.run([this, id, edit]() -> std::optional<NoteRecord> {
        Sql::Transaction transaction(db());
        std::optional<Note> row = fetchNote(id);
        if (!row) {
            return std::nullopt;
        }
        const NoteRecord old = row->record();
        NoteRecord edited = old;
        edit(edited);
        row->apply(edited, now());
        writeNote(*row);
        transaction.commit();
        const NoteRecord stored = row->record();
        if (m_searchIndex && (stored.title != old.title || stored.body != old.body)) {
            m_searchIndex->indexNote(stored);
        }
        return stored;
    });
}

QFuture<std::optional<QString>> Database::deleteNote(QUuid id)
{
    return m_executor.run([this, id]() -> std::optional<QString> {
        Sql::Transaction transaction(db());
        const std::optional<Note> row = fetchNote(id);
        if (!row) {
            return std::nullopt;
        }
        Sql::Statement remove(db(), "DELETE FROM notes WHERE id = ?1");
        remove.bind(1, id).run();
        insertTombstone(Tombstone::Entity::note, id);
        transaction.commit();
        if (m_searchIndex) {
            m_searchIndex->removeNote(id);
        }
        // A note without audio gives nothing, as does one that never was.
        return row->audioFileName;
    });
}

QFuture<bool> Database::deleteNoteIfEmpty(QUuid id)
{
    return m_executor.run([this, id] {
        Sql::Transaction transaction(db());
        const std::optional<Note> row = fetchNote(id);
        if (!row || !isBlankText(row->title) || !isBlankText(row->body) || row->audioFileName) {
            return false;
        }
        Sql::Statement remove(db(), "DELETE FROM notes WHERE id = ?1");
        remove.bind(1, id).run();
        transaction.commit();
        if (m_searchIndex) {
            m_searchIndex->removeNote(id);
        }
        return true;
    });
}

QFuture<QList<NoteRecord>> Database::notes(QString query, int limit)
{
    return m_executor.run([this, query, limit] {
        if (limit < 1) {
            return QList<NoteRecord>();
        }
        Sql::Statement select(db(), "SELECT id, createdAt, updatedAt, deviceID, title, body,"
                                    " originalBody, audioFileName, audioDuration, language,"
                                    " transcriptModel, transcriptError, aiMode, searchText"
                                    " FROM notes WHERE ?1 = '' OR instr(searchText, ?1) > 0"
                                    " ORDER BY createdAt DESC, id ASC LIMIT ?2");
        select.bind(1, MeetingSearch::foldQuery(query)).bind(2, limit);
        return readNotes(select);
    });
}

QFuture<QList<NoteRecord>> Database::notes(DateInterval createdIn, int limit)
{
    return m_executor.run([this, createdIn, limit] {
        if (limit < 1) {
            return QList<NoteRecord>();
        }
        Sql::Statement select(db(), "SELECT id, createdAt, updatedAt, deviceID, title, body,"
                                    " originalBody, audioFileName, audioDuration, language,"
                                    " transcriptModel, transcriptError, aiMode, searchText"
                                    " FROM notes WHERE createdAt >= ?1 AND createdAt < ?2"
                                    " ORDER BY createdAt DESC, id ASC LIMIT ?3");
        select.bind(1, createdIn.start).bind(2, createdIn.end).bind(3, limit);
        return readNotes(select);
    });
}

QFuture<QList<NoteRecord>> Database::notes(QList<QUuid> ids)
{
    return m_executor.run([this, ids] {
        QList<NoteRecord> ordered;
        if (ids.isEmpty()) {
            return ordered;
        }
        Sql::Statement select(db(), "SELECT id, createdAt, updatedAt, deviceID, title, body,"
                                    " originalBody, audioFileName, audioDuration, language,"
                                    " transcriptModel, transcriptError, aiMode, searchText"
                                    " FROM notes WHERE id IN (SELECT value FROM json_each(?1))");
        select.bind(1, SqlIds::jsonList(ids));
        QHash<QUuid, NoteRecord> byID;
        for (const NoteRecord &record : readNotes(select)) {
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

QFuture<QList<QUuid>> Database::noteIDs()
{
    return m_executor.run([this] {
        QList<QUuid> ids;
        Sql::Statement select(db(), "SELECT id FROM notes ORDER BY createdAt DESC, id ASC");
        while (select.step()) {
            ids.append(select.uuid(0));
        }
        return ids;
    });
}

QFuture<QSet<QString>> Database::referencedNoteAudioFileNames()
{
    return m_executor.run([this] {
        QSet<QString> names;
        Sql::Statement select(db(),
                              "SELECT audioFileName FROM notes WHERE audioFileName IS NOT NULL");
        while (select.step()) {
            names.insert(select.text(0));
        }
        return names;
    });
}
