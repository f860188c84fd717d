#pragma once

#include "Data/DateInterval.h"
#include "Data/DictationRecord.h"
#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Data/NoteRecord.h"
#include "Data/Stats.h"
#include "Data/Store.h"
#include "Data/Tombstone.h"
#include "Meetings/Search/MeetingIndexing.h"
#include "Support/SerialExecutor.h"

#include <QFuture>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>

struct Meeting;
struct MeetingSegment;
struct Note;
struct Dictation;

// The meetings settled at launch, each list oldest first.
struct MeetingRecovery
{
    // Left recording; now interrupted.
    QList<QUuid> interrupted;
    // Left processing; still processing, for the recorder to finish.
    QList<QUuid> resumable;

    bool operator==(const MeetingRecovery &) const = default;
};

// The only gateway to the store. Every operation runs whole, one at a time,
// on the actor's own executor and returns a future; only value records cross
// its boundary. A write is one transaction: it commits whole or not at all,
// and the search index hears of it only after the commit.
class Database
{
public:
    using Clock = std::function<QDateTime()>;
    // Texts of a meeting's segment records -> the microphone records whose
    // echo decision changes.
    using EchoMarker =
        std::function<QList<MeetingSegmentRecord>(const QList<MeetingSegmentRecord> &)>;
    // Meeting id -> seconds of audio its track files hold; called on the
    // executor, must not wait for the Database.
    using RecordedLength = std::function<double(const QUuid &)>;

    explicit Database(
        ModelContainer container, std::shared_ptr<MeetingIndexing> searchIndex = nullptr,
        Clock now = [] { return QDateTime::currentDateTimeUtc(); });
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool isReadOnly() const;

    // Dictation history; no call reaches the search index.
    QFuture<void> save(DictationRecord record);
    QFuture<void> update(DictationRecord record);
    QFuture<void> updateEnhancement(DictationRecord record);
    QFuture<void> upsert(DictationRecord record);
    // The audio file names of the deleted entries that had one.
    QFuture<QList<QString>> deleteDictations(QList<QUuid> ids);
    QFuture<QList<QString>> clearAudio(QDateTime olderThan);
    QFuture<QSet<QString>> referencedAudioFileNames();
    QFuture<std::optional<DictationRecord>> record(QUuid id);
    QFuture<std::optional<QString>> lastCompletedText();
    QFuture<QList<DictationRecord>> history(QString query, int limit);
    QFuture<int> count();

    struct Health
    {
        QString damage;        // SQLite's quick check's first finding; empty when every page reads
        bool readOnly = false; // the file could be opened for reading only
    };
    // Reads every page of the store without changing it.
    QFuture<Health> health();
    QFuture<DashboardSnapshot> dashboard(int days, QDateTime now, Calendar calendar);
    QFuture<QString> csv(QList<QUuid> ids);

    // Notes.
    QFuture<void> createNote(NoteRecord record);
    QFuture<std::optional<NoteRecord>> note(QUuid id);
    QFuture<std::optional<NoteRecord>> modifyNote(QUuid id, std::function<void(NoteRecord &)> edit);
    QFuture<std::optional<QString>> deleteNote(QUuid id);
    QFuture<bool> deleteNoteIfEmpty(QUuid id);
    QFuture<QList<NoteRecord>> notes(QString query, int limit);
    QFuture<QList<NoteRecord>> notes(DateInterval createdIn, int limit);
    QFuture<QList<NoteRecord>> notes(QList<QUuid> ids);
    QFuture<QList<QUuid>> noteIDs();
    QFuture<QSet<QString>> referencedNoteAudioFileNames();

    // Meetings.
    QFuture<void> createMeeting(MeetingRecord record);
    QFuture<std::optional<MeetingRecord>> meeting(QUuid id);
    QFuture<std::optional<MeetingRecord>> modifyMeeting(QUuid id,
                                                        std::function<void(MeetingRecord &)> edit);
    QFuture<void> deleteMeeting(QUuid id);
    QFuture<void> setMeetingAudioRemoved(QList<QUuid> ids);
    QFuture<QList<MeetingRecord>> meetings(QString query, int limit);
    // How many meetings meetings(query, limit) finds with no limit.
    QFuture<qint64> meetingCount(QString query);
    QFuture<QList<MeetingRecord>> meetings(DateInterval createdIn, int limit);
    QFuture<QList<MeetingRecord>> meetings(QList<QUuid> ids);
    // The found meetings' rows as a result list shows them, in no set order:
    // only what Meeting::readShown reads is filled in.
    QFuture<QList<MeetingRecord>> shownMeetings(QList<QUuid> ids);
    QFuture<QList<QUuid>> meetingsWithAudio(QDateTime olderThan);
    QFuture<QList<QUuid>> meetingIDs();
    // Meetings deleted here (a deletion marker) that have no row any more.
    QFuture<QList<QUuid>> deletedMeetingIDs();

    // Transcript segments and the meeting search text.
    QFuture<void> appendSegment(MeetingSegmentRecord record);
    QFuture<void> updateSegments(QList<MeetingSegmentRecord> records);
    QFuture<void> replaceSegments(QUuid meetingID, MeetingTrack track,
                                  QList<MeetingSegmentRecord> records);
    QFuture<int> restoreOriginalTranscript(QUuid meetingID);
    QFuture<QList<MeetingSegmentRecord>> segments(QUuid meetingID);
    QFuture<QList<MeetingSegmentRecord>> segments(QList<QUuid> ids);
    // Hit segments as their lines show them, without words or the original
    // text, in no set order.
    QFuture<QList<MeetingSegmentRecord>> shownSegments(QList<QUuid> ids);
    QFuture<void> reindexMeeting(QUuid id, std::shared_ptr<MeetingIndexing> target);
    QFuture<SearchIndexCounts> searchIndexCounts();

    // Settling at launch: meetings left recording become interrupted, with
    // their length, echo marks and search text brought up to date; meetings
    // left processing stay processing and are handed back to be resumed.
    QFuture<MeetingRecovery> markInterruptedMeetings(RecordedLength recordedLength,
                                                     EchoMarker markEchoes);

    QFuture<bool> isExecutingOnMainThread();
    // Keeps the store busy for `duration`: what comes after waits, as behind
    // a slow disk on a busy machine.
    QFuture<void> holdFor(std::chrono::milliseconds duration);

private:
    Sql::Connection &db() { return *m_container; }
    QDateTime now() const { return m_now(); }

    // Runs on the executor.
    void saveDictation(const DictationRecord &record);
    void updateDictation(const DictationRecord &record);
    std::optional<Dictation> fetchDictation(const QUuid &id);
    QList<Dictation> fetchDictations(const QList<QUuid> &ids);
    qint64 usageStatCount(const QUuid &dictationID);
    void insertDictation(const Dictation &row);
    void writeDictation(const Dictation &row);
    void insertUsageStat(const DictationRecord &record);
    void insertTombstone(Tombstone::Entity entity, const QUuid &id);

    std::optional<Note> fetchNote(const QUuid &id);
    void writeNote(const Note &row);

    std::optional<Meeting> fetchMeeting(const QUuid &id);
    QList<MeetingSegment> fetchSegments(const QUuid &meetingID);
    void writeMeeting(const Meeting &row);
    void writeSegment(const MeetingSegment &row);
    void insertSegment(const MeetingSegment &row);
    void rebuildSearchText(const QUuid &meetingID);
    void reindexMeetingNow(const QUuid &id, MeetingIndexing &target);
    void queueReindex(const QUuid &meetingID);

    ModelContainer m_container;
    std::shared_ptr<MeetingIndexing> m_searchIndex;
    Clock m_now;
    // Last, so that it drains its queue before the connection goes.
    SerialExecutor m_executor;
};
