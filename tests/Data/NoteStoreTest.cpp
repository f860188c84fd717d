/*
 * Checks how notes are stored, searched, edited and deleted, and which of these steps reach the
 * search index. Each test stores its notes through the database, waits for every call with
 * TestAwait::run and compares the records or the ids that come back. Calls to the index collect in
 * index until take() empties it, so tests drain it once their notes are created. The fixture's
 * clock supplies the stamps, which makes them predictable.
 */
#include "DatabaseFixture.h"

#include "Data/StoreError.h"
#include "support/Await.h"

namespace {

class NoteStoreTest : public DatabaseTest
{
protected:
    NoteRecord note(const QString &title, const QString &body, QDateTime createdAt)
    {
        // No id is set here. The record brings its own, and tests store several of these notes
        // side by side, so set one only where the order of ids matters.
        NoteRecord n;
        n.title = title;
        n.body = body;
        n.createdAt = createdAt;
        return n;
    }
    QList<QUuid> ids(const QList<NoteRecord> &records)
    {
        // Order and repeats are kept, since the lookup by ids is expected to return a note as
        // often as it is asked for.
        QList<QUuid> result;
        for (const auto &r : records) {
            result.append(r.id);
        }
        return result;
    }
};

TEST_F(NoteStoreTest, CreateStampsAndIndexesTheStoredValues)
{
    NoteRecord n = note(QStringLiteral("Łąka"), QStringLiteral("ZAŻÓŁĆ GĘŚLĄ"), at(2));
    // A stamp given by the caller is ignored: the note must come back with the clock's time in
    // place of this one.
    n.updatedAt = at(1);
    n.originalBody = QStringLiteral("before");
    n.audioFileName = QStringLiteral("n.m4a");
    n.audioDuration = 3.5;
    n.language = QStringLiteral("pl");
    n.transcriptModel = QStringLiteral("base");
    n.transcriptError = QStringLiteral("e");
    n.aiMode = QStringLiteral("mode");
    TestAwait::run(database->createNote(n));

    NoteRecord expected = n;
    expected.updatedAt = clock.now();
    EXPECT_EQ(TestAwait::run(database->note(n.id)), expected);
    EXPECT_EQ(TestAwait::run(database->note(QUuid::createUuid())), std::nullopt);
    const auto calls = index->take();
    ASSERT_EQ(calls.size(), 1);
    // The index must receive the stamped record, the same one a later read returns, and not the
    // caller's copy.
    EXPECT_EQ(std::get<RecordingIndex::IndexNote>(calls[0]).note, expected);
    auto raw = peek();
    Sql::Statement search(*raw, "SELECT searchText FROM notes");
    ASSERT_TRUE(search.step());
    // Title and body are folded separately in look but stored as one text, joined by a line break.
    EXPECT_EQ(search.text(0), QStringLiteral("laka\nzazolc gesla"));
}

TEST_F(NoteStoreTest, SearchFoldsTheQueryAndOrdersNewestFirst)
{
    const NoteRecord lodz = note(QStringLiteral("Łódź"), QString(), at(3));
    NoteRecord tieA = note(QStringLiteral("a"), QStringLiteral("x"), at(2));
    NoteRecord tieB = note(QStringLiteral("b"), QStringLiteral("x"), at(2));
    // The two notes share a creation time, so the ids decide, and tieB is stored first to rule out
    // insertion order.
    tieA.id = fixedID(1);
    tieB.id = fixedID(2);
    for (const auto &n : {tieB, lodz, tieA}) {
        TestAwait::run(database->createNote(n));
    }
    // All three spellings fold and trim to "lodz", which is also the folded title.
    for (const char *query : {"lodz", "ŁÓDŹ", "  łódź \n"}) {
        EXPECT_EQ(ids(TestAwait::run(database->notes(QString::fromUtf8(query), 10))),
                  QList<QUuid>{lodz.id})
            << query;
    }
    // One letter too many finds nothing: the whole query has to occur in the text.
    EXPECT_TRUE(TestAwait::run(database->notes(QStringLiteral("lodzz"), 10)).isEmpty());
    // A blank query matches every note. The limit of 2 cuts through the tie, so the result also
    // shows that ties are ordered before the cut.
    EXPECT_EQ(ids(TestAwait::run(database->notes(QStringLiteral("   "), 2))),
              (QList<QUuid>{lodz.id, tieA.id}));
    EXPECT_TRUE(TestAwait::run(database->notes(QString(), 0)).isEmpty());
    EXPECT_EQ(TestAwait::run(database->noteIDs()), (QList<QUuid>{lodz.id, tieA.id, tieB.id}));
}

TEST_F(NoteStoreTest, ByIntervalAndByIDs)
{
    const NoteRecord atStart = note(QStringLiteral("s"), QString(), at(2));
    const NoteRecord atEnd = note(QStringLiteral("e"), QString(), at(4));
    const NoteRecord inside = note(QStringLiteral("i"), QString(), at(3));
    for (const auto &n : {atStart, atEnd, inside}) {
        TestAwait::run(database->createNote(n));
    }
    // The start of the interval belongs to it and the end does not, and the newest note comes
    // first.
    EXPECT_EQ(ids(TestAwait::run(database->notes(DateInterval{at(2), at(4)}, 10))),
              (QList<QUuid>{inside.id, atStart.id}));
    // The limit is applied after sorting, so the one note left is the newest in the interval.
    EXPECT_EQ(ids(TestAwait::run(database->notes(DateInterval{at(2), at(4)}, 1))),
              QList<QUuid>{inside.id});
    EXPECT_TRUE(TestAwait::run(database->notes(DateInterval{at(2), at(4)}, 0)).isEmpty());
    // Here the order asked for wins over the dates. The unknown id vanishes and the repeated one
    // is answered twice.
    EXPECT_EQ(ids(TestAwait::run(database->notes(
                  QList<QUuid>{atEnd.id, QUuid::createUuid(), atStart.id, atEnd.id}))),
              (QList<QUuid>{atEnd.id, atStart.id, atEnd.id}));
    EXPECT_TRUE(TestAwait::run(database->notes(QList<QUuid>{})).isEmpty());
}

TEST_F(NoteStoreTest, ModifyIndexesOnlyTitleOrBodyChanges)
{
    const NoteRecord n = note(QStringLiteral("Tytuł"), QStringLiteral("treść"), at(2));
    TestAwait::run(database->createNote(n));
    // Creating the note made an index call of its own, which would spoil the count of the first
    // case.
    index->take();

    const struct
    {
        const char *what;
        std::function<void(NoteRecord &)> edit;
        bool indexed;
    } cases[] = {
        {"aiMode", [](NoteRecord &r) { r.aiMode = QStringLiteral("m"); }, false},
        {"audio", [](NoteRecord &r) { r.audioFileName = QStringLiteral("a.m4a"); }, false},
        {"title", [](NoteRecord &r) { r.title = QStringLiteral("Nowy"); }, true},
        {"body", [](NoteRecord &r) { r.body += QStringLiteral("\n\nwięcej"); }, true},
        {"id and dates",
         [](NoteRecord &r) {
             // Even an invalid date is harmless in an edit: id and creation time are taken from
             // the stored row.
             r.id = QUuid::createUuid();
             r.createdAt = QDateTime();
         },
         false},
    };
    for (const auto &c : cases) {
        // The step forward separates this case's stamp from the last one, so an edit that skipped
        // stamping would show.
        clock.advance(5);
        const auto stored = TestAwait::run(database->modifyNote(n.id, c.edit));
        ASSERT_TRUE(stored) << c.what;
        EXPECT_EQ(stored->id, n.id);
        EXPECT_EQ(stored->createdAt, n.createdAt);
        EXPECT_EQ(stored->updatedAt, clock.now()) << c.what;
        // The returned record has to equal a fresh read, so callers can use it without asking
        // again.
        EXPECT_EQ(TestAwait::run(database->note(n.id)), stored);
        EXPECT_EQ(index->take().size(), c.indexed ? 1 : 0) << c.what;
    }
    // An unknown id must neither run the edit nor create a note.
    bool called = false;
    EXPECT_EQ(TestAwait::run(
                  database->modifyNote(QUuid::createUuid(), [&](NoteRecord &) { called = true; })),
              std::nullopt);
    EXPECT_FALSE(called);
}

TEST_F(NoteStoreTest, DeleteLeavesATombstoneAndReturnsTheAudio)
{
    NoteRecord voice = note(QString(), QStringLiteral("b"), at(2));
    voice.audioFileName = QStringLiteral("v.m4a");
    TestAwait::run(database->createNote(voice));
    index->take();
    // Notes are listed by the audio file they name, and the set holds just the one name stored
    // here.
    EXPECT_EQ(TestAwait::run(database->referencedNoteAudioFileNames()),
              QSet<QString>{QStringLiteral("v.m4a")});

    EXPECT_EQ(TestAwait::run(database->deleteNote(voice.id)), QStringLiteral("v.m4a"));
    // The second delete finds no row. It returns nothing and, as the counts below show, adds
    // neither a tombstone nor an index call.
    EXPECT_EQ(TestAwait::run(database->deleteNote(voice.id)), std::nullopt);
    EXPECT_EQ(countRows("SELECT count(*) FROM tombstones WHERE kind = 'note'"), 1);
    const auto calls = index->take();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(std::get<RecordingIndex::RemoveNote>(calls[0]).id, voice.id);
}

TEST_F(NoteStoreTest, OnlyUntouchedNotesAreDiscardedAsEmpty)
{
    NoteRecord withAudio = note(QStringLiteral(" "), QString(), at(2));
    // The title is blank and the body empty, so the audio name alone is what keeps this note.
    withAudio.audioFileName = QStringLiteral("a.m4a");
    const NoteRecord oneLetter = note(QString(), QStringLiteral("a"), at(2));
    const NoteRecord titled = note(QStringLiteral("T"), QString(), at(2));
    // White space in title and body counts as empty, line breaks and tabs included.
    const NoteRecord blank = note(QStringLiteral(" \n"), QStringLiteral("\n \t"), at(2));
    for (const auto &n : {withAudio, oneLetter, titled, blank}) {
        TestAwait::run(database->createNote(n));
    }
    index->take();
    EXPECT_FALSE(TestAwait::run(database->deleteNoteIfEmpty(withAudio.id)));
    EXPECT_FALSE(TestAwait::run(database->deleteNoteIfEmpty(oneLetter.id)));
    EXPECT_FALSE(TestAwait::run(database->deleteNoteIfEmpty(titled.id)));
    EXPECT_FALSE(TestAwait::run(database->deleteNoteIfEmpty(QUuid::createUuid())));
    // A refusal, for a note with content or an unknown id, must leave the index untouched.
    EXPECT_TRUE(index->take().isEmpty());
    EXPECT_TRUE(TestAwait::run(database->deleteNoteIfEmpty(blank.id)));
    EXPECT_EQ(TestAwait::run(database->note(blank.id)), std::nullopt);
    // Unlike deleteNote, discarding an empty note leaves no tombstone, though the index is still
    // told once.
    EXPECT_EQ(countRows("SELECT count(*) FROM tombstones"), 0);
    EXPECT_EQ(index->take().size(), 1);
}

} // namespace
