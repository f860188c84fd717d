/*
 * Covers the dictation history: saving, updating and deleting entries, searching and paging, the
 * dashboard figures and the CSV export. Entries live in one table, and a completed entry also adds
 * a row of usage statistics that later edits and deletions leave alone. That is why the dashboard
 * can differ from the entries still in the history. The tests build records with entry(), go
 * through database, and look at the raw rows where the interface would hide a detail.
 */
#include "DatabaseFixture.h"

#include "Data/DatabaseError.h"
#include "support/Await.h"

namespace {

class DictationStoreTest : public DatabaseTest
{
protected:
    DictationRecord entry(const QString &text, QDateTime createdAt, int words = 3)
    {
        DictationRecord r;
        r.text = text;
        r.createdAt = createdAt;
        r.wordCount = words;
        // Six seconds is 0.1 minutes, the figure that the day buckets in the dashboard test are
        // built from.
        r.audioDuration = 6;
        return r;
    }
    qint64 usageRows() { return countRows("SELECT count(*) FROM usage_stats"); }
};

TEST_F(DictationStoreTest, EveryFieldSurvivesSaveAndRead)
{
    // The fields get distinct values away from their defaults, so a column that is not written, or
    // is read into the wrong field, breaks the comparison below.
    DictationRecord full = entry(QStringLiteral("Zażółć gęślą jaźń"), at(4, 9, 30), 3);
    full.enhancedText = QStringLiteral("Zażółć gęślą jaźń.");
    full.status = DictationStatus::failed;
    full.errorMessage = QStringLiteral("timeout");
    full.source = DictationSource::file;
    full.audioDuration = 12.345;
    full.audioFileName = QStringLiteral("a.wav");
    full.language = QStringLiteral("pl");
    full.modelName = QStringLiteral("base");
    full.transcriptionMs = 812;
    full.enhancementModel = QStringLiteral("gpt");
    full.enhancementMs = 99;
    full.enhancementMode = QStringLiteral("Email");
    full.enhancementNote = QStringLiteral("note");
    TestAwait::run(database->save(full));

    EXPECT_EQ(TestAwait::run(database->record(full.id)), full);
    // An unknown id is an empty result here, whereas updating one throws.
    EXPECT_EQ(TestAwait::run(database->record(QUuid::createUuid())), std::nullopt);
    EXPECT_EQ(TestAwait::run(database->count()), 1);
    // Reopening the file in a later run finds the same entry.
    open();
    EXPECT_EQ(TestAwait::run(database->record(full.id)), full);
}

TEST_F(DictationStoreTest, UsageRowIsAddedOnceForCompletedEntriesAndNeverChanges)
{
    // A failed entry adds no usage row; the row comes later, when an update turns the entry into a
    // completed one.
    DictationRecord failed = entry(QStringLiteral("x"), at(4), 0);
    failed.status = DictationStatus::failed;
    TestAwait::run(database->save(failed));
    EXPECT_EQ(usageRows(), 0);

    DictationRecord completed = failed;
    completed.status = DictationStatus::completed;
    completed.wordCount = 7;
    TestAwait::run(database->update(completed));
    EXPECT_EQ(usageRows(), 1);

    // The usage row keeps the 7 words it was created with while the entry itself goes to 70.
    // Neither update() nor upsert() may add a second row or alter the first, or sessions would be
    // counted twice.
    completed.wordCount = 70;
    TestAwait::run(database->update(completed));
    TestAwait::run(database->upsert(completed));
    EXPECT_EQ(usageRows(), 1);
    const DashboardSnapshot stats = TestAwait::run(database->dashboard(7, at(4), Calendar{}));
    EXPECT_EQ(stats.words, 7);
    EXPECT_EQ(stats.sessions, 1);
    EXPECT_EQ(TestAwait::run(database->record(completed.id))->wordCount, 70);
}

TEST_F(DictationStoreTest, UpdatesOfAMissingEntryThrowNotFound)
{
    const DictationRecord ghost = entry(QStringLiteral("ghost"), at(4));
    // Both methods share a signature, so one loop can call them through a member pointer. A
    // unique_ptr has no ->* operator, hence the get().
    for (auto operation : {&Database::update, &Database::updateEnhancement}) {
        try {
            TestAwait::run((database.get()->*operation)(ghost));
            // Getting here means the call returned normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError &error) {
            EXPECT_EQ(error.id(), ghost.id);
            EXPECT_EQ(error.userMessage(), QStringLiteral("Nie znaleziono wpisu w historii."));
        }
    }
    // The failed updates must not have inserted the entry either.
    EXPECT_EQ(TestAwait::run(database->count()), 0);
    EXPECT_EQ(DatabaseError::notFound(ghost.id), DatabaseError::notFound(ghost.id));
    EXPECT_FALSE(DatabaseError::notFound(ghost.id) == DatabaseError::notFound(QUuid::createUuid()));
}

TEST_F(DictationStoreTest, ReplacingAndEnhancingStampTheRow)
{
    DictationRecord original = entry(QStringLiteral("raw"), at(4), 1);
    TestAwait::run(database->upsert(original));
    // Moving the clock makes the stamp of the next write differ from that of the insert.
    clock.advance(60);

    DictationRecord other = original;
    // The text and word count are changed as well, to show that updateEnhancement() ignores them:
    // expected takes over just the five enhancement fields.
    other.text = QStringLiteral("changed text");
    other.wordCount = 2;
    other.enhancedText = QStringLiteral("AI text");
    other.enhancementModel = QStringLiteral("m");
    other.enhancementMs = 5;
    other.enhancementMode = QStringLiteral("mode");
    other.enhancementNote = QStringLiteral("n");
    TestAwait::run(database->updateEnhancement(other));
    DictationRecord expected = original;
    expected.enhancedText = other.enhancedText;
    expected.enhancementModel = other.enhancementModel;
    expected.enhancementMs = other.enhancementMs;
    expected.enhancementMode = other.enhancementMode;
    expected.enhancementNote = other.enhancementNote;
    EXPECT_EQ(TestAwait::run(database->record(original.id)), expected);
    // The table holds a single row, so the query needs no condition.
    EXPECT_EQ(countRows("SELECT updatedAt FROM dictations"), clock.now().toMSecsSinceEpoch());

    // With an id that already exists, upsert() replaces the whole entry, text included, and the
    // count stays at 1.
    TestAwait::run(database->upsert(other));
    EXPECT_EQ(TestAwait::run(database->record(original.id)), other);
    EXPECT_EQ(TestAwait::run(database->count()), 1);
}

TEST_F(DictationStoreTest, DeletingLeavesTombstonesAndStatistics)
{
    DictationRecord withAudio = entry(QStringLiteral("a"), at(4));
    withAudio.audioFileName = QStringLiteral("a.wav");
    const DictationRecord without = entry(QStringLiteral("b"), at(4));
    TestAwait::run(database->save(withAudio));
    TestAwait::run(database->save(without));

    // An empty list and an unknown id are both accepted without an error, and neither leaves a
    // tombstone.
    EXPECT_TRUE(TestAwait::run(database->deleteDictations({})).isEmpty());
    EXPECT_TRUE(TestAwait::run(database->deleteDictations({QUuid::createUuid()})).isEmpty());
    EXPECT_EQ(countRows("SELECT count(*) FROM tombstones"), 0);

    // The result names the audio files of the deleted entries: the entry without audio adds
    // nothing, and the unknown id is passed over.
    EXPECT_EQ(
        TestAwait::run(database->deleteDictations({without.id, withAudio.id, QUuid::createUuid()})),
        QList<QString>{QStringLiteral("a.wav")});
    EXPECT_EQ(TestAwait::run(database->count()), 0);
    EXPECT_EQ(countRows("SELECT count(*) FROM tombstones WHERE kind = 'dictation'"), 2);
    // Both sessions still count, because the usage rows outlive the entries.
    EXPECT_EQ(TestAwait::run(database->dashboard(7, at(4), Calendar{})).sessions, 2);
}

TEST_F(DictationStoreTest, ClearingAudioSparesTheBoundaryAndLaterEntries)
{
    DictationRecord older = entry(QStringLiteral("old"), at(3));
    older.audioFileName = QStringLiteral("old.wav");
    DictationRecord boundary = entry(QStringLiteral("edge"), at(4));
    boundary.audioFileName = QStringLiteral("edge.wav");
    TestAwait::run(database->save(older));
    TestAwait::run(database->save(boundary));
    EXPECT_EQ(TestAwait::run(database->referencedAudioFileNames()),
              (QSet<QString>{QStringLiteral("old.wav"), QStringLiteral("edge.wav")}));

    // The limit equals the older entry's own time, and still nothing is cleared: only entries
    // strictly before it lose their audio.
    EXPECT_TRUE(TestAwait::run(database->clearAudio(at(3))).isEmpty());
    clock.advance(10);
    EXPECT_EQ(TestAwait::run(database->clearAudio(at(4))),
              QList<QString>{QStringLiteral("old.wav")});
    // The entry stays in the history with its text and loses just the file name.
    EXPECT_EQ(TestAwait::run(database->record(older.id))->audioFileName, std::nullopt);
    EXPECT_EQ(TestAwait::run(database->record(older.id))->text, QStringLiteral("old"));
    EXPECT_EQ(TestAwait::run(database->record(boundary.id))->audioFileName,
              QStringLiteral("edge.wav"));
    EXPECT_EQ(countRows("SELECT count(*) FROM dictations WHERE updatedAt > createdAt"), 1);
}

TEST_F(DictationStoreTest, LastCompletedTextPrefersEvenAnEmptyEnhancedText)
{
    EXPECT_EQ(TestAwait::run(database->lastCompletedText()), std::nullopt);
    DictationRecord older = entry(QStringLiteral("older"), at(3));
    DictationRecord newest = entry(QStringLiteral("raw"), at(4));
    // This sets an enhanced text that is present but empty, which differs from having none: the
    // result must be the empty string and not "raw".
    newest.enhancedText = QString();
    DictationRecord failed = entry(QStringLiteral("failed"), at(5));
    failed.status = DictationStatus::failed;
    TestAwait::run(database->save(older));
    TestAwait::run(database->save(failed));
    // The failed entry is the newest by date, yet it is passed over for the older completed one.
    EXPECT_EQ(TestAwait::run(database->lastCompletedText()), QStringLiteral("older"));
    TestAwait::run(database->save(newest));
    EXPECT_EQ(TestAwait::run(database->lastCompletedText()), QString());
}

TEST_F(DictationStoreTest, HistorySearchFoldsTrimsAndOrders)
{
    const DictationRecord goose = entry(QStringLiteral("Gęś na stole"), at(2));
    DictationRecord enhancedOnly = entry(QStringLiteral("nic"), at(3));
    enhancedOnly.enhancedText = QStringLiteral("GĘSTY las");
    const DictationRecord other = entry(QStringLiteral("kot"), at(4));
    for (const auto &r : {goose, enhancedOnly, other}) {
        TestAwait::run(database->save(r));
    }
    const auto ids = [](const QList<DictationRecord> &records) {
        QList<QUuid> result;
        for (const auto &r : records) {
            result.append(r.id);
        }
        return result;
    };
    // The query is trimmed to "ges" and compared without case or Polish diacritics, so it finds
    // "Gęś" in a text and "GĘSTY" in an enhanced text. The newer entry comes first.
    EXPECT_EQ(ids(TestAwait::run(database->history(QStringLiteral("  ges \n"), 10))),
              (QList<QUuid>{enhancedOnly.id, goose.id}));
    EXPECT_EQ(ids(TestAwait::run(database->history(QStringLiteral("kot"), 10))),
              QList<QUuid>{other.id});
    // A query of nothing but white space is the same as no query and returns the whole history.
    EXPECT_EQ(ids(TestAwait::run(database->history(QStringLiteral(" \n "), 10))),
              (QList<QUuid>{other.id, enhancedOnly.id, goose.id}));
    // Only the ends are trimmed. The two spaces inside the query stay, so "na stole" with one
    // space does not match.
    EXPECT_TRUE(TestAwait::run(database->history(QStringLiteral("na  stole"), 10)).isEmpty());
}

TEST_F(DictationStoreTest, HistoryLimitIsNeverBelowFiftyAndTiesGoByID)
{
    // All entries share one time and go in from the highest id to the lowest, so an order left to
    // insertion would come out reversed.
    for (int i = 130; i >= 1; --i) {
        DictationRecord r = entry(QStringLiteral("same"), at(4));
        r.id = fixedID(i);
        TestAwait::run(database->save(r));
    }
    // Limits under 50 are raised to 50, 120 is taken as given, and 500 yields the 130 entries that
    // exist.
    const struct
    {
        int limit;
        qsizetype fetched;
    } cases[] = {{0, 50}, {10, 50}, {50, 50}, {120, 120}, {500, 130}};
    for (const auto &c : cases) {
        const QList<DictationRecord> page = TestAwait::run(database->history(QString(), c.limit));
        ASSERT_EQ(page.size(), c.fetched) << c.limit;
        EXPECT_EQ(page.front().id, fixedID(1));
        // With ids from 1 upward, a page of 50 must end at id 50, which shows that no entry was
        // skipped.
        EXPECT_EQ(page.back().id, fixedID(int(c.fetched)));
    }
}

TEST_F(DictationStoreTest, StoredStatusAndSourceReadLeniently)
{
    const DictationRecord r = entry(QStringLiteral("x"), at(4));
    TestAwait::run(database->save(r));
    // A status that is not recognised reads as completed and such a source as dictation. Matching
    // is exact, so "FILE" is not taken for file.
    const struct
    {
        const char *status;
        const char *source;
        DictationStatus readStatus;
        DictationSource readSource;
    } cases[] = {
        {"failed", "file", DictationStatus::failed, DictationSource::file},
        {"completed", "imported", DictationStatus::completed, DictationSource::imported},
        {"paused", "", DictationStatus::completed, DictationSource::dictation},
        {"", "FILE", DictationStatus::completed, DictationSource::dictation},
    };
    for (const auto &c : cases) {
        auto raw = peek();
        // These values have to be planted with raw SQL, since the record's enums cannot hold them.
        // There is one row, so no condition is needed.
        Sql::Statement set(*raw, "UPDATE dictations SET status = ?1, source = ?2");
        set.bind(1, QString::fromUtf8(c.status)).bind(2, QString::fromUtf8(c.source)).run();
        const auto read = TestAwait::run(database->record(r.id));
        EXPECT_EQ(read->status, c.readStatus) << c.status;
        EXPECT_EQ(read->source, c.readSource) << c.source;
    }
}

TEST_F(DictationStoreTest, DashboardTotals)
{
    const Calendar utc{QTimeZone::utc(), Qt::Monday};
    DashboardSnapshot empty = TestAwait::run(database->dashboard(14, at(5), utc));
    EXPECT_EQ(empty.sessions, 0);
    // With no recorded time there is no speed to give, so the value is absent and not zero.
    EXPECT_EQ(empty.wpm, std::nullopt);
    EXPECT_EQ(empty.timeSavedSeconds, 0);
    EXPECT_EQ(empty.streakDays, 0);
    // Days without entries are still listed, and the last one is today, dated at midnight.
    ASSERT_EQ(empty.days.size(), 14);
    EXPECT_EQ(empty.days.back().date, at(5, 0));

    // 700 words in 120 seconds are 350 a minute. The 1080 seconds saved plus the 120 spoken make
    // 1200, so typing is reckoned at 35 words a minute. Ten words would take about 17 seconds to
    // type, less than the 60 spoken, and the saving stops at 0 instead of going negative.
    const struct
    {
        int words;
        double seconds;
        double wpm;
        double saved;
    } cases[] = {{700, 120, 350, 1080}, {10, 60, 10, 0}};
    for (const auto &c : cases) {
        // Each case gets its own store, since the totals would otherwise add up.
        const auto store = std::make_unique<Database>(Store::makeInMemoryContainer());
        DictationRecord r = entry(QStringLiteral("x"), at(5), c.words);
        r.audioDuration = c.seconds;
        TestAwait::run(store->save(r));
        const DashboardSnapshot s = TestAwait::run(store->dashboard(7, at(5), utc));
        EXPECT_EQ(s.words, c.words);
        EXPECT_DOUBLE_EQ(*s.wpm, c.wpm);
        EXPECT_EQ(s.keystrokesSaved, c.words * 5);
        EXPECT_DOUBLE_EQ(s.timeSavedSeconds, c.saved);
    }
}

TEST_F(DictationStoreTest, DashboardBucketsDaysWeeksAndStreak)
{
    const Calendar utc{QTimeZone::utc(), Qt::Monday};
    // 2025-03-05 is a Wednesday; entries on the 3rd and 4th, none yet today.
    for (const QDateTime &when : {at(3, 8), at(4, 23, 59), at(4, 0), at(1, 10)}) {
        // Ten words in six seconds per entry, so a day's bucket is a simple multiple of its
        // entries.
        TestAwait::run(database->save(entry(QStringLiteral("x"), when, 10)));
    }
    const DashboardSnapshot s = TestAwait::run(database->dashboard(3, at(5, 7), utc));
    ASSERT_EQ(s.days.size(), 3);
    // One entry on the 3rd gives 10 words and 0.1 minutes; the two on the 4th, at midnight and at
    // 23:59, fall in the same day and give 20 and 0.2.
    EXPECT_EQ(s.days[0], (DayBucket{at(3, 0), 10, 0.1, 1}));
    EXPECT_EQ(s.days[1], (DayBucket{at(4, 0), 20, 0.2, 2}));
    EXPECT_EQ(s.days[2], (DayBucket{at(5, 0), 0, 0, 0}));
    // A day that is still empty does not break the streak. Counting goes back over the 4th and 3rd
    // and stops at the empty 2nd, so the entry on the 1st is not included.
    EXPECT_EQ(s.streakDays, 2);
    // From Monday four weeks back (3 Feb) through Wednesday 5 March.
    ASSERT_EQ(s.activity.size(), 31);
    // From 3 to 28 February there are 26 days, and 5 more in March make the 31.
    EXPECT_EQ(s.activity.front().date, QDateTime(QDate(2025, 2, 3), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(s.activity.back().date, at(5, 0));
    // No entries give a streak of 0, and a request for zero days gives an empty list.
    EXPECT_EQ(Stats::streak({}, at(5), utc), 0);
    EXPECT_TRUE(Stats::dayBuckets({}, 0, at(5), utc).isEmpty());
}

TEST_F(DictationStoreTest, CsvExportOrdersNewestFirstThenGreaterID)
{
    // This entry and the next share a time, so their order rests on the id. The greater id comes
    // first here, the reverse of the history's order.
    DictationRecord a = entry(QStringLiteral("plain"), at(4, 9, 5));
    a.id = fixedID(1);
    a.modelName = QStringLiteral("scribe_v2");
    // Quotes, a comma and a line break in one text: the field has to be wrapped in quotes and its
    // inner quotes doubled.
    DictationRecord b = entry(QStringLiteral("say \"hi\", then\nbye"), at(4, 9, 5));
    b.id = fixedID(2);
    b.audioDuration = 0;
    b.status = DictationStatus::failed;
    DictationRecord c = entry(QString(), at(3));
    c.id = fixedID(3);
    // Durations are written with one decimal, so 12.345 becomes 12.3 and zero becomes 0.0.
    c.audioDuration = 12.345;
    c.modelName = QStringLiteral("base");
    for (const auto &r : {a, b, c}) {
        TestAwait::run(database->save(r));
    }
    // An empty list of ids exports the header alone, not the whole history. The text starts with a
    // byte order mark.
    EXPECT_EQ(TestAwait::run(database->csv({})),
              QStringLiteral("\uFEFFid,createdAt,duration,text,enhancedText,model,status\n"));
    // The model scribe_v2 appears under the label "Chmura", while base is written as it is stored
    // and an absent model leaves the field empty.
    const QString expected = QStringLiteral(
        "\uFEFFid,createdAt,duration,text,enhancedText,model,status\n"
        "00000000-0000-4000-8000-000000000002,2025-03-04T09:05:00Z,0.0,"
        "\"say \"\"hi\"\", then\nbye\",,,failed\n"
        "00000000-0000-4000-8000-000000000001,2025-03-04T09:05:00Z,6.0,plain,,Chmura,completed\n"
        "00000000-0000-4000-8000-000000000003,2025-03-03T12:00:00Z,12.3,,,base,completed\n");
    // The ids are passed in a mixed order to show that the export sorts for itself.
    EXPECT_EQ(TestAwait::run(database->csv({c.id, a.id, b.id})), expected);
}

} // namespace
