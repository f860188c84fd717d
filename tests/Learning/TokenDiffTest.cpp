/*
 * Checks how a text is cut into words, how two texts become a list of Equal and Change hunks, and
 * how those hunks turn into a similarity score. Expected hunks are written out by hand and
 * compared as whole lists, so their order and grouping count as well as their words. Hunks come
 * back as an optional, which is empty when either text has too many words.
 */
#include "Learning/TokenDiff.h"

#include <gtest/gtest.h>

namespace {

using Equal = TokenDiff::Equal;
using Change = TokenDiff::Change;

// Decodes narrow literals as UTF-8, so Polish letters, dashes and escapes reach the code under
// test as the intended characters.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Gives distinct words, so many(3) is w0, w1, w2 and no word can match at a second position.
QStringList many(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(QStringLiteral("w%1").arg(i));
    return words;
}

} // namespace

TEST(TokenDiffTest, WordsSplitAtAnyUnicodeWhiteSpace)
{
    EXPECT_EQ(TokenDiff::words(u8("  Ala\tma\n\nkota ")),
              (QStringList{u8("Ala"), u8("ma"), u8("kota")}));
    // A no-break space and a line separator split words too, while the comma stays attached to its
    // word.
    EXPECT_EQ(TokenDiff::words(u8("Kraków,\u00a0dom\u2028x")),
              (QStringList{u8("Kraków,"), u8("dom"), u8("x")}));
    EXPECT_TRUE(TokenDiff::words(QString()).isEmpty());
    EXPECT_TRUE(TokenDiff::words(u8("   ")).isEmpty());
}

TEST(TokenDiffTest, HunksOfTheListedExamples)
{
    // Neighbouring changes stay separate when their words pair up: B and b differ just in case, so
    // they form their own Change after a and x. In the swap, a is kept, so b is inserted before it
    // and deleted after it.
    const struct
    {
        const char *name;
        QString from;
        QString to;
        QList<TokenDiff::Hunk> hunks;
    } cases[] = {
        {"two empty texts", {}, {}, {}},
        {"insertion into nothing", {}, u8("ala ma"), {Change{{}, {u8("ala"), u8("ma")}}}},
        {"deletion of everything", u8("ala ma"), {}, {Change{{u8("ala"), u8("ma")}, {}}}},
        {"identical",
         u8("Ala ma kota"),
         u8("Ala ma kota"),
         {Equal{{u8("Ala"), u8("ma"), u8("kota")}}}},
        {"case change",
         u8("dom jest"),
         u8("Dom jest"),
         {Change{{u8("dom")}, {u8("Dom")}}, Equal{{u8("jest")}}}},
        {"replacement beside a case change",
         u8("a B c"),
         u8("x b c"),
         {Change{{u8("a")}, {u8("x")}}, Change{{u8("B")}, {u8("b")}}, Equal{{u8("c")}}}},
        {"swap inserts first",
         u8("a b"),
         u8("b a"),
         {Change{{}, {u8("b")}}, Equal{{u8("a")}}, Change{{u8("b")}, {}}}},
        {"dashes share the empty key",
         u8("a - b"),
         u8("a – b"),
         {Equal{{u8("a")}}, Change{{u8("-")}, {u8("–")}}, Equal{{u8("b")}}}},
        {"canonical equivalence", u8("zo\u0301lw"), u8("z\u00f3lw"), {Equal{{u8("z\u00f3lw")}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto hunks = TokenDiff::hunks(c.from, c.to);
        ASSERT_TRUE(hunks.has_value());
        EXPECT_EQ(*hunks, c.hunks);
    }
}

TEST(TokenDiffTest, SixHundredWordsAreDiffedSixHundredAndOneAreNot)
{
    // The limit holds for each side on its own: 601 words on one side give no hunks even when the
    // other side has 600.
    const QString six = many(600).join(QLatin1Char(' '));
    const QString more = many(601).join(QLatin1Char(' '));
    EXPECT_TRUE(TokenDiff::hunks(six, six).has_value());
    EXPECT_FALSE(TokenDiff::hunks(more, six).has_value());
    EXPECT_FALSE(TokenDiff::hunks(six, more).has_value());
}

TEST(TokenDiffTest, SimilarityCountsKeptWordsOverTheLargerCount)
{
    EXPECT_DOUBLE_EQ(TokenDiff::similarity({}, 0, 0), 1.0);
    // Nothing against nothing counts as fully similar, but three words against none scores zero.
    EXPECT_DOUBLE_EQ(TokenDiff::similarity({}, 3, 0), 0.0);
    // Two kept words over the larger count of four give 0.5.
    const QList<TokenDiff::Hunk> half{Equal{{u8("a"), u8("b")}},
                                      Change{{u8("c"), u8("d")}, {u8("e"), u8("f")}}};
    EXPECT_DOUBLE_EQ(TokenDiff::similarity(half, 4, 4), 0.5);
    // A word that changes just its case is reported as a Change yet counts as kept, so the score
    // is 2 / 2.
    EXPECT_DOUBLE_EQ(TokenDiff::similarity(*TokenDiff::hunks(u8("dom jest"), u8("Dom jest")), 2, 2),
                     1.0);
}
