#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <stdexcept>

// A meeting as a Markdown document for people or a JSON document for
// programs, and the name of its export file. Pure functions, any thread.
namespace MeetingExport {

// The one way the JSON export fails: a number that is not finite.
class ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Title, date and length, participants, the user's notes, the AI notes,
// answered questions and, when asked, the transcript without echoes.
QString markdown(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments,
                 bool includeTranscript);

// Every field of the meeting, all its questions and segments, tagged
// "velmora.meeting.v1"; UTF-8, keys sorted, indented. Throws ExportError.
QByteArray json(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments);

// A file name from the title: no path or line separators, at most 80
// characters, "Spotkanie" when nothing is left; then "." and the extension.
QString fileName(const QString &title, const QString &fileExtension);

// The larger of the stored length and the latest segment end.
double length(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments);
// Every Markdown heading outside fenced blocks one level deeper (up to 6).
QString demoted(const QString &text);

} // namespace MeetingExport
