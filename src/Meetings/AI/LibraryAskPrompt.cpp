/*
 * Assembles the user message for a question over many meetings and notes. user() numbers the
 * meetings S1, S2 and the notes N1, N2 by their position in the context, and block() writes one
 * meeting with its header, notes and transcript excerpts. Sections are set off by tags, long texts
 * are cut to a limit, and empty optional sections are left out. The numbers have to agree with the
 * source lists later used to read the answer's citations.
 */
#include "Meetings/AI/LibraryAskPrompt.h"

#include "Meetings/AI/MeetingAskPrompt.h"
#include "Meetings/AI/MeetingNotesPrompt.h"
#include "Meetings/MeetingTime.h"
#include "Notes/NoteTitles.h"
#include "Support/TextCharacters.h"

#include <QRegularExpression>

namespace LibraryAskPrompt {
namespace {

// Titles and spoken text sit on a single line of the prompt; a break inside them would look like
// the start of another line. Each break character becomes one space, so a CR LF pair leaves two.
QString oneLine(QString text)
{
    static const QRegularExpression lineBreak(
        QStringLiteral("[\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    return text.replace(lineBreak, QStringLiteral(" "));
}

// Counts characters as TextCharacters splits them, not UTF-16 units, so the cut falls between two
// of them. The dots come on top of the limit: 600 characters become 600 plus three dots.
QString cut(const QString &text, qsizetype limit)
{
    const QStringList characters = TextCharacters::split(text);
    if (characters.size() <= limit) {
        return text;
    }
    return characters.mid(0, limit).join(QString()) + QStringLiteral("...");
}

QString block(const LibraryAskSource &source, int number, qsizetype notesLimit,
              const QTimeZone &zone)
{
    const MeetingRecord &meeting = source.meeting;
    QString header = QStringLiteral("S%1: ").arg(number) + oneLine(meeting.title) +
                     QStringLiteral(", ") + MeetingAskPrompt::promptDate(meeting.createdAt, zone);
    QStringList participants;
    for (const QString &name : meeting.participants) {
        // Blank names are left out, so the list has no empty places between its commas; with no
        // name left, the label goes too.
        if (!name.trimmed().isEmpty()) {
            participants.append(name.trimmed());
        }
    }
    if (!participants.isEmpty()) {
        header += QStringLiteral(", uczestnicy: ") + participants.join(QStringLiteral(", "));
    }
    QStringList lines{header};
    if (const QString summary = meeting.summary.value_or(QString()).trimmed(); !summary.isEmpty()) {
        lines.append(QStringLiteral("<ai_notes>\n") + cut(summary, notesLimit) +
                     QStringLiteral("\n</ai_notes>"));
    }
    // The user's own notes go in only when the source asks for them, and share the length limit of
    // the AI notes.
    if (source.includesUserNotes) {
        if (const QString notes = MeetingAskPrompt::notes(meeting); !notes.isEmpty()) {
            lines.append(QStringLiteral("<user_notes>\n") + cut(notes, notesLimit) +
                         QStringLiteral("\n</user_notes>"));
        }
    }
    QStringList excerpts;
    for (const auto &excerpt : source.excerpts) {
        QStringList segmentLines;
        for (const MeetingSegmentRecord &segment : excerpt) {
            segmentLines.append(QLatin1Char('[') + MeetingTime::clock(segment.start) +
                                QStringLiteral("] ") +
                                MeetingNotesPrompt::speaker(meeting, segment) +
                                QStringLiteral(": ") + oneLine(segment.text));
        }
        // An excerpt without segments adds nothing, so no separator stands beside an empty place.
        if (!segmentLines.isEmpty()) {
            excerpts.append(segmentLines.join(QLatin1Char('\n')));
        }
    }
    if (!excerpts.isEmpty()) {
        // The line of dots marks a gap in the transcript between two excerpts.
        lines.append(QStringLiteral("<excerpts>\n") + excerpts.join(QStringLiteral("\n...\n")) +
                     QStringLiteral("\n</excerpts>"));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString user(const LibraryAskContext &context, const QString &question, const QDateTime &now,
             const QTimeZone &timeZone)
{
    // Applies to each notes text by itself: a meeting with both kinds may take up to twice the
    // limit.
    const qsizetype notesLimit = (context.notesOnly || context.byDate) ? 2000 : 600;
    QStringList blocks;
    for (qsizetype i = 0; i < context.meetings.size(); ++i) {
        // Index 0 becomes S1, matching the numbering from 1 in LibraryCitation::parse.
        blocks.append(block(context.meetings[i], int(i + 1), notesLimit, timeZone));
    }
    // The date gives relative words in the question something to refer to. The meetings section is
    // written even when there are no meetings.
    QStringList parts{QStringLiteral("Dzisiaj: ") + MeetingAskPrompt::promptDate(now, timeZone),
                      QStringLiteral("<meetings>\n") + blocks.join(QStringLiteral("\n\n")) +
                          QStringLiteral("\n</meetings>")};
    if (!context.notes.isEmpty()) {
        QStringList notes;
        for (qsizetype i = 0; i < context.notes.size(); ++i) {
            const NoteRecord &note = context.notes[i];
            // Note bodies have a fixed limit of 1500 characters, whatever the context's flags say.
            notes.append(QStringLiteral("N%1: ").arg(i + 1) + oneLine(displayTitle(note)) +
                         QStringLiteral(", ") +
                         MeetingAskPrompt::promptDate(note.createdAt, timeZone) +
                         QLatin1Char('\n') + cut(note.body.trimmed(), 1500));
        }
        parts.append(QStringLiteral("<notes>\n") + notes.join(QStringLiteral("\n\n")) +
                     QStringLiteral("\n</notes>"));
    }
    // The question comes last, after all the material it is asked about.
    parts.append(QStringLiteral("<question>\n") + question.trimmed() +
                 QStringLiteral("\n</question>"));
    return parts.join(QLatin1Char('\n'));
}

} // namespace LibraryAskPrompt
