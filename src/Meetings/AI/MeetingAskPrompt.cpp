#include "Meetings/AI/MeetingAskPrompt.h"

#include "Meetings/MeetingTime.h"

#include <QLocale>

namespace MeetingAskPrompt {

QString promptDate(const QDateTime &date, const QTimeZone &timeZone)
{
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    return polish.toString(date.toTimeZone(timeZone), QStringLiteral("d MMMM yyyy HH:mm"));
}

QString notes(const MeetingRecord &meeting)
{
    QStringList lines;
    for (const MeetingNoteLine &line : meeting.noteLines) {
        const QString text = line.text;
        if (!text.trimmed().isEmpty()) {
            lines.append(QLatin1Char('[') + MeetingTime::clock(line.at) + QStringLiteral("] ") +
                         text);
        }
    }
    if (!lines.isEmpty()) {
        return lines.join(QLatin1Char('\n'));
    }
    return meeting.notes.trimmed();
}

} // namespace MeetingAskPrompt
