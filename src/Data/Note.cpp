/*
 * Converts notes between the record that callers use and the row that is stored, and moves rows in
 * and out of SQL statements. Building or changing a row goes through apply(), which also derives
 * the search text and stamps the change; record() leaves the device and the search text behind.
 * read() and bind() match columns by position, so both must keep the same order as the SQL around
 * them.
 */
#include "Data/Note.h"

#include "Data/DeviceIdentity.h"
#include "Data/MeetingSearch.h"
#include "Data/Sql.h"

Note Note::make(const NoteRecord &record, const QDateTime &now)
{
    Note row;
    row.id = record.id;
    row.createdAt = record.createdAt;
    row.apply(record, now);
    return row;
}

void Note::apply(const NoteRecord &record, const QDateTime &now)
{
    title = record.title;
    body = record.body;
    originalBody = record.originalBody;
    audioFileName = record.audioFileName;
    audioDuration = record.audioDuration;
    language = record.language;
    transcriptModel = record.transcriptModel;
    transcriptError = record.transcriptError;
    aiMode = record.aiMode;
    // Has to come after title and body are assigned, as it folds the row's own new values.
    searchText = searchTextOf(title, body);
    updatedAt = now;
    deviceID = DeviceIdentity::current();
}

NoteRecord Note::record() const
{
    NoteRecord record;
    record.id = id;
    record.createdAt = createdAt;
    record.updatedAt = updatedAt;
    record.title = title;
    record.body = body;
    record.originalBody = originalBody;
    record.audioFileName = audioFileName;
    record.audioDuration = audioDuration;
    record.language = language;
    record.transcriptModel = transcriptModel;
    record.transcriptError = transcriptError;
    record.aiMode = aiMode;
    return record;
}

QString Note::searchTextOf(const QString &title, const QString &body)
{
    // The line break keeps a one-line query from matching across the end of the title and the
    // start of the body. "Łódź" with the body "Plan" gives "lodz", a line break, then "plan".
    return MeetingSearch::fold(title) + QLatin1Char('\n') + MeetingSearch::fold(body);
}

Note Note::read(const Sql::Statement &row, int first)
{
    Note n;
    // A row may start after other columns of the result; its 14 columns must then follow one
    // another from `first`.
    int c = first;
    n.id = row.uuid(c++);
    n.createdAt = row.date(c++);
    n.updatedAt = row.date(c++);
    n.deviceID = row.text(c++);
    n.title = row.text(c++);
    n.body = row.text(c++);
    n.originalBody = row.optionalText(c++);
    n.audioFileName = row.optionalText(c++);
    n.audioDuration = row.real(c++);
    n.language = row.optionalText(c++);
    n.transcriptModel = row.optionalText(c++);
    n.transcriptError = row.optionalText(c++);
    n.aiMode = row.optionalText(c++);
    n.searchText = row.text(c++);
    return n;
}

void Note::bind(Sql::Statement &statement) const
{
    statement.bind(1, id);
    statement.bind(2, createdAt);
    statement.bind(3, updatedAt);
    statement.bind(4, deviceID);
    statement.bind(5, title);
    statement.bind(6, body);
    statement.bind(7, originalBody);
    statement.bind(8, audioFileName);
    statement.bind(9, audioDuration);
    statement.bind(10, language);
    statement.bind(11, transcriptModel);
    statement.bind(12, transcriptError);
    statement.bind(13, aiMode);
    statement.bind(14, searchText);
}
