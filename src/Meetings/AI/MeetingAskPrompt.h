#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Support/Clock/LocalTimeZone.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

// Text pieces of the prompts about meetings. Pure.
namespace MeetingAskPrompt {

// Day, full month name, year, hour and minute in Polish, in `timeZone`.
QString promptDate(const QDateTime &date, const QTimeZone &timeZone);
// The meeting's timestamped note lines ("[m:ss] text"), else its plain
// notes trimmed.
QString notes(const MeetingRecord &meeting);
// The message of a question about one meeting: title, date, participants,
// notes, transcript, the last three answered questions of `history`, then
// the question.
QString user(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments,
             const QString &question, const QList<MeetingQuestion> &history,
             const QTimeZone &timeZone = localTimeZone());

} // namespace MeetingAskPrompt
