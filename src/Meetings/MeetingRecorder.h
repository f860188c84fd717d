#pragma once

#include "Data/MeetingRecord.h"
#include "Data/MeetingSegmentRecord.h"
#include "Meetings/MeetingEnvironment.h"
#include "Meetings/MeetingLiveUpdate.h"
#include "Meetings/SystemTrackWatch.h"
#include "Support/SerialExecutor.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

class MeetingTrackFeed;
class TrackFileWriter;

// The one controller of meeting recording: starts a meeting (row, live
// transcriber, the two track files and sources), keeps what the meeting views
// show while it runs, stops it, queues its post-processing and recovers what a
// crash or a quit left behind. Main thread only; sources start and stop on its
// own serial queue, and no per-block work reaches the main thread.
class MeetingRecorder : public QObject
{
    Q_OBJECT
public:
    struct Phase
    {
        enum class Kind { idle, recording, finishing };
        Kind kind = Kind::idle;
        QUuid meetingID;
        QDateTime startedAt;

        static Phase idle() { return {}; }
        static Phase recording(QUuid id, QDateTime at) { return {Kind::recording, id, at}; }
        static Phase finishing(QUuid id) { return {Kind::finishing, id, {}}; }
        bool operator==(const Phase &) const = default;
    };
    // The problem of the system track shown to the user.
    struct SystemAudioIssue
    {
        enum class Kind { unavailable, noAccess, silent };
        Kind kind = Kind::unavailable;
        // The source's message, for `unavailable`.
        QString text;
        bool operator==(const SystemAudioIssue &) const = default;
    };
    // Whether a microphone segment repeats the other track's speech.
    using EchoTest = std::function<bool(const MeetingSegmentRecord &segment,
                                        const QList<MeetingSegmentRecord> &list)>;

    explicit MeetingRecorder(MeetingEnvironment environment, QObject *parent = nullptr);
    // Stops running sources before the sinks that reach this object go.
    ~MeetingRecorder() override;

    QCoro::Task<void> start(std::optional<QString> title = std::nullopt,
                            std::optional<QString> appName = std::nullopt,
                            std::optional<CalendarEvent> event = std::nullopt);
    // Returns once the meeting is saved and queued, not when it is processed.
    QCoro::Task<void> stop();
    // At quit: stops the sources (blocking) and leaves the row recording for
    // the next launch's recovery.
    void abortForTermination();
    // Once per process, at service start; a start waits for it.
    void recoverInterruptedMeetings();
    // Resolves when the recovery has marked and queued (at once without one).
    QFuture<void> recovery() const;
    // Resolves when every chain queued so far has finished.
    QFuture<void> postProcessingIdle() const;

    float level(MeetingTrack track) const;

    static QString defaultTitle(const std::optional<QString> &appName, const QDateTime &date);
    static QList<MeetingSegmentRecord> liveTranscript(const MeetingSegmentRecord &adding,
                                                      QList<MeetingSegmentRecord> to,
                                                      const EchoTest &isEcho);
    // The echo test of the live list; by default the echo filter's, with
    // its window and threshold.
    void setEchoTest(EchoTest test) { m_isEcho = std::move(test); }

    const Phase &phase() const { return m_phase; }
    const QList<MeetingSegmentRecord> &liveSegments() const { return m_liveSegments; }
    const QMap<MeetingTrack, QString> &partials() const { return m_partials; }
    const std::optional<SystemAudioIssue> &systemAudioIssue() const { return m_systemAudioIssue; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    bool needsSpeechModel() const { return m_needsSpeechModel; }
    void setNeedsSpeechModel(bool value);
    std::optional<MeetingLiveUpdate::Problem> transcriptionProblem() const
    {
        return m_transcriptionProblem;
    }
    const std::optional<QUuid> &lastFinishedMeetingID() const { return m_lastFinishedMeetingID; }
    const std::optional<CalendarEvent> &linkedEvent() const { return m_linkedEvent; }
    qint64 processedCount() const { return m_processedCount; }
    bool isStarting() const { return m_isStarting; }
    bool showsConsentReminder() const { return m_showsConsentReminder; }
    void setShowsConsentReminder(bool value);
    bool usesBuiltInSpeakers() const { return m_usesBuiltInSpeakers; }
    void setUsesBuiltInSpeakers(bool value);
    const QList<double> &interruptions() const { return m_interruptions; }

Q_SIGNALS:
    void phaseChanged();
    void liveSegmentsChanged();
    void partialsChanged();
    void systemAudioIssueChanged();
    void lastErrorChanged();
    void needsSpeechModelChanged();
    void transcriptionProblemChanged();
    void lastFinishedMeetingIDChanged();
    void linkedEventChanged();
    void processedCountChanged();
    void isStartingChanged();
    void showsConsentReminderChanged();
    void usesBuiltInSpeakersChanged();

private:
    struct Watch
    {
        std::mutex lock;
        SystemTrackWatch value;
    };
    // Ends when the live-updates loop has applied the last update.
    struct UpdatesDone
    {
        std::shared_ptr<QPromise<void>> promise;
        QFuture<void> future;
    };

    template<typename Work>
    QCoro::Task<void> run(Work work);
    // Starts a source on the control queue; its error text when it failed.
    QCoro::Task<std::optional<QString>> startSource(std::shared_ptr<MeetingAudioSource> source,
                                                    MeetingAudioSource::OnSamples onSamples);
    void apply(const MeetingLiveUpdate &update);
    QCoro::Task<void> applyUpdates(std::shared_ptr<MeetingTranscribing> transcriber,
                                   std::shared_ptr<QPromise<void>> done);
    std::shared_ptr<TrackFileWriter> makeWriter(const QUuid &meetingID, MeetingTrack track);
    MeetingTranscribing::Save makeSave();
    QCoro::Task<void> saveAgainWhatFailed(const QList<MeetingSegmentRecord> &segments);
    QCoro::Task<void> abort(QUuid meetingID);
    void refuseWithoutSpeechModel();
    QCoro::Task<void> updateMeeting(QUuid meetingID, std::function<void(MeetingRecord &)> change);
    void closeFeeds();
    void trackWriteFailed(QUuid meetingID, MeetingTrack track, const QString &error);

    // System track supervision and output route.
    MeetingAudioSource::OnSamples makeSystemSink(std::shared_ptr<MeetingTrackFeed> feed);
    void handle(const SystemTrackWatch::Report &report);
    void keepGap(const QDateTime &at, const QDateTime &startedAt);
    void rebuildSystem(QUuid meetingID);
    void systemRebuildFailed(const QString &message, QUuid meetingID);
    void watchOutputRoute();
    void stopWatchingOutputRoute();
    QCoro::Task<void> routeLoop(std::shared_ptr<bool> cancelled);

    // Post-processing queue and recovery.
    void enqueuePostProcessing(QUuid meetingID,
                               std::vector<std::shared_ptr<MeetingPostProcessing>> processors,
                               bool reopen);
    void resumeProcessing(const QList<QUuid> &ids);
    QCoro::Task<void> runRecovery();

    void setPhase(Phase phase);
    void setLastError(std::optional<QString> error);
    void setSystemAudioIssue(std::optional<SystemAudioIssue> issue);
    void setTranscriptionProblem(std::optional<MeetingLiveUpdate::Problem> problem);
    void setLiveSegments(QList<MeetingSegmentRecord> segments);
    void setIsStarting(bool value);
    void setLinkedEvent(std::optional<CalendarEvent> event);
    void clearPartials();
    void cancelUpdates();
    // Stores a new value and tells the observers, only when it differs.
    template<typename T>
    void assign(T &field, T value, void (MeetingRecorder::*changed)());

    MeetingEnvironment m_env;
    SerialExecutor m_control{QStringLiteral("com.velmora.app.meeting.recorder")};
    std::shared_ptr<MeetingAudioSource> m_mic;
    std::shared_ptr<MeetingAudioSource> m_system;
    std::map<MeetingTrack, std::shared_ptr<MeetingTrackFeed>> m_feeds;
    std::shared_ptr<MeetingTranscribing> m_transcriber;
    std::optional<UpdatesDone> m_updatesTask;
    std::shared_ptr<bool> m_updatesCancelled;
    QList<double> m_interruptions;
    int64_t m_systemSession = 0;
    std::optional<QFuture<void>> m_recovery;
    std::optional<QFuture<void>> m_postProcessing;
    std::shared_ptr<bool> m_routeCancelled;
    std::shared_ptr<Watch> m_systemWatch = std::make_shared<Watch>();
    // Ids of segments the store refused while the meeting ran.
    std::shared_ptr<std::pair<std::mutex, QSet<QUuid>>> m_unsaved;
    EchoTest m_isEcho;

    Phase m_phase;
    QList<MeetingSegmentRecord> m_liveSegments;
    QMap<MeetingTrack, QString> m_partials;
    std::optional<SystemAudioIssue> m_systemAudioIssue;
    std::optional<QString> m_lastError;
    bool m_needsSpeechModel = false;
    std::optional<MeetingLiveUpdate::Problem> m_transcriptionProblem;
    std::optional<QUuid> m_lastFinishedMeetingID;
    std::optional<CalendarEvent> m_linkedEvent;
    qint64 m_processedCount = 0;
    bool m_isStarting = false;
    bool m_showsConsentReminder = false;
    bool m_usesBuiltInSpeakers = false;
};
