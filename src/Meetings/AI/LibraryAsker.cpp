/*
 * Gathers meetings and notes that may bear on a question, sends them to the chat model with it,
 * and returns the reply with its sources. ask() drives the rest: context() picks the material,
 * LibraryAskPrompt turns it into the message and m_chat answers. The wording of the question
 * decides between a search by topic and a choice by date, while an index that is not ready leads
 * to meetings picked for having a summary. The methods write no fields, but they read them after
 * suspending, so the asker must outlive the tasks it returns.
 */
#include "Meetings/AI/LibraryAsker.h"

#include "App/Base/AppPaths.h"
#include "Data/Database.h"
#include "Enhancement/AIError.h"
#include "Enhancement/EnhancementLog.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Notes/NoteTitles.h"
#include "Support/TextCharacters.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QElapsedTimer>

#include <algorithm>

namespace {

// Three times meetingsInContext, so pickMeetings has more meetings to choose from than the prompt
// takes.
constexpr int meetingsPerQuery = 24;
constexpr int segmentHitsPerMeeting = 12;
constexpr int meetingsInContext = 8;
constexpr int hitSegmentsPerMeeting = 12;
constexpr int closingSegments = 12;
constexpr int rowsPerRead = 50;
constexpr int notesInContext = 5;
constexpr int maxTokens = 1500;

// Rethrows the stored exception to get its type back, since an exception_ptr cannot be inspected
// directly. AIError has its own handler so that errorDescription() supplies the text instead of
// what().
QString askErrorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AIError &aiError) {
        return aiError.errorDescription();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    }
    return QString();
}

// A body of spaces or line breaks alone counts as none: such a note would take one of the few
// places and offer no text.
bool hasBody(const NoteRecord &note)
{
    return !note.body.trimmed().isEmpty();
}

} // namespace

LibraryAsker::LibraryAsker(std::shared_ptr<Database> database,
                           std::shared_ptr<MeetingSearchIndex> index, MeetingChat chat,
                           MeetingChat::RouteProvider route, Clock now, LibraryCalendar calendar)
    : m_database(std::move(database))
    , m_index(std::move(index))
    , m_chat(std::move(chat))
    , m_route(std::move(route))
    , m_now(std::move(now))
    , m_calendar(std::move(calendar))
{}

QCoro::Task<std::optional<LibraryAnswer>> LibraryAsker::ask(QString question)
{
    // At most 1000 of the pieces made by TextCharacters::split are kept. The second trim is needed
    // because the cut can fall just after a space.
    const QString trimmed =
        TextCharacters::split(question.trimmed()).mid(0, 1000).join(QString()).trimmed();
    if (trimmed.isEmpty()) {
        co_return std::nullopt;
    }
    LibraryAnswer answer;
    answer.question = trimmed;
    answer.askedAt = m_now();
    std::exception_ptr failure;
    try {
        auto building = context(trimmed);
        const LibraryAskContext found = co_await building;
        answer.notesOnly = found.notesOnly;
        // Sources are filled in before the model is called, so an answer that fails later still
        // carries them beside its error. They keep the order of `found`, from which the prompt is
        // built too; a different order here could break the match with numbers cited in the reply.
        for (const LibraryAskSource &source : found.meetings) {
            answer.sources.append(
                {source.meeting.id, source.meeting.title, source.meeting.createdAt});
        }
        for (const NoteRecord &note : found.notes) {
            answer.noteSources.append({note.id, displayTitle(note), note.createdAt});
        }
        // With neither meetings nor notes the model is not called, and a fixed text goes back as
        // an ordinary answer with no model or error filled in.
        if (found.meetings.isEmpty() && found.notes.isEmpty()) {
            answer.answer =
                QCoreApplication::translate("LibraryAsker", "Nie znalazłem tego w spotkaniach.");
            co_return answer;
        }
        auto resolving = MeetingChat::resolve(m_route);
        const AIRoute route = co_await resolving;
        const QString user = LibraryAskPrompt::user(found, trimmed, m_now(), m_calendar.timeZone);
        // Started after the route is resolved, so the logged time covers the chat call alone.
        QElapsedTimer clock;
        clock.start();
        auto asking = m_chat.complete(
            route, VelmoraAITask{VelmoraAITask::Kind::libraryAsk, std::nullopt}, user, maxTokens);
        const MeetingChat::Reply reply = co_await asking;
        // Reaching the cap is only logged; the shortened text still becomes the answer.
        if (reply.finishReason == QLatin1String("length")) {
            qCInfo(Log::enhancement(), "Library answer reached the %d token cap", maxTokens);
        }
        qCInfo(Log::enhancement(), "Library ask ok in %lld ms with %s, %lld meetings",
               static_cast<long long>(clock.elapsed()), qUtf8Printable(reply.model),
               static_cast<long long>(found.meetings.size()));
        answer.answer = reply.text;
        answer.model = reply.model;
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    const QString description = askErrorText(failure);
    qCCritical(Log::enhancement(), "Library ask failed: %s", qUtf8Printable(description));
    answer.error = description;
    co_return answer;
}

// The question is taken by value, as in the other coroutines here, because a reference to the
// caller's string could dangle once the coroutine suspends.
QCoro::Task<LibraryAskContext> LibraryAsker::context(QString question)
{
    // This early return skips the note lookups, so the result holds meetings only.
    if (!m_index->isReady()) {
        auto building = notesOnlyContext();
        co_return co_await building;
    }
    // No value sends the question down the date path. An empty list that is not about time goes to
    // topicContext, which then falls back to notesOnlyContext, and topicNotes adds nothing.
    const std::optional<QStringList> terms = LibraryAskRetrieval::terms(question);
    if (terms && !LibraryAskRetrieval::isAboutTime(question)) {
        auto building = topicContext(*terms);
        LibraryAskContext result = co_await building;
        auto findingNotes = topicNotes(*terms, notesInContext);
        result.notes = co_await findingNotes;
        co_return result;
    }
    // A question can reach this point without a period; the reads in dateContext and dateNotes
    // then have no date bounds.
    const std::optional<DateInterval> period =
        LibraryAskRetrieval::period(question, m_now(), m_calendar);
    auto building = dateContext(terms, period);
    LibraryAskContext result = co_await building;
    auto findingNotes = dateNotes(terms, period);
    result.notes = co_await findingNotes;
    co_return result;
}

QCoro::Task<LibraryAskContext> LibraryAsker::topicContext(QStringList terms)
{
    std::optional<QList<SearchHit>> hits;
    if (!terms.isEmpty() && m_index->isReady()) {
        auto searching =
            m_index->meetingHits(terms, false, meetingsPerQuery, segmentHitsPerMeeting);
        hits = co_await searching;
    }
    // No value means there is no search result to judge by, so summaries stand in. An empty list
    // means the search matched nothing, and the context stays empty so that ask() can say so
    // unless topicNotes finds something.
    if (!hits) {
        auto fallback = notesOnlyContext();
        co_return co_await fallback;
    }
    if (hits->isEmpty()) {
        co_return LibraryAskContext{};
    }
    // One meeting can have several hits; its id is listed once, at the place of its first hit.
    QList<QUuid> ids;
    for (const SearchHit &hit : *hits) {
        if (!ids.contains(hit.meetingID)) {
            ids.append(hit.meetingID);
        }
    }
    auto reading = m_database->meetings(ids);
    const QList<MeetingRecord> meetings = co_await reading;
    QHash<QUuid, MeetingRecord> byID;
    QHash<QUuid, QDateTime> dates;
    for (const MeetingRecord &meeting : meetings) {
        if (!byID.contains(meeting.id)) {
            byID.insert(meeting.id, meeting);
            dates.insert(meeting.id, meeting.createdAt);
        }
    }
    LibraryAskContext result;
    for (const QUuid &id : LibraryAskRetrieval::pickMeetings(*hits, dates, meetingsInContext)) {
        // A hit may name a meeting for which no row was read. Without this check byID.value()
        // would hand a default-made record to hitSource.
        if (!byID.contains(id)) {
            continue;
        }
        QList<SearchHit> own;
        std::copy_if(hits->begin(), hits->end(), std::back_inserter(own),
                     [&id](const SearchHit &hit) { return hit.meetingID == id; });
        auto making = hitSource(byID.value(id), own);
        result.meetings.append(co_await making);
    }
    co_return result;
}

QCoro::Task<LibraryAskSource> LibraryAsker::hitSource(MeetingRecord meeting, QList<SearchHit> hits)
{
    QList<SearchHit> segmentHits;
    std::copy_if(hits.begin(), hits.end(), std::back_inserter(segmentHits),
                 [](const SearchHit &hit) { return hit.kind == SearchHit::Kind::segment; });
    // Lower ranks come first, and equal ranks keep their search order: 3, 1, 3 becomes 1, 3, 3.
    // The order decides which hits survive the cut below.
    std::stable_sort(segmentHits.begin(), segmentHits.end(),
                     [](const SearchHit &a, const SearchHit &b) { return a.rank < b.rank; });
    QSet<QUuid> segmentIDs;
    for (const SearchHit &hit : segmentHits.mid(0, hitSegmentsPerMeeting)) {
        if (hit.segmentID) {
            segmentIDs.insert(*hit.segmentID);
        }
    }
    LibraryAskSource source{meeting, {}, false};
    // A meeting found without segment hits needs no transcript read and gets no excerpts.
    if (!segmentIDs.isEmpty()) {
        auto reading = m_database->segments(meeting.id);
        const QList<MeetingSegmentRecord> segments = co_await reading;
        source.excerpts = LibraryAskRetrieval::excerpts(segmentIDs, segments);
    }
    // This looks at the full list, since segmentHits has already lost the hits of kind notes.
    source.includesUserNotes = std::any_of(hits.begin(), hits.end(), [](const SearchHit &hit) {
        return hit.kind == SearchHit::Kind::notes;
    });
    co_return source;
}

// Chooses meetings by date and uses the terms, if there are any, to mark those that match.
// Matching meetings get excerpts from hitSource, the others their closing segments.
QCoro::Task<LibraryAskContext> LibraryAsker::dateContext(std::optional<QStringList> terms,
                                                         std::optional<DateInterval> period)
{
    QList<MeetingRecord> candidates;
    if (period) {
        auto reading = m_database->meetings(*period, rowsPerRead);
        candidates = co_await reading;
    } else {
        auto reading = m_database->meetings(QString(), rowsPerRead);
        candidates = co_await reading;
    }
    QList<SearchHit> hits;
    const bool searchable = terms && !terms->isEmpty() && m_index->isReady();
    // A period without meetings leaves nothing to search in, so the index is not asked.
    if (searchable && !(period && candidates.isEmpty())) {
        // Left without a value when there is no period, so the search is not held to the rows just
        // read and can reach other meetings.
        std::optional<QList<QUuid>> within;
        if (period) {
            within.emplace();
            for (const MeetingRecord &meeting : candidates) {
                within->append(meeting.id);
            }
        }
        auto searching =
            m_index->meetingHits(*terms, false, meetingsPerQuery, segmentHitsPerMeeting, within);
        // Unlike in topicContext, a missing search result counts as no hits, because the meetings
        // chosen by date are still usable.
        hits = (co_await searching).value_or(QList<SearchHit>{});
    }
    QSet<QUuid> candidateIDs;
    for (const MeetingRecord &meeting : candidates) {
        candidateIDs.insert(meeting.id);
    }
    QList<QUuid> outside;
    QSet<QUuid> hitSet;
    for (const SearchHit &hit : hits) {
        hitSet.insert(hit.meetingID);
        if (!candidateIDs.contains(hit.meetingID) && !outside.contains(hit.meetingID)) {
            outside.append(hit.meetingID);
        }
    }
    // Meetings hit beyond the first read are added at the end: 50 rows and one outside hit make
    // 51. The list must then be sorted again, newest first, with the id text giving equal dates a
    // fixed order.
    if (!outside.isEmpty()) {
        auto reading = m_database->meetings(outside);
        candidates += co_await reading;
        std::sort(candidates.begin(), candidates.end(),
                  [](const MeetingRecord &a, const MeetingRecord &b) {
                      if (a.createdAt != b.createdAt) {
                          return a.createdAt > b.createdAt;
                      }
                      return AppPaths::idText(a.id) < AppPaths::idText(b.id);
                  });
    }
    // True with a period, or when no candidate was hit. Without a period, two matching meetings
    // give false and none gives true. Testing the candidates rather than hitSet ignores hits whose
    // row could not be read.
    const bool fill = period.has_value() || std::none_of(candidates.begin(), candidates.end(),
                                                         [&hitSet](const MeetingRecord &m) {
                                                             return hitSet.contains(m.id);
                                                         });
    LibraryAskContext result;
    result.byDate = true;
    for (const MeetingRecord &meeting :
         LibraryAskRetrieval::pickByDate(candidates, hitSet, fill, meetingsInContext)) {
        if (hitSet.contains(meeting.id)) {
            QList<SearchHit> own;
            std::copy_if(hits.begin(), hits.end(), std::back_inserter(own),
                         [&meeting](const SearchHit &hit) { return hit.meetingID == meeting.id; });
            auto making = hitSource(meeting, own);
            result.meetings.append(co_await making);
        } else {
            auto reading = m_database->segments(meeting.id);
            const QList<MeetingSegmentRecord> segments = co_await reading;
            result.meetings.append(
                {meeting, LibraryAskRetrieval::closing(segments, closingSegments), false});
        }
    }
    co_return result;
}

QCoro::Task<LibraryAskContext> LibraryAsker::notesOnlyContext()
{
    auto reading = m_database->meetings(QString(), rowsPerRead);
    const QList<MeetingRecord> newest = co_await reading;
    LibraryAskContext result;
    result.notesOnly = true;
    // Goes through up to 50 rows to find 8 with a summary, so meetings without one take no place:
    // if 3 of the first 11 lack it, the eighth pick is row 11.
    for (const MeetingRecord &meeting : newest) {
        if (result.meetings.size() == meetingsInContext) {
            break;
        }
        if (!meeting.summary.value_or(QString()).trimmed().isEmpty()) {
            result.meetings.append({meeting, {}, false});
        }
    }
    co_return result;
}

QCoro::Task<QList<NoteRecord>> LibraryAsker::topicNotes(QStringList terms, int limit)
{
    if (terms.isEmpty() || limit < 1 || !m_index->isReady()) {
        co_return QList<NoteRecord>{};
    }
    // The limit applies before notes without a body are removed, so fewer can come back: 5 hits
    // with 2 blank ones give 3.
    auto searching = m_index->noteHits(terms, false, limit);
    const std::optional<QList<NoteHit>> hits = co_await searching;
    if (!hits || hits->isEmpty()) {
        co_return QList<NoteRecord>{};
    }
    QList<QUuid> ids;
    for (const NoteHit &hit : *hits) {
        ids.append(hit.noteID);
    }
    auto reading = m_database->notes(ids);
    QList<NoteRecord> notes = co_await reading;
    notes.removeIf([](const NoteRecord &note) { return !hasBody(note); });
    co_return notes;
}

QCoro::Task<QList<NoteRecord>> LibraryAsker::dateNotes(std::optional<QStringList> terms,
                                                       std::optional<DateInterval> period)
{
    QList<NoteRecord> list;
    if (terms) {
        // Asks for 50 hits rather than 5 because the period filter below may drop many; the first
        // five could all lie outside it.
        auto finding = topicNotes(*terms, rowsPerRead);
        list = co_await finding;
    }
    if (period) {
        // The end is exclusive, so a note created exactly at period->end is dropped and adjoining
        // periods do not share it.
        list.removeIf([&period](const NoteRecord &note) {
            return note.createdAt < period->start || note.createdAt >= period->end;
        });
    } else if (!list.isEmpty()) {
        // Without a period, matching notes are enough and no others are mixed in.
        co_return list.mid(0, notesInContext);
    }
    QList<NoteRecord> more;
    if (period) {
        auto reading = m_database->notes(*period, rowsPerRead);
        more = co_await reading;
    } else {
        auto reading = m_database->notes(QString(), rowsPerRead);
        more = co_await reading;
    }
    // Matches stay in front and other notes follow, so the final cut drops the additions first: 2
    // matches and 6 additions give 2 and 3.
    for (const NoteRecord &note : more) {
        const bool known = std::any_of(list.begin(), list.end(),
                                       [&note](const NoteRecord &n) { return n.id == note.id; });
        if (hasBody(note) && !known) {
            list.append(note);
        }
    }
    co_return list.mid(0, notesInContext);
}
