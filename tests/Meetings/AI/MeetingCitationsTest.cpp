/*
 * Checks how times in meeting notes become links back to the recording. MeetingCitations::split
 * takes [m:ss] and [h:mm:ss] tokens out of a line and turns them into seconds, and
 * MeetingCitations::segment finds the transcript segment for such a second. MeetingNotesDocument
 * applies the same splitting while it turns Markdown into sections of paragraphs, bullets and
 * numbered tasks. The expected documents are built with the line() helper and compared whole.
 */
#include "Meetings/AI/MeetingCitations.h"
#include "Meetings/AI/MeetingNotesDocument.h"

#include <gtest/gtest.h>

namespace {

using Document = MeetingNotesDocument;
using Line = MeetingNotesDocument::Line;
using Item = MeetingNotesDocument::Item;

struct SplitCase
{
    // Becomes part of the GoogleTest test name, so it may hold only letters, digits and
    // underscores and must be unique in the table.
    const char *name;
    const char *text;
    const char *expectedText;
    QList<double> expectedCitations;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.name;
}

class CitationSplit : public ::testing::TestWithParam<SplitCase>
{};

TEST_P(CitationSplit, TakesValidTimesOutOfTheText)
{
    const SplitCase &c = GetParam();
    const Line line = MeetingCitations::split(QString::fromUtf8(c.text));
    EXPECT_EQ(line.text, QString::fromUtf8(c.expectedText));
    EXPECT_EQ(line.citations, c.expectedCitations);
}

// 12:30 gives 12 * 60 + 30 = 750 and 1:02:03 gives 3600 + 120 + 3 = 3723. Minutes may run past 59
// only without hours: 75:10 is 4510 s, but 1:75:10 stays as text. Blanks before a valid token go
// with it, a no-break space included. Text without any valid token comes back unchanged, outer
// blanks and all. Repeated times are kept, one entry per token, and only ASCII digits count.
INSTANTIATE_TEST_SUITE_P(
    Table, CitationSplit,
    ::testing::Values(
        SplitCase{"minutes_and_hours",
                  "Budżet ustalony [12:30] [1:02:03]",
                  "Budżet ustalony",
                  {750, 3723}},
        SplitCase{"at_line_start", "[0:05] Start", "Start", {5}},
        SplitCase{"blanks_and_no_break_space_before", "A\t \u00a0[0:07] b", "A b", {7}},
        SplitCase{"seventy_five_seconds_stay", "Zła [0:75] data", "Zła [0:75] data", {}},
        SplitCase{"seventy_five_minutes_without_hours", "Długo [75:10]", "Długo", {4510}},
        SplitCase{"seventy_five_minutes_with_hours", "Nie [1:75:10]", "Nie [1:75:10]", {}},
        SplitCase{"hours_above_99", "Nie [100:00:00]", "Nie [100:00:00]", {}},
        SplitCase{"hours_99", "Tak [99:59:59]", "Tak", {359999}},
        SplitCase{"three_minute_digits", "Nie [123:45]", "Nie [123:45]", {}},
        SplitCase{
            "other_digits_stay", "Nie [\u0661:\u0662\u0663]", "Nie [\u0661:\u0662\u0663]", {}},
        SplitCase{"same_time_twice", "x [0:01] y [0:01]", "x y", {1, 1}},
        SplitCase{"invalid_keeps_untrimmed_text", " a [0:99] ", " a [0:99] ", {}},
        SplitCase{"valid_and_invalid", "a [0:99] b [0:02]", "a [0:99] b", {2}}),
    [](const auto &info) { return std::string(info.param.name); });

MeetingSegmentRecord timedSegment(double start, double end, bool echo = false)
{
    MeetingSegmentRecord s;
    s.start = start;
    s.end = end;
    s.isEcho = echo;
    return s;
}

// Distance is measured to the nearer edge of a segment, not to its start. For 24 s, segment a
// ended 4 s ago and b starts in 6 s, so a wins, though b has the nearer start; at 26 s it is 6
// against 4 and b wins. The echo covers both times but is passed over. Starts are floored, so 65 s
// already lies inside the segment that begins at 65.7.
TEST(CitationSegment, NearestNonEchoSegmentByWholeSeconds)
{
    const MeetingSegmentRecord a = timedSegment(10, 20);
    const MeetingSegmentRecord echo = timedSegment(24, 26, true);
    const MeetingSegmentRecord b = timedSegment(30, 40);
    const MeetingSegmentRecord c = timedSegment(65.7, 70);
    const QList<MeetingSegmentRecord> all{a, echo, b, c};
    struct Case
    {
        const char *name;
        double t;
        QUuid expected;
    };
    const QList<Case> cases{
        {"inside", 15, a.id},
        {"pause nearer the first", 24, a.id},
        {"pause nearer the second", 26, b.id},
        {"floored start counts", 65, c.id},
        {"before everything", 0, a.id},
        {"after everything", 500, c.id},
    };
    for (const Case &x : cases) {
        SCOPED_TRACE(x.name);
        const auto found = MeetingCitations::segment(x.t, all);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->id, x.expected);
    }
    // With no segments, or with echoes alone, there is nothing to link to and the result is empty.
    EXPECT_FALSE(MeetingCitations::segment(5, {}).has_value());
    EXPECT_FALSE(MeetingCitations::segment(25, {echo}).has_value());
}

TEST(CitationSegment, TiesGoToTheNearerStartThenTheEarlierInTheList)
{
    // Both hold 25 s: the nearer floored start wins.
    const MeetingSegmentRecord wide = timedSegment(10, 30);
    // 24.5 floors to 24, which is 1 s from 25, while the wide segment began 15 s before.
    const MeetingSegmentRecord near = timedSegment(24.5, 30);
    EXPECT_EQ(MeetingCitations::segment(25, {wide, near})->id, near.id);
    const MeetingSegmentRecord first = timedSegment(20, 30);
    const MeetingSegmentRecord second = timedSegment(20, 30);
    EXPECT_EQ(MeetingCitations::segment(25, {first, second})->id, first.id);
    // Equal distance from opposite sides: 20 - 15 = 5 and 25 - 20 = 5.
    const MeetingSegmentRecord before = timedSegment(10, 15);
    const MeetingSegmentRecord after = timedSegment(25, 30);
    // The tie is settled by the starts: 10 lies 10 s away and 25 only 5 s, so the later segment
    // wins despite its place in the list.
    EXPECT_EQ(MeetingCitations::segment(20, {before, after})->id, after.id);
}

Line line(const char *text, QList<double> citations = {})
{
    return {QString::fromUtf8(text), citations};
}

TEST(MeetingNotesDocument, SectionsItemsAndTasksAcrossSections)
{
    // Text before the first heading goes into a section without a title. A heading that is empty
    // once its blanks and colons are gone opens no section, while a titled one is kept even
    // without items. A checkbox makes a task in any section, and under ZADANIA plain bullets are
    // tasks too. The checkbox needs a blank after it: [x]bez spacji keeps its brackets as text and
    // is not marked done.
    const QString markdown = QString::fromUtf8("Wstęp bez nagłówka [0:10]\n"
                                               "### Podsumowanie:\n"
                                               "- punkt [1:00]\n"
                                               "   * gwiazdka\n"
                                               "- [x] zrobione\n"
                                               "- [X] też zrobione\n"
                                               "1. numerowany\r\n"
                                               "\n"
                                               "## Pusty\n"
                                               "###\n"
                                               "#  :: \n"
                                               "## ZADANIA:\n"
                                               "- napisać raport [2:00]\n"
                                               "- [ ] zadzwonić\n"
                                               "- [x]bez spacji\n"
                                               "## Inne\n"
                                               "- [x]bez spacji\n");
    const Document document(markdown);
    // Task numbers run through the whole document: the two under Podsumowanie take 0 and 1, so
    // ZADANIA goes on with 2.
    const QList<Document::Section> expected{
        {std::nullopt, {Item::paragraph(line("Wstęp bez nagłówka", {10}))}},
        {QStringLiteral("Podsumowanie"),
         {Item::bullet(line("punkt", {60})), Item::bullet(line("gwiazdka")),
          Item::task(0, line("zrobione"), true), Item::task(1, line("też zrobione"), true),
          Item::paragraph(line("1. numerowany"))}},
        {QStringLiteral("Pusty"), {}},
        {QStringLiteral("ZADANIA"),
         {Item::task(2, line("napisać raport", {120}), false),
          Item::task(3, line("zadzwonić"), false), Item::task(4, line("[x]bez spacji"), false)}},
        {QStringLiteral("Inne"), {Item::bullet(line("[x]bez spacji"))}},
    };
    EXPECT_EQ(document.sections, expected);
}

TEST(MeetingNotesDocument, BlankTextHasNoSections)
{
    EXPECT_TRUE(Document(QString()).sections.isEmpty());
    // The line separator U+2028 counts as blank as well, so it does not create an empty paragraph.
    EXPECT_TRUE(Document(QStringLiteral(" \n\t\n\u2028  ")).sections.isEmpty());
    // The task heading is matched without regard to case but as a whole word: Zadania makes tasks,
    // the singular Zadanie plain bullets.
    EXPECT_EQ(Document(QStringLiteral("# Zadania\n- a")).sections[0].items,
              (QList<Item>{Item::task(0, line("a"), false)}));
    EXPECT_EQ(Document(QString::fromUtf8("# Zadanie\n- a")).sections[0].items,
              (QList<Item>{Item::bullet(line("a"))}));
}

} // namespace
