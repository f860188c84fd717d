#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The notes regenerations the user starts, at most one per meeting at a
// time, observable so that the views show them and reload after each.
// Main thread only.
class MeetingNotesRuns : public QObject
{
    Q_OBJECT
public:
    // One regeneration of a meeting's notes with an optional template id.
    using Write = std::function<QCoro::Task<void>(QUuid meetingID, std::optional<QString>)>;

    explicit MeetingNotesRuns(Write write, QObject *parent = nullptr);

    // The started run, or none while one runs for the meeting. The run
    // goes on when the handle is dropped.
    std::optional<QCoro::Task<void>> regenerate(QUuid meetingID, std::optional<QString> templateID);

    const QSet<QUuid> &running() const { return m_running; }
    // Runs finished since launch, failed ones too.
    int finishedCount() const { return m_finishedCount; }

Q_SIGNALS:
    void runningChanged();
    void finishedCountChanged();

private:
    QCoro::Task<void> runOnce(QUuid meetingID, std::optional<QString> templateID);

    Write m_write;
    QSet<QUuid> m_running;
    int m_finishedCount = 0;
};
