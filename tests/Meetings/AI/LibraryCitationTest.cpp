/*
 * Checks how citation tokens such as [S1], [S1 4:05] and [N3] in a library answer are resolved
 * against ordered lists of meetings and notes. A token holds a one-based number, so it only has
 * meaning together with the lists passed to the same call. Tests go from single tokens, through
 * whole answers split into lines with their citations taken out, to the sources that an answer
 * object reports as cited.
 */
#include "Meetings/AI/LibraryAnswer.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QList<QUuid> ids(int count)
{
    QList<QUuid> list;
    for (int i = 0; i < count; ++i) {
        list.append(QUuid::createUuid());
    }
    return list;
}

TEST(LibraryCitationTest, ParsesMeetingsTimesAndNotes)
{
    const QList<QUuid> meetings = ids(8);
    const QList<QUuid> notes = ids(3);
    struct Case
    {
        const char *text;
        std::optional<double> seconds; // of the one citation expected
        bool found;
        const char *label;
    };
    // With eight meetings and three notes, S9 and N4 lie just past the end and S0 just below the
    // one-based range. Seconds stop at 59, so 4:60 voids the whole token and not only its time.
    // Minutes may pass 59 when no hours are given: 75:30 is 75 * 60 + 30 = 4530 s, and the label
    // rewrites it as 1:15:30. A comma before the time needs a blank after it.
    const Case cases[] = {
        {"[S1]", std::nullopt, true, "S1"},
        {"[S0]", std::nullopt, false, ""},
        {"[S9]", std::nullopt, false, ""},
        {"[S1 4:60]", std::nullopt, false, ""},
        {"[S1 0:59]", 59, true, "S1 0:59"},
        {"[S1 1:60:00]", std::nullopt, false, ""},
        {"[S1 99:59:59]", 99 * 3600 + 59 * 60 + 59, true, "S1 99:59:59"},
        {"[S1 75:30]", 4530, true, "S1 1:15:30"},
        {"[S1,  4:05]", 245, true, "S1 4:05"},
        {"[S1,4:05]", std::nullopt, false, ""},
        {"[s2]", std::nullopt, false, ""},
        {"[S 2]", std::nullopt, false, ""},
        {"[N3]", std::nullopt, true, "N3"},
        {"[N4]", std::nullopt, false, ""},
    };
    for (const Case &c : cases) {
        const auto found = LibraryCitation::parse(QString::fromUtf8(c.text), meetings, notes);
        // A fatal check, because found[0] below must not be read from an empty list.
        ASSERT_EQ(found.size(), c.found ? 1 : 0) << c.text;
        if (c.found) {
            EXPECT_EQ(found[0].seconds, c.seconds) << c.text;
            EXPECT_EQ(found[0].label(), QString::fromUtf8(c.label));
            EXPECT_EQ(found[0].start, 0);
            // strlen counts bytes and length counts UTF-16 units; the two agree here because the
            // tokens are plain ASCII.
            EXPECT_EQ(found[0].length, qsizetype(strlen(c.text)));
        }
    }
    EXPECT_EQ(LibraryCitation::parse("[N3]", meetings, notes)[0].targetID, notes[2]);
    EXPECT_EQ(LibraryCitation::parse("x [S2 1:04:05]", meetings, notes)[0].targetID, meetings[1]);
}

TEST(LibraryCitationTest, LinesDropCitationsBulletsAndHeadings)
{
    const QList<QUuid> meetings = ids(2);
    const QList<QUuid> notes = ids(2);
    // Blank lines give no entry, including the one holding only spaces, which leaves seven lines.
    // Both \n and \r\n end a line.
    const auto lines = LibraryCitation::lines("### Ustalenia\n\n- Termin to piątek [S1 12:05].\n* "
                                              "punkt\n**Uwaga**\r\nUstalono budżet [S1][N2]\n"
                                              "[S2]\n   \nZostaje [S9]",
                                              meetings, notes);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], (LibraryCitation::Line{false, "Ustalenia", {}}));
    EXPECT_TRUE(lines[1].isBullet);
    // The blank before the token goes with it, so the full stop closes up to the word.
    EXPECT_EQ(lines[1].text, "Termin to piątek.");
    ASSERT_EQ(lines[1].citations.size(), 1);
    EXPECT_EQ(lines[1].citations[0].seconds, 725);
    EXPECT_EQ(lines[2], (LibraryCitation::Line{true, "punkt", {}}));
    EXPECT_EQ(lines[3].text, "**Uwaga**");
    EXPECT_FALSE(lines[3].isBullet);
    EXPECT_EQ(lines[4].text, "Ustalono budżet");
    EXPECT_EQ(lines[4].citations.size(), 2);
    // A line made of nothing but a citation is kept with empty text, or its source would be lost.
    EXPECT_EQ(lines[5].text, QString());
    EXPECT_EQ(lines[5].citations.size(), 1);
    // A number outside the sources is no citation and stays as written.
    EXPECT_EQ(lines[6], (LibraryCitation::Line{false, "Zostaje [S9]", {}}));
}

TEST(LibraryCitationTest, CitedSourcesFollowSourceOrderOnce)
{
    LibraryAnswer answer;
    for (int i = 0; i < 3; ++i) {
        answer.sources.append({QUuid::createUuid(), QStringLiteral("M%1").arg(i + 1), {}});
    }
    answer.noteSources.append({QUuid::createUuid(), QStringLiteral("N"), {}});
    answer.answer = QStringLiteral("Najpierw [S3], potem [S1 1:00] i znów [S3], notatka [N1].");
    const auto cited = answer.citedSources();
    // The text names S3 first and twice, yet the result is 1 then 3: source order, no repeats. The
    // first member of each pair is the number used in the text.
    ASSERT_EQ(cited.size(), 2);
    EXPECT_EQ(cited[0].first, 1);
    EXPECT_EQ(cited[1].first, 3);
    EXPECT_EQ(answer.citedNotes().size(), 1);

    EXPECT_TRUE(answer.hasAnswer());
    answer.answer = QStringLiteral(" \n ");
    EXPECT_FALSE(answer.hasAnswer());
    answer.answer.reset();
    answer.error = QStringLiteral("błąd");
    EXPECT_FALSE(answer.hasAnswer());
    EXPECT_TRUE(answer.citations().isEmpty());
}

} // namespace
