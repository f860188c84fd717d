#pragma once

#include "Data/MeetingRecord.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Text pieces of the prompts about meetings.
namespace MeetingAskPrompt {

// Day, full month name, year, hour and minute in Polish, in `timeZone`.
QString promptDate(const QDateTime &date, const QTimeZone &timeZone);
// The meeting's timestamped note lines ("[m:ss] text"), else its plain
// notes trimmed.
QString notes(const MeetingRecord &meeting);

} // namespace MeetingAskPrompt
