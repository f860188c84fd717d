#pragma once

#include "Dictation/DictationEnvironment.h"
#include "Dictation/RecorderCoordinator.h"
#include "Support/Cancellation.h"

#include <QObject>
#include <QTimer>
#include <exception>
#include <memory>
#include <optional>

class SampleBuffer;

// Runs dictation takes one at a time: start, record, stop through
// transcription, clean-up, AI and delivery (or into a note), or cancel.
// Every step after a wait checks that its take is still the live one.
// Main thread only.
class DictationController : public QObject, public RecorderCoordinator
{
    Q_OBJECT
public:
    explicit DictationController(DictationEnvironment env, QObject *parent = nullptr);
    ~DictationController() override;

    DictationPhase phase() const override { return m_phase; }
    // The live preview of the take being recorded.
    QString partialText() const { return m_partialText; }
    // Recorded seconds of the take, pauses excluded.
    double elapsed() const { return m_elapsed; }
    // Whether the recorder shows the live preview during the take.
    bool showLivePreview() const { return m_showLivePreview; }
    QCoro::Task<> start(TakeDestination destination) override;
    std::optional<QString> refusal() const override;
    QCoro::Task<> stop() override;
    QCoro::Task<> cancel() override;
    void togglePause() override;
    void abortForTermination();

    static constexpr double minimumTakeSeconds = 0.3;
    // Takes recorded longer than this warm the AI connection again at the stop.
    static constexpr double longTakeSeconds = 30;

Q_SIGNALS:
    void phaseChanged(DictationPhase phase);
    void partialTextChanged(const QString &text);
    void elapsedChanged(double seconds);
    void showLivePreviewChanged(bool show);

private:
    struct Session
    {
        QUuid id;
        std::shared_ptr<SampleBuffer> buffer;
        QString filePath;
        TakeDestination destination;
        // The window the user was typing in when the take began.
        PasteTarget target;
        double startedAt = 0;
        // The capture had started when the session was copied.
        bool isCapturing = false;
        double pausedTotal = 0;
        std::optional<double> pausedAt;
        // Hands the samples to the engine while the take records.
        std::shared_ptr<QObject> engineFeed;
    };
    struct StopTask
    {
        QUuid id;
        std::stop_source cancel;
        std::shared_ptr<QCoro::Task<>> task;
    };

    bool isLive(const QUuid &id) const { return m_session && m_session->id == id; }
    void setPhase(DictationPhase phase);
    void setPartialText(const QString &text);
    void setElapsed(double seconds);
    void setShowLivePreview(bool show);
    double recordedSeconds(const Session &session) const;
    void cancelSideTasks();
    void cancelStop();
    void reveal(QUuid id);
    void tick();
    void startPreview(QUuid id, std::shared_ptr<SampleBuffer> buffer);
    void showPreview(const QUuid &id, const QString &text);

    QCoro::Task<> performStop(Session session, std::stop_token cancel);
    QCoro::Task<> fail(Session session, DictationRecord record, std::exception_ptr error,
                       std::stop_token cancel);
    bool learnedSpelling(const Session &session, const QString &transcript);
    void finishTake(const QUuid &id);
    void persist(DictationRecord record, QString filePath);
    void removeFile(const QString &path);

    QCoro::Task<> saveToNote(Session session, QString text, double duration, QString model);
    QCoro::Task<> saveNewNote(Session session, QString text, double duration, QString model);
    QCoro::Task<> appendToNote(Session session, QString text, QString model);
    QCoro::Task<> saveFailedNote(Session session, QString error, double duration);
    NoteRecord newNote(const QUuid &id, const QString &body) const;
    NoteRecord audioNote(const Session &session, const QString &body, const QString &audioPath,
                         double duration) const;
    std::exception_ptr adoptAudio(const Session &session, const QString &audioPath) const;
    // A task cannot carry an exception_ptr itself.
    struct NoteStored
    {
        std::exception_ptr failure;
    };
    QCoro::Task<NoteStored> storeNote(NoteRecord note);
    void showNoteAction(const QString &message, const QUuid &id);
    void keepUnsavedTake(const char *logLine, const QString &reason, const QString &shown,
                         const QString &text, const QString &audioPath);

    DictationEnvironment m_env;
    DictationPhase m_phase = DictationPhase::idle;
    QString m_partialText;
    double m_elapsed = 0;
    bool m_showLivePreview = true;
    std::optional<Session> m_session;
    bool m_isStarting = false;
    std::optional<StopTask> m_stopTask;
    std::optional<QString> m_lastDeliveredText;
    std::optional<QDateTime> m_lastDiskWarning;
    QTimer m_revealTimer;
    QTimer m_clockTimer;
    std::unique_ptr<LivePreviewStream> m_preview;
};
