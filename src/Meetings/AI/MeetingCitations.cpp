/*
 * Finds bracketed times in a line, converts them to seconds and picks the transcript segment that
 * a given second belongs to. split runs the pattern over the text and asks seconds about each
 * match, so the pattern may be loose while the range checks stay in one place. segment works
 * separately on a number of seconds and ranks the candidates by distance. The only shared state is
 * the compiled pattern, built on first use.
 */
#include "Meetings/AI/MeetingCitations.h"

#include <QRegularExpression>

#include <cmath>

namespace MeetingCitations {
namespace {

const QRegularExpression &expression()
{
    // \d is any decimal digit here; only ASCII ones convert below.
    static const QRegularExpression citation(
        QStringLiteral("\\[(?:(\\d+):)?(\\d{1,2}):(\\d{2})\\]"),
        QRegularExpression::UseUnicodePropertiesOption);
    return citation;
}

std::optional<qint64> asciiNumber(QStringView digits)
{
    // Eighteen digits stay below 10^18, so the multiplication below cannot overflow qint64; longer
    // runs give none.
    if (digits.isEmpty() || digits.size() > 18) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool isBlankBefore(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar(0x00A0);
}

double distance(const MeetingSegmentRecord &segment, double t)
{
    // Citations carry whole seconds, so the start is floored: a segment starting at 65.8 is at
    // distance 0 from [1:05], not 0.8.
    const double start = std::floor(segment.start);
    if (t < start) {
        return start - t;
    }
    if (t > segment.end) {
        return t - segment.end;
    }
    return 0;
}

} // namespace

std::optional<double> seconds(const QRegularExpressionMatch &match)
{
    const std::optional<qint64> minutes = asciiNumber(match.capturedView(2));
    const std::optional<qint64> secs = asciiNumber(match.capturedView(3));
    if (!minutes || !secs || *secs > 59) {
        return std::nullopt;
    }
    // The start is -1 when the hours group took no part in the match. Without hours the minutes
    // may pass 59, so [75:10] gives 4510; with hours, minutes above 59 are refused.
    if (match.capturedStart(1) >= 0) {
        const std::optional<qint64> hours = asciiNumber(match.capturedView(1));
        if (!hours || *hours > 99 || *minutes > 59) {
            return std::nullopt;
        }
        return double(*hours * 3600 + *minutes * 60 + *secs);
    }
    return double(*minutes * 60 + *secs);
}

MeetingNotesDocument::Line split(const QString &text)
{
    QList<double> citations;
    QList<std::pair<qsizetype, qsizetype>> removals;
    for (auto matches = expression().globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const std::optional<double> value = seconds(match);
        if (!value) {
            // An impossible time such as [1:75] stays in the text as written.
            continue;
        }
        citations.append(*value);
        qsizetype begin = match.capturedStart();
        // Taking the blanks too turns "Plan [1:05]." into "Plan." with no gap before the full
        // stop.
        while (begin > 0 && isBlankBefore(text.at(begin - 1))) {
            --begin;
        }
        removals.append({begin, match.capturedEnd()});
    }
    if (citations.isEmpty()) {
        return {text, {}};
    }
    QString remaining = text;
    // Removing from the back keeps the offsets of the earlier ranges valid. The ranges cannot
    // overlap, as the walk over blanks stops at the bracket of the citation before.
    for (auto it = removals.crbegin(); it != removals.crend(); ++it) {
        remaining.remove(it->first, it->second - it->first);
    }
    return {remaining.trimmed(), citations};
}

std::optional<MeetingSegmentRecord> segment(double t, const QList<MeetingSegmentRecord> &segments)
{
    const MeetingSegmentRecord *best = nullptr;
    for (const MeetingSegmentRecord &candidate : segments) {
        if (candidate.isEcho) {
            continue;
        }
        if (!best) {
            best = &candidate;
            continue;
        }
        const double d = distance(candidate, t);
        const double bestD = distance(*best, t);
        // Segments that touch can both be at distance 0. With 0 to 10.5 and 10.5 to 20, second 10
        // lies in both after flooring; the starts are 10 and 0 away, so the second wins. Both
        // comparisons are strict, so a full tie keeps the one earlier in the list.
        if (d < bestD || (d == bestD && std::abs(std::floor(candidate.start) - t) <
                                            std::abs(std::floor(best->start) - t))) {
            best = &candidate;
        }
    }
    return best ? std::optional(*best) : std::nullopt;
}

} // namespace MeetingCitations
