/*
 * Turns stored segments and interruption times into one time-ordered list of lines and gaps, and
 * answers lookups on it. items() filters and sorts both inputs, then merges them in one pass that
 * keeps a single line open until a gap, another speaker or a long pause closes it. Line IDs come
 * from segments, so lineID() can lead from a segment to the line that absorbed it.
 */
#include "Meetings/MeetingTranscriptLines.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <string>

namespace MeetingTranscriptLines {
namespace {

// The longest pause in seconds that still joins two segments; exactly 2.0 joins.
constexpr double closeEnough = 2.0;

// The shortest decimal text that reads back to the same value, with ".0"
// for a whole number.
QString shortestText(double value)
{
    // 12 gives "12" and becomes "12.0", while 12.5 stays. The tests for e, n and i keep ".0" off
    // exponents, nan and inf.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('n')) && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

Line lineOf(const MeetingSegmentRecord &segment)
{
    return {segment.id,  segment.track, segment.speaker, segment.start,
            segment.end, segment.text,  {segment.id}};
}

} // namespace

QString Item::id() const
{
    if (const auto *line = std::get_if<Line>(&value))
        return line->id.toString(QUuid::WithoutBraces).toUpper();
    return QStringLiteral("gap-") + shortestText(std::get<double>(value));
}

QList<Item> items(const QList<MeetingSegmentRecord> &segments, const QList<double> &interruptions)
{
    QList<MeetingSegmentRecord> spoken;
    for (const MeetingSegmentRecord &segment : segments) {
        if (!segment.isEcho)
            spoken.append(segment);
    }
    // Segments that start together put "me" first; remaining ties keep their input order.
    std::stable_sort(spoken.begin(), spoken.end(), [](const auto &a, const auto &b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.track == MeetingTrack::me && b.track == MeetingTrack::them;
    });
    QList<double> gaps;
    for (const double at : interruptions) {
        // NaN would break the sort's ordering, and a repeated time would give two gaps with the
        // same id().
        if (std::isfinite(at) && !gaps.contains(at))
            gaps.append(at);
    }
    std::sort(gaps.begin(), gaps.end());

    QList<Item> result;
    std::optional<Line> open;
    // Empties `open` as it appends, so closing twice in a row adds nothing.
    const auto close = [&] {
        if (open)
            result.append(Item{*std::exchange(open, std::nullopt)});
    };
    qsizetype cursor = 0;
    for (const MeetingSegmentRecord &segment : spoken) {
        // A gap at or before the segment's start ends the open line. Segments 0–3 and 4.5–6 of one
        // speaker would join, but a gap at 4 keeps them apart.
        while (cursor < gaps.size() && gaps[cursor] <= segment.start) {
            close();
            result.append(Item{gaps[cursor++]});
        }
        if (open && open->track == segment.track && open->speaker == segment.speaker &&
            segment.start - open->end <= closeEnough) {
            open->text += QLatin1Char(' ') + segment.text;
            // A segment may lie inside the line: after 0–10, one at 2–4 joins and the end stays
            // 10, from which the next pause is measured.
            open->end = std::max(open->end, segment.end);
            open->segmentIDs.append(segment.id);
            continue;
        }
        close();
        open = lineOf(segment);
    }
    close();
    while (cursor < gaps.size())
        result.append(Item{gaps[cursor++]});
    return result;
}

// Gives nothing for a segment that is in no line, such as an echo.
std::optional<QUuid> lineID(const QUuid &containing, const QList<Item> &in)
{
    for (const Item &item : in) {
        const auto *line = std::get_if<Line>(&item.value);
        if (line && line->segmentIDs.contains(containing))
            return line->id;
    }
    return std::nullopt;
}

std::optional<int> tintSlot(MeetingTrack track, const std::optional<QString> &speaker)
{
    if (track == MeetingTrack::me)
        return std::nullopt;
    if (!speaker)
        return 0;
    bool isNumber = false;
    const qlonglong n = speaker->toLongLong(&isNumber);
    // toLongLong accepts surrounding blanks; a label must be digits alone.
    const bool digitsOnly =
        !speaker->isEmpty() && !speaker->front().isSpace() && !speaker->back().isSpace();
    // Slots repeat after four: "1" gives 0, "4" gives 3, "5" gives 0 again.
    if (isNumber && digitsOnly && n > 0)
        return int((n - 1) % 4);
    // Other labels use the sum of their code points, so a label keeps its slot between runs: "A"
    // is 65 and gives 1.
    uint64_t sum = 0;
    for (const char32_t c : speaker->toUcs4())
        sum += c;
    return int(sum % 4);
}

} // namespace MeetingTranscriptLines
