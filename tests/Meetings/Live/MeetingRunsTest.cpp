/*
 * Checks that a meeting takes one job at a time and that a call made while one is running is
 * turned away. The tests pass their operations in as callbacks, and Gates keeps such an operation
 * hanging until it is released, so pending and running states can be read in the middle of a job.
 * An accepted call returns a task, which the test awaits after opening the gate; a refused call
 * returns an empty optional.
 */
#include "Meetings/MeetingAskRuns.h"
#include "Meetings/MeetingTranscriptRuns.h"

#include "support/Await.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Operations that wait until the test releases them, one gate per key.
struct Gates
{
    std::map<QString, std::shared_ptr<QPromise<void>>> open;
    QStringList calls;

    // QCoro tasks start at once, so the call is recorded and the gate stored before wait() hands
    // back its task. A test can therefore check calls or release the key right after asking.
    QCoro::Task<void> wait(QString key)
    {
        calls.append(key);
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        // A second wait on a key replaces the gate, so release() acts on the latest one; the
        // transcript test needs this when meeting a runs twice.
        open[key] = gate;
        QFuture<void> released = gate->future();
        co_await released;
    }
    void release(const QString &key) { open.at(key)->finish(); }
};

LibraryAnswer answer(const QString &text)
{
    LibraryAnswer a;
    a.question = text;
    return a;
}

} // namespace

TEST(MeetingAskRunsTest, OneQuestionPerMeetingAtATime)
{
    Gates gates;
    // The key joins the meeting id and the question as it was passed on, so the recorded calls
    // also show that the question was trimmed.
    MeetingAskRuns runs(
        [&gates](QUuid id, QString q) { return gates.wait(id.toString() + q); },
        [](QString) -> QCoro::Task<std::optional<LibraryAnswer>> { co_return std::nullopt; });
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    QSignalSpy pendingSpy(&runs, &MeetingAskRuns::pendingChanged);

    EXPECT_FALSE(runs.ask(a, " \n\t ").has_value());
    EXPECT_EQ(pendingSpy.count(), 0);
    auto first = runs.ask(a, "  Co ustalono?\n");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(runs.pending().value(a), "Co ustalono?");
    EXPECT_FALSE(runs.ask(a, "Drugie pytanie").has_value());
    auto other = runs.ask(b, "Inne");
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(gates.calls, (QStringList{a.toString() + "Co ustalono?", b.toString() + "Inne"}));
    EXPECT_EQ(runs.pending().size(), 2);

    gates.release(a.toString() + "Co ustalono?");
    TestAwait::run(*first);
    EXPECT_FALSE(runs.pending().contains(a));
    EXPECT_EQ(runs.finishedCount(), 1);
    gates.release(b.toString() + "Inne");
    TestAwait::run(*other);
    EXPECT_EQ(runs.finishedCount(), 2);
    EXPECT_TRUE(runs.pending().isEmpty());
}

TEST(MeetingAskRunsTest, LibraryKeepsTheLastFiveAnswers)
{
    int asked = 0;
    bool answerNothing = false;
    MeetingAskRuns runs([](QUuid, QString) -> QCoro::Task<void> { co_return; },
                        [&](QString q) -> QCoro::Task<std::optional<LibraryAnswer>> {
                            ++asked;
                            if (answerNothing)
                                co_return std::nullopt;
                            co_return answer(q);
                        });
    EXPECT_FALSE(runs.askLibrary("   ").has_value());
    // Six questions against room for five: q1 falls out, leaving q2 to q6 with the oldest first.
    // The padding spaces must be gone by the time the operation copies its argument into the
    // answer.
    for (int i = 1; i <= 6; ++i) {
        auto running = runs.askLibrary(QStringLiteral(" q%1 ").arg(i));
        ASSERT_TRUE(running.has_value());
        TestAwait::run(*running);
        EXPECT_FALSE(runs.libraryPending().has_value());
    }
    ASSERT_EQ(runs.libraryAnswers().size(), 5);
    EXPECT_EQ(runs.libraryAnswers().first().question, "q2");
    EXPECT_EQ(runs.libraryAnswers().last().question, "q6");

    // An operation that finds no answer must leave the list as it was, yet still clear the pending
    // question.
    answerNothing = true;
    const auto before = runs.libraryAnswers();
    TestAwait::run(*runs.askLibrary("q7"));
    EXPECT_EQ(runs.libraryAnswers(), before);
    EXPECT_FALSE(runs.libraryPending().has_value());
    EXPECT_EQ(runs.finishedCount(), 0); // library questions do not count
    EXPECT_EQ(asked, 7);
}

TEST(MeetingAskRunsTest, ASecondLibraryQuestionWhileOneRunsIsDropped)
{
    Gates gates;
    MeetingAskRuns runs([](QUuid, QString) -> QCoro::Task<void> { co_return; },
                        [&gates](QString q) -> QCoro::Task<std::optional<LibraryAnswer>> {
                            auto waiting = gates.wait(q);
                            co_await waiting;
                            co_return answer(q);
                        });
    auto first = runs.askLibrary("pierwsze");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(runs.libraryPending(), "pierwsze");
    EXPECT_FALSE(runs.askLibrary("drugie").has_value());
    gates.release("pierwsze");
    TestAwait::run(*first);
    EXPECT_EQ(runs.libraryAnswers().size(), 1);
    // The refused question is not queued either: after the first one has ended there is still a
    // single call on record.
    EXPECT_EQ(gates.calls, QStringList{"pierwsze"});
}

TEST(MeetingTranscriptRunsTest, OneJobPerMeetingAndEveryEndCounts)
{
    Gates gates;
    std::vector<std::pair<QUuid, MeetingTranscriptRuns::Kind>> performed;
    // The gate key is the meeting id without the kind, which is enough because a meeting has one
    // job at a time.
    MeetingTranscriptRuns runs([&](QUuid id, MeetingTranscriptRuns::Kind kind) {
        performed.emplace_back(id, kind);
        return gates.wait(id.toString());
    });
    QSignalSpy runningSpy(&runs, &MeetingTranscriptRuns::runningChanged);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();

    auto cloud = runs.start(MeetingTranscriptRuns::Kind::cloud, a);
    ASSERT_TRUE(cloud.has_value());
    EXPECT_FALSE(runs.start(MeetingTranscriptRuns::Kind::cloud, a).has_value());
    EXPECT_FALSE(runs.start(MeetingTranscriptRuns::Kind::restore, a).has_value());
    auto fix = runs.start(MeetingTranscriptRuns::Kind::aiFix, b);
    ASSERT_TRUE(fix.has_value());
    EXPECT_EQ(runs.running().value(a), MeetingTranscriptRuns::Kind::cloud);
    EXPECT_EQ(runs.running().value(b), MeetingTranscriptRuns::Kind::aiFix);
    EXPECT_EQ(performed.size(), 2u);
    // One signal per accepted start; the two refused starts of meeting a add none.
    EXPECT_EQ(runningSpy.count(), 2);

    gates.release(b.toString());
    TestAwait::run(*fix);
    EXPECT_EQ(runs.finishedCount(), 1);
    EXPECT_EQ(runs.running().size(), 1);
    EXPECT_EQ(runs.running().value(a), MeetingTranscriptRuns::Kind::cloud);
    gates.release(a.toString());
    TestAwait::run(*cloud);
    EXPECT_EQ(runs.finishedCount(), 2);
    EXPECT_TRUE(runs.running().isEmpty());
    // The meeting is free again.
    auto again = runs.start(MeetingTranscriptRuns::Kind::restore, a);
    ASSERT_TRUE(again.has_value());
    gates.release(a.toString());
    TestAwait::run(*again);
    EXPECT_EQ(runs.finishedCount(), 3);
}
