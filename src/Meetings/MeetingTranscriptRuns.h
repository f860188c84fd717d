#pragma once

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Runs the transcript jobs the user asks for on a meeting's page (cloud
// re-transcription, AI correction, restoring the text from before the
// correction), at most one per meeting, and publishes which job runs where
// and how many have finished. The jobs themselves are injected. Main thread
// only.
class MeetingTranscriptRuns : public QObject
{
    Q_OBJECT
public:
    enum class Kind { cloud, aiFix, restore };
    // The job; reports its own failures and never throws.
    using Perform = std::function<QCoro::Task<void>(QUuid meetingID, Kind kind)>;

    explicit MeetingTranscriptRuns(Perform perform, QObject *parent = nullptr);

    const QHash<QUuid, Kind> &running() const { return m_running; }
    qint64 finishedCount() const { return m_finishedCount; }

    // Resolves when the job is done; nothing when the meeting has one running.
    std::optional<QFuture<void>> start(Kind kind, QUuid meetingID);

Q_SIGNALS:
    void runningChanged();
    void finishedCountChanged();

private:
    const Perform m_perform;
    QHash<QUuid, Kind> m_running;
    qint64 m_finishedCount = 0;
};
