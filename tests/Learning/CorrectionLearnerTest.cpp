/*
 * Pins how an edit of delivered text becomes something to learn or a reason to skip it. The tests
 * build up from word comparison (folding, endings, edit distance) to the verdict on one changed
 * run of words, then to the analysis of a whole text and the verdict on a correction entered by
 * hand. Whether a word is real is passed in as a function, so nearly all tests use fixed answers
 * and do not depend on installed dictionaries. The last test runs the same calls with the real
 * spell checker.
 */
#include "Learning/CorrectionLearner.h"
#include "Learning/WordChecker.h"

#include <gtest/gtest.h>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Folding drops case, spaces and Polish marks. The letter ł has no Unicode decomposition, so
// removing combining marks alone would leave it in place. Endings may differ a little: "kwadratem"
// against "kwadrat" has two extra letters and matches, "kwadratami" has three and does not. Short
// words are held tighter, as "kota" and "kot" differ. A change inside the word, as in "kwodrat",
// is never taken for an ending here.
TEST(CorrectionLearnerWords, SameWordFoldsAndAllowsAnotherEnding)
{
    const struct
    {
        const char *a;
        const char *b;
        bool same;
    } cases[] = {
        {"Łódź", "lodz", true},           {"ŻÓŁW", "zolw", true},
        {"new york", "NewYork", true},    {"kwadratem", "kwadrat", true},
        {"kwadrat", "kwadratami", false}, {"kwodrat", "kwadrat", false},
        {"domu", "domy", true},           {"dom", "dym", false},
        {"kota", "kot", false},           {"kwadrat", "kwadrag", true},
        {"kwadrat", "kxadrat", false},    {"", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(CorrectionLearner::isSameWord(u8(c.a), u8(c.b)), c.same);
        // Both orders are checked because the answer must not depend on which word was delivered
        // and which was corrected.
        EXPECT_EQ(CorrectionLearner::isSameWord(u8(c.b), u8(c.a)), c.same);
    }
}

// The distance is the number of single-letter edits divided by the length of the longer folded
// word. "kwodrat" to "kwadrat" is one substitution over 7 letters. "kot" to "kto" counts as two
// edits, since a swap of neighbours has no cost of its own, giving 2/3. Spaces are gone before
// counting, so "ab c" against "abd" is 1/3. Two empty words give 0 instead of dividing by zero.
TEST(CorrectionLearnerWords, DistanceOverTheLongerFoldedForm)
{
    const struct
    {
        const char *a;
        const char *b;
        double distance;
    } cases[] = {
        {"kwodrat", "kwadrat", 1.0 / 7},
        {"Kraków", "krakow", 0},
        {"", "", 0},
        {"", "abc", 1},
        {"dom", "kwadrat", 6.0 / 7},
        {"kot", "kto", 2.0 / 3},
        {"ab c", "abd", 1.0 / 3},
        {"żółć", "zolc", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_DOUBLE_EQ(CorrectionLearner::normalizedDistance(u8(c.a), u8(c.b)), c.distance);
        EXPECT_DOUBLE_EQ(CorrectionLearner::normalizedDistance(u8(c.b), u8(c.a)), c.distance);
    }
}

namespace {

// With this checker a term can be accepted only on grounds other than a word being unknown, such
// as its capitals or digits.
const CorrectionLearner::IsRealWord everyWordReal = [](const QString &) { return true; };

// The comparison is exact and case-sensitive: rejecting "akme" still leaves "Acme" a real word.
// The list is captured by copy, so the function stays valid after the caller's temporary list is
// gone.
CorrectionLearner::IsRealWord rejecting(QStringList words)
{
    return [words](const QString &word) { return !words.contains(word); };
}

QStringList words(const char *text)
{
    return TokenDiff::words(u8(text));
}

TermVerdict term(const char *misheard, const char *correct)
{
    return TermCorrection{u8(misheard), u8(correct)};
}

// Turns a verdict into text for a failure message. A skip shows as the number of its reason,
// counted in the order of the enum.
std::string describe(const TermVerdict &verdict)
{
    if (const auto *pair = std::get_if<TermCorrection>(&verdict))
        return "term " + pair->misheard.toStdString() + " -> " + pair->correct.toStdString();
    return "skip " + std::to_string(int(std::get<LearningSkipReason>(verdict)));
}

} // namespace

// Each row changes one condition, so neighbouring rows show what tips the verdict. "kot" to "kod"
// is skipped as ordinary words until the checker rejects "kod". "warszawy" to "Warszawy" is a term
// inside a sentence and mere sentence case at its start, while "iPhone" passes even at the start
// because its capital is not the first letter. A correction without any letter, such as "2",
// counts as punctuation, but "2a" is learned.
TEST(CorrectionLearnerVerdict, TermVerdictTable)
{
    using R = LearningSkipReason;
    // Sits exactly on the length limit: 60 characters pass and one more letter makes the change
    // too long. The limit for delivered words is tested the same way, with three passing and four
    // refused.
    const QString sixty(60, QLatin1Char('x'));
    const struct
    {
        const char *name;
        QStringList oldWords;
        QStringList newWords;
        // Whether the changed words open a sentence, where a capital says nothing about the word
        // itself.
        bool atStart;
        CorrectionLearner::IsRealWord isRealWord;
        TermVerdict verdict;
    } cases[] = {
        {"capital mid-sentence", words("warszawy"), words("Warszawy"), false, everyWordReal,
         term("warszawy", "Warszawy")},
        {"capital at a sentence start", words("warszawy"), words("Warszawy"), true, everyWordReal,
         R::sentenceCase},
        {"lower-casing", words("Dom"), words("dom"), false, everyWordReal, R::sentenceCase},
        {"inner capital", words("iphone"), words("iPhone"), true, everyWordReal,
         term("iphone", "iPhone")},
        {"punctuation only", words("dom,"), words("dom."), false, everyWordReal, R::punctuation},
        {"no letter in the correction", words("dwa"), words("2"), false, everyWordReal,
         R::punctuation},
        {"four delivered words", words("a b c d"), words("x"), false, everyWordReal, R::longChange},
        {"pure insertion", {}, words("nowe"), false, everyWordReal, R::longChange},
        {"61 characters",
         words("x"),
         {sixty + QLatin1Char('y')},
         false,
         everyWordReal,
         R::longChange},
        {"60 characters and 3 words pass",
         words("a b c"),
         {sixty},
         false,
         rejecting({sixty}),
         TermCorrection{u8("a b c"), sixty}},
        {"ordinary words", words("kot"), words("kod"), false, everyWordReal, R::ordinaryWords},
        {"a non-word correction", words("kot"), words("kod"), false, rejecting({u8("kod")}),
         term("kot", "kod")},
        {"capital name mid-sentence", words("akme"), words("Acme"), false, everyWordReal,
         term("akme", "Acme")},
        {"upper-case letters", words("gpt cztery"), words("GPT-4"), false, everyWordReal,
         term("gpt cztery", "GPT-4")},
        {"repeated first capital", words("ala"), words("AbA"), true, everyWordReal,
         R::ordinaryWords},
        {"misheard non-word close to the correction", words("akme"), words("Acme"), true,
         rejecting({u8("akme")}), term("akme", "Acme")},
        {"digits", words("dwa"), words("2a"), true, everyWordReal, term("dwa", "2a")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TermVerdict verdict =
            CorrectionLearner::termVerdict(c.oldWords, c.newWords, c.atStart, c.isRealWord);
        EXPECT_EQ(verdict, c.verdict) << describe(verdict);
    }
}

// The expected values list, in order, the terms, the skipped edits, two flags, the count of
// delivered words and the count of changed ones. Here the sentence start is worked out from the
// text, unlike in the verdict table, where it is passed in.
TEST(CorrectionLearnerAnalysis, EditsOfTheListedExamples)
{
    const auto analysis = [](const char *delivered, const char *corrected,
                             const CorrectionLearner::IsRealWord &isRealWord = everyWordReal) {
        return CorrectionLearner::analyze(u8(delivered), u8(corrected), isRealWord);
    };
    {
        SCOPED_TRACE("unchanged");
        const CorrectionAnalysis a = analysis("  Ala ma kota ", "Ala ma kota");
        // The outer spaces of the delivered text count neither as words nor as a change.
        EXPECT_EQ(a, (CorrectionAnalysis{{}, {}, false, false, 3, 0}));
    }
    {
        SCOPED_TRACE("emptied");
        // Nothing but spaces left is a case of its own: both counts are 0 although three words
        // were delivered.
        EXPECT_EQ(analysis("Ala ma kota", "  "), (CorrectionAnalysis{{}, {}, false, true, 0, 0}));
    }
    {
        SCOPED_TRACE("name fixed");
        const CorrectionAnalysis a =
            analysis("Spotkanie z firmą akme jutro", "Spotkanie z firmą Acme jutro");
        EXPECT_EQ(a, (CorrectionAnalysis{{{u8("akme"), u8("Acme")}}, {}, false, false, 5, 1}));
    }
    {
        SCOPED_TRACE("typing on");
        // Words typed after the delivered text are not a correction of it: the count stays at the
        // 3 delivered words and no change is counted.
        EXPECT_EQ(analysis("Ala ma kota", "Ala ma kota i psa"),
                  (CorrectionAnalysis{{}, {}, false, false, 3, 0}));
    }
    {
        SCOPED_TRACE("comma added");
        // An edit that teaches nothing is still counted as changed and kept with its reason: 1 of
        // 2 words changed here, with no term.
        EXPECT_EQ(
            analysis("Dzień dobry", "Dzień dobry,"),
            (CorrectionAnalysis{{},
                                {{u8("dobry"), u8("dobry,"), LearningSkipReason::punctuation}},
                                true,
                                false,
                                2,
                                1}));
    }
    {
        SCOPED_TRACE("capital inside a sentence");
        EXPECT_EQ(analysis("jadę do warszawy", "jadę do Warszawy").terms,
                  (QList<TermCorrection>{{u8("warszawy"), u8("Warszawy")}}));
    }
    {
        SCOPED_TRACE("capital after a full stop");
        const CorrectionAnalysis a =
            analysis("to koniec. warszawa czeka", "to koniec. Warszawa czeka");
        EXPECT_TRUE(a.terms.isEmpty());
        // Stops the test if the list is empty, since the next line reads its first element.
        ASSERT_EQ(a.skipped.size(), 1);
        EXPECT_EQ(a.skipped[0].reason, LearningSkipReason::sentenceCase);
    }
    {
        SCOPED_TRACE("unrelated words");
        EXPECT_TRUE(analysis("jeden dwa trzy cztery pięć", "zupełnie inne cztery słowa").isRewrite);
    }
    {
        SCOPED_TRACE("short paste");
        // The only word of the paste was changed, yet this is a fix and not a rewrite. The word
        // also opens the text, so the checker has to reject "akme", as in the verdict table's row
        // at a sentence start.
        EXPECT_EQ(analysis("akme", "Acme", rejecting({u8("akme")})),
                  (CorrectionAnalysis{{{u8("akme"), u8("Acme")}}, {}, false, false, 1, 1}));
    }
    {
        SCOPED_TRACE("the same fix twice");
        const CorrectionAnalysis a = analysis("spotkanie z akme i potem znowu akme jutro",
                                              "spotkanie z Acme i potem znowu Acme jutro");
        // The same pair is listed once, while the count of changes covers both places: 2 of 8
        // words.
        EXPECT_EQ(a.terms, (QList<TermCorrection>{{u8("akme"), u8("Acme")}}));
        EXPECT_EQ(a.changed, 2);
        EXPECT_EQ(a.words, 8);
    }
}

// A correction entered by hand is judged more generously than an observed edit: "kot" to "kod" is
// a term here although both words are real, where the verdict table skips it. The words must still
// be close: "samolot" is 5 edits over 7 letters away from "kot" and counts as a rewrite. Another
// ending of the same word, or another case of a real word, is a rewrite too. Spaces and line
// breaks around either text are ignored.
TEST(CorrectionLearnerManual, ManualVerdictTable)
{
    using K = ManualVerdict::Kind;
    const struct
    {
        const char *name;
        const char *original;
        const char *corrected;
        CorrectionLearner::IsRealWord isRealWord;
        ManualVerdict verdict;
    } cases[] = {
        {"same", "kot", "kot", everyWordReal, {K::unchanged, {}}},
        {"same with spaces", " kot\n", "kot ", everyWordReal, {K::unchanged, {}}},
        {"spaces only", "kot", "   ", everyWordReal, {K::rewrite, {}}},
        {"close real words", "kot", "kod", everyWordReal, {K::terms, {{u8("kot"), u8("kod")}}}},
        {"inflection", "pracownikami", "pracownikom", everyWordReal, {K::rewrite, {}}},
        {"case of a real word", "Dom", "dom", everyWordReal, {K::rewrite, {}}},
        {"case of a non-word",
         "warszawa",
         "Warszawa",
         rejecting({u8("warszawa")}),
         {K::terms, {{u8("warszawa"), u8("Warszawa")}}}},
        {"far real words", "kot", "samolot", everyWordReal, {K::rewrite, {}}},
        {"one fix in a sentence",
         "Spotkanie z firmą akme jutro rano",
         "Spotkanie z firmą Acme jutro rano",
         rejecting({u8("akme")}),
         {K::terms, {{u8("akme"), u8("Acme")}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CorrectionLearner::manual(u8(c.original), u8(c.corrected), c.isRealWord),
                  c.verdict);
    }
}

// Small rules the verdicts build on. Identical words count as an inflection of each other, while
// "domu" and "domem" do not, though they share a stem.
TEST(CorrectionLearnerWords, InflectionAndPreferredForm)
{
    EXPECT_FALSE(CorrectionLearner::isInflection(u8("domu"), u8("domem")));
    EXPECT_TRUE(CorrectionLearner::isInflection(u8("pracownikami"), u8("pracownikom")));
    EXPECT_TRUE(CorrectionLearner::isInflection(u8("domek"), u8("domek")));
    // The choice does not go by argument position: the first form wins here and the second on the
    // next line.
    EXPECT_EQ(CorrectionLearner::preferredForm(u8("Szczecin"), u8("Sczcin")), u8("Szczecin"));
    EXPECT_EQ(CorrectionLearner::preferredForm(u8("akme"), u8("acme")), u8("acme"));
    // Two differing letters at the end of a four-letter word are too many; "domu" and "domy", with
    // one, match above.
    EXPECT_FALSE(CorrectionLearner::isSameWord(u8("abcd"), u8("abxy")));
    EXPECT_TRUE(CorrectionLearner::isSameWord(u8("program"), u8("programu")));
    // Line breaks are not stripped.
    EXPECT_EQ(CorrectionLearner::stripped(u8("\t„dom”, ")), u8("dom"));
    // The line break also shields the full stop before it, so nothing is removed at all.
    EXPECT_EQ(CorrectionLearner::stripped(u8("dom.\n")), u8("dom.\n"));
}

// Needs both the Polish and the English dictionary, so it is skipped where fewer than two
// languages are found.
TEST(CorrectionLearnerWords, RealSpellCheckerDecidesNameFixes)
{
    const auto isReal = [](const QString &word) { return WordChecker::isRealWord(word); };
    if (WordChecker::languages().size() < 2)
        GTEST_SKIP() << "hunspell-pl and hunspell-en-us are not installed";
    // This term does not depend on whether the dictionary knows "akme": a capital gained inside a
    // sentence is enough, as the verdict table shows with every word real.
    EXPECT_EQ(CorrectionLearner::analyze(u8("Spotkanie z firmą akme jutro"),
                                         u8("Spotkanie z firmą Acme jutro"), isReal)
                  .terms,
              (QList<TermCorrection>{{u8("akme"), u8("Acme")}}));
    // Holds only if the dictionaries know "kod"; an unknown correction would be learned as a term.
    EXPECT_EQ(CorrectionLearner::termVerdict(words("kot"), words("kod"), false, isReal),
              TermVerdict(LearningSkipReason::ordinaryWords));
    EXPECT_EQ(CorrectionLearner::manual(u8("pracownikami"), u8("pracownikom"), isReal).kind,
              ManualVerdict::Kind::rewrite);
}
