/*
 * Checks how a word that is spelled out letter by letter in dictated text corrects the word heard
 * before it. Each test walks a table of inputs and expected results: apply() rewrites a whole text
 * and reports the pairs it accepted, while cased(), standaloneSpelling() and closestWord() are
 * called directly. The rows are UTF-8 literals that pass through one decoding helper, and the
 * tests share no state.
 */
#include "Text/SpellingDetector.h"

#include <gtest/gtest.h>

namespace {

// The parentheses matter at the call sites: u8("x") calls this function, while u8"x" without them
// would be a C++ literal prefix.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

using SpellingDetector::Spelled;

} // namespace

TEST(SpellingDetectorApply, ReplacesAcceptedSpellings)
{
    const struct
    {
        const char *input;
        const char *output;
        // Pairs of heard and spelled forms, in text order. The pair can differ from the output:
        // "kwadratem pisane K-W-A-D-R-A-T" keeps the inflected "kwadratem" in the text but reports
        // "kwadrat" as the spelling.
        QList<Spelled> spelled;
    } cases[] = {
        {"kwadrat pisane K-W-A-D-R-A-T", "kwadrat", {{"kwadrat", "kwadrat"}}},
        {"kwodrat przez K-W-A-D-R-A-T", "kwadrat", {{"kwodrat", "kwadrat"}}},
        {"kwadratem pisane K-W-A-D-R-A-T", "kwadratem", {{"kwadratem", "kwadrat"}}},
        {"Kwodrat K-W-A-D-R-A-T jest", "Kwadrat jest", {{"Kwodrat", "Kwadrat"}}},
        {"kwadrat, pisane K-W-A-D-R-A-T, jest", "kwadrat jest", {{"kwadrat", "kwadrat"}}},
        {"kwadrat pisane K-W-A-D-R-A-T, jest", "kwadrat, jest", {{"kwadrat", "kwadrat"}}},
        {"Mieszkam w Lodzi, PISZE SIĘ: ŁODZI.", "Mieszkam w Lodzi.", {{"Lodzi", "Łodzi"}}},
        {"Mieszkam w Lodzi, PISZE SIĘ: ŁODZIE.", "Mieszkam w Lodzi.", {{"Lodzi", "Łodzie"}}},
        {"Mieszkam w Ludzi pisana Ł-O-D-Z-I", "Mieszkam w Łodzi", {{"Ludzi", "Łodzi"}}},
        {"I work at Welmora, spelled V-E-L-M-O-R-A, now",
         "I work at Velmora now",
         {{"Welmora", "Velmora"}}},
        {"we use ACNE spelling ACME", "we use ACME", {{"ACNE", "ACME"}}},
        {"NASA N-a-S-a", "NASA", {{"NASA", "NaSa"}}},
        {"Kot K-o-t i pies P-I-E-S", "Kot i pies", {{"Kot", "Kot"}, {"pies", "pies"}}},
    };
    for (const auto &c : cases) {
        // EXPECT failures do not stop the loop, so the trace is what tells which row failed.
        SCOPED_TRACE(c.input);
        const SpellingDetector::Result result = SpellingDetector::apply(u8(c.input));
        EXPECT_EQ(result.text, u8(c.output));
        QList<Spelled> expected;
        for (const Spelled &s : c.spelled)
            expected.append({s.heard, s.spelled});
        EXPECT_EQ(result.spelled, expected);
    }
}

TEST(SpellingDetectorApply, LeavesOtherTextAlone)
{
    // Each row lacks something that the accepted rows have. "K-W" has too few letters, "dom" is
    // too unlike its spelling, and "W-O-R-D-" ends in a loose hyphen. "przez" introduces a
    // hyphenated spelling in the table above, but plain capitals after it change nothing.
    const char *cases[] = {
        "Zwykłe zdanie bez literowania.",
        "kwadrat KWADRAT",
        "kwadrat przez KWADRAT",
        "kwadrat pisane K-W",
        "dom pisane K-W-A-D-R-A-T",
        "numer A-B-C-D-E",
        "ratunku pisane SOS",
        "rock-and-roll A-B-C",
        "word spelled W-O-R-D-",
        "",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        const SpellingDetector::Result result = SpellingDetector::apply(u8(text));
        EXPECT_EQ(result.text, u8(text));
        EXPECT_TRUE(result.spelled.isEmpty());
    }
}

// The heard word decides the case of the letters: "kwodrat" gives lower case, "Kwodrat" a leading
// capital and "KWODRAT" all capitals. Letters that are themselves of mixed case, such as "KwA",
// stay as they are. A heard word of one capital counts as a leading capital, so "ABC" after "A"
// becomes "Abc".
TEST(SpellingDetectorCase, FollowsTheHeardWord)
{
    const struct
    {
        const char *letters;
        const char *heard;
        const char *cased;
    } cases[] = {
        {"KWADRAT", "kwodrat", "kwadrat"},
        {"KWADRAT", "Kwodrat", "Kwadrat"},
        {"kwadrat", "KWODRAT", "KWADRAT"},
        {"KwA", "kwa", "KwA"},
        {"ŁÓDŹ", "Lodz", "Łódź"},
        {"ABC", "A", "Abc"},
        {"abc", "1abc", "abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heard);
        EXPECT_EQ(SpellingDetector::cased(u8(c.letters), u8(c.heard)), u8(c.cased));
    }
}

// The whole take must be a spelling, with nothing but a cue word, white space and closing
// punctuation around it. Bare "KWADRAT" is refused, yet "Pisane: KWADRAT" passes thanks to the
// cue. The letters come back in the case they had.
TEST(SpellingDetectorStandalone, OnlyATakeThatIsASpelling)
{
    const struct
    {
        const char *take;
        std::optional<QString> letters;
    } cases[] = {
        {"K-W-A-D-R-A-T.", "KWADRAT"},
        {"  Pisane: KWADRAT  ", "KWADRAT"},
        {"przez k-o-t!", "kot"},
        {"spelled V-E-L-M-O-R-A", "VELMORA"},
        {"\tŁ-Ó-D-Ź ?\n", u8("ŁÓDŹ")},
        {"KWADRAT", std::nullopt},
        {"KWADRAT.", std::nullopt},
        {"To jest K-W-A", std::nullopt},
        {"K-W", std::nullopt},
        {"K-W-A-D. Dalej", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.take);
        EXPECT_EQ(SpellingDetector::standaloneSpelling(u8(c.take)), c.letters);
    }
}

TEST(SpellingDetectorClosestWord, PrefersUnknownThenMidSentenceCapitalThenEarliest)
{
    // The list is captured by value because the returned predicate is stored in the table and
    // outlives the argument it was built from.
    const auto known = [](const QStringList &words) {
        return [words](const QString &word) { return words.contains(word.toLower()); };
    };
    // With an empty list no word counts as real, so rows that use it are decided by the later
    // criteria.
    const auto none = known({});
    // With "kat" known, the later "kit" wins. "Kit" beats "Kat" because the capital of "Kat" only
    // marks the start of a sentence. When nothing else separates "kat", "kit" and "kut", the
    // earliest is taken.
    const struct
    {
        const char *text;
        const char *letters;
        std::function<bool(const QString &)> isRealWord;
        std::optional<QString> word;
    } cases[] = {
        {"Był kot i kod.", "KOT", none, "kot"},
        {"Mamy kat i kit.", "kot", known({"kat"}), "kit"},
        {"Kat. Poznałem Kit wczoraj", "kot", none, "Kit"},
        {"Jest kat, kit oraz kut", "kot", none, "kat"},
        {"Velmorra to aplikacja.", "VELMORA", none, "Velmorra"},
        {"pies i dom", "KWADRAT", none, std::nullopt},
        {"a b c", "ab", none, std::nullopt},
        {"„kwodrat”, tak", "KWADRAT", none, u8("kwodrat")},
        {"", "KOT", none, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SpellingDetector::closestWord(u8(c.text), u8(c.letters), c.isRealWord), c.word);
    }
}
