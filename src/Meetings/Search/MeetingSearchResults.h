#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Meetings/Search/MeetingSearchHitLine.h"
#include "Meetings/Search/SearchHit.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class Database;
class MeetingSearchIndex;

// The hits of one meeting, grouped.
struct MeetingSearchMatch
{
    QUuid meetingID;
    double bestRank = 0;
    QList<SearchHit> segmentHits; // the best ones, in order of start
    bool titleMatched = false;
    bool notesMatched = false;

    bool operator==(const MeetingSearchMatch &) const = default;
};

// A meetings search: found meetings best first, with up to two hit lines each.
namespace MeetingSearchResults {

struct Loaded
{
    QList<MeetingRecord> meetings;
    QHash<QUuid, QList<MeetingSearchHitLine>> hitLines;
    // Every meeting the query matches, also those past the limit.
    qint64 total = 0;
};

// Nothing when the index cannot answer (the caller then searches the store)
// or `cancelled` was set (the caller then applies nothing); store errors are
// thrown.
QCoro::Task<std::optional<Loaded>> load(QString query, MeetingSearchIndex &index,
                                        Database &database, int limit,
                                        std::shared_ptr<const std::atomic<bool>> cancelled = {});

QList<MeetingSearchMatch> group(QList<SearchHit> hits, int segmentLimit);
QList<MeetingRecord> ordered(const QList<MeetingSearchMatch> &matches,
                             const QList<MeetingRecord> &meetings, int limit);
QList<MeetingSearchHitLine> lines(const MeetingSearchMatch &match, const MeetingRecord &meeting,
                                  const QHash<QUuid, MeetingSegmentRecord> &segments,
                                  const QStringList &terms);
QString countText(qint64 count);

} // namespace MeetingSearchResults
