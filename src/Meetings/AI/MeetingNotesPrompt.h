#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"

#include <QList>
#include <QString>

// The one user message of AI meeting notes; the relay holds the
// instructions. Pure.
namespace MeetingNotesPrompt {

// Title, participants, the timestamped note lines and the transcript.
QString user(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments);

// The participants trimmed, blanks dropped, in stored order.
QStringList participants(const MeetingRecord &meeting);
// "[m:ss] text" per note line whose text is not blank (spaces and tabs
// only), joined by line feeds; empty without one.
QString noteLines(const MeetingRecord &meeting);
// "[m:ss] Speaker: text" per non-echo segment by start (stable); an empty
// line when none is left. Also the transcript of a question's message.
QString transcript(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments);
// The fixed Polish speaker label of a prompt line, whatever the interface
// language: the given name, "Mówca <key>", "Ja" or "Rozmówcy".
QString speaker(const MeetingRecord &meeting, const MeetingSegmentRecord &segment);

} // namespace MeetingNotesPrompt
