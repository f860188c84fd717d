/*
 * Checks that timed pieces of text become trimmed meeting words, without blank or bracketed
 * pieces, and with times that fit a two-second recording.
 */
#include "Meetings/WordTimings.h"

#include <gtest/gtest.h>

TEST(WordTimingsTest, WordsAreTrimmedFilteredAndClampedToTheAudio)
{
    const QList<WordTimings::Timed> timed{{" Ala", 0.0, 0.4},    {"  ", 0.4, 0.5},
                                          {" [szum]", 0.5, 0.9}, {" ma", 1.0, 0.8},
                                          {" kota", 1.9, 2.6},   {" dalej", 2.7, 3.0}};
    const QList<MeetingWord> words = WordTimings::words(timed, 2.0);
    // "ma" ends before it starts (1.0 to 0.8), so its end is raised to 1.0; "dalej" starts past
    // 2.0, so both its times become 2.0.
    const QList<MeetingWord> expected{
        {"Ala", 0.0, 0.4}, {"ma", 1.0, 1.0}, {"kota", 1.9, 2.0}, {"dalej", 2.0, 2.0}};
    EXPECT_EQ(words, expected);
}
