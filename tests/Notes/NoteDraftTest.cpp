/*
 * Checks when a note draft calls its saver and with what, then how a list of notes picks its rows
 * and its selection. The fixture hands the draft a saver that logs each change with the test
 * clock's time, waits on the gate if one is set, and then gives a prepared answer. The debounce
 * runs on that clock, so a planned save comes due only inside an advance, while a flush needs no
 * time to pass.
 */
#include "NoteTestClock.h"

#include "Notes/NoteDraft.h"
#include "Notes/NoteListSelection.h"
#include "support/TestSupport.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

class NoteDraftTest : public ::testing::Test
{
protected:
    struct Saved
    {
        NoteDraft::Change change;
        std::chrono::milliseconds at;
    };

    NoteDraftTest()
    {
        note.title = QStringLiteral("Zakupy");
        note.body = QStringLiteral("mleko");
    }

    std::shared_ptr<NoteDraft> makeDraft()
    {
        return NoteDraft::make(
            note,
            [this](NoteDraft::Change change) -> QCoro::Task<bool> {
                // Logged before the gate, so the list counts saves that have begun, finished or
                // not.
                saves.append({change, clock.now()});
                if (gate) {
                    QFuture<void> future = gate->future();
                    co_await future;
                }
                // Answers are used up in the order the saves get here; with none left, a save
                // succeeds.
                co_return answers.isEmpty() ? true : answers.takeFirst();
            },
            NoteDraft::defaultDebounce, clock.sleep());
    }
    // Drives a task to its end from plain test code. The wrapper takes the task and the flag as
    // parameters because those live in the coroutine's own frame, while captures would die with
    // the temporary lambda. A failed ASSERT here leaves only this function, not the calling test.
    void run(QCoro::Task<> task)
    {
        bool done = false;
        auto waiting = [](QCoro::Task<> t, bool *flag) -> QCoro::Task<> {
            co_await t;
            *flag = true;
        }(std::move(task), &done);
        ASSERT_TRUE(TestSupport::waitUntil([&done] { return done; }));
    }

    NoteRecord note;
    TestClock clock;
    QList<Saved> saves;
    QList<bool> answers;
    std::shared_ptr<QPromise<void>> gate;
};

TEST_F(NoteDraftTest, ARunOfEditsSavesOnceAfterTheLastPause)
{
    auto draft = makeDraft();
    for (const char *typed :
         {"mleko i", "mleko i c", "mleko i ch", "mleko i chl", "mleko i chleb"}) {
        draft->editBody(QString::fromUtf8(typed));
        clock.advance(200ms);
    }
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_TRUE(draft->wasEdited());
    // The last edit came at 800 ms and the loop ended at 1000. This step stops at 1399, and one
    // more millisecond reaches 800 + 600 = 1400. Had the edits not restarted the pause, the first
    // one would have saved at 600.
    clock.advance(399ms);
    EXPECT_TRUE(saves.isEmpty());
    clock.advance(1ms);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].at, 1400ms);
    // Only the body changed: the title stays absent, the record carries both.
    EXPECT_EQ(saves[0].change.title, std::nullopt);
    EXPECT_EQ(saves[0].change.body, QStringLiteral("mleko i chleb"));
    EXPECT_EQ(saves[0].change.record.title, QStringLiteral("Zakupy"));
    EXPECT_EQ(saves[0].change.record.body, QStringLiteral("mleko i chleb"));
    EXPECT_FALSE(draft->hasUnsavedChanges());
    clock.advance(5s);
    EXPECT_EQ(saves.size(), 1);
}

TEST_F(NoteDraftTest, AFlushSavesAtOnceAndCancelsThePlannedSave)
{
    auto draft = makeDraft();
    run(draft->flush());
    EXPECT_TRUE(saves.isEmpty()) << "nothing to save";

    draft->editTitle(QStringLiteral("Zakupy na weekend"));
    run(draft->flush());
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].at, 0ms);
    EXPECT_EQ(saves[0].change.title, QStringLiteral("Zakupy na weekend"));
    EXPECT_EQ(saves[0].change.body, std::nullopt);
    // Goes past 600 ms, when the save planned by the edit would have come.
    clock.advance(2s);
    EXPECT_EQ(saves.size(), 1);
}

TEST_F(NoteDraftTest, TypingBackToTheSavedTextLeavesNothingToSave)
{
    auto draft = makeDraft();
    draft->editTitle(QStringLiteral("Zakupyy"));
    EXPECT_TRUE(draft->hasUnsavedChanges());
    // Unsaved means different from the saved text, not merely touched.
    draft->editTitle(QStringLiteral("Zakupy"));
    EXPECT_FALSE(draft->hasUnsavedChanges());
    clock.advance(1s);
    EXPECT_TRUE(saves.isEmpty());
}

TEST_F(NoteDraftTest, AFailedSaveIsSentAgainByTheNextFlush)
{
    auto draft = makeDraft();
    answers = {false};
    draft->editBody(QStringLiteral("mleko, masło"));
    clock.advance(600ms);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(draft->hasUnsavedChanges());
    // The failed save did not count as saved, so the same change goes out again. The one prepared
    // answer is used up, so this save succeeds.
    run(draft->flush());
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[1].change, saves[0].change);
    EXPECT_FALSE(draft->hasUnsavedChanges());
}

TEST_F(NoteDraftTest, AnOlderSaveThatFailsKeepsTheNewerSnapshot)
{
    auto draft = makeDraft();
    gate = std::make_shared<QPromise<void>>();
    gate->start();
    answers = {false, true};
    draft->editBody(QStringLiteral("pierwsza wersja"));
    // QCoro tasks run at once up to their first wait, so both saves are logged and held at the
    // gate before either has an answer.
    auto first = draft->flush();
    draft->editBody(QStringLiteral("druga wersja"));
    auto second = draft->flush();
    ASSERT_EQ(saves.size(), 2);
    // The second save sends only what differs from the first one's record.
    EXPECT_EQ(saves[1].change.record.body, QStringLiteral("druga wersja"));
    // Frees both saves. The first is meant to fail and the second to succeed, and the older
    // failure must not undo what the newer save stored.
    gate->finish();
    TestClock::settle();
    EXPECT_FALSE(draft->hasUnsavedChanges());
    gate.reset();
    run(draft->flush());
    EXPECT_EQ(saves.size(), 2);
}

TEST_F(NoteDraftTest, ADraftLetGoWhileItsSaveWaitsSavesNothing)
{
    auto draft = makeDraft();
    draft->editBody(QStringLiteral("porzucony tekst"));
    draft.reset();
    // The sleep due at 600 ms ends in here, after the test has dropped its reference to the draft.
    clock.advance(1s);
    EXPECT_TRUE(saves.isEmpty());
}

TEST_F(NoteDraftTest, IsShowingComparesTheNoteAndBothTexts)
{
    auto draft = makeDraft();
    EXPECT_TRUE(draft->isShowing(note));
    NoteRecord other = note;
    other.id = QUuid::createUuid();
    EXPECT_FALSE(draft->isShowing(other));
    NoteRecord changed = note;
    changed.body = QStringLiteral("inny");
    EXPECT_FALSE(draft->isShowing(changed));
}

// The title repeats the day, so an order can be read from the titles alone. The id is left as
// NoteRecord makes it, and the cases below need it to differ from row to row.
NoteRecord row(int day)
{
    NoteRecord record;
    record.createdAt = QDateTime(QDate(2025, 3, day), QTime(12, 0), Qt::UTC);
    record.title = QString::number(day);
    return record;
}

QStringList titles(const QList<NoteRecord> &rows)
{
    QStringList out;
    for (const NoteRecord &r : rows)
        out.append(r.title);
    return out;
}

TEST(NoteListSelectionTest, SelectionKeepsAListedIdElseTakesTheFirst)
{
    const QList<NoteRecord> rows{row(5), row(4), row(3)};
    EXPECT_EQ(NoteListSelection::selection(rows[1].id, rows), rows[1].id);
    EXPECT_EQ(NoteListSelection::selection(QUuid::createUuid(), rows), rows[0].id);
    EXPECT_EQ(NoteListSelection::selection(std::nullopt, rows), rows[0].id);
    EXPECT_EQ(NoteListSelection::selection(rows[0].id, {}), std::nullopt);
}

TEST(NoteListSelectionTest, AnExtraRecordLandsInItsPlaceByDate)
{
    const QList<NoteRecord> fetched{row(5), row(4), row(3)};
    struct Case
    {
        std::optional<NoteRecord> extra;
        QStringList shown;
    };
    NoteRecord sameDay = row(4);
    sameDay.title = QStringLiteral("4b");
    // Rows run from newest to oldest. An extra record with an equal date goes after the one
    // already there, and one whose id is already listed is not added again.
    const Case cases[] = {
        {std::nullopt, {"5", "4", "3"}}, {row(9), {"9", "5", "4", "3"}},
        {row(1), {"5", "4", "3", "1"}},  {sameDay, {"5", "4", "4b", "3"}},
        {fetched[1], {"5", "4", "3"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(titles(NoteListSelection::rows(fetched, c.extra)), c.shown)
            << (c.extra ? c.extra->title.toStdString() : "none");
    }
    // Same id, other title: the fetched copy wins over the extra one.
    NoteRecord stale = fetched[1];
    stale.title = QStringLiteral("stara kopia");
    EXPECT_EQ(titles(NoteListSelection::rows(fetched, stale)), (QStringList{"5", "4", "3"}));
}

// The row below takes over, and the last row falls back to the one above. A single row or an
// unknown id gives no neighbour.
TEST(NoteListSelectionTest, ADeletedRowHandsTheSelectionToItsNeighbour)
{
    const QList<NoteRecord> rows{row(5), row(4), row(3)};
    EXPECT_EQ(NoteListSelection::neighbour(rows, rows[1].id), rows[2].id);
    EXPECT_EQ(NoteListSelection::neighbour(rows, rows[0].id), rows[1].id);
    EXPECT_EQ(NoteListSelection::neighbour(rows, rows[2].id), rows[1].id);
    EXPECT_EQ(NoteListSelection::neighbour({rows[0]}, rows[0].id), std::nullopt);
    EXPECT_EQ(NoteListSelection::neighbour(rows, QUuid::createUuid()), std::nullopt);
}

} // namespace
