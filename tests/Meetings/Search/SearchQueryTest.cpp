#include "Meetings/Search/SearchQuery.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchQueryTest, TermsAreFoldedStemmedAndUnique)
{
    struct Case
    {
        const char *query;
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
    EXPECT_EQ(SearchQuery::match({"a\"b"}, true), "\"a\"\"b\"");
    EXPECT_EQ(SearchQuery::match({}, true), "");
}

} // namespace
