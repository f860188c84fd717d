/*
 * Turns a text query into meetings ready to show, each with short lines saying where it matched.
 * Hits come from the search index, are gathered into one match per meeting, and are then joined
 * with records from the store, so a hit whose meeting the store no longer returns drops out. The
 * terms and matches stay in a shared object that fetchLines reads, which lets lines be made for
 * some rows without searching again. An absent result means the query was not answered, while a
 * present one without meetings means nothing matched.
 */
#include "Meetings/Search/MeetingSearchResults.h"

#include "App/Base/AppPaths.h"
#include "Data/Database.h"
#include "Meetings/MeetingLabel.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/SearchQuery.h"
#include "Support/TextCharacters.h"

#include <QCoreApplication>
#include <QCoroFuture>

#include <algorithm>

namespace MeetingSearchResults {

namespace {
constexpr int snippetLength = 80;
// One budget for the index query, the grouping, lines() and lineCount(). A notes line may only
// take a place the segments leave free, so the counted and the made lines agree only while all
// four use the same value.
constexpr int segmentLinesPerMeeting = 2;
} // namespace

// The index and the database are held by reference across suspensions, so both must outlive the
// task.
QCoro::Task<std::optional<Loaded>> load(QString query, MeetingSearchIndex &index,
                                        Database &database, int limit, Shape shape,
                                        std::shared_ptr<const std::atomic<bool>> cancelled)
{
    const QString trimmed = query.trimmed();
    // A text this short holds no whole trigram to look up.
    if (TextCharacters::count(trimmed) < 3) {
        co_return std::nullopt;
    }
    const std::optional<QStringList> terms = SearchQuery::terms(trimmed);
    if (!terms) {
        co_return std::nullopt;
    }
    auto querying =
        index.meetingHits(*terms, true, limit, segmentLinesPerMeeting, std::nullopt, cancelled);
    const auto hits = co_await querying;
    // Cancellation is tested again after the wait, since the flag may have been set once the hits
    // were already read. Later on it only reaches the counting query.
    if (!hits || (cancelled && cancelled->load())) {
        co_return std::nullopt;
    }
    const QList<MeetingSearchMatch> matches = group(*hits, segmentLinesPerMeeting);
    Loaded loaded;
    auto kept = std::make_shared<Hits>();
    kept->terms = *terms;
    // Shares the object rather than copying it: the matches inserted further down appear in
    // loaded.hits too.
    loaded.hits = kept;
    if (matches.isEmpty()) {
        co_return loaded; // nothing for the store to look up
    }
    QList<QUuid> meetingIDs;
    for (const MeetingSearchMatch &match : matches) {
        meetingIDs.append(match.meetingID);
    }
    auto fetchingMeetings = database.shownMeetings(meetingIDs);
    const QList<MeetingRecord> fetched = co_await fetchingMeetings;
    loaded.meetings = ordered(matches, fetched, limit);
    loaded.total = loaded.meetings.size();
    if (shape.counted && matches.size() >= limit) {
        // A full list is cut: the index counts the rest, less the hits the
        // store no longer has.
        auto counting = index.meetingCount(*terms, true, cancelled);
        if (const std::optional<qint64> all = co_await counting) {
            // With a limit of 50, 50 matches, 48 records found and a count of 120, gone is 2 and
            // the total 118. The maximum keeps the total from falling below the rows shown.
            // Without a count, the total stays at the rows shown.
            const qint64 gone = matches.size() - loaded.meetings.size();
            loaded.total = std::max(*all - gone, loaded.total);
        }
    }

    QHash<QUuid, const MeetingSearchMatch *> matchOf;
    for (const MeetingSearchMatch &match : matches) {
        matchOf.insert(match.meetingID, &match);
    }
    for (const MeetingRecord &meeting : loaded.meetings) {
        // The lookup cannot give null, because ordered() returns only meetings whose id came from
        // these matches.
        const MeetingSearchMatch &match = *matchOf.value(meeting.id);
        kept->matches.insert(meeting.id, match);
        loaded.lineCounts.insert(meeting.id, lineCount(match, meeting));
    }
    // Only the first linedRows meetings get their text read here; lineCounts covers them all.
    auto lining = fetchLines(
        kept, loaded.meetings.first(std::min<qsizetype>(shape.linedRows, loaded.meetings.size())),
        database);
    loaded.hitLines = co_await lining;
    co_return loaded;
}

// The hits and meetings are taken by value, so the coroutine keeps them alive while it waits for
// the store. A meeting that yields no line has no entry in the result.
QCoro::Task<QHash<QUuid, QList<MeetingSearchHitLine>>>
fetchLines(std::shared_ptr<const Hits> hits, QList<MeetingRecord> meetings, Database &database)
{
    QList<QUuid> segmentIDs;
    for (const MeetingRecord &meeting : meetings) {
        for (const SearchHit &hit : hits->matches.value(meeting.id).segmentHits) {
            if (hit.segmentID) {
                segmentIDs.append(*hit.segmentID);
            }
        }
    }
    QHash<QUuid, MeetingSegmentRecord> segments;
    if (!segmentIDs.isEmpty()) {
        auto fetchingSegments = database.shownSegments(segmentIDs);
        const QList<MeetingSegmentRecord> fetchedSegments = co_await fetchingSegments;
        for (const MeetingSegmentRecord &segment : fetchedSegments) {
            if (!segments.contains(segment.id)) {
                segments.insert(segment.id, segment);
            }
        }
    }
    QHash<QUuid, QList<MeetingSearchHitLine>> result;
    for (const MeetingRecord &meeting : meetings) {
        const auto match = hits->matches.constFind(meeting.id);
        if (match == hits->matches.constEnd()) {
            continue;
        }
        const QList<MeetingSearchHitLine> meetingLines =
            lines(*match, meeting, segments, hits->terms);
        if (!meetingLines.isEmpty()) {
            result.insert(meeting.id, meetingLines);
        }
    }
    co_return result;
}

// Lower ranks are better. As hits are walked in rank order, a meeting's first hit fixes both its
// place and its bestRank, and the segments kept under the limit are its best ones.
QList<MeetingSearchMatch> group(QList<SearchHit> hits, int segmentLimit)
{
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SearchHit &a, const SearchHit &b) { return a.rank < b.rank; });
    QList<MeetingSearchMatch> matches;
    QHash<QUuid, qsizetype> position;
    for (const SearchHit &hit : hits) {
        if (!position.contains(hit.meetingID)) {
            position.insert(hit.meetingID, matches.size());
            matches.append(MeetingSearchMatch{hit.meetingID, hit.rank, {}, false, false});
        }
        // Taken after the append, which may move the list's elements; for the same reason the hash
        // holds positions, not pointers.
        MeetingSearchMatch &match = matches[position.value(hit.meetingID)];
        switch (hit.kind) {
        case SearchHit::Kind::title:
            match.titleMatched = true;
            break;
        case SearchHit::Kind::notes:
            match.notesMatched = true;
            break;
        case SearchHit::Kind::segment:
            if (hit.segmentID && match.segmentHits.size() < segmentLimit) {
                match.segmentHits.append(hit);
            }
            break;
        }
    }
    for (MeetingSearchMatch &match : matches) {
        // The best segments are already chosen, so they can now be put in the order they were
        // spoken.
        std::stable_sort(match.segmentHits.begin(), match.segmentHits.end(),
                         [](const SearchHit &a, const SearchHit &b) { return a.start < b.start; });
    }
    return matches;
}

// Best rank first, then the newest, then the id text, so that equal meetings always come in the
// same order although std::sort is not stable. The cut to the limit comes last, after missing
// meetings are dropped.
QList<MeetingRecord> ordered(const QList<MeetingSearchMatch> &matches,
                             const QList<MeetingRecord> &meetings, int limit)
{
    QHash<QUuid, const MeetingRecord *> byID;
    for (const MeetingRecord &meeting : meetings) {
        if (!byID.contains(meeting.id)) {
            byID.insert(meeting.id, &meeting);
        }
    }
    QList<std::pair<double, const MeetingRecord *>> pairs;
    for (const MeetingSearchMatch &match : matches) {
        if (const MeetingRecord *meeting = byID.value(match.meetingID)) {
            pairs.append({match.bestRank, meeting});
        }
    }
    std::sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first) {
            return a.first < b.first;
        }
        if (a.second->createdAt != b.second->createdAt) {
            return a.second->createdAt > b.second->createdAt;
        }
        return AppPaths::idText(a.second->id) < AppPaths::idText(b.second->id);
    });
    QList<MeetingRecord> result;
    for (qsizetype i = 0; i < pairs.size() && i < limit; ++i) {
        result.append(*pairs[i].second);
    }
    return result;
}

QList<MeetingSearchHitLine> lines(const MeetingSearchMatch &match, const MeetingRecord &meeting,
                                  const QHash<QUuid, MeetingSegmentRecord> &segments,
                                  const QStringList &terms)
{
    QList<MeetingSearchHitLine> result;
    for (const SearchHit &hit : match.segmentHits) {
        if (!hit.segmentID || !segments.contains(*hit.segmentID)) {
            continue;
        }
        const MeetingSegmentRecord &segment = segments[*hit.segmentID];
        // An echo or a missing segment gives no line, and the place it leaves can go to the notes.
        if (segment.isEcho) {
            continue;
        }
        result.append({MeetingSearchHitLine::Segment{segment.id, segment.start},
                       MeetingLabel::label(meeting, segment.track, segment.speaker),
                       MeetingSearchSnippet::make(segment.text, terms, snippetLength)});
    }
    const QString notes = meeting.notes.trimmed();
    if (match.notesMatched && result.size() < segmentLinesPerMeeting && !notes.isEmpty()) {
        result.append({MeetingSearchHitLine::Notes{},
                       QCoreApplication::translate("MeetingSearchResults", "Notatki"),
                       MeetingSearchSnippet::make(notes, terms, snippetLength)});
    }
    return result;
}

// Works from the match alone, without reading segments, so it is an upper bound: lines() may give
// fewer when a segment is an echo or gone.
int lineCount(const MeetingSearchMatch &match, const MeetingRecord &meeting)
{
    const int segments =
        int(std::count_if(match.segmentHits.begin(), match.segmentHits.end(),
                          [](const SearchHit &hit) { return bool(hit.segmentID); }));
    const bool notes = match.notesMatched && segments < segmentLinesPerMeeting &&
                       !meeting.notes.trimmed().isEmpty();
    return segments + (notes ? 1 : 0);
}

QString countText(qint64 count)
{
    if (count == 1) {
        return QCoreApplication::translate("MeetingSearchResults", "1 spotkanie");
    }
    const qint64 lastDigit = count % 10;
    const qint64 lastTwo = count % 100;
    // Polish plurals: 2 to 4 take their own form, except when the number ends in 12 to 14. So 22
    // gives "spotkania", while 12, 112, 21 and 0 give "spotkań".
    if (count > 0 && lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14)) {
        return QCoreApplication::translate("MeetingSearchResults", "%1 spotkania").arg(count);
    }
    return QCoreApplication::translate("MeetingSearchResults", "%1 spotkań").arg(count);
}

} // namespace MeetingSearchResults
