/*
 * Checks how CleanupPrompt builds a system prompt from a template, a vocabulary and the learned
 * context. Whole prompts are compared with fixture files first; the tests after that take the
 * placeholder, the dictionary, the hints and the style one at a time. Both lists have a limit on
 * entries and one on characters, and they end at the first item that does not fit instead of
 * skipping it.
 */
#include "Enhancement/CleanupPrompt.h"
#include "Enhancement/BuiltInAIModes.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The folder comes from a macro that must expand to a string literal, since it is joined with the
// next literal at compile time. The content is decoded as UTF-8 because the prompts hold Polish
// letters.
QString fixture(const char *name)
{
    return QString::fromUtf8(TestSupport::readFile(
        QStringLiteral(VELMORA_FIXTURES "/Enhancement/") + QString::fromLatin1(name)));
}

QString repeated(QChar c, int n)
{
    return QString(n, c);
}

TEST(CleanupPromptTest, AssembledPromptsMatchFixtures)
{
    LearningPromptContext dictation;
    // These hints mix spaces around a term, the same term in two letter cases with different
    // corrections, and a blank correction. The fixture settles what is left of them.
    dictation.hints = {{QStringLiteral(" grafana "), QStringLiteral("Grafana")},
                       {QStringLiteral("GRAFANA"), QStringLiteral("Graphana")},
                       {QStringLiteral("kubek"), QStringLiteral("  ")},
                       {QStringLiteral("kubek netes"), QStringLiteral("Kubernetes")}};
    dictation.style = QStringLiteral("\n  Krótkie zdania, bez emotikon.  \n");
    dictation.appName = QStringLiteral("Poczta");

    LearningPromptContext blankStyle;
    blankStyle.style = QStringLiteral(" \n ");
    blankStyle.appName = QStringLiteral("Poczta");

    const struct
    {
        const char *fixture;
        // The underscore is needed because template is a C++ keyword.
        QString template_;
        QStringList vocabulary;
        LearningPromptContext learned;
    } cases[] = {
        {"prompt-dictation.txt",
         BuiltInAIModes::cleanupPrompt(),
         {QStringLiteral(" Kubernetes "), QStringLiteral("kubernetes"), QString(),
          QStringLiteral("   "), QStringLiteral("Velmora"), QStringLiteral("Żółć")},
         dictation},
        // A blank template stands for the clean-up prompt; here with the same inputs.
        {"prompt-dictation.txt",
         QStringLiteral(" \n\t "),
         {QStringLiteral("Kubernetes"), QStringLiteral("Velmora"), QStringLiteral("Żółć")},
         dictation},
        {"prompt-no-dictionary.txt",
         BuiltInAIModes::english().prompt,
         {},
         LearningPromptContext::none()},
        {"prompt-custom.txt",
         QStringLiteral("Przepisz to jako haiku.\n\nZachowaj sens.\n"),
         {QStringLiteral("API"), QStringLiteral("SQLite")},
         blankStyle},
    };
    // The first two cases share one fixture. The untidy vocabulary must therefore come out as the
    // tidy one does: trimmed, without blanks, and with "kubernetes" dropped as a repeat of
    // "Kubernetes".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        // Compared as std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(CleanupPrompt::system(c.template_, c.vocabulary, c.learned).toStdString(),
                  fixture(c.fixture).toStdString());
    }
}

TEST(CleanupPromptTest, PlaceholderHandling)
{
    const LearningPromptContext none = LearningPromptContext::none();
    // Without terms the placeholder lines go, whole; the rest stays as it was.
    EXPECT_EQ(CleanupPrompt::system(QStringLiteral("A\nTerms {DICTIONARY} here\n\nB\n"), {}, none),
              QStringLiteral("A\n\nB\n"));
    EXPECT_EQ(CleanupPrompt::system(QStringLiteral("No placeholder.\n"), {}, none),
              QStringLiteral("No placeholder.\n"));
    // Each occurrence of the placeholder is replaced, not just the first.
    EXPECT_EQ(CleanupPrompt::system(QStringLiteral("{DICTIONARY} / {DICTIONARY}"),
                                    {QStringLiteral("x")}, none),
              QStringLiteral("x / x"));
    // Case matters: "{dictionary}" is not the placeholder.
    EXPECT_EQ(CleanupPrompt::system(QStringLiteral("{dictionary}"), {QStringLiteral("x")}, none),
              QStringLiteral("{dictionary}\nSpell these terms exactly when they are meant: x"));
}

TEST(CleanupPromptTest, DictionaryLimits)
{
    QStringList many;
    for (int i = 0; i < 200; ++i) {
        many.append(QStringLiteral("t%1").arg(i));
    }
    // The limit of 150 entries ends this list, not the character limit: t0 to t149 with their
    // separators make only 788 characters.
    EXPECT_EQ(CleanupPrompt::dictionaryList(many), many.mid(0, 150).join(QStringLiteral(", ")));

    // A first term over the limit ends the list at once.
    EXPECT_EQ(CleanupPrompt::dictionaryList({repeated(u'a', 1501), QStringLiteral("b")}),
              QString());
    // No term is left to insert, so the placeholder line goes together with the newline before it,
    // just as with an empty vocabulary.
    EXPECT_EQ(CleanupPrompt::system(QStringLiteral("x\n{DICTIONARY}"),
                                    {repeated(u'a', 1501), QStringLiteral("b")},
                                    LearningPromptContext::none()),
              QStringLiteral("x"));

    // Ten terms of 148 characters and nine separators of 2 make 1498, just under the limit of
    // 1500.
    QStringList ten;
    for (char c = 'a'; c < 'a' + 10; ++c) {
        ten.append(repeated(QLatin1Char(c), 148));
    }
    const QString tenJoined = ten.join(QStringLiteral(", "));
    EXPECT_EQ(CleanupPrompt::dictionaryList(ten + QStringList{repeated(u'z', 148)}), tenJoined);
    // One more letter needs a separator too: 1498 + 2 + 1 = 1501, so even a single "z" is left
    // out.
    EXPECT_EQ(CleanupPrompt::dictionaryList(ten + QStringList{QStringLiteral("z")}), tenJoined);
    // Nine terms make 1348; with a separator and 150 letters the total is exactly 1500, which
    // still fits.
    EXPECT_EQ(CleanupPrompt::dictionaryList(ten.mid(0, 9) + QStringList{repeated(u'z', 150)}),
              (ten.mid(0, 9) + QStringList{repeated(u'z', 150)}).join(QStringLiteral(", ")));

    // Lengths count user-perceived characters: a letter with a combining
    // accent counts once.
    QStringList accented;
    // Each term has 148 visible letters but 296 UTF-16 units. Counted in units the list would be
    // cut after five terms; counted as letters it is 1498 again and all ten fit.
    for (char c = 'a'; c < 'a' + 10; ++c) {
        accented.append((QLatin1Char(c) + QStringLiteral("\u0301")).repeated(148));
    }
    EXPECT_EQ(CleanupPrompt::dictionaryList(accented), accented.join(QStringLiteral(", ")));
}

TEST(CleanupPromptTest, HintLimits)
{
    // The first hint has no correction. It is dropped without using up one of the 40 places, so
    // the list runs from h0 to h39.
    QList<TermCorrection> hints{{QStringLiteral("a"), QString()}};
    for (int i = 0; i < 45; ++i) {
        hints.append({QStringLiteral("h%1").arg(i), QStringLiteral("H")});
    }
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        expected.append(QStringLiteral("h%1 -> H").arg(i));
    }
    EXPECT_EQ(CleanupPrompt::hintList(hints), expected.join(QStringLiteral(", ")));

    // 800 characters: eight items of 98 characters and separators make 798.
    QList<TermCorrection> longHints;
    for (char c = 'a'; c < 'a' + 9; ++c) {
        // An item is 90 letters, 4 characters for the arrow with its spaces, and 4 for the
        // correction. A ninth item would bring the total to 898.
        longHints.append({QString(90, QLatin1Char(c)), QStringLiteral("abcd")});
    }
    EXPECT_EQ(CleanupPrompt::hintList(longHints).size(), 8 * 98 + 7 * 2);
}

TEST(CleanupPromptTest, StyleAndApplication)
{
    const QString base = QStringLiteral("P");
    const QString styleHeader = QStringLiteral("\nFollow this user's writing style where it fits "
                                               "the text (style only, never add content):\n");

    LearningPromptContext longStyle;
    longStyle.style = QString(5000, u's');
    // The style is cut to 700 characters. The header brings its own leading newline, so the base
    // prompt needs none at its end.
    EXPECT_EQ(CleanupPrompt::system(base, {}, longStyle), base + styleHeader + QString(700, u's'));

    // An empty application name adds nothing after the style.
    LearningPromptContext emptyApp;
    emptyApp.style = QStringLiteral("Luźno");
    emptyApp.appName = QString();
    EXPECT_EQ(CleanupPrompt::system(base, {}, emptyApp),
              base + styleHeader + QStringLiteral("Luźno"));

    // The application name is used only along with a style. With a blank style both are left out
    // and the base prompt comes back unchanged.
    LearningPromptContext blank;
    blank.style = QStringLiteral("  \n ");
    blank.appName = QStringLiteral("Poczta");
    EXPECT_EQ(CleanupPrompt::system(base, {}, blank), base);
    EXPECT_EQ(CleanupPrompt::system(base, {}, LearningPromptContext::none()), base);
}

} // namespace
