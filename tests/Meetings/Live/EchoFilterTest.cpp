/*
 * Checks how microphone speech that repeats the other side is recognised, trimmed and hidden, on
 * segments built by hand. The helpers make timed segments of either track, and the tests then go
 * from token splitting, through the decision on a single segment and the removal of repeated word
 * runs, to mark() over a mixed list and the recorder's live list. The tests share no state, and
 * the limits they pin are 3 distinct tokens, a share of 0.6, a gap of 1.5 s and runs of 4 words.
 */
#include "Meetings/EchoFilter.h"
#include "Meetings/MeetingRecorder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A segment whose words are its text's blank-separated pieces, 0.3 s apart.
MeetingSegmentRecord segment(MeetingTrack track, double start, double end, const QString &text)
{
    MeetingSegmentRecord s;
    s.track = track;
    s.start = start;
    s.end = end;
    s.text = text;
    double at = start;
    for (const QString &piece : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Word times come from start alone, so they need not fit the segment's end: nine words
        // from 10 start at 10 to 12.4 and the last ends at 12.65, whatever end says.
        s.words.append({piece, at, at + 0.25});
        at += 0.3;
    }
    return s;
}

MeetingSegmentRecord me(double start, double end, const QString &text)
{
    return segment(MeetingTrack::me, start, end, text);
}

MeetingSegmentRecord them(double start, double end, const QString &text)
{
    return segment(MeetingTrack::them, start, end, text);
}

bool echo(const MeetingSegmentRecord &s, const QList<MeetingSegmentRecord> &list)
{
    // Takes the filter's own constants, so a change to either one shows up in the cases below.
    return EchoFilter::isEcho(s, list, EchoFilter::window, EchoFilter::threshold);
}

} // namespace

TEST(EchoFilterTest, TokensFoldCaseDiacriticsAndSplitAtNonAlphanumerics)
{
    // The repeated "tak" must survive as four tokens, because the share of an echo is counted over
    // repeats as well.
    const struct
    {
        QString text;
        QList<QString> tokens;
    } cases[] = {
        {"Łódź", {"lodz"}},
        {"lodz", {"lodz"}},
        {"Zażółć GĘŚLĄ jaźń!", {"zazolc", "gesla", "jazn"}},
        {"co-op, 42x", {"co", "op", "42x"}},
        {"  ... ", {}},
        {"tak, tak, tak, tak", {"tak", "tak", "tak", "tak"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EchoFilter::tokens(c.text), c.tokens);
    }
}

TEST(EchoFilterTest, EchoNeedsThreeDistinctTokensAndSixTenthsShared)
{
    // The share is taken over the tokens of "me": 3 of 5 is 0.6 and just enough, 2 of 5 is 0.4. In
    // "nie nie nie wiem co" the three repeats make 3 of 5, and the three distinct tokens pass too.
    // "nie nie nie wiem" is shared in full but has two distinct tokens, so it stays.
    const struct
    {
        const char *name;
        QString mine;
        QString theirs;
        bool echo;
    } cases[] = {
        {"three of five", "alfa beta gamma delta epsilon", "alfa beta gamma", true},
        {"two of five", "alfa beta gamma delta epsilon", "alfa beta", false},
        {"repeats count each time", "nie nie nie wiem co", "nie", true},
        {"two distinct never", "nie nie nie wiem", "nie wiem", false},
        {"one distinct never", "tak, tak, tak, tak", "tak tak tak tak", false},
        {"diacritics folded", "Łódź jest duża dziś", "lodz jest duza", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(echo(me(10, 12, c.mine), {them(10, 12, c.theirs)}), c.echo);
    }
    // Only "them" segments count, and a "them" segment itself is never an echo.
    EXPECT_FALSE(echo(me(10, 12, "alfa beta gamma"), {me(10, 12, "alfa beta gamma")}));
    EXPECT_FALSE(echo(them(10, 12, "alfa beta gamma"), {them(10, 12, "alfa beta gamma")}));
}

TEST(EchoFilterTest, WindowBoundsAreInclusive)
{
    // The gap is measured between the nearer ends: 20 - 18.5 and 23.5 - 22 are both exactly 1.5 s
    // and count, while 0.01 s more does not.
    const auto mine = me(20, 22, "alfa beta gamma");
    EXPECT_TRUE(echo(mine, {them(15, 18.5, "alfa beta gamma")}));
    EXPECT_FALSE(echo(mine, {them(15, 18.49, "alfa beta gamma")}));
    EXPECT_TRUE(echo(mine, {them(23.5, 25, "alfa beta gamma")}));
    EXPECT_FALSE(echo(mine, {them(23.51, 25, "alfa beta gamma")}));
}

TEST(EchoFilterTest, RunsOfFourRepeatedWordsAreRemovedShorterStay)
{
    const auto theirs = them(10, 14, "dzisiaj mamy piękną pogodę w Krakowie");
    // The words of "me" start where "them" said them.
    auto mine = me(10, 14, "dzisiaj mamy piękną pogodę a ja siedzę w domu");
    // The first four words match in order and go. The later "w" is also in both texts, 0.9 s
    // apart, but it is a run of one and stays.
    auto words = EchoFilter::wordsWithoutEchoRuns(mine, {theirs});
    ASSERT_TRUE(words.has_value());
    QStringList kept;
    for (const MeetingWord &w : *words)
        kept.append(w.text);
    EXPECT_EQ(kept.join(' '), "a ja siedzę w domu");

    auto three = me(10, 14, "dzisiaj mamy piękną i ja siedzę w domu");
    // An empty optional means nothing was cut, which callers can tell apart from a changed word
    // list.
    EXPECT_FALSE(EchoFilter::wordsWithoutEchoRuns(three, {theirs}).has_value());

    // A word of only punctuation breaks a run.
    auto broken = me(10, 14, "dzisiaj mamy — piękną pogodę a ja siedzę");
    // The dash has no token, so the four shared words fall into two runs of two, both too short.
    EXPECT_FALSE(EchoFilter::wordsWithoutEchoRuns(broken, {theirs}).has_value());

    // Words more than 1.5 s apart in time do not match.
    auto late = mine;
    // Moving the starts alone is enough to lose the match; the word ends stay as they were.
    for (MeetingWord &w : late.words)
        w.start += 1.6;
    EXPECT_FALSE(EchoFilter::wordsWithoutEchoRuns(late, {theirs}).has_value());

    // Nothing left: unchanged.
    auto all = me(10, 14, "tak, tak, tak, tak,");
    EXPECT_FALSE(EchoFilter::wordsWithoutEchoRuns(all, {them(10, 14, "tak tak tak tak")}));
}

TEST(EchoFilterTest, MarkReturnsOnlyChangedMicrophoneCopiesInInputOrder)
{
    EXPECT_TRUE(EchoFilter::mark({}).isEmpty());

    auto echoed = me(10, 12, "alfa beta gamma delta");
    echoed.speaker = QStringLiteral("x");
    echoed.originalText = QStringLiteral("orig");
    // Four of nine tokens are shared, about 0.44, so this is no echo as a whole, but its opening
    // run of four is cut.
    auto trimmed = me(10, 14, "alfa beta gamma delta i coś zupełnie innego tutaj");
    auto stillEcho = me(10, 12, "alfa beta gamma");
    stillEcho.isEcho = true;
    // Starts 28 s after the "them" line ends, so its old echo flag has to be cleared.
    auto noLonger = me(40, 42, "alfa beta gamma");
    noLonger.isEcho = true;
    const auto theirs = them(10, 12, "alfa beta gamma delta");

    const auto changes = EchoFilter::mark({echoed, theirs, trimmed, stillEcho, noLonger});
    // Five go in and three come back: the "them" segment is never returned, and stillEcho already
    // carries the right flag.
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].id, echoed.id);
    EXPECT_TRUE(changes[0].isEcho);
    EXPECT_EQ(changes[0].text, echoed.text); // an echo keeps its text
    EXPECT_EQ(changes[0].speaker, echoed.speaker);
    EXPECT_EQ(changes[0].originalText, echoed.originalText);
    EXPECT_EQ(changes[0].start, echoed.start);
    EXPECT_EQ(changes[1].id, trimmed.id);
    EXPECT_FALSE(changes[1].isEcho);
    EXPECT_EQ(changes[1].text, "i coś zupełnie innego tutaj");
    EXPECT_EQ(changes[1].words.size(), 5);
    EXPECT_EQ(changes[2].id, noLonger.id);
    EXPECT_FALSE(changes[2].isEcho);
}

TEST(EchoFilterTest, TheRecordersLiveListHidesEchoesWithinTheWindow)
{
    // The live list gets its echo rule as a callable, here with the same limits as the stored
    // segments.
    const auto live = [](const MeetingSegmentRecord &s, const QList<MeetingSegmentRecord> &l) {
        return EchoFilter::isEcho(s, l, EchoFilter::window, EchoFilter::threshold);
    };
    // A "them" line arriving after the echo: echoes that end 1.5 s before
    // it starts go, 1.6 s before stay.
    const QList<MeetingSegmentRecord> shown = {me(10, 18.5, "alfa beta gamma delta"),
                                               me(10, 18.4, "alfa beta gamma delta")};
    const auto after =
        MeetingRecorder::liveTranscript(them(20, 22, "alfa beta gamma delta"), shown, live);
    ASSERT_EQ(after.size(), 2);
    // The kept segment stays ahead of the newly added line.
    EXPECT_EQ(after[0].end, 18.4);
    EXPECT_EQ(after[1].track, MeetingTrack::them);
    // An echo arriving after its "them" line never shows.
    EXPECT_EQ(MeetingRecorder::liveTranscript(me(20.5, 22, "alfa beta gamma"), after, live), after);
}
