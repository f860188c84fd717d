#pragma once

#include "Dictation/DictationEnvironment.h"
#include "Dictation/RecorderCoordinator.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class SampleBuffer;

// Runs dictation takes one at a time: start, record, stop through
// transcription, clean-up, AI and delivery, or cancel. Every step after a
// wait checks that its take is still the live one. Main thread only.
class DictationController : public QObject, public RecorderCoordinator
{
    Q_OBJECT
public:
    explicit DictationController(DictationEnvironment env, QObject *parent = nullptr);
    ~DictationController() override;

    DictationPhase phase() const override { return m_phase; }
    double elapsed() const { return m_elapsed; }
    QCoro::Task<> start(TakeDestination destination) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> cancel() override;
    void togglePause() override;
    void abortForTermination();

    static constexpr double minimumTakeSeconds = 0.3;

Q_SIGNALS:
    void phaseChanged(DictationPhase phase);
    void elapsedChanged(double seconds);

private:
    struct Session
    {
        QUuid id;
        std::shared_ptr<SampleBuffer> buffer;
        QString filePath;
        TakeDestination destination;
        double startedAt = 0;
        double pausedTotal = 0;
        std::optional<double> pausedAt;
    };
    struct StopTask
    {
        QUuid id;
        std::shared_ptr<bool> cancelled;
        std::shared_ptr<QCoro::Task<>> task;
    };

    bool isLive(const QUuid &id) const { return m_session && m_session->id == id; }
    void setPhase(DictationPhase phase);
    void cancelSideTasks();
    void reveal(QUuid id);
    void tick();
    QCoro::Task<> performStop(Session session, std::shared_ptr<bool> cancelled);
    QCoro::Task<> fail(const Session &session, DictationRecord record, QString message,
                       std::shared_ptr<bool> cancelled);
    void finishTake(const QUuid &id);
    void persist(DictationRecord record, QString filePath);
    void removeFile(const QString &path);
    QString cleaned(const QString &text) const;

    DictationEnvironment m_env;
    DictationPhase m_phase = DictationPhase::idle;
    double m_elapsed = 0;
    std::optional<Session> m_session;
    bool m_isStarting = false;
    std::optional<StopTask> m_stopTask;
    std::optional<QString> m_lastDeliveredText;
    std::optional<QDateTime> m_lastDiskWarning;
    QTimer m_revealTimer;
    QTimer m_clockTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
