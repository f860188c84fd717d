/*
 * Checks the exact user messages built for notes and for questions. Shared helpers make one
 * meeting and one segment list full of awkward input, and the long messages are compared with text
 * files; short ones are written out in the test. The builders are called directly, so no relay,
 * database or clock decides the text that is compared.
 */
#include "Meetings/AI/MeetingAskPrompt.h"
#include "Meetings/AI/MeetingNotesPrompt.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that doesn't open fails the test by name and yields an empty text. It is read without
// text mode, so line endings count in the comparison.
QString fixture(const char *name)
{
    QFile file(QStringLiteral(VELMORA_FIXTURES "/Meetings/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

MeetingSegmentRecord segment(MeetingTrack track, double start, const QString &text,
                             std::optional<QString> speaker = {}, bool echo = false)
{
    MeetingSegmentRecord s;
    s.track = track;
    s.start = start;
    s.end = start + 1;
    s.text = text;
    s.speaker = speaker;
    s.isEcho = echo;
    return s;
}

// Awkward on purpose: blanks around the title, participants with no visible name, a blank note
// line, and a speaker without a name. 3723.4 s is 1 h 2 min 3.4 s, so the times pass the hour and
// carry a fraction.
MeetingRecord meeting()
{
    MeetingRecord m;
    m.title = QStringLiteral(" Plan Q3 ");
    m.participants = {QStringLiteral("  "), QString()};
    m.notes = QStringLiteral("zwykłe notatki, nieużywane");
    m.noteLines = {{QUuid::createUuid(), QStringLiteral("  budżet"), 62},
                   {QUuid::createUuid(), QStringLiteral(" \t "), 70},
                   {QUuid::createUuid(), QStringLiteral("termin"), 3723.4}};
    m.speakerNames = {{QStringLiteral("1"), QStringLiteral("Anna")},
                      {QStringLiteral("2"), QString()}};
    return m;
}

// Out of time order, with a tie at 59.99 s between both tracks. That time also tells cutting off
// from rounding, which would reach the full minute.
QList<MeetingSegmentRecord> segments()
{
    return {segment(MeetingTrack::them, 3723.9, QStringLiteral("późno"), QStringLiteral("2")),
            segment(MeetingTrack::me, 59.99, QStringLiteral("dzień dobry")),
            segment(MeetingTrack::me, 59.99, QStringLiteral("echo"), {}, true),
            segment(MeetingTrack::them, 59.99, QStringLiteral("cześć"), QStringLiteral("1")),
            segment(MeetingTrack::them, 5, QStringLiteral("na początku"))};
}

TEST(MeetingNotesPrompt, MatchesTheFixture)
{
    EXPECT_EQ(MeetingNotesPrompt::user(meeting(), segments()), fixture("notes-message.txt"));
}

TEST(MeetingNotesPrompt, ParticipantsAndEmptyBlocks)
{
    MeetingRecord m;
    m.title = QStringLiteral("T");
    m.participants = {QStringLiteral(" Ola "), QStringLiteral(" "), QStringLiteral("Jan\n")};
    m.notes = QStringLiteral("tylko zwykłe notatki");
    // Names are trimmed and blank ones dropped. The plain notes don't appear although they are
    // set, the echo is left out, and the empty blocks keep their tags.
    EXPECT_EQ(MeetingNotesPrompt::user(m, {segment(MeetingTrack::me, 1, "x", {}, true)}),
              QStringLiteral("Tytuł: T\nUczestnicy: Ola, Jan\n<user_notes>\n\n</user_notes>\n"
                             "<transcript>\n\n</transcript>"));
}

// An answered question has a text in answer; a failed one has nullopt there and the reason in
// error.
MeetingQuestion question(const char *text, std::optional<QString> answer,
                         std::optional<QString> error = {})
{
    return {QUuid::createUuid(), QString::fromUtf8(text),        answer, error,
            std::nullopt,        QDateTime::currentDateTimeUtc()};
}

TEST(MeetingAskPrompt, MatchesTheFixture)
{
    MeetingRecord m = meeting();
    m.participants = {QStringLiteral(" Anna "), QStringLiteral("Jan")};
    // 8:07 UTC on 5 March is 9:07 in Warsaw, where winter time is one hour ahead.
    m.createdAt = QDateTime(QDate(2026, 3, 5), QTime(8, 7), QTimeZone::utc());
    // Four of the six have an answer with visible text; one failed and one holds just blanks.
    const QList<MeetingQuestion> history{
        question("Najstarsze?", QStringLiteral("odpada")),
        question("Pierwsze?", QStringLiteral(" tak \n")),
        question("Błąd?", std::nullopt, QStringLiteral("AI zwróciło pustą odpowiedź.")),
        question("Puste?", QStringLiteral(" \n ")),
        question("Drugie?", QStringLiteral("nie")),
        question("Trzecie?", QStringLiteral("może")),
    };
    EXPECT_EQ(MeetingAskPrompt::user(m, segments(), QStringLiteral("  Co ustalono?\n"), history,
                                     QTimeZone("Europe/Warsaw")),
              fixture("ask-message.txt"));
}

TEST(MeetingAskPrompt, PlainNotesAndNoEarlierAnswers)
{
    MeetingRecord m;
    m.title = QStringLiteral("T");
    m.createdAt = QDateTime(QDate(2026, 12, 1), QTime(23, 30), QTimeZone::utc());
    m.notes = QStringLiteral("\n  pierwsza\n druga  \n");
    // Without note lines the plain notes are used, trimmed as a whole: the blank before "druga"
    // stays because it is inside the text. The unanswered question leaves no trace, and with no
    // participants their line is missing.
    const QString message = MeetingAskPrompt::user(
        m, {}, QStringLiteral("Pytanie?"),
        {question("Bez odpowiedzi?", std::nullopt, QStringLiteral("błąd"))}, QTimeZone::utc());
    EXPECT_EQ(message, QStringLiteral("Tytuł: T\nData: 1 grudnia 2026 23:30\n<user_notes>\n"
                                      "pierwsza\n druga\n</user_notes>\n<transcript>\n\n"
                                      "</transcript>\n<question>\nPytanie?\n</question>"));
}

} // namespace
