/*
 * Builds the text sent to the model: a title line, an optional participants line, then the user's
 * notes and the transcript, each between its own pair of tags. user() puts the parts together from
 * the other functions, which depend on their arguments alone and give the same text for the same
 * meeting.
 */
#include "Meetings/AI/MeetingNotesPrompt.h"

#include "Meetings/MeetingTime.h"

#include <algorithm>

namespace MeetingNotesPrompt {
namespace {

bool isBlank(const QString &text)
{
    // True for an empty text as well, since all_of holds on an empty range. A line feed is in
    // neither group, so a text holding one is not blank.
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    });
}

QString stamped(double seconds, const QString &text)
{
    return QLatin1Char('[') + MeetingTime::clock(seconds) + QStringLiteral("] ") + text;
}

} // namespace

QString noteLines(const MeetingRecord &meeting)
{
    QStringList lines;
    for (const MeetingNoteLine &line : meeting.noteLines) {
        if (!isBlank(line.text)) {
            lines.append(stamped(line.at, line.text));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList participants(const MeetingRecord &meeting)
{
    QStringList result;
    for (const QString &name : meeting.participants) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty()) {
            result.append(trimmed);
        }
    }
    return result;
}

QString speaker(const MeetingRecord &meeting, const MeetingSegmentRecord &segment)
{
    if (segment.speaker) {
        // value() gives an empty string for a key without a name, so an unnamed speaker and one
        // with an empty name both get the label with the key, such as "Mówca 2" for key "2".
        const QString name = meeting.speakerNames.value(*segment.speaker);
        return name.isEmpty() ? QStringLiteral("Mówca ") + *segment.speaker : name;
    }
    return segment.track == MeetingTrack::me ? QStringLiteral("Ja") : QStringLiteral("Rozmówcy");
}

QString transcript(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments)
{
    QList<MeetingSegmentRecord> kept;
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(kept),
                 [](const MeetingSegmentRecord &segment) { return !segment.isEcho; });
    // Segments starting at 4, 2 and 2 seconds come out as 2, 2, 4, the two equal ones in the order
    // they came in, so the same input gives the same prompt.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &a, const auto &b) { return a.start < b.start; });
    QStringList lines;
    for (const MeetingSegmentRecord &segment : kept) {
        lines.append(stamped(segment.start,
                             speaker(meeting, segment) + QStringLiteral(": ") + segment.text));
    }
    return lines.join(QLatin1Char('\n'));
}

QString user(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments)
{
    QStringList lines{QStringLiteral("Tytuł: ") + meeting.title};
    if (const QStringList names = participants(meeting); !names.isEmpty()) {
        lines.append(QStringLiteral("Uczestnicy: ") + names.join(QStringLiteral(", ")));
    }
    lines.append(QStringLiteral("<user_notes>"));
    // Without notes this adds an empty line, so the tags are there in either case.
    lines.append(noteLines(meeting));
    lines.append(QStringLiteral("</user_notes>"));
    lines.append(QStringLiteral("<transcript>"));
    lines.append(transcript(meeting, segments));
    lines.append(QStringLiteral("</transcript>"));
    return lines.join(QLatin1Char('\n'));
}

} // namespace MeetingNotesPrompt
