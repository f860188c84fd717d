#pragma once

#include "Data/MeetingRecord.h"

#include <QList>
#include <QString>

// The user's note lines kept in step with the typed text: an unchanged line
// keeps its identity and the moment it was first written.
namespace NoteLines {

// `now`: the meeting time in seconds for new or changed lines.
QList<MeetingNoteLine> update(const QList<MeetingNoteLine> &current, const QString &text,
                              double now);

} // namespace NoteLines
