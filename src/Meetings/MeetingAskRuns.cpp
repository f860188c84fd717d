/*
 * Starts each question as a detached coroutine and reports its end through signals and a future.
 * ask() and askLibrary() follow one path: trim, refuse or mark as pending, start the injected
 * callable, then update the state once it returns and finish the future last. The pending entry
 * doubles as the guard against a second start, so it is set before the coroutine runs.
 */
#include "Meetings/MeetingAskRuns.h"

#include <QPointer>
#include <QPromise>

#include <memory>

MeetingAskRuns::MeetingAskRuns(Ask ask, LibraryAsk libraryAsk, QObject *parent)
    : QObject(parent)
    , m_ask(std::move(ask))
    , m_libraryAsk(std::move(libraryAsk))
{}

std::optional<QFuture<void>> MeetingAskRuns::ask(QUuid meetingID, const QString &question)
{
    const QString trimmed = question.trimmed();
    if (trimmed.isEmpty() || m_pending.contains(meetingID))
        return std::nullopt;
    m_pending.insert(meetingID, trimmed);
    Q_EMIT pendingChanged();

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // The values are parameters because a coroutine keeps those in its frame, while captures would
    // die with this temporary lambda. The QPointer covers this object being deleted during the
    // wait; the future is finished even then.
    auto running = [](QPointer<MeetingAskRuns> self, Ask ask, QUuid meetingID, QString question,
                      std::shared_ptr<QPromise<void>> done) -> QCoro::Task<void> {
        auto asking = ask(meetingID, question);
        co_await asking;
        if (self) {
            self->m_pending.remove(meetingID);
            Q_EMIT self->pendingChanged();
            ++self->m_finishedCount;
            Q_EMIT self->finishedCountChanged();
        }
        done->finish();
    }(this, m_ask, meetingID, trimmed, done);
    Q_UNUSED(running);
    return done->future();
}

std::optional<QFuture<void>> MeetingAskRuns::askLibrary(const QString &question)
{
    const QString trimmed = question.trimmed();
    if (trimmed.isEmpty() || m_libraryPending)
        return std::nullopt;
    setLibraryPending(trimmed);

    auto done = std::make_shared<QPromise<void>>();
    done->start();
    auto running = [](QPointer<MeetingAskRuns> self, LibraryAsk libraryAsk, QString question,
                      std::shared_ptr<QPromise<void>> done) -> QCoro::Task<void> {
        auto asking = libraryAsk(question);
        std::optional<LibraryAnswer> answer = co_await asking;
        if (self) {
            // Appended before the pending question is cleared, so listeners to
            // libraryPendingChanged already find the answer. Without an answer only the pending
            // question goes.
            if (answer)
                self->append(std::move(*answer));
            self->setLibraryPending(std::nullopt);
        }
        done->finish();
    }(this, m_libraryAsk, trimmed, done);
    Q_UNUSED(running);
    return done->future();
}

void MeetingAskRuns::append(LibraryAnswer answer)
{
    m_libraryAnswers.append(std::move(answer));
    // A sixth answer pushes out the oldest.
    while (m_libraryAnswers.size() > keptLibraryAnswers)
        m_libraryAnswers.removeFirst();
    Q_EMIT libraryAnswersChanged();
}

void MeetingAskRuns::setLibraryPending(std::optional<QString> question)
{
    if (question == m_libraryPending)
        return;
    m_libraryPending = std::move(question);
    Q_EMIT libraryPendingChanged();
}
