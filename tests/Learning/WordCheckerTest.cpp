/*
 * Checks which words count as real against the installed Polish and English hunspell dictionaries,
 * including words wrapped in punctuation and tokens without letters.
 */
#include "Learning/WordChecker.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

bool dictionariesInstalled()
{
    return QFileInfo::exists(QStringLiteral("/usr/share/hunspell/pl_PL.dic")) &&
           QFileInfo::exists(QStringLiteral("/usr/share/hunspell/en_US.dic"));
}

} // namespace

TEST(WordCheckerTest, KnowsPolishAndEnglishWords)
{
    // Missing dictionaries skip the test unless the variable is set; then it runs on and fails
    // visibly instead of being passed over.
    if (!dictionariesInstalled() && qEnvironmentVariableIsEmpty("VELMORA_TEST_SERVICES"))
        GTEST_SKIP() << "hunspell-pl and hunspell-en-us are not installed";
    EXPECT_EQ(WordChecker::languages(), (QStringList{QStringLiteral("pl"), QStringLiteral("en")}));
    // Quotes and commas around dom do not matter, but Qwertzuiop! stays unknown without its mark.
    // Numbers and bare punctuation are accepted.
    struct Case
    {
        QString word;
        bool real;
    } cases[] = {
        {QStringLiteral("kwadrat"), true}, {QStringLiteral("źdźbło"), true},
        {QStringLiteral("Kraków"), true},  {QStringLiteral("written"), true},
        {QStringLiteral("„dom”,"), true},  {QStringLiteral("kwodrat"), false},
        {QStringLiteral("xqzvw"), false},  {QStringLiteral("Qwertzuiop!"), false},
        {QStringLiteral("a"), true},       {QStringLiteral("2024"), true},
        {QStringLiteral("?!"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordChecker::isRealWord(c.word), c.real) << qPrintable(c.word);
}
