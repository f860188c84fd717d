#pragma once

#include "Data/DateInterval.h"
#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Meetings/Search/SearchHit.h"
#include "Support/Clock/LocalTimeZone.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// Gregorian, the week from Monday, the first week of a year with at least
// four days, in one time zone: the calendar time words are read in.
struct LibraryCalendar
{
    QTimeZone timeZone = localTimeZone();
};

// Pure reading of a library question: time words, search terms, which
// meetings go into the prompt and which parts of their transcripts.
namespace LibraryAskRetrieval {

QStringList words(const QString &question);
bool isAboutTime(const QString &question);
std::optional<DateInterval> period(const QString &question, const QDateTime &now,
                                   const LibraryCalendar &calendar);
std::optional<QStringList> terms(const QString &question);

QList<QUuid> pickMeetings(const QList<SearchHit> &hits, const QHash<QUuid, QDateTime> &dates,
                          int limit);
QList<MeetingRecord> pickByDate(const QList<MeetingRecord> &meetings, const QSet<QUuid> &hits,
                                bool fill, int limit);

using Excerpt = QList<MeetingSegmentRecord>;
QList<Excerpt> excerpts(const QSet<QUuid> &hitSegmentIDs,
                        const QList<MeetingSegmentRecord> &segments);
QList<Excerpt> closing(const QList<MeetingSegmentRecord> &segments, int count);

} // namespace LibraryAskRetrieval
