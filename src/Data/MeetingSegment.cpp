/*
 * Converts transcript segments between the record that callers use and the row that is stored, and
 * moves rows in and out of SQL statements. On the way in, the track becomes text and the words
 * become JSON before bind() hands the row over; read() and record() undo this on the way back.
 * readShown() goes from a statement straight to a record. Columns are matched by position alone,
 * so the SQL must list them in the order used here.
 */
#include "Data/MeetingSegment.h"

#include "Data/MeetingCoding.h"
#include "Data/Sql.h"

#include <algorithm>

MeetingSegment MeetingSegment::make(const MeetingSegmentRecord &record)
{
    MeetingSegment row;
    row.id = record.id;
    row.meetingID = record.meetingID;
    row.apply(record);
    return row;
}

void MeetingSegment::apply(const MeetingSegmentRecord &record)
{
    track = rawValue(record.track);
    start = record.start;
    end = record.end;
    text = record.text;
    wordsJSON = MeetingCoding::encodeWords(record.words);
    speaker = record.speaker;
    isEcho = record.isEcho;
    originalText = record.originalText;
}

MeetingSegmentRecord MeetingSegment::record() const
{
    MeetingSegmentRecord r;
    r.id = id;
    r.meetingID = meetingID;
    // Text other than "me" reads as the them track, so an unknown value raises no error.
    r.track = track == QLatin1String("me") ? MeetingTrack::me : MeetingTrack::them;
    r.start = start;
    r.end = end;
    r.text = text;
    r.words = MeetingCoding::decodeWords(wordsJSON);
    r.speaker = speaker;
    r.isEcho = isEcho;
    r.originalText = originalText;
    return r;
}

MeetingSegmentRecord MeetingSegment::readShown(const Sql::Statement &row)
{
    MeetingSegmentRecord r;
    // Counts through the shorter column list; words and originalText are not in it and keep their
    // empty defaults.
    int c = 0;
    r.id = row.uuid(c++);
    r.meetingID = row.uuid(c++);
    r.track = row.text(c++) == QLatin1String("me") ? MeetingTrack::me : MeetingTrack::them;
    r.start = row.real(c++);
    r.end = row.real(c++);
    r.text = row.text(c++);
    r.speaker = row.optionalText(c++);
    r.isEcho = row.flag(c++);
    return r;
}

MeetingSegment MeetingSegment::read(const Sql::Statement &row)
{
    MeetingSegment s;
    int c = 0;
    s.id = row.uuid(c++);
    s.meetingID = row.uuid(c++);
    s.track = row.text(c++);
    s.start = row.real(c++);
    s.end = row.real(c++);
    s.text = row.text(c++);
    s.wordsJSON = row.blob(c++);
    s.speaker = row.optionalText(c++);
    s.isEcho = row.flag(c++);
    s.originalText = row.optionalText(c++);
    return s;
}

void MeetingSegment::bind(Sql::Statement &statement) const
{
    statement.bind(1, id);
    statement.bind(2, meetingID);
    statement.bind(3, track);
    statement.bind(4, start);
    statement.bind(5, end);
    statement.bind(6, text);
    statement.bind(7, wordsJSON);
    statement.bind(8, speaker);
    statement.bind(9, isEcho);
    statement.bind(10, originalText);
}

void sortIntoSegmentOrder(QList<MeetingSegmentRecord> &segments)
{
    std::stable_sort(segments.begin(), segments.end(),
                     [](const MeetingSegmentRecord &a, const MeetingSegmentRecord &b) {
                         if (a.start != b.start) {
                             return a.start < b.start;
                         }
                         // True only for me before them. Two segments of one track at the same
                         // start compare as equal both ways, so the stable sort keeps their former
                         // order.
                         return a.track == MeetingTrack::me && b.track == MeetingTrack::them;
                     });
}
