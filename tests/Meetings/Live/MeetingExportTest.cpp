/*
 * Compares the Markdown and JSON exports of a meeting with stored fixture files, and checks the
 * refusal of non-finite numbers and the making of file names. The builders give fixed ids, dates
 * and texts, so the produced documents can be compared in full. A bare meeting covers absent
 * parts, and a full one built on top of it covers the edge cases. With VELMORA_WRITE_FIXTURES set,
 * the fixtures are written instead of compared.
 */
#include "Meetings/MeetingExport.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Pads the number with zeros to twelve decimal digits, so uuid(101) ends in 000000000101.
QUuid uuid(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

MeetingSegmentRecord segment(int n, MeetingTrack track, double start, double end, QString text)
{
    MeetingSegmentRecord s;
    // The offset of 100 keeps segment ids apart from the meeting's 1, the note lines' 50s and the
    // questions' 60s.
    s.id = uuid(100 + n);
    s.meetingID = uuid(1);
    s.track = track;
    s.start = start;
    s.end = end;
    s.text = std::move(text);
    return s;
}

// Nothing but a title: the title block and the date line alone; its audio
// was removed.
MeetingRecord bareMeeting()
{
    MeetingRecord m;
    m.id = uuid(1);
    m.createdAt = at("2026-03-05T09:30:00Z");
    m.title = QStringLiteral("Przegląd kwartału");
    m.status = MeetingStatus::completed;
    m.duration = 75;
    m.hasAudio = false;
    return m;
}

// Every block, with the edge cases of each.
MeetingRecord fullMeeting()
{
    // Changes to the bare meeting reach the full fixtures too.
    MeetingRecord m = bareMeeting();
    m.hasAudio = true;
    m.appName = QStringLiteral("Zoom");
    m.calendarEventID = QStringLiteral("event-7");
    m.participants = {QStringLiteral("Anna"), QStringLiteral("Piotr")};
    // Blank edges and indentation are deliberate: the note lines below hold the same two lines
    // trimmed, with their times.
    m.notes = QStringLiteral("\n  Budżet do piątku\nTermin: marzec  \n");
    m.noteLines = {{uuid(50), QStringLiteral("Budżet do piątku"), 12.5},
                   {uuid(51), QStringLiteral("Termin: marzec"), 61}};
    // Holds two real headings, a "# kod" line inside a code fence, and a "#" with no space after
    // it, which Markdown does not take for a heading.
    m.summary = QStringLiteral("# Podsumowanie\n## Decyzje\n```\n# kod\n```\n#bez spacji\n");
    m.summaryModel = QStringLiteral("relay-model");
    m.summaryTemplateID = QStringLiteral("general");
    // The key is the speaker label that sameStartB carries in fullSegments().
    m.speakerNames = {{QStringLiteral("2"), QStringLiteral("Piotr")}};
    m.interruptions = {30.5};
    // The three questions differ in their answer: one with a real heading, a line of seven hashes
    // (one more than Markdown allows) and a hash without a space; one of blanks alone; and one
    // with no answer but a text in the field after it.
    m.questions = {
        {uuid(60), QStringLiteral("Co ustalono?\nKrótko"),
         QStringLiteral("#### Budżet\n####### bez zmian\n#słowo"), std::nullopt,
         QStringLiteral("relay-model"), at("2026-03-05T10:00:00Z")},
        {uuid(61), QStringLiteral("Pusta odpowiedź"), QStringLiteral("  \n"), std::nullopt,
         std::nullopt, at("2026-03-05T10:01:00Z")},
        {uuid(62), QStringLiteral("Bez odpowiedzi"), std::nullopt,
         QStringLiteral("Za krótka rozmowa"), std::nullopt, at("2026-03-05T10:02:00Z")},
    };
    m.status = MeetingStatus::completed;
    return m;
}

QList<MeetingSegmentRecord> fullSegments()
{
    auto first = segment(1, MeetingTrack::me, 2, 4.5, QStringLiteral("Dzień dobry wszystkim"));
    first.words = {{QStringLiteral("Dzień"), 2, 2.4},
                   {QStringLiteral("dobry"), 2.5, 3},
                   {QStringLiteral("wszystkim"), 3.1, 4.5}};
    auto echo = segment(2, MeetingTrack::me, 5, 90, QStringLiteral("echo rozmówcy"));
    echo.isEcho = true;
    auto sameStartA = segment(3, MeetingTrack::them, 10, 12, QStringLiteral("Pierwszy przy 10"));
    auto sameStartB = segment(4, MeetingTrack::them, 10, 13, QStringLiteral("Drugi przy 10"));
    sameStartB.speaker = QStringLiteral("2");
    sameStartB.originalText = QStringLiteral("drugi przy dziesięć");
    // Given out of order: the documents sort by start, stable.
    return {sameStartA, first, sameStartB, echo};
}

QByteArray fixture(const QString &name)
{
    // The macro must be a string literal, as it is joined to the next one at compile time.
    return TestSupport::readFile(QStringLiteral(VELMORA_FIXTURES "/Meetings/") + name);
}

} // namespace

TEST(MeetingExportTest, DocumentsMatchTheirFixtures)
{
    auto emptyAI = bareMeeting();
    emptyAI.summary = QString();
    // Whitespace alone, to cover notes that are present but have nothing to show.
    emptyAI.notes = QStringLiteral(" \n\t\n");
    const QList<MeetingSegmentRecord> onlyEcho = {fullSegments().last()};

    const struct
    {
        const char *file;
        QByteArray produced;
    } cases[] = {
        {"bare.md", MeetingExport::markdown(bareMeeting(), {}, false).toUtf8()},
        {"bare.json", MeetingExport::json(bareMeeting(), {})},
        {"full.md", MeetingExport::markdown(fullMeeting(), fullSegments(), true).toUtf8()},
        {"full-no-transcript.md",
         MeetingExport::markdown(fullMeeting(), fullSegments(), false).toUtf8()},
        {"full.json", MeetingExport::json(fullMeeting(), fullSegments())},
        {"empty-ai-only-echo.md", MeetingExport::markdown(emptyAI, onlyEcho, true).toUtf8()},
        {"empty-ai-only-echo.json", MeetingExport::json(emptyAI, onlyEcho)},
    };
    // In this mode the comparison is skipped, so a passing run says nothing about the output; the
    // changed files have to be read.
    const bool writing = qEnvironmentVariableIsSet("VELMORA_WRITE_FIXTURES");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        if (writing) {
            QFile out(QStringLiteral(VELMORA_FIXTURES "/Meetings/") + QString::fromLatin1(c.file));
            // The folder must already exist, since opening a file does not create it. A failure
            // here ends the whole test, leaving later fixtures unwritten.
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.produced);
            continue;
        }
        EXPECT_EQ(c.produced.toStdString(), fixture(QString::fromLatin1(c.file)).toStdString());
    }
}

TEST(MeetingExportTest, JsonRefusesNumbersThatAreNotFinite)
{
    const struct
    {
        const char *name;
        // The positions follow fullSegments(): s[1] is the segment that has words, and s[0] has
        // none.
        std::function<void(MeetingRecord &, QList<MeetingSegmentRecord> &)> spoil;
    } cases[] = {
        {"segment start", [](auto &, auto &s) { s[0].start = std::nan(""); }},
        {"word end", [](auto &, auto &s) { s[1].words[0].end = INFINITY; }},
        {"interruption", [](auto &m, auto &) { m.interruptions = {-INFINITY}; }},
        {"note line", [](auto &m, auto &) { m.noteLines[0].at = std::nan(""); }},
        {"duration", [](auto &m, auto &) { m.duration = INFINITY; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case, so the one spoiled value is the sole reason for the throw.
        MeetingRecord meeting = fullMeeting();
        QList<MeetingSegmentRecord> segments = fullSegments();
        c.spoil(meeting, segments);
        EXPECT_THROW(MeetingExport::json(meeting, segments), MeetingExport::ExportError);
    }
}

TEST(MeetingExportTest, FileNamesAreSafeAndShort)
{
    const QString hundred(100, QLatin1Char('a'));
    // The limit is 80 characters before the extension. In the fourth case the cut at 80 leaves a
    // space after the 79 letters, so the end has to be trimmed after cutting. Titles with nothing
    // left after trimming blanks and dots become "Spotkanie".
    const struct
    {
        QString title;
        QString expected;
    } cases[] = {
        {"Plan: Q1/Q2", "Plan- Q1-Q2.md"},
        {"a\\b\nc", "a-b-c.md"},
        {hundred, QString(80, QLatin1Char('a')) + ".md"},
        {QString(79, QLatin1Char('a')) + "  b", QString(79, QLatin1Char('a')) + ".md"},
        {" ... ", "Spotkanie.md"},
        {"\t", "Spotkanie.md"},
        {"..Notatki.", "Notatki.md"},
        {"Zażółć 👍🏽", "Zażółć 👍🏽.md"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_EQ(MeetingExport::fileName(c.title, "md"), c.expected);
    }
    // The extension is given without its dot.
    EXPECT_EQ(MeetingExport::fileName("x", "json"), "x.json");
}
