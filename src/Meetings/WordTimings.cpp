/*
 * Turns the recogniser's timings into meeting words in their original order, dropping blanks and
 * bracketed sound tags.
 */
#include "Meetings/WordTimings.h"

#include <QRegularExpression>

#include <algorithm>

namespace WordTimings {

QList<MeetingWord> words(const QList<Timed> &timed, double duration)
{
    // Matches only when the tag is the whole text: "[music]." is dropped, "(a) b" stays.
    static const QRegularExpression tagOnly(
        QStringLiteral(R"(^[\*\[\(][^\*\]\)]{1,40}[\*\]\)][.,!?]?$)"));
    QList<MeetingWord> result;
    for (const Timed &word : timed) {
        const QString text = word.word.trimmed();
        if (text.isEmpty() || tagOnly.match(text).hasMatch())
            continue;
        const double start = std::min(word.start, duration);
        // With duration 10, a word from 10.4 to 10.2 becomes 10 to 10.
        const double end = std::min(std::max(word.end, start), duration);
        result.append({text, start, end});
    }
    return result;
}

} // namespace WordTimings
