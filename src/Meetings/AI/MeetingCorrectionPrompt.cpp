/*
 * Turns transcript segments into numbered request lines and turns the reply back into corrected
 * segments. batches splits the transcript, user and maxTokens shape the request for one batch, and
 * changes parses the reply and decides line by line what to accept. The link between request and
 * reply is the position in the batch counted from 1, so changes must get the very batch that user
 * was given, in the same order. Rejected or missing lines simply produce no change.
 */
#include "Meetings/AI/MeetingCorrectionPrompt.h"

#include "Support/TextCharacters.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace MeetingCorrectionPrompt {
namespace {

constexpr qsizetype segmentsPerBatch = 80;
constexpr qsizetype charactersPerBatch = 7000;
constexpr qsizetype glossaryTerms = 200;

const QRegularExpression &lineBreak()
{
    // CR LF comes first in the pattern so that the pair counts as one break and is replaced by one
    // space, not two.
    static const QRegularExpression expression(
        QStringLiteral("\\r\\n|[\\n\\r\\x{0B}\\f\\x{85}\\x{2028}\\x{2029}]"));
    return expression;
}

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isSpaceOrTab(text.at(end - 1))) {
        --end;
    }
    return text.sliced(begin, end - begin).toString();
}

QStringList words(const QString &text)
{
    QStringList result;
    qsizetype start = -1;
    // The loop runs one step past the end and treats that position as a space, which closes a word
    // that reaches the end of the text.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            result.append(text.sliced(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return result;
}

std::optional<qint64> lineNumber(const QString &text)
{
    // Only ASCII digits with an optional sign pass, so "+3" is 3 while "3." is none. A number too
    // large for qint64 fails in the conversion and also gives none.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

bool sameText(const QString &a, const QString &b)
{
    // An accented letter can be one code point or a letter plus a combining mark. Comparing the
    // composed forms keeps such a difference from counting as a correction.
    return a == b ||
           a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool keepsWordCount(qsizetype before, qsizetype after)
{
    const qsizetype change = std::abs(after - before);
    // Short lines may gain or lose two words, longer ones a quarter rounded down: 8 words allow 2,
    // 11 still allow 2, and 12 allow 3.
    return before < 8 ? change <= 2 : change <= before / 4;
}

bool keepsLength(qsizetype before, qsizetype after)
{
    const qsizetype change = std::abs(after - before);
    // A change of up to 12 characters passes at any length. Beyond that the limit is 40 percent of
    // the old length, so a line of 50 characters may change by 20 but not by 21.
    return change < 13 || double(change) <= 0.4 * double(before);
}

} // namespace

QList<Batch> batches(const QList<MeetingSegmentRecord> &segments)
{
    QList<MeetingSegmentRecord> kept;
    for (const MeetingSegmentRecord &segment : segments) {
        if (!segment.isEcho && !segment.text.trimmed().isEmpty()) {
            kept.append(segment);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return a.start < b.start; });
    QList<Batch> result;
    Batch current;
    qsizetype characters = 0;
    for (const MeetingSegmentRecord &segment : kept) {
        const qsizetype count = TextCharacters::count(segment.text);
        // The empty check comes first so that a segment over the limit still gets a batch and no
        // empty batch is emitted. Segments of 3000, 3000 and 2000 characters give two batches,
        // because the third would bring the first to 8000.
        if (current.isEmpty() ||
            (current.size() < segmentsPerBatch && characters + count <= charactersPerBatch)) {
            current.append(segment);
            characters += count;
            continue;
        }
        result.append(current);
        current = {segment};
        characters = count;
    }
    if (!current.isEmpty()) {
        result.append(current);
    }
    return result;
}

int maxTokens(const Batch &batch)
{
    qsizetype sum = 0;
    for (const MeetingSegmentRecord &segment : batch) {
        sum += TextCharacters::count(segment.text) + 6;
    }
    // The two formulas meet at the border: a sum of 1200 gives 600 + 400 = 1000, the same as the
    // floor. Forty lines of 60 characters sum to 2640 and give 1720; from 15200 on the result
    // stays at 8000.
    if (batch.isEmpty() || sum <= 1199) {
        return 1000;
    }
    return int(std::min<qsizetype>(sum / 2, 7600) + 400);
}

QString user(const QString &title, const QStringList &glossary, const Batch &batch)
{
    QStringList parts{QStringLiteral("Tytuł spotkania: ") + title};
    QStringList terms;
    for (const QString &term : glossary) {
        const QString trimmed = term.trimmed();
        if (!trimmed.isEmpty() && terms.size() < glossaryTerms) {
            terms.append(trimmed);
        }
    }
    if (!terms.isEmpty()) {
        parts.append(QStringLiteral("Słownik (pisownia nazw i terminów): ") +
                     terms.join(QStringLiteral(", ")));
    }
    QStringList lines;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        // The text is copied because replace edits in place. Each segment has to fit on one line,
        // since the reply is read line by line and a break inside the text would leave a part
        // without a number.
        QString text = batch[i].text;
        lines.append(QString::number(i + 1) + QLatin1Char('|') +
                     text.replace(lineBreak(), QStringLiteral(" ")));
    }
    parts.append(QStringLiteral("Transkrypt:\n") + lines.join(QLatin1Char('\n')));
    return parts.join(QStringLiteral("\n\n"));
}

QMap<qint64, QString> parse(const QString &reply)
{
    QMap<qint64, QString> result;
    for (const QString &rawLine : reply.split(lineBreak(), Qt::SkipEmptyParts)) {
        const QString line = trimmedSpacesAndTabs(rawLine);
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar < 0) {
            continue;
        }
        const std::optional<qint64> number =
            lineNumber(trimmedSpacesAndTabs(QStringView(line).first(bar)));
        if (!number || result.contains(*number)) {
            continue;
        }
        const QString text = trimmedSpacesAndTabs(QStringView(line).sliced(bar + 1));
        // An empty text is not stored, so a later line with the same number can still supply one.
        if (!text.isEmpty()) {
            result.insert(*number, text);
        }
    }
    return result;
}

QList<MeetingWord> retimed(const MeetingSegmentRecord &segment, const QString &text)
{
    const QStringList newWords = words(text);
    QList<MeetingWord> result;
    if (newWords.isEmpty()) {
        return result;
    }
    const QList<MeetingWord> &old = segment.words;
    // With equal counts, words are paired by position, so each new word takes over the exact times
    // of the one it replaces.
    if (old.size() == newWords.size()) {
        for (qsizetype k = 0; k < newWords.size(); ++k) {
            result.append({newWords[k], old[k].start, old[k].end});
        }
        return result;
    }
    const double spanStart = old.isEmpty() ? segment.start : old.front().start;
    const double spanEnd = old.isEmpty() ? segment.end : old.back().end;
    // An end before the start is treated as a span of zero length, which puts all words at the
    // start and keeps times from running backwards.
    const double length = std::max(spanEnd, spanStart) - spanStart;
    qsizetype total = 0;
    QList<qsizetype> counts;
    for (const QString &word : newWords) {
        counts.append(TextCharacters::count(word));
        total += counts.back();
    }
    double time = spanStart;
    for (qsizetype k = 0; k < newWords.size(); ++k) {
        // Each word gets a share of the span by its characters. A span from 0 to 9 seconds with
        // words of 3, 2 and 4 characters gives 0 to 3, 3 to 5 and 5 to 9.
        const double end = time + length * double(counts[k]) / double(total);
        result.append({newWords[k], time, end});
        time = end;
    }
    return result;
}

QList<MeetingSegmentRecord> changes(const Batch &batch, const QString &reply)
{
    const QMap<qint64, QString> lines = parse(reply);
    QList<MeetingSegmentRecord> result;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const MeetingSegmentRecord &segment = batch[i];
        const auto found = lines.constFind(qint64(i + 1));
        if (found == lines.constEnd() || sameText(*found, segment.text)) {
            continue;
        }
        const QString &text = *found;
        const qsizetype after = words(text).size();
        // Both rules must hold, which keeps out replies that summarise, extend or merge lines
        // beyond the allowed change. Such a line keeps its current text.
        if (after == 0 || !keepsWordCount(words(segment.text).size(), after) ||
            !keepsLength(TextCharacters::count(segment.text), TextCharacters::count(text))) {
            continue;
        }
        MeetingSegmentRecord corrected = segment;
        // An original text already stored wins over the current one, so correcting A to B and
        // later B to C still keeps A.
        corrected.originalText = segment.originalText.value_or(segment.text);
        corrected.text = text;
        corrected.words = retimed(segment, text);
        result.append(corrected);
    }
    return result;
}

} // namespace MeetingCorrectionPrompt
