/*
 * Checks how dictations leave the store, both as a CSV document and as search results. One test
 * compares a whole export with a fixture file, and another takes the escaping and formula rules
 * one by one through the CSV functions. The search tests save entries and query them through the
 * database, so text matching, order and row limits are tested together. The ids carry small
 * numbers, which lets expected results be written as plain integers.
 */
#include "DatabaseFixture.h"

#include "Data/CSV.h"
#include "Data/HistorySearch.h"
#include "support/Await.h"

#include <QDir>

namespace {

class HistoryExportTest : public DatabaseTest
{
protected:
    DictationRecord record(int n, QDateTime createdAt, double duration, QString text,
                           std::optional<QString> enhanced, std::optional<QString> model,
                           DictationStatus status = DictationStatus::completed)
    {
        DictationRecord r;
        r.id = fixedID(n);
        r.createdAt = std::move(createdAt);
        r.audioDuration = duration;
        r.text = std::move(text);
        r.enhancedText = std::move(enhanced);
        r.modelName = std::move(model);
        r.status = status;
        return r;
    }
};

// The fixture holds every rule at once: byte order mark, header, LF endings,
// quoting of commas, quotes and line breaks (CR LF too), "%.1f" durations, UTC
// seconds, the cloud model's label, formula-looking texts, a failed entry, and
// newest first with equal instants by greater id.
TEST_F(HistoryExportTest, DocumentMatchesTheFixtureByteForByte)
{
    const QDateTime warsaw(QDate(2025, 3, 4), QTime(10, 5, 7), QTimeZone("Europe/Warsaw"));
    // Records 1 and 2 share one instant, since 10:05:07 in Warsaw in March is 09:05:07 UTC, so
    // only their ids can order them. The durations test rounding to one decimal: 59.96 becomes
    // 60.0. Record 3 also has 750 milliseconds, which the whole seconds in the export do not show.
    const DictationRecord records[] = {
        record(1, at(4, 9, 5).addSecs(7), 12.345, QStringLiteral("Hello, \"world\""), std::nullopt,
               QStringLiteral("scribe_v2")),
        record(2, warsaw, 0, QStringLiteral("line one\nline two"),
               QStringLiteral("Zażółć gęślą jaźń"), QStringLiteral("ggml-large-v3-turbo")),
        record(3, QDateTime(QDate(2025, 3, 5), QTime(23, 59, 59, 750), Qt::UTC), 59.96,
               QStringLiteral("=SUM(A1:A2)"), QStringLiteral("-5 zł"), std::nullopt),
        record(4, at(3, 8), 1.0, QString(), std::nullopt, std::nullopt, DictationStatus::failed),
        record(5, at(2, 0), 2.5, QStringLiteral("+48 600\r\n100"), QStringLiteral("@team"),
               QStringLiteral("local")),
    };
    // The ids are passed in saving order, 1 to 5, which is not the order by date, so the export
    // has to sort by itself.
    QList<QUuid> ids;
    for (const DictationRecord &r : records) {
        TestAwait::run(database->save(r));
        ids.append(r.id);
    }

    const QByteArray expected = TestSupport::readFile(QStringLiteral(VELMORA_FIXTURES) +
                                                      QStringLiteral("/Data/history-export.csv"));
    // Stops the test if the fixture has no content, so the comparison below always has something
    // to compare with.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(TestAwait::run(database->csv(ids)).toUtf8(), expected);
}

TEST_F(HistoryExportTest, FieldRules)
{
    // An export without records still has the byte order mark and the header line.
    EXPECT_EQ(CSV::document({}).toUtf8(),
              QByteArray("\xEF\xBB\xBFid,createdAt,duration,text,enhancedText,model,status\n"));

    // Only a field with a comma, quote or line break is wrapped in quotes, and quotes inside it
    // are doubled. A lone carriage return is enough to need wrapping.
    const struct
    {
        const char *in;
        const char *out;
    } escapes[] = {
        {"", ""},
        {"plain words", "plain words"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"cr\ronly", "\"cr\ronly\""},
    };
    for (const auto &c : escapes) {
        EXPECT_EQ(CSV::escape(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }

    // Only the very first character decides. "=1+1" gets an apostrophe in front, while "a=1", "
    // =1" with its leading space and "'=1" stay as they are.
    const struct
    {
        const char *in;
        const char *out;
    } formulas[] = {
        {"=1+1", "'=1+1"}, {"+1", "'+1"}, {"-1", "'-1"},  {"@x", "'@x"},
        {"a=1", "a=1"},    {"", ""},      {" =1", " =1"}, {"'=1", "'=1"},
    };
    for (const auto &c : formulas) {
        EXPECT_EQ(CSV::neutralized(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }

    DictationRecord other =
        record(7, at(1), 0, QString(), std::nullopt, QStringLiteral("scribe_v1"));
    // Index 5 is the model column of the header above. This model name is written unchanged.
    EXPECT_EQ(CSV::fields(other)[5], QStringLiteral("scribe_v1"));
}

TEST_F(HistoryExportTest, SearchContainmentOnPolishText)
{
    const char *texts[] = {"Gęś na stole", "Łódź i ZAŻÓŁĆ", "krótki tekst", "Spotkanie w środę"};
    for (int n = 0; n < 4; ++n) {
        DictationRecord r =
            record(n + 1, at(10 + n), 1, QString::fromUtf8(texts[n]), std::nullopt, std::nullopt);
        // Only entry 3 has AI text, and its raw text shares no query word with it, so a hit on
        // "gesla" proves that the AI text is searched too.
        if (n == 2) {
            r.enhancedText = QStringLiteral("Zażółć gęślą jaźń");
        }
        TestAwait::run(database->save(r));
    }

    // Letter case and Polish diacritics are ignored, so "lodz" finds "Łódź". The signs "%" and "_"
    // are ordinary characters and not wildcards, hence no hits. A blank query returns everything.
    const struct
    {
        const char *query;
        QList<int> hits; // newest first
    } cases[] = {
        // Trimmed; "gęślą" in the AI text of entry 3 holds it too.
        {"  ges \n", {3, 1}},
        {"GĘŚ NA", {1}},
        {"lodz", {2}},
        // Entry 3 by its AI text alone.
        {"zazolc", {3, 2}},
        {"gesla", {3}},
        // White space inside the query must match.
        {"na  stole", {}},
        // One substring, not words.
        {"stole gęś", {}},
        {"środę", {4}},
        {"srode", {4}},
        {"%", {}},
        {"_", {}},
        {" \n\t", {4, 3, 2, 1}},
    };
    for (const auto &c : cases) {
        QList<int> found;
        for (const DictationRecord &r :
             TestAwait::run(database->history(QString::fromUtf8(c.query), 10))) {
            // The last two digits of the id give back the entry number, which suffices for four
            // entries.
            found.append(int(r.id.toString(QUuid::WithoutBraces).right(2).toInt()));
        }
        EXPECT_EQ(found, c.hits) << c.query;
    }
}

TEST_F(HistoryExportTest, SearchOrderAndLimit)
{
    for (int n = 0; n < 130; ++n) {
        // Pairs created at the same instant.
        TestAwait::run(database->save(record(n + 1, at(1).addSecs(n / 2), 1, QStringLiteral("x"),
                                             std::nullopt, std::nullopt)));
    }
    // Limits below 50 are raised to 50, so 0 and 10 give 50 rows, while 120 is kept. The 130
    // entries are enough to fill the largest request.
    const struct
    {
        int limit;
        qsizetype rows;
    } limits[] = {{0, 50}, {10, 50}, {50, 50}, {120, 120}};
    for (const auto &c : limits) {
        EXPECT_EQ(TestAwait::run(database->history(QString(), c.limit)).size(), c.rows) << c.limit;
        EXPECT_EQ(HistorySearch::descriptor(QStringLiteral(" "), c.limit).limit, c.rows);
    }
    const QList<DictationRecord> newest = TestAwait::run(database->history(QString(), 2));
    ASSERT_GE(newest.size(), 2);
    EXPECT_EQ(newest[0].id, fixedID(129));
    EXPECT_EQ(newest[1].id, fixedID(130));
    // A blank query yields no condition at all, which is why such a search lists every entry up to
    // the limit.
    EXPECT_EQ(HistorySearch::predicate(QStringLiteral(" \n")), std::nullopt);
}

} // namespace
