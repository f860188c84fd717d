/*
 * Follows transcript correction from segments to a model request and back. Segments are cut into
 * batches, and each batch is written as numbered lines with the meeting title and a glossary,
 * along with a token limit based on its length. The reply is parsed by line number, and changes()
 * accepts only corrections close enough to the old text, giving their words new times through
 * retimed(). Numbers are positions within one batch, so a reply has to be applied to the very
 * batch it was asked for.
 */
#include "Meetings/AI/MeetingCorrectionPrompt.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

namespace P = MeetingCorrectionPrompt;

MeetingSegmentRecord segment(const QString &text, double start = 0, bool echo = false)
{
    MeetingSegmentRecord s;
    s.text = text;
    s.start = start;
    s.end = start + 1;
    s.isEcho = echo;
    return s;
}

// Starts rise by one second, so sorting by start leaves the list as built.
QList<MeetingSegmentRecord> repeated(qsizetype count, qsizetype characters)
{
    QList<MeetingSegmentRecord> result;
    for (qsizetype i = 0; i < count; ++i) {
        result.append(segment(QString(characters, QLatin1Char('a')), double(i)));
    }
    return result;
}

QList<qsizetype> sizes(const QList<P::Batch> &batches)
{
    QList<qsizetype> result;
    for (const P::Batch &batch : batches) {
        result.append(batch.size());
    }
    return result;
}

QString fixture(const char *name)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES "/Meetings/") + QString::fromLatin1(name));
    // A non-fatal check, since the fatal kind cannot be used in a function that returns a value.
    // If the file does not open, the text comes back empty and the comparison in the test fails as
    // well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

TEST(MeetingCorrectionBatches, CutBySegmentsAndCharacters)
{
    struct Case
    {
        const char *name;
        QList<MeetingSegmentRecord> segments;
        QList<qsizetype> expected;
    };
    // A batch closes at 80 segments or 7000 characters, whichever comes first: 4000 + 4000 is too
    // much, 3500 + 3500 just fits. A segment over the limit is neither cut nor dropped but gets a
    // batch to itself, and its neighbours are not joined across it, which keeps the order. If no
    // segment is kept, the result is no batches rather than one empty batch.
    const QList<Case> cases{
        {"80 short segments fill one batch", repeated(80, 5), {80}},
        {"the 81st starts another", repeated(81, 5), {80, 1}},
        {"4000 + 4000 characters split", repeated(2, 4000), {1, 1}},
        {"7000 characters exactly fit", repeated(2, 3500), {2}},
        {"9000 characters alone", repeated(1, 9000), {1}},
        {"a long one between short ones",
         {segment("a", 0), segment(QString(9000, 'b'), 1), segment("c", 2)},
         {1, 1, 1}},
        {"echo and blank segments left out",
         {segment("a", 0), segment("echo", 1, true), segment(" \n\t", 2)},
         {1}},
        {"nothing kept", {segment("  ", 0), segment("echo", 1, true)}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sizes(P::batches(c.segments)), c.expected);
    }
}

TEST(MeetingCorrectionBatches, OrderByStartStableAndTextsUntrimmed)
{
    // a1 and a2 share a start and must keep their input order. The blanks round b survive, because
    // a text is checked for being blank but not trimmed.
    const auto batches =
        P::batches({segment(" b ", 2), segment("a1", 1), segment("a2", 1), segment("z", 0)});
    ASSERT_EQ(batches.size(), 1);
    QStringList texts;
    for (const auto &s : batches[0]) {
        texts.append(s.text);
    }
    EXPECT_EQ(texts, (QStringList{"z", "a1", "a2", " b "}));
}

TEST(MeetingCorrectionBatches, CharactersAreWhatAReaderSees)
{
    // 3500 flags of two code points each (four UTF-16 units) are 3500 characters.
    const QString flags = QString::fromUtf8("🇵🇱").repeated(3500);
    EXPECT_EQ(sizes(P::batches({segment(flags, 0), segment(flags, 1)})), (QList<qsizetype>{2}));
}

TEST(MeetingCorrectionMaxTokens, FollowsTheLineSum)
{
    struct Case
    {
        qsizetype sum;
        int expected;
    };
    // One segment of (sum - 6) characters.
    for (const Case &c : {Case{1199, 1000}, Case{1200, 1000}, Case{2000, 1400}, Case{15200, 8000},
                          Case{40000, 8000}}) {
        SCOPED_TRACE(c.sum);
        // The expected values fit half the sum plus 400, held between 1000 and 8000: 2000 gives
        // 1000 + 400 = 1400, and 15200 gives 7600 + 400 = 8000, just at the cap. At 1199 the
        // result falls below 1000 and is raised to it.
        EXPECT_EQ(P::maxTokens({segment(QString(c.sum - 6, 'x'))}), c.expected);
    }
    EXPECT_EQ(P::maxTokens({}), 1000);
    // Two lines: (1000 + 6) + (1000 + 6) = 2012.
    EXPECT_EQ(P::maxTokens({segment(QString(1000, 'x')), segment(QString(1000, 'y'))}), 1406);
}

TEST(MeetingCorrectionMessage, MatchesTheFixture)
{
    // The input mixes a padded term, two blank entries and 249 numbered terms, which makes 250
    // usable ones. The batch adds a line break inside a text and blanks round another, both of
    // which matter in a format of one line per segment.
    QStringList glossary{QStringLiteral("  Kubernetes "), QString(), QStringLiteral(" \t")};
    for (int i = 1; i <= 249; ++i) {
        glossary.append(QStringLiteral("t%1").arg(i));
    }
    const P::Batch batch{segment(QStringLiteral("pierwsza linia\ndruga część"), 1),
                         segment(QStringLiteral(" Ala ma kota "), 2)};
    EXPECT_EQ(P::user(QStringLiteral("Przegląd: Q3\u00a0plan"), glossary, batch),
              fixture("correction-message.txt"));
}

TEST(MeetingCorrectionMessage, BlankGlossaryLeavesItsPartOut)
{
    // A line break inside a segment becomes one blank, also for \r\n. Otherwise the rest of the
    // text would land on a line without a number. Numbering starts at 1.
    EXPECT_EQ(P::user(QStringLiteral("T"), {QStringLiteral(" "), QString()},
                      {segment("a"), segment("b\r\nc")}),
              QStringLiteral("Tytuł spotkania: T\n\nTranskrypt:\n1|a\n2|b c"));
}

TEST(MeetingCorrectionParse, TakesTheFirstUsableLinePerNumber)
{
    // Blanks round the number and the text are dropped, and a sign is allowed. A later line for 3
    // is ignored, but an empty one for 6 does not use up the number, so the next line for 6
    // counts. Only the first bar separates, so szósta keeps its own. U+2028 ends a line too, and a
    // number too large for qint64 is skipped rather than wrapped.
    const QString reply = QStringLiteral("  3 |  trzecia  \n"
                                         "+4|czwarta\n"
                                         "5.|kropka\n"
                                         "a|litera\n"
                                         "bez kreski\n"
                                         "3|drugi raz\n"
                                         "6|\n"
                                         "6|  szósta | z kreską\r\n"
                                         "\n"
                                         "-2|ujemna\u2028"
                                         "99999999999999999999|za duża\n"
                                         "\t7\t|\tsiódma\t");
    const QMap<qint64, QString> expected{{3, QStringLiteral("trzecia")},
                                         {4, QStringLiteral("czwarta")},
                                         {6, QStringLiteral("szósta | z kreską")},
                                         {-2, QStringLiteral("ujemna")},
                                         {7, QStringLiteral("siódma")}};
    EXPECT_EQ(P::parse(reply), expected);
}

QString wordsOf(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i) {
        // The remainder keeps every word at two characters, so length grows evenly with the count.
        words.append(QStringLiteral("w%1").arg(i % 10));
    }
    return words.join(' ');
}

TEST(MeetingCorrectionChanges, WordCountAndLengthRulesAtTheirEdges)
{
    struct Case
    {
        const char *name;
        QString before;
        QString after;
        bool accepted;
    };
    // The word cases fit a tolerance of two words or a quarter of the old count, whichever is
    // larger: 20 words allow 5, while 5 and 8 words allow 2. The length cases fit 12 characters or
    // 40 percent: 10 characters may grow by 12, 100 may shrink by 40, and 20 to 33 is 13 and too
    // much. The rejected word cases stay within the length tolerance, so they test the word rule
    // alone. Text that differs only in Unicode composition is no change.
    const QList<Case> cases{
        {"5 words to 3", wordsOf(5), wordsOf(3), true},
        {"5 words to 2", wordsOf(5), wordsOf(2), false},
        {"5 words to 7", wordsOf(5), wordsOf(7), true},
        {"5 words to 8", wordsOf(5), wordsOf(8), false},
        {"8 words to 6", wordsOf(8), wordsOf(6), true},
        {"8 words to 5", wordsOf(8), wordsOf(5), false},
        {"8 words to 10", wordsOf(8), wordsOf(10), true},
        {"20 words to 15", wordsOf(20), wordsOf(15), true},
        {"20 words to 14", wordsOf(20), wordsOf(14), false},
        {"20 words to 25", wordsOf(20), wordsOf(25), true},
        {"20 words to 26", wordsOf(20), wordsOf(26), false},
        {"10 characters grow by 12", "abcdefghij", "abcdefghijklmnopqrstuv", true},
        {"10 characters grow by 13", "abcdefghij", "abcdefghijklmnopqrstuvw", false},
        {"100 characters shrink by 40", QString(100, 'a'), QString(60, 'b'), true},
        {"100 characters shrink by 41", QString(100, 'a'), QString(59, 'b'), false},
        {"20 characters grow to 33", QString(20, 'a'), QString(33, 'b'), false},
        {"same text", "Ala ma kota", "Ala ma kota", false},
        {"canonically equal text", "zażółć", QString::fromUtf8("zaz\u0307o\u0301\u0142c\u0301"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const P::Batch batch{segment(c.before)};
        const auto changed = P::changes(batch, QStringLiteral("1|") + c.after);
        EXPECT_EQ(changed.size(), c.accepted ? 1 : 0);
    }
}

TEST(MeetingCorrectionChanges, CopiesOnlyAcceptedSegmentsWithTheFirstOriginal)
{
    MeetingSegmentRecord first = segment(QStringLiteral("Ala ma kota"), 1);
    first.speaker = QStringLiteral("2");
    first.words = {{"Ala", 1.0, 1.2}, {"ma", 1.3, 1.4}, {"kota", 1.5, 1.9}};
    MeetingSegmentRecord second = segment(QStringLiteral("to jest drugie"), 2);
    second.originalText = QStringLiteral("to było pierwsze");
    MeetingSegmentRecord third = segment(QStringLiteral("trzecie zostaje"), 3);
    const auto changed = P::changes({first, second, third},
                                    QStringLiteral("1|Ala ma psa\n2|to jest drugi\n4|spoza"));
    ASSERT_EQ(changed.size(), 2);
    MeetingSegmentRecord expectedFirst = first;
    expectedFirst.text = QStringLiteral("Ala ma psa");
    expectedFirst.originalText = QStringLiteral("Ala ma kota");
    // The word count is unchanged, so each new word takes over the times of the old one in its
    // place: psa gets 1.5 to 1.9 from kota.
    expectedFirst.words = {{"Ala", 1.0, 1.2}, {"ma", 1.3, 1.4}, {"psa", 1.5, 1.9}};
    EXPECT_EQ(changed[0], expectedFirst);
    // An original text already present is kept. Overwriting it with the current text would lose
    // the first wording after a second correction.
    EXPECT_EQ(changed[1].originalText, QStringLiteral("to było pierwsze"));
    EXPECT_EQ(changed[1].text, QStringLiteral("to jest drugi"));
}

TEST(MeetingCorrectionRetimed, SharesTheSpanByLengthWhenTheCountChanges)
{
    MeetingSegmentRecord timed = segment(QStringLiteral("x y"), 10);
    // The span runs from the first word's start to the last word's end, 10 to 14, and the pause
    // between the words is not kept. Four seconds over the four letters of "ab c d" make one
    // second each, so ab gets 10 to 12.
    timed.words = {{"x", 10.0, 10.5}, {"y", 11.0, 14.0}};
    const auto words = P::retimed(timed, QStringLiteral("ab c d"));
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[0], (MeetingWord{"ab", 10.0, 12.0}));
    EXPECT_EQ(words[1], (MeetingWord{"c", 12.0, 13.0}));
    EXPECT_EQ(words[2], (MeetingWord{"d", 13.0, 14.0}));

    MeetingSegmentRecord untimed = segment(QStringLiteral("x"), 4);
    // Without timed words the span comes from the segment itself, here 4 to 6.
    untimed.end = 6;
    EXPECT_EQ(P::retimed(untimed, QStringLiteral("a b")),
              (QList<MeetingWord>{{"a", 4.0, 5.0}, {"b", 5.0, 6.0}}));

    MeetingSegmentRecord backwards = segment(QStringLiteral("x"), 8);
    // An end before the start counts as a span of zero, so both words sit at 8 and none gets a
    // negative duration.
    backwards.end = 7;
    EXPECT_EQ(P::retimed(backwards, QStringLiteral("a b")),
              (QList<MeetingWord>{{"a", 8.0, 8.0}, {"b", 8.0, 8.0}}));
    EXPECT_TRUE(P::retimed(timed, QStringLiteral(" \n")).isEmpty());
}

} // namespace
