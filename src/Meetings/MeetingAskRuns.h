#pragma once

#include "Meetings/AI/LibraryAnswer.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// Runs the questions asked about one meeting or about the whole library in
// the background and tells the views what is in flight and what came back;
// at most one question per meeting and one library question at a time.
// The answering is injected. Main thread only.
class MeetingAskRuns : public QObject
{
    Q_OBJECT
public:
    // Stores the question with its answer or error in the meeting's record.
    using Ask = std::function<QCoro::Task<void>(QUuid meetingID, QString question)>;
    using LibraryAsk = std::function<QCoro::Task<std::optional<LibraryAnswer>>(QString question)>;

    static constexpr qsizetype keptLibraryAnswers = 5;

    MeetingAskRuns(Ask ask, LibraryAsk libraryAsk, QObject *parent = nullptr);

    const QHash<QUuid, QString> &pending() const { return m_pending; }
    qint64 finishedCount() const { return m_finishedCount; }
    const std::optional<QString> &libraryPending() const { return m_libraryPending; }
    const QList<LibraryAnswer> &libraryAnswers() const { return m_libraryAnswers; }

    // Resolves when the started question is done; nothing when none started
    // (an empty question, or one already in flight for that meeting).
    std::optional<QFuture<void>> ask(QUuid meetingID, const QString &question);
    std::optional<QFuture<void>> askLibrary(const QString &question);

Q_SIGNALS:
    void pendingChanged();
    void finishedCountChanged();
    void libraryPendingChanged();
    void libraryAnswersChanged();

private:
    void append(LibraryAnswer answer);
    void setLibraryPending(std::optional<QString> question);

    const Ask m_ask;
    const LibraryAsk m_libraryAsk;
    QHash<QUuid, QString> m_pending;
    qint64 m_finishedCount = 0;
    std::optional<QString> m_libraryPending;
    QList<LibraryAnswer> m_libraryAnswers;
};
