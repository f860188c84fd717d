#include "Meetings/MeetingExport.h"

#include "Meetings/MeetingLabel.h"
#include "Meetings/MeetingTime.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace MeetingExport {
namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("MeetingExport", text);
}

QString section(const char *title, const QString &body)
{
    return QStringLiteral("## ") + translated(title) + QStringLiteral("\n\n") + body;
}

QString dateLine(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments)
{
    const QLocale locale = QLocale::system();
    const QDateTime local = meeting.createdAt.toLocalTime();
    return locale.toString(local.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat) + QStringLiteral(" · ") +
           MeetingTime::clock(length(meeting, segments));
}

std::optional<QString> questionsBlock(const MeetingRecord &meeting)
{
    QStringList items;
    static const QRegularExpression newline(
        QStringLiteral("[\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    for (const MeetingQuestion &question : meeting.questions) {
        const QString answer = question.answer.value_or(QString()).trimmed();
        if (answer.isEmpty()) {
            continue;
        }
        QString asked = question.question;
        asked.replace(newline, QStringLiteral(" "));
        items.append(QStringLiteral("### ") + asked + QStringLiteral("\n\n") +
                     demoted(demoted(answer)));
    }
    if (items.isEmpty()) {
        return std::nullopt;
    }
    return section("Pytania", items.join(QStringLiteral("\n\n")));
}

std::optional<QString> transcriptBlock(const MeetingRecord &meeting,
                                       const QList<MeetingSegmentRecord> &segments)
{
    QList<MeetingSegmentRecord> spoken;
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(spoken),
                 [](const MeetingSegmentRecord &segment) { return !segment.isEcho; });
    if (spoken.isEmpty()) {
        return std::nullopt;
    }
    std::stable_sort(spoken.begin(), spoken.end(),
                     [](const auto &a, const auto &b) { return a.start < b.start; });
    QStringList lines;
    for (const MeetingSegmentRecord &segment : spoken) {
        lines.append(QStringLiteral("**[") + MeetingTime::clock(segment.start) +
                     QStringLiteral("] ") +
                     MeetingLabel::label(meeting, segment.track, segment.speaker) +
                     QStringLiteral(":** ") + segment.text);
    }
    return section("Transkrypt", lines.join(QStringLiteral("\n\n")));
}

} // namespace

double length(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments)
{
    double latest = std::max(meeting.duration, 0.0);
    for (const MeetingSegmentRecord &segment : segments) {
        latest = std::max(latest, segment.end);
    }
    return latest;
}

QString demoted(const QString &text)
{
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    QStringList lines = text.split(lineBreak);
    bool inFence = false;
    for (QString &line : lines) {
        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == QLatin1Char(' ')) {
            ++indent;
        }
        const QStringView rest = QStringView(line).mid(indent);
        if (rest.startsWith(QLatin1String("```")) || rest.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            continue;
        }
        qsizetype hashes = 0;
        while (hashes < rest.size() && rest[hashes] == QLatin1Char('#')) {
            ++hashes;
        }
        const bool blankFollows = hashes < rest.size() && rest[hashes] == QLatin1Char(' ');
        if (!inFence && hashes >= 1 && hashes <= 5 && blankFollows) {
            line.insert(indent, QLatin1Char('#'));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString markdown(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments,
                 bool includeTranscript)
{
    QStringList blocks{QStringLiteral("# ") + meeting.title, dateLine(meeting, segments)};
    if (!meeting.participants.isEmpty()) {
        blocks.append(translated("Uczestnicy: ") + meeting.participants.join(QStringLiteral(", ")));
    }
    if (const QString notes = meeting.notes.trimmed(); !notes.isEmpty()) {
        blocks.append(section("Moje notatki", notes));
    }
    if (const QString summary = meeting.summary.value_or(QString()).trimmed(); !summary.isEmpty()) {
        blocks.append(section("Notatki AI", demoted(summary)));
    }
    if (const auto questions = questionsBlock(meeting)) {
        blocks.append(*questions);
    }
    if (includeTranscript) {
        if (const auto transcript = transcriptBlock(meeting, segments)) {
            blocks.append(*transcript);
        }
    }
    return blocks.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

} // namespace MeetingExport
