#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"

#include <QList>
#include <QString>

// A meeting as a Markdown document for people.
namespace MeetingExport {

// Title, date and length, participants, the user's notes, the AI notes,
// answered questions and, when asked, the transcript without echoes.
QString markdown(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments,
                 bool includeTranscript);

// The larger of the stored length and the latest segment end.
double length(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments);
// Every Markdown heading outside fenced blocks one level deeper (up to 6).
QString demoted(const QString &text);

} // namespace MeetingExport
