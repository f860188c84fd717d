/*
 * Checks how learning data is turned into JSON and back: which input is accepted, what defaults
 * fill the gaps and which bytes come out. The tests feed bytes to LearningData::decode, which
 * yields either the data or an error text, and compare the result or what encoded() writes from
 * it. A golden file fixes the exact format, and a table of broken inputs fixes that one bad record
 * makes the whole file unreadable. The last test covers the shortening of text for an observation.
 */
#include "Learning/LearningData.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// A file that cannot be opened adds a failure and yields no bytes; decode refuses those as well,
// so the golden test cannot pass on an empty comparison.
QByteArray golden()
{
    QFile file(QStringLiteral(VELMORA_FIXTURES "/Learning/learning-golden.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// For input that must be readable: an error text becomes a test failure, and default data is
// returned so that the caller can go on.
LearningData decoded(const QByteArray &bytes)
{
    auto result = LearningData::decode(bytes);
    if (auto *error = std::get_if<QString>(&result)) {
        ADD_FAILURE() << error->toStdString();
        return {};
    }
    return std::get<LearningData>(result);
}

bool readable(const QByteArray &bytes)
{
    return std::holds_alternative<LearningData>(LearningData::decode(bytes));
}

// One record in an otherwise empty file.
QByteArray withRecord(const char *list, const char *record)
{
    // For "learned" and a record R this gives {"learned": [R]}; the keys left out take their
    // defaults, so the record alone decides whether the bytes are readable.
    return QByteArray("{\"") + list + "\": [" + record + "]}";
}

} // namespace

TEST(LearningFile, GoldenFileRoundTripsByteForByte)
{
    const QByteArray bytes = golden();
    const LearningData data = decoded(bytes);
    EXPECT_EQ(data.version, 2);
    ASSERT_EQ(data.learned.size(), 2);
    EXPECT_EQ(data.learned[0].ruleID,
              QUuid(QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7")));
    EXPECT_FALSE(data.learned[1].ruleID.has_value());
    EXPECT_EQ(data.learned[1].pair.misheard, u8("może"));
    EXPECT_EQ(data.styleSamples[1].corrected, u8("http://x"));
    EXPECT_FALSE(data.observations[1].reason == std::nullopt);
    EXPECT_FALSE(data.observations[1].appBundleID.has_value());
    EXPECT_EQ(data.appStyles.size(), 2);
    // Equal bytes need the same key order, spacing and escaping as the file, and version 2 written
    // back as it was read.
    EXPECT_EQ(data.encoded(), bytes);
    EXPECT_EQ(decoded(data.encoded()), data);
}

TEST(LearningFile, EmptyObjectReadsAsEmptyAndWritesAllTenKeys)
{
    // An empty object is valid, unlike zero bytes, which the table of deviations below expects to
    // be refused.
    EXPECT_EQ(decoded("{}"), LearningData::empty());
    const QJsonObject written = QJsonDocument::fromJson(LearningData::empty().encoded()).object();
    EXPECT_EQ(written.keys(), (QStringList{"appStyles", "blocked", "candidates", "editStats",
                                           "learned", "observations", "samplesSinceDistill",
                                           "styleProfile", "styleSamples", "version"}));
    EXPECT_EQ(written.value("version").toInt(), 1);
}

TEST(LearningFile, NullsAndAbsentKeysTakeTheirDefaults)
{
    const LearningData data = decoded(
        R"({"version": null, "styleProfile": null, "learned": null, "appStyles": null,
            "unknown": [1, 2], "observations": [{"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA",
            "date": "2025-05-09T10:00:00Z", "source": "edit", "before": "a", "after": "b",
            "outcome": "skipped", "reason": null, "appBundleID": null, "extra": 5}]})");
    EXPECT_EQ(data.version, 1);
    EXPECT_TRUE(data.styleProfile.isEmpty());
    EXPECT_EQ(data.samplesSinceDistill, 0);
    ASSERT_EQ(data.observations.size(), 1);
    EXPECT_FALSE(data.observations[0].reason.has_value());
    // Empty optionals are left out rather than written as null, and keys the program does not know
    // are lost on the first save.
    const QByteArray written = data.encoded();
    EXPECT_FALSE(written.contains("reason"));
    EXPECT_FALSE(written.contains("appBundleID"));
    EXPECT_FALSE(written.contains("unknown"));
    EXPECT_FALSE(written.contains("extra"));
}

TEST(LearningFile, DeviationsMakeTheWholeFileUnreadable)
{
    const char *term = R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "pair": {"misheard": "a",
        "correct": "b"}, "source": "edit", "learnedAt": "2025-05-09T10:00:00Z",
        "addedToVocabulary": true, "reverts": 0})";
    // The complete record has to be accepted first; otherwise the variants below could be refused
    // for some other reason than the one they name.
    ASSERT_TRUE(readable(withRecord("learned", term)));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"zero bytes", ""},
        {"not JSON", "{\"version\": "},
        {"a list at the top", "[]"},
        {"term without reverts",
         withRecord("learned", R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "pair":
            {"misheard": "a", "correct": "b"}, "source": "edit", "learnedAt":
            "2025-05-09T10:00:00Z", "addedToVocabulary": true})")},
        {"reverts null",
         withRecord("learned", R"({"id": "0F8FAD5B-D9CB-469F-A165-70867728950E", "pair":
            {"misheard": "a", "correct": "b"}, "source": "edit", "learnedAt":
            "2025-05-09T10:00:00Z", "addedToVocabulary": true, "reverts": null})")},
        {"fractional count",
         withRecord("candidates", R"({"pair": {"misheard": "a", "correct": "b"}, "count": 1.5,
            "lastSeen": "2025-05-09T10:00:00Z"})")},
        {"text for a number", R"({"samplesSinceDistill": "3"})"},
        {"number for a text", R"({"styleProfile": 3})"},
        {"unknown outcome",
         withRecord("observations", R"({"id": "16FD2706-8BAF-433B-82EB-8C7FADA847DA", "date":
            "2025-05-09T10:00:00Z", "source": "edit", "before": "", "after": "", "outcome":
            "learned"})")},
        {"bad UUID",
         withRecord("learned", R"({"id": "nie-uuid", "pair": {"misheard": "a", "correct":
            "b"}, "source": "edit", "learnedAt": "2025-05-09T10:00:00Z", "addedToVocabulary":
            true, "reverts": 0})")},
        {"bad date",
         withRecord("styleSamples", R"({"delivered": "a", "corrected": "b", "date": "wczoraj"})")},
        {"appStyles value not text", R"({"appStyles": {"a": 1}})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readable(c.bytes));
    }
}

TEST(LearningFile, DatesAreWholeSecondsInUtc)
{
    LearningData data;
    data.editStats = {{QStringLiteral("2025-05-09"), 1, 0}};
    LearningCandidate candidate;
    candidate.pair = {QStringLiteral("a"), QStringLiteral("b")};
    candidate.count = 1;
    // Warsaw is two hours ahead of UTC in May, so 12:30:15.750 becomes 10:30:15Z. The 750 ms are
    // cut off, not rounded up to 16.
    candidate.lastSeen = QDateTime(QDate(2025, 5, 9), QTime(12, 30, 15, 750),
                                   QTimeZone(QByteArrayLiteral("Europe/Warsaw")));
    data.candidates = {candidate};
    const QByteArray bytes = data.encoded();
    EXPECT_TRUE(bytes.contains("\"2025-05-09T10:30:15Z\"")) << bytes.toStdString();
    const LearningData back = decoded(bytes);
    // Reading back loses the fraction, here 750 ms, so the times are compared within a second and
    // not for equality.
    EXPECT_LT(std::abs(back.candidates[0].lastSeen.msecsTo(candidate.lastSeen)), 1000);
}

TEST(LearningFile, ObservationsBeyondTheLimitAreKeptAsRead)
{
    QByteArray list = "{\"observations\": [";
    for (int i = 0; i < 45; ++i) {
        list += QByteArray(i ? "," : "") + R"({"id": ")" +
                QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1() +
                R"(", "date": "2025-05-09T10:00:00Z", "source": "edit", "before": "",
                    "after": "", "outcome": "hint"})";
    }
    list += "]}";
    // Decoding does not trim the list: 45 go in and 45 come out.
    EXPECT_EQ(decoded(list).observations.size(), 45);
}

TEST(LearningFile, FragmentJoinsLinesAndCutsAtEightyCharacters)
{
    // The ellipsis counts toward the limit: 81 letters become 79 and the ellipsis, 80 in all. A
    // run of line breaks becomes one space, while two spaces inside a line stay. The 80 emoji take
    // 160 UTF-16 units, so a limit on units would cut them.
    const QString eighty(80, QLatin1Char('a'));
    const struct
    {
        QString text;
        QString fragment;
    } cases[] = {
        {eighty, eighty},
        {eighty + QLatin1Char('b'), QString(79, QLatin1Char('a')) + QChar(0x2026)},
        {u8("jeden\ndwa\r\ntrzy"), u8("jeden dwa trzy")},
        {u8("jeden\n\n\u2028dwa"), u8("jeden dwa")},
        {u8("dwie  spacje"), u8("dwie  spacje")},
        {u8(" \n \n\t"), u8("")},
        {u8("\t tekst\u00a0"), u8("tekst")},
        // Characters, not code units: 80 emoji stay whole.
        {QString(u8("😀")).repeated(80), QString(u8("😀")).repeated(80)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(LearningObservation::fragment(c.text), c.fragment);
    }
}
