/*
 * Pins how a snippet is cut from a longer text and where its highlight ranges land. Each test
 * hands make a raw text, search terms and a limit of 80, then checks the returned text, the ranges
 * or both. Ranges are half-open and index the returned text, after whitespace is collapsed and a
 * leading ellipsis added, not the source. Terms have to arrive already folded, in lowercase and
 * without diacritics.
 */
#include "Meetings/Search/MeetingSearchSnippet.h"

#include <gtest/gtest.h>

namespace {

using Range = MeetingSearchSnippet::Range;

// Padding the number to three digits keeps a word at 8 characters, so with the joining space word
// n starts at 9 * n: word 20 at 180. The window sums below depend on that stride.
QString words(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list.append(QStringLiteral("słowo%1").arg(i, 3, 10, QLatin1Char('0')));
    }
    return list.join(QLatin1Char(' '));
}

TEST(MeetingSearchSnippetTest, ShortTextsComeBackWholeWithCollapsedSpace)
{
    const auto snippet =
        MeetingSearchSnippet::make(QStringLiteral("  Budżet\n\tna   Q3 "), {"budzet"}, 80);
    EXPECT_EQ(snippet.text, QStringLiteral("Budżet na Q3"));
    // The word sits at 2 to 8 in the input and moves to 0 to 6 once the leading spaces are gone.
    EXPECT_EQ(snippet.matches, (QList<Range>{{0, 6}}));

    EXPECT_EQ(MeetingSearchSnippet::make(QStringLiteral(" \n "), {"x"}, 80),
              (MeetingSearchSnippet{QString(), {}}));
}

TEST(MeetingSearchSnippetTest, CutsAtEightyOneCharacters)
{
    const QString exact(80, QLatin1Char('a'));
    EXPECT_EQ(MeetingSearchSnippet::make(exact, {}, 80).text, exact);
    // One character too many: the end is pulled back to a space only when one
    // lies within the last 16 characters of the window.
    const QString far =
        QString(40, QLatin1Char('a')) + QLatin1Char(' ') + QString(40, QLatin1Char('b'));
    // The space at 40 is too far back, so the cut stays at 80, inside the word. The ellipsis comes
    // on top of the limit, giving 81 characters.
    EXPECT_EQ(MeetingSearchSnippet::make(far, {}, 80).text,
              QString(40, QLatin1Char('a')) + QLatin1Char(' ') + QString(39, QLatin1Char('b')) +
                  QStringLiteral("…"));
    const QString near =
        QString(70, QLatin1Char('a')) + QLatin1Char(' ') + QString(10, QLatin1Char('b'));
    EXPECT_EQ(MeetingSearchSnippet::make(near, {}, 80).text,
              QString(70, QLatin1Char('a')) + QStringLiteral("…"));
}

TEST(MeetingSearchSnippetTest, MatchesIgnoreCaseAndDiacriticsAndWidenToWords)
{
    struct Case
    {
        const char *text;
        QStringList terms;
        QList<Range> matches;
    };
    // Hits that widen to the same word merge: "ab" and "cd" in "abcd" both grow to 0 to 4, while
    // the hyphen in "ab-cd" separates two words. "Kaw" finds nothing because the text is folded
    // but the term is not.
    const Case cases[] = {
        {"ŁÓDŹ i żółw", {"lodz", "zolw"}, {{0, 4}, {7, 11}}},
        {"spotkaniach wczoraj", {"spotka"}, {{0, 11}}},
        {"budżetowanie", {"zet"}, {{0, 12}}},
        {"plan planu", {"plan", "lan"}, {{0, 4}, {5, 10}}},
        {"ab-cd", {"ab", "cd"}, {{0, 2}, {3, 5}}},
        {"abcd", {"ab", "cd"}, {{0, 4}}},
        {"Kawa", {"Kaw"}, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MeetingSearchSnippet::make(QString::fromUtf8(c.text), c.terms, 80).matches,
                  c.matches)
            << c.text;
    }
}

TEST(MeetingSearchSnippetTest, WindowPutsTheFirstMatchAfterAThird)
{
    const QString text = words(40); // 40 words of 8 characters
    const auto snippet = MeetingSearchSnippet::make(text, {"slowo020"}, 80);
    EXPECT_TRUE(snippet.text.startsWith(QStringLiteral("…")));
    EXPECT_TRUE(snippet.text.endsWith(QStringLiteral("…")));
    ASSERT_EQ(snippet.matches.size(), 1);
    const Range match = snippet.matches.first();
    EXPECT_EQ(snippet.text.mid(match.start, match.end - match.start), QStringLiteral("słowo020"));
    // The window opens a third of its free room before the match (at 156),
    // moves to the next word start (162) and ends at the last space (233).
    EXPECT_EQ(match.start, 1 + 180 - 162);
    EXPECT_EQ(snippet.text.size(), 1 + 233 - 162 + 1);
    EXPECT_FALSE(snippet.text.contains(QStringLiteral("… ")));
    EXPECT_FALSE(snippet.text.contains(QStringLiteral(" …")));
}

TEST(MeetingSearchSnippetTest, MatchNearTheEndShowsTheEnd)
{
    const QString text = words(40);
    const auto snippet = MeetingSearchSnippet::make(text, {"slowo039"}, 80);
    EXPECT_TRUE(snippet.text.startsWith(QStringLiteral("…")));
    EXPECT_TRUE(snippet.text.endsWith(QStringLiteral("słowo039")));
    EXPECT_EQ(snippet.text.mid(1, 1), QStringLiteral("s")); // snapped to a word start
}

TEST(MeetingSearchSnippetTest, LongWordWithoutSpacesKeepsItsCut)
{
    const QString text = QString(200, QLatin1Char('x')) + QStringLiteral(" cel");
    const auto snippet = MeetingSearchSnippet::make(text, {"cel"}, 80);
    // The only space is at 200, right before the match. Snapping the start there would drop all
    // leading context, so it stays inside the run.
    EXPECT_TRUE(snippet.text.startsWith(QStringLiteral("…x")));
    EXPECT_TRUE(snippet.text.endsWith(QStringLiteral("cel")));
    EXPECT_EQ(snippet.matches.size(), 1);
}

TEST(MeetingSearchSnippetTest, OffsetsCountCharactersWhenFoldingChangesLength)
{
    // "ß" and the ligature fold to more than one character on some systems;
    // the offsets must still point at the original characters.
    const auto snippet =
        MeetingSearchSnippet::make(QStringLiteral("ﬁrma Straße kawa"), {"kawa"}, 80);
    ASSERT_EQ(snippet.matches.size(), 1);
    // The match starts at 12 here, but at 14 if the ligature and "ß" each fold to two letters;
    // that offset would read "wa".
    EXPECT_EQ(snippet.text.mid(snippet.matches[0].start, 4), QStringLiteral("kawa"));
}

} // namespace
