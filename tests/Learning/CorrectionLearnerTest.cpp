#include "Learning/CorrectionLearner.h"

#include <gtest/gtest.h>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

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
        EXPECT_EQ(CorrectionLearner::isSameWord(u8(c.b), u8(c.a)), c.same);
    }
}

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
