/*
 * Builds the message for a question about one meeting: labelled lines first, then tagged blocks.
 * user() joins the pieces from promptDate(), notes(), previous() and the MeetingNotesPrompt
 * helpers. The question comes last, after all the material it refers to.
 */
#include "Meetings/AI/MeetingAskPrompt.h"

#include "Meetings/AI/MeetingNotesPrompt.h"

#include <QLocale>

#include <algorithm>

namespace MeetingAskPrompt {
namespace {

constexpr qsizetype previousQuestions = 3;

QString previous(const QList<MeetingQuestion> &history)
{
    QList<MeetingQuestion> answered;
    for (const MeetingQuestion &question : history) {
        if (question.hasAnswer()) {
            answered.append(question);
        }
    }
    QStringList entries;
    // Takes the end of the list, so the latest three remain in their order: 5 answered start at
    // index 2, while 2 give -1, which max raises to 0. The filter above must come first, since the
    // loop dereferences `answer`.
    for (const MeetingQuestion &question :
         answered.mid(std::max<qsizetype>(0, answered.size() - previousQuestions))) {
        entries.append(QStringLiteral("Pytanie: ") + question.question +
                       QStringLiteral("\nOdpowiedź: ") + question.answer->trimmed());
    }
    return entries.join(QStringLiteral("\n\n"));
}

} // namespace

QString promptDate(const QDateTime &date, const QTimeZone &timeZone)
{
    // A fixed locale keeps month names Polish whatever the system language is.
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    return polish.toString(date.toTimeZone(timeZone), QStringLiteral("d MMMM yyyy HH:mm"));
}

QString notes(const MeetingRecord &meeting)
{
    const QString lines = MeetingNotesPrompt::noteLines(meeting);
    return lines.isEmpty() ? meeting.notes.trimmed() : lines;
}

QString user(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments,
             const QString &question, const QList<MeetingQuestion> &history,
             const QTimeZone &timeZone)
{
    QStringList lines{QStringLiteral("Tytuł: ") + meeting.title,
                      QStringLiteral("Data: ") + promptDate(meeting.createdAt, timeZone)};
    if (const QStringList names = MeetingNotesPrompt::participants(meeting); !names.isEmpty()) {
        lines.append(QStringLiteral("Uczestnicy: ") + names.join(QStringLiteral(", ")));
    }
    lines << QStringLiteral("<user_notes>") << notes(meeting) << QStringLiteral("</user_notes>")
          << QStringLiteral("<transcript>") << MeetingNotesPrompt::transcript(meeting, segments)
          << QStringLiteral("</transcript>");
    // Left out when nothing was answered, whereas the notes and transcript tags are written even
    // around empty text.
    if (const QString earlier = previous(history); !earlier.isEmpty()) {
        lines << QStringLiteral("<previous_questions>") << earlier
              << QStringLiteral("</previous_questions>");
    }
    lines << QStringLiteral("<question>") << question.trimmed() << QStringLiteral("</question>");
    return lines.join(QLatin1Char('\n'));
}

} // namespace MeetingAskPrompt
