/*
 * Compares microphone segments with what the other track said at about the same time and returns
 * changed copies, leaving its input alone. Marking gathers the "them" segments once, then judges
 * each "me" segment as a whole; only one that passes as genuine goes on to have long repeated runs
 * cut out. Both steps choose their comparison segments by the same time overlap and compare folded
 * tokens, so case and punctuation do not count.
 */
#include "Meetings/EchoFilter.h"

#include "Data/MeetingSearch.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

namespace EchoFilter {
namespace {

constexpr qsizetype fewestDistinctTokens = 3;
constexpr qsizetype fewestWords = 4;
constexpr qsizetype shortestRemovedRun = 4;

bool isAlphanumeric(char32_t c)
{
    // Combining marks belong to the word; otherwise a letter followed by a separate accent would
    // end its token early.
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return QChar::isLetterOrNumber(c);
    }
}

QList<MeetingSegmentRecord> overlapping(const MeetingSegmentRecord &segment,
                                        const QList<MeetingSegmentRecord> &list, double window)
{
    QList<MeetingSegmentRecord> result;
    for (const MeetingSegmentRecord &other : list) {
        // Both ends are inclusive: with a window of 1.5, a segment from 10 to 12 still meets one
        // that ends at 8.5 or starts at 13.5.
        if (other.track == MeetingTrack::them && other.end >= segment.start - window &&
            other.start <= segment.end + window)
            result.append(other);
    }
    return result;
}

QString wordKey(const QString &text)
{
    // One word can yield several tokens; joining them makes "e-mail" equal to "email". Pure
    // punctuation gives an empty key.
    return tokens(text).join(QString());
}

} // namespace

QList<QString> tokens(const QString &text)
{
    const QString folded = MeetingSearch::fold(text);
    QList<QString> result;
    QString current;
    for (const char32_t c : folded.toUcs4()) {
        if (isAlphanumeric(c)) {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            result.append(std::exchange(current, QString()));
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

bool isEcho(const MeetingSegmentRecord &segment, const QList<MeetingSegmentRecord> &list,
            double window, double threshold)
{
    if (segment.track != MeetingTrack::me)
        return false;
    const QList<QString> own = tokens(segment.text);
    // Repeats count once here, so "yes yes yes yes" is too short to judge. An empty token list
    // also ends here, which keeps the division below from dividing by zero.
    if (QSet<QString>(own.begin(), own.end()).size() < fewestDistinctTokens)
        return false;
    const QList<MeetingSegmentRecord> others = overlapping(segment, list, window);
    if (others.isEmpty())
        return false;
    QSet<QString> heard;
    for (const MeetingSegmentRecord &other : others) {
        for (const QString &token : tokens(other.text))
            heard.insert(token);
    }
    // Here repeated tokens count each time. With five tokens of which three were heard, 3 / 5
    // reaches a threshold of 0.6.
    const auto shared = std::count_if(own.begin(), own.end(),
                                      [&heard](const QString &t) { return heard.contains(t); });
    return double(shared) / double(own.size()) >= threshold;
}

std::optional<QList<MeetingWord>> wordsWithoutEchoRuns(const MeetingSegmentRecord &segment,
                                                       const QList<MeetingSegmentRecord> &list)
{
    if (segment.track != MeetingTrack::me || segment.words.size() < fewestWords)
        return std::nullopt;
    QList<std::pair<QString, double>> heard;
    for (const MeetingSegmentRecord &other : overlapping(segment, list, window)) {
        for (const MeetingWord &word : other.words)
            heard.append({wordKey(word.text), word.start});
    }
    const auto matches = [&heard](const MeetingWord &word) {
        const QString key = wordKey(word.text);
        return !key.isEmpty() && std::any_of(heard.begin(), heard.end(), [&](const auto &pair) {
            return pair.first == key && std::abs(pair.second - word.start) <= window;
        });
    };

    QList<MeetingWord> kept;
    qsizetype runStart = 0;
    bool removed = false;
    const qsizetype count = segment.words.size();
    // The extra pass at i == count closes a run that reaches the last word. With six words of
    // which the first four match, i = 4 drops words 0 to 3 and keeps word 4, then i = 5 keeps word
    // 5.
    for (qsizetype i = 0; i <= count; ++i) {
        if (i < count && matches(segment.words[i]))
            continue;
        // words [runStart, i) matched; word i (if any) does not
        if (i - runStart >= shortestRemovedRun) {
            removed = true;
        } else {
            for (qsizetype k = runStart; k < i; ++k)
                kept.append(segment.words[k]);
        }
        if (i < count)
            kept.append(segment.words[i]);
        runStart = i + 1;
    }
    // One word said four times can match completely and still have too few distinct tokens for an
    // echo; returning nothing leaves that segment whole instead of empty.
    if (!removed || kept.isEmpty())
        return std::nullopt;
    return kept;
}

QList<MeetingSegmentRecord> mark(const QList<MeetingSegmentRecord> &segments)
{
    QList<MeetingSegmentRecord> them;
    for (const MeetingSegmentRecord &segment : segments) {
        if (segment.track == MeetingTrack::them)
            them.append(segment);
    }
    QList<MeetingSegmentRecord> changes;
    for (const MeetingSegmentRecord &segment : segments) {
        if (segment.track != MeetingTrack::me)
            continue;
        MeetingSegmentRecord copy = segment;
        // Assigned both ways, so an earlier mark is cleared when the segment no longer qualifies.
        copy.isEcho = isEcho(segment, them, window, threshold);
        if (!copy.isEcho) {
            if (const auto words = wordsWithoutEchoRuns(segment, them)) {
                copy.words = *words;
                QStringList texts;
                for (const MeetingWord &word : *words)
                    texts.append(word.text);
                copy.text = texts.join(QLatin1Char(' '));
            }
        }
        if (copy != segment)
            changes.append(copy);
    }
    return changes;
}

} // namespace EchoFilter
