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
#include <limits>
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

// What a found list keeps to give its other rows their hit lines later.
struct Hits
{
    QHash<QUuid, MeetingSearchMatch> matches;
    QStringList terms;
};

struct Loaded
{
    QList<MeetingRecord> meetings;
    // The lines of the rows lined at once; fetchLines gives the others'.
    QHash<QUuid, QList<MeetingSearchHitLine>> hitLines;
    // How many lines each listed meeting has, fetched or not.
    QHash<QUuid, int> lineCounts;
    std::shared_ptr<const Hits> hits;
    // Every meeting the query matches, also those past the limit (when
    // counted).
    qint64 total = 0;
};

// The rows a list's first screen shows at most, a tall window's worth: a
// page lines them at once and the others as they scroll in.
constexpr int firstScreenRows = 12;

// How much of a found list is put together at once.
struct Shape
{
    // The first rows that get their hit lines now.
    int linedRows = std::numeric_limits<int>::max();
    // Whether `total` counts the matches past the limit.
    bool counted = true;
};

// Nothing when the index cannot answer (the caller then searches the store)
// or `cancelled` was set (the caller then applies nothing); store errors are
// thrown.
QCoro::Task<std::optional<Loaded>> load(QString query, MeetingSearchIndex &index,
                                        Database &database, int limit, Shape shape = {},
                                        std::shared_ptr<const std::atomic<bool>> cancelled = {});
// The hit lines of `meetings`, rows of the list that found `hits`; a
// meeting without lines is left out.
QCoro::Task<QHash<QUuid, QList<MeetingSearchHitLine>>>
fetchLines(std::shared_ptr<const Hits> hits, QList<MeetingRecord> meetings, Database &database);

QList<MeetingSearchMatch> group(QList<SearchHit> hits, int segmentLimit);
QList<MeetingRecord> ordered(const QList<MeetingSearchMatch> &matches,
                             const QList<MeetingRecord> &meetings, int limit);
QList<MeetingSearchHitLine> lines(const MeetingSearchMatch &match, const MeetingRecord &meeting,
                                  const QHash<QUuid, MeetingSegmentRecord> &segments,
                                  const QStringList &terms);
// The number of lines lines() gives while the store has every hit segment.
int lineCount(const MeetingSearchMatch &match, const MeetingRecord &meeting);
QString countText(qint64 count);

} // namespace MeetingSearchResults
