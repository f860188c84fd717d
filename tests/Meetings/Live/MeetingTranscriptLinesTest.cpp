/*
 * Checks how stored segments and interruption times become the lines of a transcript, how speakers
 * map to tint slots, and how edited notes keep the identity of their lines. Segment cases go
 * through items() and texts() and are compared as plain strings; other checks look at ids, ends
 * and times.
 */
#include "Meetings/MeetingTranscriptLines.h"
#include "Meetings/NoteLines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace MeetingTranscriptLines;

namespace {

MeetingSegmentRecord segment(MeetingTrack track, double start, double end, const QString &text,
                             std::optional<QString> speaker = std::nullopt)
{
    MeetingSegmentRecord s;
    s.track = track;
    s.start = start;
    s.end = end;
    s.text = text;
    s.speaker = std::move(speaker);
    return s;
}

// A gap shows up as its id, such as gap-10.0, so one string list can check lines, gaps and their
// order together.
QStringList texts(const QList<Item> &list)
{
    QStringList out;
    for (const Item &item : list) {
        if (const auto *line = std::get_if<Line>(&item.value))
            out.append(line->text);
        else
            out.append(item.id());
    }
    return out;
}

} // namespace

TEST(MeetingTranscriptLinesTest, CloseSegmentsOfOneTrackAndSpeakerMerge)
{
    // Closeness is the next start minus the previous end: 5 − 3 = 2.0 still merges, 2.01 does not,
    // and the overlap gives 2 − 5 = −3, which merges too.
    const struct
    {
        const char *name;
        QList<MeetingSegmentRecord> segments;
        QStringList expected;
    } cases[] = {
        {"2.0 s apart merge",
         {segment(MeetingTrack::them, 0, 3, "a", "1"), segment(MeetingTrack::them, 5, 6, "b", "1")},
         {"a b"}},
        {"2.01 s apart do not",
         {segment(MeetingTrack::them, 0, 3, "a", "1"),
          segment(MeetingTrack::them, 5.01, 6, "b", "1")},
         {"a", "b"}},
        {"different speakers never",
         {segment(MeetingTrack::them, 0, 3, "a", "1"), segment(MeetingTrack::them, 3, 4, "b", "2")},
         {"a", "b"}},
        {"labelled and unlabelled never",
         {segment(MeetingTrack::them, 0, 3, "a", "1"), segment(MeetingTrack::them, 3, 4, "b")},
         {"a", "b"}},
        {"me before them at the same start",
         {segment(MeetingTrack::them, 1, 2, "them"), segment(MeetingTrack::me, 1, 2, "me")},
         {"me", "them"}},
        {"overlap counts as close",
         {segment(MeetingTrack::me, 0, 5, "a"), segment(MeetingTrack::me, 2, 3, "b")},
         {"a b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(items(c.segments, {})), c.expected);
    }
}

TEST(MeetingTranscriptLinesTest, EchoesVanishAndInterruptionsBecomeGaps)
{
    auto first = segment(MeetingTrack::me, 0, 2, "one");
    auto echo = segment(MeetingTrack::me, 2.5, 3.5, "echo");
    echo.isEcho = true;
    auto second = segment(MeetingTrack::me, 3, 4, "two");
    auto later = segment(MeetingTrack::them, 10, 12, "three");
    // The input is out of order. The duplicate 10 gives one gap, placed before the segment that
    // starts at 10; NAN and INFINITY give none. The echo drops out, leaving 3 − 2 = 1 s between
    // the two me segments, so they merge.
    const auto list = items({later, second, echo, first}, {10, 10, NAN, 75, INFINITY});
    EXPECT_EQ(texts(list), (QStringList{"one two", "gap-10.0", "three", "gap-75.0"}));
    const auto &line = std::get<Line>(list[0].value);
    EXPECT_EQ(line.id, first.id);
    EXPECT_EQ(line.end, 4);
    EXPECT_EQ(line.segmentIDs, (QList<QUuid>{first.id, second.id}));
    EXPECT_EQ(list[0].id(), first.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(lineID(second.id, list), first.id);
    EXPECT_EQ(lineID(echo.id, list), std::nullopt);
    EXPECT_EQ(texts(items({}, {2.5})), (QStringList{"gap-2.5"}));
}

TEST(MeetingTranscriptLinesTest, TintSlots)
{
    // Positive numbers count from 1 and wrap at four slots: 7 gives (7 − 1) % 4 = 2. Other labels
    // use the sum of their character codes, so -1 gives (45 + 49) % 4 = 2, and a 2 with a leading
    // space is not read as a number.
    const struct
    {
        MeetingTrack track;
        std::optional<QString> speaker;
        std::optional<int> slot;
    } cases[] = {
        {MeetingTrack::me, QString("1"), std::nullopt},
        {MeetingTrack::them, std::nullopt, 0},
        {MeetingTrack::them, QString("1"), 0},
        {MeetingTrack::them, QString("3"), 2},
        {MeetingTrack::them, QString("7"), 2},
        {MeetingTrack::them, QString("+5"), 0},
        {MeetingTrack::them, QString("0"), 48 % 4},
        {MeetingTrack::them, QString("-1"), (45 + 49) % 4},
        {MeetingTrack::them, QString(""), 0},
        {MeetingTrack::them, QString("Ola"), (79 + 108 + 97) % 4},
        {MeetingTrack::them, QString(" 2"), (32 + 50) % 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speaker.value_or("<none>").toStdString());
        EXPECT_EQ(tintSlot(c.track, c.speaker), c.slot);
    }
}

TEST(NoteLinesTest, UnchangedLinesKeepIdentityAndTime)
{
    const auto first = NoteLines::update({}, "Budżet\n\n   \nTermin\r\nBudżet", 180);
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0].text, "Budżet");
    EXPECT_EQ(first[1].text, "Termin");
    EXPECT_EQ(first[0].at, 180);
    EXPECT_NE(first[0].id, first[2].id);
    // Repeated text must not collapse or swap ids: both Budżet lines keep their own, and the time
    // stays at 180, not 600.
    EXPECT_EQ(NoteLines::update(first, "Budżet\n\n   \nTermin\r\nBudżet", 600), first);

    // Minute 10: the first line stays, the second is changed.
    const auto later = NoteLines::update(first, "  Budżet\t\nTermin: marzec", 600);
    ASSERT_EQ(later.size(), 2);
    // Outer whitespace does not count as a change, so the id and the time 180 survive, while the
    // edited line gets a new id and 600.
    EXPECT_EQ(later[0], first[0]);
    EXPECT_EQ(later[1].text, "Termin: marzec");
    EXPECT_EQ(later[1].at, 600);
    EXPECT_NE(later[1].id, first[1].id);
}
