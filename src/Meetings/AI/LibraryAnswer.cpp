/*
 * Reads the bracketed citations in an answer's text and ties them to the meetings and notes it was
 * made from. LibraryCitation::parse does the matching; citations() feeds it the answer with the
 * IDs of both source lists, and citedSources and citedNotes reduce the result to the entries
 * really cited. lines() prepares the answer for display line by line, using the same parser.
 * Nothing is cached, so each call parses the text again.
 */
#include "Meetings/AI/LibraryAnswer.h"

#include "Meetings/MeetingTime.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Keeps the order of the entries, since citation number n is looked up at index n - 1.
template<typename Entry, typename Field>
QList<QUuid> idsOf(const QList<Entry> &entries, Field field)
{
    QList<QUuid> ids;
    for (const Entry &entry : entries) {
        ids.append(entry.*field);
    }
    return ids;
}

template<typename Entry>
QList<std::pair<int, Entry>> cited(const QList<LibraryCitation> &citations,
                                   LibraryCitation::Kind kind, const QList<Entry> &entries)
{
    // A set, so a source cited several times is returned once.
    QSet<int> numbers;
    for (const LibraryCitation &citation : citations) {
        if (citation.kind == kind) {
            numbers.insert(citation.number);
        }
    }
    QList<std::pair<int, Entry>> result;
    // Walks the entries and not the citations, so the result is in source order and keeps the
    // original numbers: citing [S3] and then [S1] gives 1 and 3.
    for (int i = 0; i < entries.size(); ++i) {
        if (numbers.contains(i + 1)) {
            result.append({i + 1, entries[i]});
        }
    }
    return result;
}

// Narrower than QString::trimmed(): other whitespace, such as a no-break space, is left in place.
bool isPlainBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isPlainBlank(text[start])) {
        ++start;
    }
    while (end > start && isPlainBlank(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

bool LibraryAnswer::hasAnswer() const
{
    return answer && !answer->trimmed().isEmpty();
}

QList<LibraryCitation> LibraryAnswer::citations() const
{
    return LibraryCitation::parse(answer.value_or(QString()), idsOf(sources, &Source::meetingID),
                                  idsOf(noteSources, &NoteSource::noteID));
}

QList<std::pair<int, LibraryAnswer::Source>> LibraryAnswer::citedSources() const
{
    return cited(citations(), LibraryCitation::Kind::meeting, sources);
}

QList<std::pair<int, LibraryAnswer::NoteSource>> LibraryAnswer::citedNotes() const
{
    return cited(citations(), LibraryCitation::Kind::note, noteSources);
}

QString LibraryCitation::label() const
{
    if (kind == Kind::note) {
        return QStringLiteral("N%1").arg(number);
    }
    if (!seconds) {
        return QStringLiteral("S%1").arg(number);
    }
    // Seconds of 725 came from a citation written as 12:05.
    return QStringLiteral("S%1 %2").arg(number).arg(MeetingTime::clock(*seconds));
}

QList<LibraryCitation> LibraryCitation::parse(const QString &text, const QList<QUuid> &meetings,
                                              const QList<QUuid> &notes)
{
    // Groups: 1 is the meeting number, 2 hours, 3 minutes, 4 seconds, 5 the note number. Hours are
    // optional, and so is the comma before the time, but whitespace is required there. Numbers
    // have at most two digits, so [S100] does not match.
    static const QRegularExpression pattern(QStringLiteral(
        "\\[(?:S(\\d{1,2})(?:,?\\s+(?:(\\d+):)?(\\d{1,2}):(\\d{2}))?|N(\\d{1,2}))\\]"));
    QList<LibraryCitation> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        LibraryCitation citation;
        citation.start = match.capturedStart(0);
        citation.length = match.capturedLength(0);
        if (match.hasCaptured(5)) {
            const int n = match.captured(5).toInt();
            // Numbers count from 1. Zero or a number past the list is dropped, which also keeps
            // the index below in range.
            if (n < 1 || n > notes.size()) {
                continue;
            }
            citation.kind = Kind::note;
            citation.number = n;
            citation.targetID = notes[n - 1];
            found.append(citation);
            continue;
        }
        const int n = match.captured(1).toInt();
        if (n < 1 || n > meetings.size()) {
            continue;
        }
        citation.kind = Kind::meeting;
        citation.number = n;
        citation.targetID = meetings[n - 1];
        // [S1 12:05] gives 12 * 60 + 5 = 725 seconds; [S1 1:02:03] gives 3600 + 120 + 3 = 3723. A
        // time out of range drops the whole citation, not just its time.
        if (match.hasCaptured(3)) {
            const qint64 minutes = match.captured(3).toLongLong();
            const qint64 secondsPart = match.captured(4).toLongLong();
            if (secondsPart > 59) {
                continue;
            }
            if (match.hasCaptured(2)) {
                bool fits = false;
                const qint64 hours = match.captured(2).toLongLong(&fits);
                // The pattern sets no limit on hour digits, so the conversion itself can overflow.
                // Minutes are held below 60 only when hours are given; without them, up to 99:59
                // is accepted.
                if (!fits || hours > 99 || minutes >= 60) {
                    continue;
                }
                citation.seconds = double(hours * 3600 + minutes * 60 + secondsPart);
            } else {
                citation.seconds = double(minutes * 60 + secondsPart);
            }
        }
        found.append(citation);
    }
    return found;
}

QList<LibraryCitation::Line> LibraryCitation::lines(const QString &answer,
                                                    const QList<QUuid> &meetings,
                                                    const QList<QUuid> &notes)
{
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    QList<Line> result;
    for (const QString &piece : answer.split(lineBreak, Qt::SkipEmptyParts)) {
        QString text = trimBlanks(piece);
        Line line;
        if (text.startsWith(QLatin1String("- ")) || text.startsWith(QLatin1String("* "))) {
            line.isBullet = true;
            text = trimBlanks(text.mid(2));
        } else if (text.startsWith(QLatin1Char('#'))) {
            // Removes all leading hashes, so the heading level is lost: "## Plan" becomes "Plan".
            // A line of hashes alone ends up empty and is skipped.
            qsizetype hashes = 0;
            while (hashes < text.size() && text[hashes] == QLatin1Char('#')) {
                ++hashes;
            }
            text = trimBlanks(text.mid(hashes));
        }
        if (text.isEmpty()) {
            continue;
        }
        // Offsets refer to the text after the marker was removed but before the citations are cut
        // out. Brackets that parse rejects are not in the list and stay visible in the line.
        line.citations = parse(text, meetings, notes);
        QString cleaned = text;
        // Runs from the last citation to the first, so a removal does not shift the offsets still
        // to be used.
        for (auto it = line.citations.crbegin(); it != line.citations.crend(); ++it) {
            qsizetype from = it->start;
            // Takes the whitespace before the bracket too: "Done [S1]." becomes "Done." and not
            // "Done .".
            while (from > 0 && cleaned[from - 1].isSpace()) {
                --from;
            }
            cleaned.remove(from, it->start + it->length - from);
        }
        line.text = trimBlanks(cleaned);
        // A line made of citations alone is kept, with empty text.
        result.append(line);
    }
    return result;
}
