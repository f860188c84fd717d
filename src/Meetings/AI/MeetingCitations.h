#pragma once

#include "Data/MeetingSegmentRecord.h"
#include "Meetings/AI/MeetingNotesDocument.h"

#include <QList>
#include <QRegularExpressionMatch>
#include <QString>

#include <optional>

// Time citations of AI notes and answers: "[m:ss]" or "[h:mm:ss]" in square
// brackets, and the transcript segment a cited second points to. Pure;
// safe from any thread.
namespace MeetingCitations {

// The line's text without its valid citations (and the blanks before
// them), trimmed, with their seconds; unchanged when none is valid.
MeetingNotesDocument::Line split(const QString &text);
// The seconds of one match, or none for an impossible time.
std::optional<double> seconds(const QRegularExpressionMatch &match);
// The non-echo segment nearest to `seconds` (by whole seconds): the
// smallest distance, then the nearest floored start, then the earliest.
std::optional<MeetingSegmentRecord> segment(double seconds,
                                            const QList<MeetingSegmentRecord> &segments);

} // namespace MeetingCitations
