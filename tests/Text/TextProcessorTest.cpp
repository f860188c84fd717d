/*
 * Checks the clean-up of dictated text one step at a time and then as a whole through process().
 * The steps are removing tags and asides, dropping filler words, tidying white space, applying
 * replacement rules and forming paragraphs. Small helpers compile plain word lists into a
 * processor, and word replacement is also compared with a separate regular-expression version of
 * the same rules. The last test covers the word counter, which stands apart from the processor.
 */
#include "Text/TextProcessor.h"
#include "Text/ICUPattern.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *input;
    const char *expected;
};

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Each rule gets a fresh random id, so two rules in one table never share one even when their
// triggers match.
ReplacementRule rule(QStringList triggers, const char *replacement)
{
    return ReplacementRule{QUuid::createUuid(), std::move(triggers), u8(replacement)};
}

// Fillers and rules are compiled here because the processor holds only their compiled form.
// Paragraphs are off by default, so replacement tests see their text without regrouping.
TextProcessor processor(const QStringList &fillers, const QList<ReplacementRule> &rules,
                        bool paragraphs = false)
{
    return TextProcessor{paragraphs, TextProcessor::compileFillers(fillers),
                         TextProcessor::compileReplacements(rules)};
}

// Sentences of `words` words each; a capital starts each one, as the
// sentence tokenizer expects.
QString sentences(int count, int words, const char *word = "Słowo")
{
    QStringList all;
    for (int s = 0; s < count; ++s) {
        QStringList sentence{u8(word)};
        // Counting starts at 1 because the capitalised word is already in the list: sentences(2,
        // 3) gives "Słowo słowo słowo. Słowo słowo słowo."
        for (int w = 1; w < words; ++w)
            sentence.append(u8(word).toLower());
        all.append(sentence.join(' ') + '.');
    }
    return all.join(' ');
}

// Counts full stops, which equals the number of sentences only because the generated text has no
// other dots, such as those in decimals or abbreviations.
QList<int> sentencesPerParagraph(const QString &text)
{
    QList<int> counts;
    for (const QString &paragraph : text.split("\n\n"))
        counts.append(int(paragraph.count('.')));
    return counts;
}

// The rules applied as whole-word regular expressions, one per trigger, in
// the processor's order: what the word matching must give.
QString replacedByExpressions(const TextProcessor &p, const QString &text)
{
    // A word character is a letter, mark or digit, minus the scripts that are written here without
    // word boundaries. The subtraction lets "ok" match between Han characters.
    const QString word = QStringLiteral(R"([[\p{L}\p{M}\p{N}]-[\p{scx=Han}\p{scx=Hiragana})"
                                        R"(\p{scx=Katakana}\p{scx=Hangul}\p{scx=Thai}]])");
    QString result = text;
    for (const TextProcessor::Replacement &entry : p.replacements) {
        // An entry without words has a trigger in one of those scripts, so it is replaced wherever
        // it occurs, with no look at its neighbours.
        if (!entry.words) {
            result.replace(entry.trigger, entry.replacement, Qt::CaseInsensitive);
            continue;
        }
        // The Unicode option makes \s cover characters such as the no-break space. The pieces are
        // escaped and joined with \s+, so "new york" also matches across a tab or several spaces.
        QStringList pieces =
            entry.trigger.split(QRegularExpression(QStringLiteral(R"(\s+)"),
                                                   QRegularExpression::UseUnicodePropertiesOption),
                                Qt::SkipEmptyParts);
        for (QString &piece : pieces)
            piece = ICUPattern::escaped(piece);
        // The two lookarounds refuse a match inside a longer word but consume nothing, so
        // neighbouring matches can share the space between them. Case is ignored for the trigger
        // alone.
        const std::optional<ICUPattern> pattern = ICUPattern::compile(
            "(?<!" + word + ")(?i:" + pieces.join(R"(\s+)") + ")(?!" + word + ")", false);
        // The replacement is escaped so that "$1" stays literal text. Each entry works on the
        // result of the one before, which lets a later trigger match text that an earlier rule put
        // in.
        if (pattern)
            result = pattern->replaceAll(result, ICUPattern::escapedTemplate(entry.replacement));
    }
    return result;
}

} // namespace

// A tag pair goes with its content only when the names match. An aside in parentheses goes when it
// is short and has no digit: three words are removed, four stay, and so does "(since 2019)". Only
// the innermost brackets are taken, in a single pass, so "[a [b] c]" becomes "[a  c]". Surrounding
// spaces are left for the white space step.
TEST(TextProcessorStripTags, RemovesTagsBracketsAndShortAsides)
{
    const Case cases[] = {
        {"<think>plan</think>Hello <br/> [music] {noise} world", "Hello    world"},
        {"<a>x</b> tekst", "<a>x</b> tekst"},
        {"<a href='x'>link</a>koniec", "koniec"},
        {"Ala (śmiech) ma kota", "Ala  ma kota"},
        {"(two words here) end", " end"},
        {"wynik (since 2019) jest", "wynik (since 2019) jest"},
        {"litery (a b c d) tu", "litery (a b c d) tu"},
        {"pusty () nawias", "pusty  nawias"},
        {"liczba (٣) arabska", "liczba (٣) arabska"},
        {"[wiele\nlinii] zostaje", "[wiele\nlinii] zostaje"},
        {"[a [b] c]", "[a  c]"},
        {"koniec <br/>", "koniec "},
        {"Done {cough}", "Done "},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TextProcessor::stripTags(u8(c.input)), u8(c.expected));
    }
}

TEST(TextProcessorFillers, RemovesFillersAndCapitalisesTheNextSentence)
{
    const QList<ICUPattern> patterns =
        TextProcessor::compileFillers({"eee", " um ", "", "no wiesz"});
    // Four entries give three patterns: " um " is trimmed and kept, the empty one is dropped.
    ASSERT_EQ(patterns.size(), 3);
    // Fillers match as whole words, so "keeee" and "eee2" stay. A filler that forms its own
    // sentence takes its punctuation with it, and the next sentence gets the capital: "Tak. eee...
    // ósmy raz." becomes "Tak. Ósmy raz."
    const Case cases[] = {
        {"Eee. dzisiaj jest ładnie.", "Dzisiaj jest ładnie."},
        {"Eee, dzisiaj", "Dzisiaj"},
        {"To jest eee dobre.", "To jest dobre."},
        {"keeee", "keeee"},
        {"EEE, świetnie.", "Świetnie."},
        {"Tak. eee... ósmy raz.", "Tak. Ósmy raz."},
        {"Liczba eee 42, um , tak", "Liczba 42, tak"},
        {"eee2 i 2eee zostają", "eee2 i 2eee zostają"},
        {"To no  wiesz dobre", "To dobre"},
        {"Jest eee", "Jest"},
        {"um", ""},
        {"Um, so we start. UM? Right.", "So we start. Right."},
        {"Hello um.", "Hello."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const QString removed = TextProcessor::removeFillers(u8(c.input), patterns);
        EXPECT_EQ(TextProcessor::collapseWhitespace(removed), u8(c.expected));
        // U+E000 is a private-use character that removeFillers() must not let through. The check
        // is on its direct result, before white space is collapsed.
        EXPECT_FALSE(removed.contains(QChar(0xE000)));
    }
}

TEST(TextProcessorFillers, WithoutPatternsStillCleansMarkersAndSpaceBeforePunctuation)
{
    // The first literal is split after the escaped bytes because the "b" that follows is a hex
    // digit and would be read as part of the \x80 escape. The last row shows that a dash keeps the
    // space before it.
    const Case cases[] = {
        {"a\xee\x80\x80"
         "b , c . d ? e ! f ; g : h",
         "ab, c. d? e! f; g: h"},
        {"tab\t,", "tab,"},
        {"brak - myślnik", "brak - myślnik"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TextProcessor::removeFillers(u8(c.input), {}), u8(c.expected));
    }
}

TEST(TextProcessorWhitespace, NormalisesLineEndsSpacesAndEnds)
{
    // Both CRLF and a lone CR become LF. Blank lines survive inside the text but not at its ends,
    // and a no-break space before a line end is dropped like an ordinary one.
    const Case cases[] = {
        {"a\r\nb\rc", "a\nb\nc"},
        {" \t x \t\t y \t ", "x y"},
        {"akapit\n\n\ndrugi", "akapit\n\n\ndrugi"},
        {"\n\n  tekst  \n\n", "tekst"},
        {"linia \xc2\xa0\nnastępna", "linia\nnastępna"},
        {" \t\n ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(TextProcessor::collapseWhitespace(u8(c.input)), u8(c.expected));
    }
}

TEST(TextProcessorReplacements, LongerTriggersFirstWithWordBoundaries)
{
    const TextProcessor p =
        processor({}, {rule({"york"}, "York"), rule({"new york", "  ", "nowy jork"}, "NYC")});
    // Four triggers give three entries because the blank one is dropped. They are ordered by
    // length, 9, 8 and 4 characters, so "york" cannot break up "new york" before the longer rule
    // has run.
    ASSERT_EQ(p.replacements.size(), 3);
    EXPECT_EQ(p.replacements.at(0).trigger, "nowy jork");
    EXPECT_EQ(p.replacements.at(1).trigger, "new york");
    const Case cases[] = {
        {"I love NEW  YORK.", "I love NYC."},
        {"york and newyorker", "York and newyorker"},
        {"Nowy\tJork, york-ish", "NYC, York-ish"},
        {"yorkę", "yorkę"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(p.process(u8(c.input), std::nullopt), u8(c.expected));
    }
}

TEST(TextProcessorReplacements, ShorterTriggersSeeEarlierReplacements)
{
    // "el em" is longer and runs first, giving "em i em". The "em" rule then rewrites both places,
    // including the one just inserted.
    const TextProcessor p = processor({}, {rule({"em"}, "M"), rule({"el em"}, "em")});
    EXPECT_EQ(p.process(u8("el em i em"), std::nullopt), u8("M i M"));
}

TEST(TextProcessorReplacements, SpecialCharactersAreLiteral)
{
    // Triggers and replacements are plain text: "a.b" must not match "axb", and "$1 \\1 $0" must
    // come out unexpanded.
    const TextProcessor p =
        processor({}, {rule({"c++"}, "C++"), rule({"a.b"}, "$1 \\1 $0"), rule({"*x+?"}, "[y]"),
                       rule({"źdźbło"}, "Źdźbło"), rule({"plus +"}, "+")});
    const Case cases[] = {
        {"kod w c++ i C++", "kod w C++ i C++"}, {"a.b oraz axb", "$1 \\1 $0 oraz axb"},
        {"czy *x+? tak", "czy [y] tak"},        {"ŹDŹBŁO trawy", "Źdźbło trawy"},
        {"plus   + minus", "+ minus"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(p.process(u8(c.input), std::nullopt), u8(c.expected));
    }
}

TEST(TextProcessorReplacements, ScriptsWithoutWordBoundariesReplaceAnywhere)
{
    // One character from a script without word boundaries is enough to turn them off for the whole
    // trigger, as "abc カタカナ" shows. An empty trigger keeps them.
    EXPECT_FALSE(TextProcessor::usesWordBoundaries(u8("東京")));
    EXPECT_FALSE(TextProcessor::usesWordBoundaries(u8("abc カタカナ")));
    EXPECT_FALSE(TextProcessor::usesWordBoundaries(u8("ภาษา")));
    EXPECT_FALSE(TextProcessor::usesWordBoundaries(u8("한국")));
    EXPECT_TRUE(TextProcessor::usesWordBoundaries(u8("żółć")));
    EXPECT_TRUE(TextProcessor::usesWordBoundaries(QString()));

    const TextProcessor p =
        processor({}, {rule({"とうきょう"}, "東京"), rule({"ภาษา"}, "language")});
    EXPECT_FALSE(p.replacements.first().words.has_value());
    EXPECT_EQ(p.process(u8("私はとうきょうに行く"), std::nullopt), u8("私は東京に行く"));
    EXPECT_EQ(p.process(u8("ภาษาไทย"), std::nullopt), u8("languageไทย"));
}

TEST(TextProcessorReplacements, BoundariesIgnoreLettersOfScriptsWithoutSpaces)
{
    const TextProcessor p = processor({}, {rule({"ok"}, "OK")});
    EXPECT_EQ(p.process(u8("東京ok東京"), std::nullopt), u8("東京OK東京"));
    EXPECT_EQ(p.process(u8("oké"), std::nullopt), u8("oké"));
}

// The cases where matching words in code could part from a regular
// expression: what makes a word, its edges, case, white space, and the
// order of rules that overlap.
TEST(TextProcessorReplacements, WholeWordsAsRegularExpressionsFindThem)
{
    struct Row
    {
        QList<ReplacementRule> rules;
        const char *input;
        const char *expected;
    };
    // Combining marks and digits, even "²", extend a word, while underscores, apostrophes and
    // emoji end it. The zero width space is not white space, so it does not join "new" and "york".
    // With overlapping rules the longest trigger wins: "new york city" first becomes "new YC" and
    // then "N YC".
    const Row rows[] = {
        {{rule({"kot"}, "pies")},
         "kotła kot żkot kotż Kot. kóta",
         "kotła pies żkot kotż pies. kóta"},
        {{rule({"żółw"}, "ŻÓŁW")}, "żółwie ŻÓŁW żółw, pożółw", "żółwie ŻÓŁW ŻÓŁW, pożółw"},
        {{rule({"abc"}, "X")}, "abc1 1abc abc 2 ²abc abc٣", "abc1 1abc X 2 ²abc abc٣"},
        {{rule({"abc"}, "X")}, "_abc_ abc_def def_abc", "_X_ X_def def_X"},
        {{rule({"abc"}, "X")}, "abc's o'abc abc-def ‐abc’", "X's o'X X-def ‐X’"},
        {{rule({"kot"}, "X")}, "kot\u0301 kot \u0301kot", "kot\u0301 X \u0301kot"},
        {{rule({"kot"}, "X")}, "𝐀kot 😀kot😀 kot𝟙", "𝐀kot 😀X😀 kot𝟙"},
        {{rule({"zażółć"}, "gęślą")}, "ZAŻÓŁĆ Zażółć zAżÓłĆ", "gęślą gęślą gęślą"},
        {{rule({"straße"}, "ulica")}, "STRASSE Straße strasse STRAẞE", "ulica ulica ulica ulica"},
        {{rule({"ß"}, "ss")}, "ß ẞ SS s", "ss ss ss s"},
        {{rule({"istanbul"}, "X")}, "İstanbul ISTANBUL ıstanbul", "İstanbul X ıstanbul"},
        {{rule({"σοφος"}, "X")}, "ΣΟΦΟΣ σοφος σοφοσ", "X X X"},
        {{rule({"new york"}, "NY")},
         "new\u00A0york new\vyork new\u2003york new\u200Byork new\u3000\n york newyork",
         "NY NY NY new\u200Byork NY newyork"},
        {{rule({"c++"}, "C++")}, "c++x (c++) xc++ c++", "c++x (C++) xc++ C++"},
        {{rule({"++"}, "plus")}, "a++b a ++ b +++", "a++b a plus b plus+"},
        {{rule({"new"}, "N"), rule({"new york"}, "NY"), rule({"york city"}, "YC")},
         "new york city, new york, york",
         "N YC, NY, york"},
        {{rule({"aa bb"}, "cc"), rule({"cc"}, "dd")}, "aa bb i cc", "dd i dd"},
        {{rule({"ab"}, "abab")}, "ab ab", "abab abab"},
        {{rule({"kot"}, "X")}, "東京kot東京 kotカ", "東京X東京 Xカ"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.input);
        const TextProcessor p = processor({}, row.rules);
        const QString input = u8(row.input);
        EXPECT_EQ(p.replace(input), u8(row.expected));
        // The second comparison ties the word matcher to the regular expressions, and the literal
        // above it guards against both being wrong in the same way.
        EXPECT_EQ(p.replace(input), replacedByExpressions(p, input));
    }
}

TEST(TextProcessorParagraphs, GroupsSentencesByWordsAndLongSentences)
{
    // Four five-word sentences fill a paragraph. Two-word sentences go on until 25 of them make 50
    // words, and a 60-word sentence fills a paragraph alone. The lower-case row gives the
    // tokenizer no capitals to split at and stays in one piece.
    const struct
    {
        QString text;
        QList<int> perParagraph;
    } cases[] = {
        {sentences(10, 5), {4, 4, 2}},
        {sentences(1, 60) + ' ' + sentences(2, 5), {1, 2}},
        {sentences(30, 2), {25, 5}},
        {sentences(3, 5, "word"), {3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        EXPECT_EQ(sentencesPerParagraph(TextProcessor::formatParagraphs(c.text, u8("pl"))),
                  c.perParagraph);
    }
}

TEST(TextProcessorParagraphs, JoinsBrokenLinesAndTrims)
{
    EXPECT_EQ(
        TextProcessor::formatParagraphs(u8("  To jest\n  zdanie. A to \n drugie.  "), std::nullopt),
        u8("To jest zdanie. A to drugie."));
    // Text of white space alone comes out empty. QString compares null and empty as equal, so
    // either result passes.
    EXPECT_EQ(TextProcessor::formatParagraphs(u8(" \n\t "), u8("en")), QString());
    EXPECT_EQ(TextProcessor::formatParagraphs(QString(), u8("auto")), QString());
}

TEST(TextProcessorProcess, RunsEveryStepInOrder)
{
    const TextProcessor p = processor({"yyy"}, {rule({"velmora"}, "Velmora")}, true);
    // The tag pair, both asides and both fillers go, and "używam" and "to" take over the capitals.
    // The space before the full stop disappears, the rule fixes "velmora", and paragraph forming
    // joins the two lines with a space.
    EXPECT_EQ(p.process(u8("<b>x</b>Yyy, używam  [muzyka] velmora (kaszel) codziennie .\r\n"
                           "Yyy. to działa."),
                        u8("pl")),
              u8("Używam Velmora codziennie. To działa."));
    EXPECT_EQ(p.process(u8("[cisza]"), std::nullopt), QString());
}

TEST(WordCounterCount, CountsPiecesWithLettersOrDigits)
{
    // Pieces are split at white space only, so "e-mail," and "3.5%" count as one word each, and a
    // piece without a letter or digit counts as none.
    const struct
    {
        const char *text;
        int words;
    } cases[] = {
        {"Ala ma 2 koty — ...", 4},
        {"", 0},
        {" \n\t", 0},
        {"jeden\ndwa\ttrzy", 3},
        {"- -- !!!", 0},
        {"e-mail, 3.5%", 2},
        {"😀 ok", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WordCounter::count(u8(c.text)), c.words);
    }
}
