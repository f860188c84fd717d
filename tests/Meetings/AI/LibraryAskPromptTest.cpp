/*
 * Checks the exact text that LibraryAskPrompt::user builds from a question, the current time and
 * the gathered meetings and notes. One test covers an empty context, the other fills a meeting and
 * a note with values that each trigger one formatting rule, such as trimming, cutting or a
 * fallback speaker name. The clock and time zone are passed in as fixed values, so the dates in
 * the expected strings do not depend on the machine.
 */
#include "Meetings/AI/LibraryAskPrompt.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QTimeZone utc = QTimeZone::utc();
const QDateTime now(QDate(2026, 10, 14), QTime(9, 5), QTimeZone::utc());

TEST(LibraryAskPromptTest, EmptyContextKeepsTheMeetingsSection)
{
    // The meetings section stays even when empty, the notes section is left out, and the question
    // is trimmed.
    EXPECT_EQ(LibraryAskPrompt::user({}, QStringLiteral("  Co dalej?\n"), now, utc),
              QStringLiteral("Dzisiaj: 14 października 2026 09:05\n<meetings>\n\n</meetings>\n"
                             "<question>\nCo dalej?\n</question>"));
}

TEST(LibraryAskPromptTest, MeetingAndNoteBlocks)
{
    LibraryAskSource source;
    source.meeting.title = QStringLiteral("Plan\nQ3");
    source.meeting.createdAt = QDateTime(QDate(2026, 10, 2), QTime(14, 30), utc);
    // The name is trimmed and the blank entry dropped, leaving just Ania in the header.
    source.meeting.participants = {QStringLiteral(" Ania "), QStringLiteral("  ")};
    // One character over the limit: 600 are kept and an ellipsis marks the cut. The note body
    // below does the same at 1500.
    source.meeting.summary = QString(601, QLatin1Char('a'));
    source.meeting.notes = QStringLiteral(" kwoty ");
    source.meeting.speakerNames.insert(QStringLiteral("1"), QStringLiteral("Klient"));
    source.includesUserNotes = true;
    // Three ways to label a speaker: the first has an entry in speakerNames, the second has no
    // speaker and falls back to its track, the third has a number without a name and becomes Mówca
    // 2.
    MeetingSegmentRecord first, second, third;
    first.speaker = QStringLiteral("1");
    first.text = QStringLiteral("Dzień\ndobry");
    // 3725.4 seconds are 1 hour, 2 minutes and 5 seconds, shown as [1:02:05] with the fraction
    // dropped.
    first.start = 3725.4;
    second.track = MeetingTrack::them;
    second.text = QStringLiteral("Cześć");
    third.speaker = QStringLiteral("2");
    third.text = QStringLiteral("Tak");
    // The empty middle run adds nothing, so a single ellipsis line separates the first excerpt
    // from the last.
    source.excerpts = {{first, second}, {}, {third}};

    NoteRecord note;
    note.body = QString(1501, QLatin1Char('b'));
    note.createdAt = QDateTime(QDate(2026, 10, 3), QTime(8, 0), utc);

    LibraryAskContext context;
    context.meetings = {source};
    context.notes = {note};
    const QString text = LibraryAskPrompt::user(context, QStringLiteral("Pytanie"), now, utc);
    const QString expected =
        QStringLiteral("Dzisiaj: 14 października 2026 09:05\n<meetings>\n"
                       "S1: Plan Q3, 2 października 2026 14:30, uczestnicy: Ania\n"
                       "<ai_notes>\n") +
        QString(600, QLatin1Char('a')) +
        QStringLiteral(
            "...\n</ai_notes>\n<user_notes>\nkwoty\n</user_notes>\n<excerpts>\n"
            "[1:02:05] Klient: Dzień dobry\n[0:00] Rozmówcy: Cześć\n...\n[0:00] Mówca 2: Tak\n"
            "</excerpts>\n</meetings>\n<notes>\nN1: ");
    // The prefix ends right after N1: because the title of the untitled note is not pinned here;
    // the next check resumes at its date.
    EXPECT_TRUE(text.startsWith(expected)) << text.left(700).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(", 3 października 2026 08:00\n") +
                              QString(1500, QLatin1Char('b')) +
                              QStringLiteral("...\n</notes>\n<question>\nPytanie\n</question>")));

    // A date context gives the notes more room.
    context.byDate = true;
    // The same 601 characters now appear whole, followed directly by the closing tag.
    EXPECT_TRUE(LibraryAskPrompt::user(context, QStringLiteral("P"), now, utc)
                    .contains(QString(601, QLatin1Char('a')) + QStringLiteral("\n</ai_notes>")));
}

} // namespace
