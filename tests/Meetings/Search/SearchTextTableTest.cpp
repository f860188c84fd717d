// The folding and character splitting behind every search, held to the
// outputs they gave before they were rewritten to run in one pass: Polish,
// decomposed and reordered marks, marks outside the basic plane, emoji with
// modifiers, flags and joiner sequences, Hangul, lone surrogates.
#include "Data/MeetingSearch.h"
#include "Meetings/Search/SearchQuery.h"
#include "Support/TextCharacters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Units = std::vector<const char16_t *>;

// Unit for unit, lone surrogates included.
QString text(const char16_t *units)
{
    // QChar holds one UTF-16 unit, so the cast reads the literal as it stands and no decoder gets
    // to replace a lone surrogate. The length runs to the first zero unit, so a row cannot hold
    // U+0000.
    return QString(reinterpret_cast<const QChar *>(units),
                   qsizetype(std::char_traits<char16_t>::length(units)));
}

QStringList texts(const Units &units)
{
    QStringList result;
    for (const char16_t *unit : units) {
        result.append(text(unit));
    }
    return result;
}

// One input with the results expected from it, so folding, splitting and term building are all
// checked against the same text.
struct Case
{
    // Escapes fix whether a letter is composed: U+00E9 and e followed by U+0301 are different
    // inputs.
    const char16_t *input;
    // Lower case without most marks, so U+017B becomes z and U+0142 becomes l. The length may
    // change: six Hangul jamo fold to two syllables, and U+1D15E U+1D165 grows from four UTF-16
    // units to six.
    const char16_t *folded;
    // What a reader sees as one character is one entry here, however long: the family of four
    // emoji with three joiners takes 11 UTF-16 units and counts once. A mark with no letter before
    // it, as in U+0301 abc, stands alone.
    Units characters;
    // Length is judged after folding: the six jamo become two syllables and give nullopt, while a
    // Hangul word of three syllables is kept. A longer word is cut to a stem, as zazolc to zazol,
    // and equal stems appear once.
    std::optional<Units> terms;
};

const Case cases[] = {
    {u"", u"", Units{}, std::nullopt},
    {u"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144", u"zazolc gesla jazn",
     Units{u"Z", u"a", u"\u017C", u"\u00F3", u"\u0142", u"\u0107", u" ", u"g", u"\u0119", u"\u015B",
           u"l", u"\u0105", u" ", u"j", u"a", u"\u017A", u"\u0144"},
     Units{u"zazol", u"gesl", u"jazn"}},
    {u"ZA\u017B\u00D3\u0141\u0106 G\u0118\u015AL\u0104 JA\u0179\u0143", u"zazolc gesla jazn",
     Units{u"Z", u"A", u"\u017B", u"\u00D3", u"\u0141", u"\u0106", u" ", u"G", u"\u0118", u"\u015A",
           u"L", u"\u0104", u" ", u"J", u"A", u"\u0179", u"\u0143"},
     Units{u"zazol", u"gesl", u"jazn"}},
    {u"Spotkanie z klientem w \u015Brod\u0119", u"spotkanie z klientem w srode",
     Units{u"S", u"p", u"o", u"t",      u"k", u"a", u"n", u"i",     u"e", u" ",
           u"z", u" ", u"k", u"l",      u"i", u"e", u"n", u"t",     u"e", u"m",
           u" ", u"w", u" ", u"\u015B", u"r", u"o", u"d", u"\u0119"},
     Units{u"spotka", u"klient", u"srod"}},
    {u"\u0141\u00F3d\u017A, Krak\u00F3w i Gda\u0144sk: 3 spotkania!",
     u"lodz, krakow i gdansk: 3 spotkania!",
     Units{u"\u0141", u"\u00F3", u"d", u"\u017A", u",", u" ", u"K", u"r", u"a",
           u"k",      u"\u00F3", u"w", u" ",      u"i", u" ", u"G", u"d", u"a",
           u"\u0144", u"s",      u"k", u":",      u" ", u"3", u" ", u"s", u"p",
           u"o",      u"t",      u"k", u"a",      u"n", u"i", u"a", u"!"},
     Units{u"lodz", u"krak", u"gdans", u"spotka"}},
    {u"Q3 2024 raport", u"q3 2024 raport",
     Units{u"Q", u"3", u" ", u"2", u"0", u"2", u"4", u" ", u"r", u"a", u"p", u"o", u"r", u"t"},
     Units{u"2024", u"rapor"}},
    {u"  bud\u017Cetem\u0009", u"  budzetem\u0009",
     Units{u" ", u" ", u"b", u"u", u"d", u"\u017C", u"e", u"t", u"e", u"m", u"\u0009"},
     Units{u"budzet"}},
    {u"e\u0301 a\u0328 o\u0301 z\u0307 l\u0335", u"e a o z l",
     Units{u"e\u0301", u" ", u"a\u0328", u" ", u"o\u0301", u" ", u"z\u0307", u" ", u"l\u0335"},
     std::nullopt},
    {u"a\u0301\u0316 a\u0316\u0301 a\u0328\u0301\u0323", u"a a a",
     Units{u"a\u0301\u0316", u" ", u"a\u0316\u0301", u" ", u"a\u0328\u0301\u0323"}, std::nullopt},
    {u"a\U0001D167b \U0001D15E\U0001D165", u"a\U0001D167b \U0001D157\U0001D165\U0001D165",
     Units{u"a\U0001D167", u"b", u" ", u"\U0001D15E\U0001D165"}, std::nullopt},
    {u"\U0001F44D\U0001F3FD dobrze", u"\U0001F44D\U0001F3FD dobrze",
     Units{u"\U0001F44D\U0001F3FD", u" ", u"d", u"o", u"b", u"r", u"z", u"e"}, Units{u"dobrz"}},
    {u"\U0001F1F5\U0001F1F1 Polska", u"\U0001F1F5\U0001F1F1 polska",
     Units{u"\U0001F1F5\U0001F1F1", u" ", u"P", u"o", u"l", u"s", u"k", u"a"}, Units{u"polsk"}},
    {u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 rodzina",
     u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 rodzina",
     Units{u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", u" ", u"r", u"o", u"d",
           u"z", u"i", u"n", u"a"},
     Units{u"rodzin"}},
    {u"\U0001F469\U0001F3FD\u200D\U0001F4BB programistka",
     u"\U0001F469\U0001F3FD\u200D\U0001F4BB programistka",
     Units{u"\U0001F469\U0001F3FD\u200D\U0001F4BB", u" ", u"p", u"r", u"o", u"g", u"r", u"a", u"m",
           u"i", u"s", u"t", u"k", u"a"},
     Units{u"progra"}},
    {u"\u2764\uFE0F serce", u"\u2764 serce",
     Units{u"\u2764\uFE0F", u" ", u"s", u"e", u"r", u"c", u"e"}, Units{u"serc"}},
    {u"\uD55C\uAD6D\uC5B4 \uD68C\uC758", u"\uD55C\uAD6D\uC5B4 \uD68C\uC758",
     Units{u"\uD55C", u"\uAD6D", u"\uC5B4", u" ", u"\uD68C", u"\uC758"},
     Units{u"\uD55C\uAD6D\uC5B4"}},
    {u"\u1112\u1161\u11AB\u1100\u116E\u11A8", u"\uD55C\uAD6D",
     Units{u"\u1112\u1161\u11AB", u"\u1100\u116E\u11A8"}, std::nullopt},
    {u"\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3 \u03C2",
     u"\u03C3\u03B9\u03C3\u03C5\u03C6\u03BF\u03C3 \u03C3",
     Units{u"\u03A3", u"\u038A", u"\u03A3", u"\u03A5", u"\u03A6", u"\u039F", u"\u03A3", u" ",
           u"\u03C2"},
     Units{u"\u03C3\u03B9\u03C3\u03C5\u03C6\u03BF"}},
    {u"Stra\u00DFe \u1E9E", u"stra\u00DFe \u00DF",
     Units{u"S", u"t", u"r", u"a", u"\u00DF", u"e", u" ", u"\u1E9E"}, Units{u"stra\u00DF"}},
    {u"\u0130stanbul \u0131", u"istanbul \u0131",
     Units{u"\u0130", u"s", u"t", u"a", u"n", u"b", u"u", u"l", u" ", u"\u0131"}, Units{u"istanb"}},
    {u"\uFB01nanse \u01C5 \u00C5 K \u03A9", u"\uFB01nanse \u01C6 a k \u03C9",
     Units{u"\uFB01", u"n", u"a", u"n", u"s", u"e", u" ", u"\u01C5", u" ", u"\u00C5", u" ", u"K",
           u" ", u"\u03A9"},
     Units{u"\uFB01nans"}},
    {u"\u0915\u094D\u0937\u093F \u0939\u093F\u0928\u094D\u0926\u0940",
     u"\u0915\u0937\u093F \u0939\u093F\u0928\u0926\u0940",
     Units{u"\u0915\u094D\u0937\u093F", u" ", u"\u0939\u093F", u"\u0928\u094D\u0926\u0940"},
     Units{u"\u0939\u093F\u0928\u0926\u0940"}},
    {u"\u0B95\u0BCA \u0BA4\u0BAE\u0BBF\u0BB4\u0BCD", u"\u0B95\u0BCA \u0BA4\u0BAE\u0BBF\u0BB4",
     Units{u"\u0B95\u0BCA", u" ", u"\u0BA4", u"\u0BAE\u0BBF", u"\u0BB4\u0BCD"},
     Units{u"\u0BA4\u0BAE\u0BBF\u0BB4"}},
    {u"\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627", u"\u0645\u0631\u062D\u0628\u0627",
     Units{u"\u0645\u064E", u"\u0631\u0652", u"\u062D\u064E", u"\u0628\u064B", u"\u0627"},
     Units{u"\u0645\u0631\u062D\u0628"}},
    {u"Ti\u1EBFng Vi\u1EC7t", u"tieng viet",
     Units{u"T", u"i", u"\u1EBF", u"n", u"g", u" ", u"V", u"i", u"\u1EC7", u"t"},
     Units{u"tien", u"viet"}},
    {u"\u304C \u304B\u3099 \uFF76\uFF9E", u"\u304B \u304B \uFF76\uFF9E",
     Units{u"\u304C", u" ", u"\u304B\u3099", u" ", u"\uFF76\uFF9E"}, std::nullopt},
    {u"\u0344\u0F73\u0F75 x", u" x", Units{u"\u0344", u"\u0F73", u"\u0F75", u" ", u"x"},
     std::nullopt},
    {u"\u0301abc", u"abc", Units{u"\u0301", u"a", u"b", u"c"}, Units{u"abc"}},
    {u"x"
     u"\xd800"
     u"y"
     u"\xdc00"
     u"z",
     u"x"
     u"\xd800"
     u"y"
     u"\xdc00"
     u"z",
     Units{u"x",
           u""
           u"\xd800"
           u"",
           u"y",
           u""
           u"\xdc00"
           u"",
           u"z"},
     std::nullopt},
    {u"caf\u00E9\u0301 na\u00EFve r\u00E9sum\u00E9", u"cafe naive resume",
     Units{u"c", u"a", u"f", u"\u00E9\u0301", u" ", u"n", u"a", u"\u00EF", u"v", u"e", u" ", u"r",
           u"\u00E9", u"s", u"u", u"m", u"\u00E9"},
     Units{u"caf", u"naiv", u"resum"}},
    {u"spotkanie\u00A0z\u2009klientem", u"spotkanie\u00A0z\u2009klientem",
     Units{u"s", u"p",      u"o", u"t", u"k", u"a", u"n", u"i", u"e", u"\u00A0",
           u"z", u"\u2009", u"k", u"l", u"i", u"e", u"n", u"t", u"e", u"m"},
     Units{u"spotka", u"klient"}},
    {u"\u0104\u0106\u0118\u0141\u0143\u00D3\u015A\u0179\u017B "
     u"\u0105\u0107\u0119\u0142\u0144\u00F3\u015B\u017A\u017C",
     u"acelnoszz acelnoszz",
     Units{u"\u0104", u"\u0106", u"\u0118", u"\u0141", u"\u0143", u"\u00D3", u"\u015A", u"\u0179",
           u"\u017B", u" ", u"\u0105", u"\u0107", u"\u0119", u"\u0142", u"\u0144", u"\u00F3",
           u"\u015B", u"\u017A", u"\u017C"},
     Units{u"acelno"}},
};

std::optional<QStringList> expectedTerms(const Case &c)
{
    // A row with nullopt must stay nullopt; an empty list would not compare equal to a search
    // without terms.
    return c.terms ? std::optional(texts(*c.terms)) : std::nullopt;
}

TEST(SearchTextTableTest, FoldSplitAndTermsKeepTheirOutputs)
{
    for (const Case &c : cases) {
        const QString input = text(c.input);
        // Bytes in hex tell apart rows that print the same, such as composed and decomposed
        // letters. A lone surrogate has no UTF-8 form, so it shows as a replacement.
        SCOPED_TRACE(input.toUtf8().toHex(' ').toStdString());
        EXPECT_EQ(MeetingSearch::fold(input), text(c.folded));
        EXPECT_EQ(TextCharacters::split(input), texts(c.characters));
        // Counting must agree with splitting: U+1F44D U+1F3FD is one character to both, though it
        // has four UTF-16 units.
        EXPECT_EQ(TextCharacters::count(input), qsizetype(c.characters.size()));
        EXPECT_EQ(SearchQuery::terms(input), expectedTerms(c));
    }
}

// Long texts fold as their parts do: nothing at the edge of a piece (a pair
// of surrogates, a mark after its letter, a growing case mapping) is lost.
TEST(SearchTextTableTest, LongTextsFoldLikeTheirParts)
{
    // Both strings grow row by row: longText is folded in one call, while expected joins the
    // foldings of the single rows.
    QString longText;
    QString expected;
    // Enough repeats to make the text far longer than a row, so edges between pieces can fall at
    // many different places within the rows.
    for (int i = 0; i < 700; ++i) {
        for (const Case &c : cases) {
            // Matches only the row with lone surrogates: the pairs in other rows begin with other
            // units, such as U+D83D and U+D834.
            if (text(c.input).contains(QChar(0xD800))) {
                continue; // lone surrogates: no decoded text holds them
            }
            // The space keeps rows apart: a row that opens with a mark, such as U+0301 abc, then
            // follows a space and not the last letter of the row before. An empty row adds just
            // the space.
            longText += text(c.input) + QLatin1Char(' ');
            expected += text(c.folded) + QLatin1Char(' ');
        }
    }
    EXPECT_EQ(MeetingSearch::fold(longText), expected);
}

} // namespace
