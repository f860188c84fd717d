/*
 * Runs one cycle for the whole page: an action changes an input, reloadIfNeeded compares a
 * snapshot of the inputs with the last one loaded, and a difference starts a load on the worker
 * thread. The load works on copies and gives back one result, which the main thread applies in one
 * go before it signals. A cancel flag stops overtaken work early, and a generation number keeps
 * its result out. Actions therefore set the query and selection first and ask for the reload last,
 * because the load captures both as it starts.
 */
#include "UI/Meetings/MeetingsPageModel.h"

#include "Data/Base/DataLog.h"
#include "Data/Database.h"
#include "Meetings/AI/MeetingCitations.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/MeetingSearchResults.h"
#include "Meetings/Search/SearchQuery.h"
#include "Support/ErrorText.h"
#include "Support/WorkerPool.h"
#include "UI/Meetings/MeetingsPageRecorder.h"

#include <QCoroFuture>

#include <algorithm>
#include <exception>

namespace MeetingListSelection {

std::optional<QUuid> selection(const std::optional<QUuid> &current,
                               const QList<MeetingRecord> &rows)
{
    if (current && std::any_of(rows.begin(), rows.end(),
                               [&](const MeetingRecord &row) { return row.id == *current; }))
        return current;
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().id;
}

QList<MeetingRecord> rows(QList<MeetingRecord> fetched, const std::optional<MeetingRecord> &adding)
{
    if (!adding || std::any_of(fetched.begin(), fetched.end(),
                               [&](const MeetingRecord &row) { return row.id == adding->id; }))
        return fetched;
    // Expects newest first and stops at the first strictly older row. With rows of 10:00, 9:00 and
    // 8:00, a second 9:00 goes in at index 2, before 8:00. With no older row it goes to the end.
    const auto older = std::find_if(fetched.begin(), fetched.end(), [&](const MeetingRecord &row) {
        return row.createdAt < adding->createdAt;
    });
    fetched.insert(older, *adding);
    return fetched;
}

std::optional<QUuid> successor(const QList<MeetingRecord> &rows, const QUuid &deleted)
{
    QList<QUuid> ids;
    for (const MeetingRecord &row : rows)
        ids.append(row.id);
    const qsizetype at = ids.indexOf(deleted);
    if (at < 0)
        return std::nullopt;
    ids.removeAt(at);
    if (ids.isEmpty())
        return std::nullopt;
    // After the removal the row below has moved up to the same index. From A, B, C, deleting B
    // (index 1) gives C; deleting C (index 2) is clamped to 1 and gives B.
    return ids.at(std::min(at, ids.size() - 1));
}

} // namespace MeetingListSelection

MeetingsPageModel::MeetingsPageModel(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_liveID(m_sources.recorder.liveMeetingID())
{
    // m_liveID is already set from the recorder, so a recording under way when the page is built
    // does not count as a new one at the first change.
    connect(&m_sources.recorder, &MeetingsPageRecorder::changed, this,
            &MeetingsPageModel::recorderChanged);
    m_worker.setMaxThreadCount(1);
}

MeetingsPageModel::~MeetingsPageModel()
{
    // The load running ends soon: it is cancelled, and the index skips it.
    if (m_cancel)
        m_cancel->store(true);
    // Work on the pool holds references to the database and the index, so it must end before the
    // owner can go on to tear those down.
    m_worker.waitForDone();
}

MeetingsReloadKey MeetingsPageModel::key() const
{
    // Every input that should cause a load has to be part of this snapshot. A run counter that was
    // not supplied counts as 0 and so never causes one.
    const MeetingsPageRecorder &recorder = m_sources.recorder;
    return {m_query,
            recorder.phase(),
            recorder.lastFinishedMeetingID(),
            recorder.processedCount(),
            m_deletions,
            m_sources.notesRuns ? m_sources.notesRuns() : 0,
            m_sources.askRuns ? m_sources.askRuns() : 0,
            m_sources.transcriptRuns ? m_sources.transcriptRuns() : 0,
            m_citationOpens};
}

void MeetingsPageModel::retry()
{
    // A failed load leaves its key recorded, so without the reset the comparison would find
    // nothing new and return.
    m_loadedKey.reset();
    reloadIfNeeded();
}

void MeetingsPageModel::reloadIfNeeded()
{
    const MeetingsReloadKey now = key();
    if (m_loadedKey && *m_loadedKey == now)
        return;
    // Recorded before the load ends, so further calls with the same key do not start a second one
    // meanwhile.
    m_loadedKey = now;
    // A newer key makes every older run apply nothing.
    // The query a newer one replaces is interrupted in the index.
    if (m_cancel)
        m_cancel->store(true);
    // Each load gets its own flag. Setting the old one back to false would revive the work that
    // still shares it.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    reload(now, ++m_generation);
}

void MeetingsPageModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    reloadIfNeeded();
}

bool MeetingsPageModel::isSearching() const
{
    // A query of blanks alone is no search, though it still differs from an empty one in the key.
    return !m_query.trimmed().isEmpty();
}

QCoro::Task<void> MeetingsPageModel::reload(MeetingsReloadKey key, quint64 generation)
{
    QPointer<MeetingsPageModel> self(this);
    // Copied now, as m_cancel points to another flag once a newer load starts.
    const MeetingSearchIndex::Cancel cancelled = m_cancel;
    // Until the list is applied, not just read.
    const PendingReads::Token reading = m_reads->begin();
    std::optional<Loaded> loaded;
    std::exception_ptr failure;
    try {
        // Named first: g++ 12 mishandles temporaries in a co_await.
        QFuture<std::optional<Loaded>> loading = WorkerPool::run(
            m_worker, [sources = m_sources, query = key.query, selected = m_selectedID, cancelled] {
                return load(sources, query, selected, cancelled);
            });
        loaded = co_await loading;
    } catch (...) {
        failure = std::current_exception();
    }
    // The model may have been destroyed during the wait, so this comes before any member is read.
    if (!self)
        co_return;
    // Comes before the failure is looked at, so an error from an overtaken load does not mark the
    // page as failed.
    if (generation != m_generation)
        co_return;
    if (failure) {
        qCCritical(Log::data(), "Meetings fetch failed: %s", qUtf8Printable(errorLogText(failure)));
        // The rows of the last good load stay in place; only the load state changes.
        m_loaded = true;
        m_loadFailed = true;
        Q_EMIT listChanged();
        co_return;
    }
    if (!loaded)
        co_return;
    m_noteMatches = loaded->notes;
    m_meetings = MeetingListSelection::rows(loaded->meetings, loaded->kept);
    m_hitLines = loaded->hitLines;
    m_lineCounts = loaded->lineCounts;
    m_hits = loaded->hits;
    // The rows the load lined are not asked again, even those it found none for.
    m_linesAsked.clear();
    // first() must not be asked for more rows than there are, hence the minimum.
    for (const MeetingRecord &row : loaded->meetings.first(
             std::min<qsizetype>(MeetingSearchResults::firstScreenRows, loaded->meetings.size())))
        m_linesAsked.insert(row.id);
    m_matchCount = loaded->matchCount;
    m_loadFailed = false;
    // Judged by the selection as it is now, which may have moved since the worker was given its
    // copy.
    const std::optional<QUuid> next = MeetingListSelection::selection(m_selectedID, m_meetings);
    const bool moved = next != m_selectedID;
    m_selectedID = next;
    // Lines still being fetched for the previous list are dropped by this change of version.
    ++m_listVersion;
    m_loaded = true;
    // Signalled only once the rows, hits and selection all agree, since slots may read any of
    // them.
    Q_EMIT listChanged();
    if (moved)
        Q_EMIT selectionChanged();
}

std::optional<MeetingsPageModel::Loaded>
MeetingsPageModel::load(const Sources &sources, const QString &query,
                        const std::optional<QUuid> &selected,
                        const MeetingSearchIndex::Cancel &cancelled)
{
    Database &database = sources.database;
    Loaded loaded;
    // The index answers through its own executor; this thread waits for it.
    std::optional<MeetingSearchResults::Loaded> found = QCoro::waitFor(
        MeetingSearchResults::load(query, sources.index, database, listLimit,
                                   {MeetingSearchResults::firstScreenRows, true}, cancelled));
    // Tested before the result is looked at, so a cancelled search does not go on to the store
    // query below.
    if (cancelled->load())
        return std::nullopt;
    if (found) {
        loaded.meetings = std::move(found->meetings);
        loaded.hitLines = std::move(found->hitLines);
        loaded.lineCounts = std::move(found->lineCounts);
        loaded.hits = std::move(found->hits);
        loaded.matchCount = found->total;
    } else {
        // Without an answer from the index the store does the matching. There are no hits then, so
        // wantLines has nothing to fetch.
        loaded.meetings = database.meetings(query, listLimit).result();
        // Fewer rows than the limit are all there is: 37 rows mean 37 matches. Only a full 200
        // needs the separate count.
        loaded.matchCount = loaded.meetings.size() < listLimit
                                ? loaded.meetings.size()
                                : database.meetingCount(query).result();
    }
    // Outside a search, a selected meeting beyond the limit is read by its id so that the
    // selection survives the load. During a search it is left out, and the selection moves to the
    // first match. An id the store no longer has leaves `kept` empty.
    if (selected && query.trimmed().isEmpty() &&
        std::none_of(loaded.meetings.cbegin(), loaded.meetings.cend(),
                     [&](const MeetingRecord &row) { return row.id == *selected; })) {
        const QList<MeetingRecord> one = database.meetings(QList<QUuid>{*selected}).result();
        if (!one.isEmpty())
            loaded.kept = one.first();
    }
    if (cancelled->load())
        return std::nullopt;
    loaded.notes = noteMatchesFor(sources, query, cancelled);
    if (cancelled->load())
        return std::nullopt;
    return loaded;
}

QList<NoteRecord> MeetingsPageModel::noteMatchesFor(const Sources &sources, const QString &query,
                                                    const MeetingSearchIndex::Cancel &cancelled)
{
    const std::optional<QStringList> terms = SearchQuery::terms(query);
    if (!terms || terms->isEmpty() || !sources.index.isReady())
        return {};
    const std::optional<QList<NoteHit>> found =
        QCoro::waitFor(sources.index.noteHits(*terms, true, noteLimit, cancelled));
    if (!found || found->isEmpty())
        return {};
    QList<QUuid> ids;
    for (const NoteHit &hit : *found)
        ids.append(hit.noteID);
    // Notes are an extra beside the meetings: if they cannot be read, the load still succeeds
    // without them.
    try {
        return sources.database.notes(ids).result();
    } catch (...) {
        return {};
    }
}

void MeetingsPageModel::wantLines(const QList<QUuid> &ids)
{
    if (!m_hits)
        return;
    QList<MeetingRecord> rows;
    for (const MeetingRecord &row : std::as_const(m_meetings)) {
        // A row without a count reads as 0 and is skipped, so only meetings known to have lines
        // are asked for.
        if (m_lineCounts.value(row.id) > 0 && ids.contains(row.id) &&
            !m_linesAsked.contains(row.id)) {
            // Marked before the fetch starts, so repeated calls for the same rows do not queue it
            // again. The mark lasts until the next applied load.
            m_linesAsked.insert(row.id);
            rows.append(row);
        }
    }
    if (!rows.isEmpty())
        fetchLines(rows);
}

QCoro::Task<void> MeetingsPageModel::fetchLines(QList<MeetingRecord> rows)
{
    QPointer<MeetingsPageModel> self(this);
    // Lines of a list a newer load replaced are never applied.
    const int version = m_listVersion;
    const PendingReads::Token reading = m_reads->begin();
    QHash<QUuid, QList<MeetingSearchHitLine>> lines;
    try {
        // m_cancel is set by now, because hits only come from a load, which creates the flag
        // first.
        QFuture<QHash<QUuid, QList<MeetingSearchHitLine>>> fetching = WorkerPool::run(
            m_worker, [hits = m_hits, rows, &database = m_sources.database, cancelled = m_cancel] {
                // The empty result is discarded after the wait, like one that found no lines.
                if (cancelled->load())
                    return QHash<QUuid, QList<MeetingSearchHitLine>>();
                return QCoro::waitFor(MeetingSearchResults::fetchLines(hits, rows, database));
            });
        lines = co_await fetching;
    } catch (...) {
        qCCritical(Log::data(), "Meeting hit lines could not be read: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        co_return;
    }
    if (!self || self->m_listVersion != version || lines.isEmpty())
        co_return;
    // Merges into the lines already there; a meeting present in both takes the new ones.
    self->m_hitLines.insert(lines);
    Q_EMIT self->linesArrived(lines);
}

void MeetingsPageModel::select(const std::optional<QUuid> &id)
{
    if (id == m_selectedID)
        return;
    // The id need not be listed yet: openCitation and recorderChanged select first and let the
    // load bring the row in.
    m_selectedID = id;
    Q_EMIT selectionChanged();
}

void MeetingsPageModel::setTab(MeetingDetailTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    Q_EMIT tabChanged();
}

void MeetingsPageModel::setShowsListWhileLive(bool shows)
{
    if (shows == m_showsListWhileLive)
        return;
    m_showsListWhileLive = shows;
    Q_EMIT liveChanged();
}

bool MeetingsPageModel::isLive(const QUuid &id) const
{
    return m_sources.recorder.liveMeetingID() == id;
}

bool MeetingsPageModel::isLiveSelected() const
{
    return m_selectedID && isLive(*m_selectedID);
}

void MeetingsPageModel::recorderChanged()
{
    const std::optional<QUuid> live = m_sources.recorder.liveMeetingID();
    // Acts only when the id changes, so further changes during the same meeting do not pull the
    // user back to it.
    if (live != m_liveID) {
        m_liveID = live;
        // A new recording: show it alone, with the search cleared.
        if (live) {
            if (!m_query.isEmpty()) {
                // Cleared directly, not through setQuery, which would start a load before the live
                // meeting is selected.
                m_query.clear();
                Q_EMIT queryChanged();
            }
            select(live);
            m_showsListWhileLive = false;
        }
    }
    // Sent on every recorder change, not just for a new meeting, as the phase and the starting
    // state matter to the record actions too.
    Q_EMIT liveChanged();
    reloadIfNeeded();
}

void MeetingsPageModel::openHit(const MeetingSearchHitLine &line, const QUuid &meetingID)
{
    select(meetingID);
    if (const auto *segment = std::get_if<MeetingSearchHitLine::Segment>(&line.source)) {
        setTab(MeetingDetailTab::transcript);
        // Set after the meeting and the tab, so the transcript to jump in is already the chosen
        // one.
        m_jump = MeetingTranscriptJump::make(meetingID, segment->id);
        Q_EMIT jumpChanged();
    } else {
        setTab(MeetingDetailTab::notes);
    }
}

void MeetingsPageModel::openCitation(const QUuid &meetingID, std::optional<double> seconds)
{
    if (std::none_of(m_meetings.begin(), m_meetings.end(),
                     [&](const MeetingRecord &row) { return row.id == meetingID; })) {
        // The load looks up an unlisted selection only when the query is empty, so a search has to
        // give way.
        if (!m_query.isEmpty()) {
            m_query.clear();
            Q_EMIT queryChanged();
        }
        // With the query already empty, nothing else in the key would differ and the meeting would
        // not be fetched.
        ++m_citationOpens;
    }
    select(meetingID);
    setTab(MeetingDetailTab::transcript);
    // Comes after select, so that the load captures the cited meeting. For a listed meeting the
    // key is usually unchanged and this does nothing.
    reloadIfNeeded();
    if (seconds)
        jumpToCitation(meetingID, *seconds);
}

QCoro::Task<void> MeetingsPageModel::jumpToCitation(QUuid meetingID, double seconds)
{
    QPointer<MeetingsPageModel> self(this);
    QList<MeetingSegmentRecord> segments;
    try {
        QFuture<QList<MeetingSegmentRecord>> reading = m_sources.database.segments(meetingID);
        segments = co_await reading;
    } catch (...) {
        qCCritical(Log::data(), "Citation segments could not be read: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        co_return;
    }
    if (!self)
        co_return;
    // When no segment matches the time, the transcript stays open without a jump.
    if (const auto segment = MeetingCitations::segment(seconds, segments)) {
        self->m_jump = MeetingTranscriptJump::make(meetingID, segment->id);
        Q_EMIT self->jumpChanged();
    }
}

void MeetingsPageModel::renamed(const MeetingRecord &meeting)
{
    for (MeetingRecord &row : m_meetings) {
        if (row.id == meeting.id) {
            // Replaced in place without a load: the order and the list version stay, so lines
            // being fetched still apply.
            row = meeting;
            Q_EMIT listChanged();
            return;
        }
    }
}

void MeetingsPageModel::deleteMeeting(const QUuid &id)
{
    if (isLive(id))
        return;
    // The successor is worked out now, while the deleted row is still in the list to give its
    // position.
    runDelete(id, MeetingListSelection::successor(m_meetings, id));
}

QCoro::Task<void> MeetingsPageModel::runDelete(QUuid id, std::optional<QUuid> next)
{
    QPointer<MeetingsPageModel> self(this);
    const bool removesFiles = !m_sources.isDesignPreview;
    // Copied into the coroutine, so the folder is still removed if the model goes away while the
    // row is being deleted.
    auto removeFolder = m_sources.removeFolder;
    try {
        // The row goes first: if that fails, the folder has not been touched and the meeting stays
        // whole.
        QFuture<void> deleting = m_sources.database.deleteMeeting(id);
        co_await deleting;
    } catch (...) {
        qCCritical(Log::data(), "Meeting delete failed: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
        co_return;
    }
    // A folder left behind is swept at the next start: its deletion marker stays.
    if (removesFiles && removeFolder) {
        QCoro::Task<bool> removing = removeFolder(id);
        co_await removing;
    }
    if (!self)
        co_return;
    // The user may have selected another meeting during the wait, and that choice is kept.
    if (self->m_selectedID == id)
        self->select(next);
    // Changes the key, without which the reload would find nothing new.
    ++self->m_deletions;
    self->reloadIfNeeded();
}

void MeetingsPageModel::deleteAudio(const QUuid &id)
{
    if (isLive(id))
        return;
    runDeleteAudio(id);
}

QCoro::Task<void> MeetingsPageModel::runDeleteAudio(QUuid id)
{
    QPointer<MeetingsPageModel> self(this);
    // Taken before the first wait, since the row is marked even if the model is gone by then.
    Database &database = m_sources.database;
    if (!m_sources.isDesignPreview && m_sources.removeFolder) {
        auto removeFolder = m_sources.removeFolder;
        QCoro::Task<bool> removing = removeFolder(id);
        const bool gone = co_await removing;
        // The opposite order to runDelete: the row is marked only after the folder is gone, so it
        // never reports audio as removed while the files remain.
        if (!gone)
            co_return;
    }
    try {
        QList<QUuid> ids;
        ids.append(id);
        QFuture<void> marking = database.setMeetingAudioRemoved(ids);
        co_await marking;
    } catch (...) {
        // Does not return, so the list is read again even when the row could not be marked.
        qCCritical(Log::data(), "Meeting audio row could not be updated: %s",
                   qUtf8Printable(errorLogText(std::current_exception())));
    }
    if (!self)
        co_return;
    ++self->m_deletions;
    self->reloadIfNeeded();
}

std::function<void()> MeetingsPageModel::recordAction() const
{
    // The returned function captures the recorder and not the model, so it depends only on the
    // recorder's lifetime. An empty function means there is nothing to do at the moment.
    MeetingsPageRecorder &recorder = m_sources.recorder;
    if (recorder.isStarting())
        return {};
    switch (recorder.phase().kind) {
    case MeetingRecorder::Phase::Kind::recording:
        return [&recorder] { recorder.stop(); };
    case MeetingRecorder::Phase::Kind::idle:
        return [&recorder] { recorder.start(std::nullopt); };
    case MeetingRecorder::Phase::Kind::finishing:
        return {};
    }
    return {};
}

std::function<void(const CalendarEvent &)> MeetingsPageModel::recordEventAction() const
{
    MeetingsPageRecorder &recorder = m_sources.recorder;
    // Stricter than recordAction: an event can only start a recording, so there is no action while
    // one runs.
    if (recorder.isStarting() || recorder.phase().kind != MeetingRecorder::Phase::Kind::idle)
        return {};
    return [&recorder](const CalendarEvent &event) { recorder.start(event); };
}

std::optional<QString> MeetingsPageModel::startFailure() const
{
    const MeetingsPageRecorder &recorder = m_sources.recorder;
    // An error left from an earlier attempt is hidden while a new one starts or runs.
    if (recorder.phase().kind != MeetingRecorder::Phase::Kind::idle || recorder.isStarting())
        return std::nullopt;
    const std::optional<QString> error = recorder.lastError();
    if (!error)
        return std::nullopt;
    return tr("Nie udało się rozpocząć nagrywania. %1").arg(*error);
}
