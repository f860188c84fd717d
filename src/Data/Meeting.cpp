/*
 * Translates a meeting between its record, its stored row and SQL statements. On the way in, apply
 * flattens lists to JSON and the status to text; on the way out, record() decodes them again.
 * Columns are matched by position alone, so the reading functions, bind and the SQL that uses them
 * have to change together.
 */
#include "Data/Meeting.h"

#include "Data/DeviceIdentity.h"
#include "Data/MeetingCoding.h"
#include "Data/MeetingSearch.h"
#include "Data/Sql.h"

// Sets the id and creation time itself because apply leaves them alone; that lets apply also
// update an existing row without changing its identity.
Meeting Meeting::make(const MeetingRecord &record, const QDateTime &now)
{
    Meeting row;
    row.id = record.id;
    row.createdAt = record.createdAt;
    row.apply(record, now);
    return row;
}

void Meeting::apply(const MeetingRecord &record, const QDateTime &now)
{
    title = record.title;
    status = rawValue(record.status);
    duration = record.duration;
    appName = record.appName;
    notes = record.notes;
    noteLinesJSON = MeetingCoding::encodeNoteLines(record.noteLines);
    summary = record.summary;
    summaryTemplateID = record.summaryTemplateID;
    summaryModel = record.summaryModel;
    summaryError = record.summaryError;
    speakerNamesJSON = MeetingCoding::encodeSpeakerNames(record.speakerNames);
    hasAudio = record.hasAudio;
    interruptionsJSON = MeetingCoding::encodeInterruptions(record.interruptions);
    transcriptModel = record.transcriptModel;
    transcriptAIModel = record.transcriptAIModel;
    transcriptError = record.transcriptError;
    calendarEventID = record.calendarEventID;
    participantsJSON = MeetingCoding::encodeParticipants(record.participants);
    questionsJSON = MeetingCoding::encodeQuestions(record.questions);
    // Derived from the title and notes, so it is rebuilt whenever they are written; otherwise a
    // search would still match the old wording.
    titleNotesSearchText = titleNotesSearchTextOf(record.title, record.notes);
    touch(now);
}

// Stamps the row with the time and the device of its latest change. apply ends with it.
void Meeting::touch(const QDateTime &now)
{
    updatedAt = now;
    deviceID = DeviceIdentity::current();
}

// The line break keeps the two texts apart: with title "Plan" and notes "Budget", a search for
// "nb" does not match across the join.
QString Meeting::titleNotesSearchTextOf(const QString &title, const QString &notes)
{
    return MeetingSearch::fold(title) + QLatin1Char('\n') + MeetingSearch::fold(notes);
}

// Search texts, change time and device id stay behind in the row, as the record does not receive
// them.
MeetingRecord Meeting::record() const
{
    MeetingRecord r;
    r.id = id;
    r.createdAt = createdAt;
    r.title = title;
    // A status text that is not recognised reads as interrupted instead of failing the whole read.
    r.status = fromRawValue<MeetingStatus>(status).value_or(MeetingStatus::interrupted);
    r.duration = duration;
    r.appName = appName;
    r.notes = notes;
    r.noteLines = MeetingCoding::decodeNoteLines(noteLinesJSON);
    r.summary = summary;
    r.summaryTemplateID = summaryTemplateID;
    r.summaryModel = summaryModel;
    r.summaryError = summaryError;
    r.speakerNames = MeetingCoding::decodeSpeakerNames(speakerNamesJSON);
    r.hasAudio = hasAudio;
    r.interruptions = MeetingCoding::decodeInterruptions(interruptionsJSON);
    r.transcriptModel = transcriptModel;
    r.transcriptAIModel = transcriptAIModel;
    r.transcriptError = transcriptError;
    r.calendarEventID = calendarEventID;
    r.participants = MeetingCoding::decodeParticipants(participantsJSON);
    r.questions = MeetingCoding::decodeQuestions(questionsJSON);
    return r;
}

namespace {

// Columns 0 to 20, shared by full and listed reads.
void readListedColumns(const Sql::Statement &row, Meeting &m)
{
    // The counter makes the order of these lines the column order. A column added in the middle
    // shifts all later ones, including the fixed positions 21 to 24 in read.
    int c = 0;
    m.id = row.uuid(c++);
    m.createdAt = row.date(c++);
    m.title = row.text(c++);
    m.status = row.text(c++);
    m.duration = row.real(c++);
    m.appName = row.optionalText(c++);
    m.notes = row.text(c++);
    m.noteLinesJSON = row.blob(c++);
    m.summary = row.optionalText(c++);
    m.summaryTemplateID = row.optionalText(c++);
    m.summaryModel = row.optionalText(c++);
    m.summaryError = row.optionalText(c++);
    m.speakerNamesJSON = row.blob(c++);
    m.hasAudio = row.flag(c++);
    m.interruptionsJSON = row.blob(c++);
    m.transcriptModel = row.optionalText(c++);
    m.transcriptAIModel = row.optionalText(c++);
    m.transcriptError = row.optionalText(c++);
    m.calendarEventID = row.optionalText(c++);
    m.participantsJSON = row.blob(c++);
    m.questionsJSON = row.blob(c++);
}

} // namespace

Meeting Meeting::read(const Sql::Statement &row)
{
    Meeting m;
    readListedColumns(row, m);
    m.searchText = row.text(21);
    m.titleNotesSearchText = row.text(22);
    m.updatedAt = row.date(23);
    m.deviceID = row.text(24);
    return m;
}

MeetingRecord Meeting::readListed(const Sql::Statement &row)
{
    // Goes through a temporary row so that the decoding stays in record(). The row fields not read
    // here keep their defaults, which record() does not use.
    Meeting m;
    readListedColumns(row, m);
    return m.record();
}

MeetingRecord Meeting::readShown(const Sql::Statement &row)
{
    // This query has its own, shorter column list: it agrees with the full one up to notes at 6,
    // but then speakerNamesJSON is at 7 instead of 12 and hasAudio at 8 instead of 13.
    MeetingRecord r;
    int c = 0;
    r.id = row.uuid(c++);
    r.createdAt = row.date(c++);
    r.title = row.text(c++);
    r.status = fromRawValue<MeetingStatus>(row.text(c++)).value_or(MeetingStatus::interrupted);
    r.duration = row.real(c++);
    r.appName = row.optionalText(c++);
    r.notes = row.text(c++);
    r.speakerNames = MeetingCoding::decodeSpeakerNames(row.blob(c++));
    r.hasAudio = row.flag(c++);
    return r;
}

void Meeting::bind(Sql::Statement &statement) const
{
    // Parameters count from 1 and columns from 0, so each field is bound one higher than it is
    // read: searchText is column 21 but parameter 22.
    statement.bind(1, id);
    statement.bind(2, createdAt);
    statement.bind(3, title);
    statement.bind(4, status);
    statement.bind(5, duration);
    statement.bind(6, appName);
    statement.bind(7, notes);
    statement.bind(8, noteLinesJSON);
    statement.bind(9, summary);
    statement.bind(10, summaryTemplateID);
    statement.bind(11, summaryModel);
    statement.bind(12, summaryError);
    statement.bind(13, speakerNamesJSON);
    statement.bind(14, hasAudio);
    statement.bind(15, interruptionsJSON);
    statement.bind(16, transcriptModel);
    statement.bind(17, transcriptAIModel);
    statement.bind(18, transcriptError);
    statement.bind(19, calendarEventID);
    statement.bind(20, participantsJSON);
    statement.bind(21, questionsJSON);
    statement.bind(22, searchText);
    statement.bind(23, titleNotesSearchText);
    statement.bind(24, updatedAt);
    statement.bind(25, deviceID);
}
