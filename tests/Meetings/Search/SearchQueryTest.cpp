/*
 * Holds SearchQuery to what it makes of typed text, in three parts: terms folds, stems and filters
 * the words, match joins terms into a query expression, and fit judges a text by its words and its
 * length. The tables cover Polish endings, repeated words, words too short to search and the
 * limits themselves.
 */
#include "Meetings/Search/SearchQuery.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchQueryTest, TermsAreFoldedStemmedAndUnique)
{
    struct Case
    {
        const char *query;
        // nullopt means that no word was long enough, which is not the same as an empty list: in
        // "ok, do it" each word has two letters. In "Q3 2024 raport" only Q3 is dropped.
        std::optional<QStringList> terms;
    };
    const Case cases[] = {
        {"Spotkanie z klientem w środę", QStringList{"spotka", "klient", "srod"}},
        {"spotkaniach", QStringList{"spotka"}},
        {"budżetem", QStringList{"budzet"}},
        {"klientów", QStringList{"klient"}},
        {"wdrożenie", QStringList{"wdroze"}},
        {"marketingowych", QStringList{"market"}},
        {"zespół", QStringList{"zespo"}},
        {"kawa", QStringList{"kaw"}},
        {"plan", QStringList{"plan"}},
        {"API", QStringList{"api"}},
        {"Q3 2024 raport", QStringList{"2024", "rapor"}},
        {"spotkania spotkanie", QStringList{"spotka"}},
        {"Łąka", QStringList{"lak"}},
        {"ok", std::nullopt},
        {"ok, do it", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SearchQuery::terms(QString::fromUtf8(c.query)), c.terms) << c.query;
    }
}

TEST(SearchQueryTest, MatchQuotesEveryTermLiterally)
{
    EXPECT_EQ(SearchQuery::match({"spotka", "klient"}, true), "\"spotka\" AND \"klient\"");
    EXPECT_EQ(SearchQuery::match({"spotka", "klient"}, false), "\"spotka\" OR \"klient\"");
    // A quote inside a term is doubled, so a"b stays within one quoted string.
    EXPECT_EQ(SearchQuery::match({"a\"b"}, true), "\"a\"\"b\"");
    EXPECT_EQ(SearchQuery::match({}, true), "");
}

// Distinct words "w<n>x" of at least three characters.
QString distinctWords(int count)
{
    QString text;
    // The closing x brings even w0x to three characters; w0 alone would be too short to become a
    // term.
    for (int n = 0; n < count; ++n)
        text += QStringLiteral("w%1x ").arg(n);
    return text;
}

TEST(SearchQueryTest, AQueryPastItsBoundsIsToldApartBeforeAnySearch)
{
    using Fit = SearchQuery::Fit;
    // 36 times 36 gives 1296 distinct words of two characters, and the text is still expected to
    // fit.
    QString shortWords;
    for (QChar a : QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"))
        for (QChar b : QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"))
            shortWords += QString(a) + b + QLatin1Char(' ');
    // This is 43 characters long; the integer division below repeats it as often as stays within
    // maximumLength.
    const QString pasted = QStringLiteral("Reklamy wydamy. reklamami WYDAMY, reklamy… ");
    const struct
    {
        const char *name;
        QString query;
        Fit fit;
    } cases[] = {
        {"empty", QString(), Fit::fits},
        {"as many words as allowed", distinctWords(SearchQuery::maximumWords), Fit::fits},
        {"one word more", distinctWords(SearchQuery::maximumWords + 1), Fit::tooManyWords},
        {"the same words in other cases",
         distinctWords(SearchQuery::maximumWords) +
             distinctWords(SearchQuery::maximumWords).toUpper(),
         Fit::fits},
        {"words too short to search", shortWords, Fit::fits},
        {"a long text of few words", pasted.repeated(SearchQuery::maximumLength / pasted.size()),
         Fit::fits},
        {"one character too long", QString(SearchQuery::maximumLength + 1, QLatin1Char('a')),
         Fit::tooLong},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SearchQuery::fit(c.query), c.fit) << c.name;
    EXPECT_EQ(SearchQuery::terms(distinctWords(3)), (QStringList{"w0x", "w1x", "w2x"}));
}

} // namespace
