/*
 * Rebuilds the note list in the order of the typed text, taking over an old entry where its text
 * equals a trimmed line and creating a new one otherwise; old entries without a match drop out.
 */
#include "Meetings/NoteLines.h"

#include "Support/TextCharacters.h"

#include <QRegularExpression>

#include <vector>

namespace NoteLines {
QList<MeetingNoteLine> update(const QList<MeetingNoteLine> &current, const QString &text,
                              double now)
{
    static const QRegularExpression newline(
        QStringLiteral("\\r\\n|[\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    // Each old entry is used once: if "a" is typed twice and existed once, the second gets a new
    // ID and `now`.
    std::vector<bool> matched(size_t(current.size()), false);
    QList<MeetingNoteLine> result;
    for (const QString &piece : text.split(newline, Qt::SkipEmptyParts)) {
        const QString line = TextCharacters::trimmed(piece, &TextCharacters::isHorizontalSpace);
        if (line.isEmpty())
            continue;
        bool found = false;
        for (qsizetype i = 0; i < current.size() && !found; ++i) {
            if (!matched[size_t(i)] && current[i].text == line) {
                matched[size_t(i)] = true;
                result.append(current[i]);
                found = true;
            }
        }
        if (!found)
            result.append({QUuid::createUuid(), line, now});
    }
    return result;
}

} // namespace NoteLines
