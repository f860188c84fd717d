#pragma once

#include "Data/MeetingRecord.h"
#include "Data/NoteRecord.h"
#include "Meetings/Calendar/CalendarEvent.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/Search/MeetingSearchHitLine.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/MeetingSearchResults.h"
#include "UI/Meetings/MeetingDetailPane.h"
#include "UI/Meetings/MeetingTranscriptJump.h"
#include "UI/PendingReads.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Database;
class MeetingSearchIndex;
class MeetingsPageRecorder;

// Keeping or moving the list's selection across loads.
namespace MeetingListSelection {

// `current` while a row has it, else the first row's id, else none.
std::optional<QUuid> selection(const std::optional<QUuid> &current,
                               const QList<MeetingRecord> &rows);
// `fetched` with `adding` put in date order (after rows of its own date)
// unless absent or already listed.
QList<MeetingRecord> rows(QList<MeetingRecord> fetched, const std::optional<MeetingRecord> &adding);
// The row that takes a deleted row's place: the one below it, else the new
// last row; none when none remains or the id is not listed.
std::optional<QUuid> successor(const QList<MeetingRecord> &rows, const QUuid &deleted);

} // namespace MeetingListSelection

// What makes the page load again; equal keys load nothing.
struct MeetingsReloadKey
{
    QString query;
    MeetingRecorder::Phase phase;
    std::optional<QUuid> lastFinishedMeetingID;
    qint64 processed = 0;
    int deletions = 0;
    qint64 notesRuns = 0;
    qint64 askRuns = 0;
    qint64 transcriptRuns = 0;
    int citationOpens = 0;
    bool operator==(const MeetingsReloadKey &) const = default;
};

// The state of the meetings page and everything it does but drawing: the
// load (one at a time, put together on a worker thread from the index's and
// the store's answers; a load overtaken by a newer key applies nothing),
// the selection, hits and citations, the deletes and the record actions.
// Main thread only. Tasks that outlive the model apply nothing.
class MeetingsPageModel : public QObject
{
    Q_OBJECT

public:
    struct Sources
    {
        Database &database;
        MeetingSearchIndex &index;
        MeetingsPageRecorder &recorder;
        // The finished counts of the notes, question and transcript runs.
        std::function<qint64()> notesRuns;
        std::function<qint64()> askRuns;
        std::function<qint64()> transcriptRuns;
        // Removes a meeting's folder off the main thread: whether it is gone.
        std::function<QCoro::Task<bool>(QUuid)> removeFolder;
        bool isDesignPreview = false;
    };

    static constexpr int listLimit = 200;
    static constexpr int noteLimit = 5;

    explicit MeetingsPageModel(Sources sources, QObject *parent = nullptr);
    ~MeetingsPageModel() override;

    // Reloads when any input of the key changed since the last load.
    void reloadIfNeeded();
    MeetingsReloadKey key() const;

    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    // The query trimmed is not empty.
    bool isSearching() const;
    bool isLoaded() const { return m_loaded; }
    // The last load threw: the store did not answer.
    bool lastLoadFailed() const { return m_loadFailed; }
    // Loads again with the same key, as the user asks after a failure.
    void retry();
    const QList<MeetingRecord> &meetings() const { return m_meetings; }
    // The hit lines fetched so far.
    const QHash<QUuid, QList<MeetingSearchHitLine>> &hitLines() const { return m_hitLines; }
    // How many hit lines each listed meeting has, fetched or not.
    const QHash<QUuid, int> &lineCounts() const { return m_lineCounts; }
    // Fetches the hit lines of the listed meetings `ids` not fetched yet;
    // linesArrived tells when they are in.
    void wantLines(const QList<QUuid> &ids);
    const QList<NoteRecord> &noteMatches() const { return m_noteMatches; }
    // Every meeting the query matches; the list shows at most listLimit.
    qint64 matchCount() const { return m_matchCount; }
    const std::optional<QUuid> &selectedID() const { return m_selectedID; }
    void select(const std::optional<QUuid> &id);
    MeetingDetailTab tab() const { return m_tab; }
    void setTab(MeetingDetailTab tab);
    const std::optional<MeetingTranscriptJump> &jump() const { return m_jump; }
    int listVersion() const { return m_listVersion; }
    int deletions() const { return m_deletions; }
    bool showsListWhileLive() const { return m_showsListWhileLive; }
    void setShowsListWhileLive(bool shows);
    bool isLiveSelected() const;

    void openHit(const MeetingSearchHitLine &line, const QUuid &meetingID);
    void openCitation(const QUuid &meetingID, std::optional<double> seconds);
    void renamed(const MeetingRecord &meeting);

    // Both do nothing for the meeting being recorded or finished.
    void deleteMeeting(const QUuid &id);
    void deleteAudio(const QUuid &id);

    std::function<void()> recordAction() const;
    std::function<void(const CalendarEvent &)> recordEventAction() const;
    std::optional<QString> startFailure() const;

    // The one load in flight, for tests that wait on it.
    bool isLoading() const { return m_reads->isPending(); }

Q_SIGNALS:
    // The list, the hits, the notes or the load state changed.
    void listChanged();
    // More hit lines of the list as it is, those of `lines`.
    void linesArrived(const QHash<QUuid, QList<MeetingSearchHitLine>> &lines);
    void selectionChanged();
    void tabChanged();
    void jumpChanged();
    void queryChanged();
    void liveChanged();

private:
    // What one load found, before the page applies it.
    struct Loaded
    {
        QList<MeetingRecord> meetings;
        QHash<QUuid, QList<MeetingSearchHitLine>> hitLines;
        QHash<QUuid, int> lineCounts;
        std::shared_ptr<const MeetingSearchResults::Hits> hits;
        qint64 matchCount = 0;
        std::optional<MeetingRecord> kept;
        QList<NoteRecord> notes;
    };
    QCoro::Task<void> reload(MeetingsReloadKey key, quint64 generation);
    QCoro::Task<void> fetchLines(QList<MeetingRecord> rows);
    // On the worker: nothing once cancelled; throws what the store throws.
    static std::optional<Loaded> load(const Sources &sources, const QString &query,
                                      const std::optional<QUuid> &selected,
                                      const MeetingSearchIndex::Cancel &cancelled);
    static QList<NoteRecord> noteMatchesFor(const Sources &sources, const QString &query,
                                            const MeetingSearchIndex::Cancel &cancelled);
    QCoro::Task<void> runDelete(QUuid id, std::optional<QUuid> next);
    QCoro::Task<void> runDeleteAudio(QUuid id);
    QCoro::Task<void> jumpToCitation(QUuid meetingID, double seconds);
    void recorderChanged();
    bool isLive(const QUuid &id) const;

    Sources m_sources;
    QString m_query;
    QList<MeetingRecord> m_meetings;
    QHash<QUuid, QList<MeetingSearchHitLine>> m_hitLines;
    QHash<QUuid, int> m_lineCounts;
    std::shared_ptr<const MeetingSearchResults::Hits> m_hits;
    // Rows whose lines are asked for, fetched or not, since the list came.
    QSet<QUuid> m_linesAsked;
    QList<NoteRecord> m_noteMatches;
    qint64 m_matchCount = 0;
    bool m_loadFailed = false;
    std::optional<MeetingTranscriptJump> m_jump;
    bool m_loaded = false;
    std::optional<QUuid> m_selectedID;
    MeetingDetailTab m_tab = MeetingDetailTab::transcript;
    int m_listVersion = 0;
    int m_deletions = 0;
    int m_citationOpens = 0;
    bool m_showsListWhileLive = false;
    std::optional<MeetingsReloadKey> m_loadedKey;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    PendingReads *m_reads = new PendingReads(this);
    std::optional<QUuid> m_liveID;
    // One thread: the loads run in order, an overtaken one skipped quickly.
    QThreadPool m_worker;
};
