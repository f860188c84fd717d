/*
 * Turns one meeting record and its segments into export text. markdown() collects blocks such as
 * the title, the date line and the sections, and joins them with blank lines; a section without
 * content is left out instead of printed empty. json() builds one object from small per-type
 * helpers and passes its doubles through finite(), which throws before any bytes are returned.
 * Both forms take the duration from length(), while fileName() works from the title alone. Between
 * calls nothing is kept but the compiled static regular expressions.
 */
#include "Meetings/MeetingExport.h"

#include "Meetings/MeetingLabel.h"
#include "Meetings/MeetingTime.h"

#include "Support/RawValue.h"
#include "Support/TextCharacters.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace MeetingExport {
namespace {

// Looks the text up in the "MeetingExport" context, with the Polish source text as the key:
// changing a literal at a call site also loses its translation. Without a translation Qt gives the
// source text back.
QString translated(const char *text)
{
    return QCoreApplication::translate("MeetingExport", text);
}

// The body goes in as it is, so a caller must have lowered its headings first where they should
// not compete with the "##" used here. Without a translation, section("Pytania", "x") gives "##
// Pytania", a blank line and "x".
QString section(const char *title, const QString &body)
{
    return QStringLiteral("## ") + translated(title) + QStringLiteral("\n\n") + body;
}

QString dateLine(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments)
{
    // Uses the system's locale and the local time zone, so the same meeting can read differently
    // on two machines; json() writes UTC instead.
    const QLocale locale = QLocale::system();
    const QDateTime local = meeting.createdAt.toLocalTime();
    return locale.toString(local.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(local.time(), QLocale::ShortFormat) + QStringLiteral(" · ") +
           MeetingTime::clock(length(meeting, segments));
}

// Gives nothing when no question has an answer, so that markdown() prints no bare heading.
// Questions that failed or are still waiting have no answer text and are skipped.
std::optional<QString> questionsBlock(const MeetingRecord &meeting)
{
    QStringList items;
    static const QRegularExpression newline(
        QStringLiteral("[\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    for (const MeetingQuestion &question : meeting.questions) {
        // A missing answer and one of white space alone are treated alike: both end up empty here.
        const QString answer = question.answer.value_or(QString()).trimmed();
        if (answer.isEmpty()) {
            continue;
        }
        // A Markdown heading ends at the line break, so a question of several lines would spill
        // into the body. Each break character becomes one space, so a CR LF pair leaves two.
        QString asked = question.question;
        asked.replace(newline, QStringLiteral(" "));
        // The answer sits under a "###" heading, hence two rounds of demoted(): "# A" becomes "###
        // A". A "#####" heading gains one level and then stays at six.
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
    // Echoes are dropped before the emptiness check, so a meeting with nothing but echoes has no
    // transcript section at all.
    std::copy_if(segments.begin(), segments.end(), std::back_inserter(spoken),
                 [](const MeetingSegmentRecord &segment) { return !segment.isEcho; });
    if (spoken.isEmpty()) {
        return std::nullopt;
    }
    // The sort is stable: segments with the same start keep the order in which the caller passed
    // them.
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

// QUuid writes lower-case digits; the export uses upper case without braces for every id, so ids
// can be compared as plain text across the document.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString isoText(const QDateTime &date)
{
    // The conversion to UTC makes Qt end the text with "Z". Qt::ISODate has whole seconds, so
    // milliseconds are dropped.
    return date.toUTC().toString(Qt::ISODate);
}

// QJsonDocument would write a NaN or an infinity as null.
double finite(double value, const char *what)
{
    // `what` only names the value in the message, for example "the meeting's word end is not a
    // finite number".
    if (!std::isfinite(value))
        throw ExportError(std::string("the meeting's ") + what + " is not a finite number");
    return value;
}

// Leaves the key out when there is no value, instead of writing null. An optional that holds an
// empty string is still written, as "".
void insertIfPresent(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    if (value)
        object.insert(key, *value);
}

// Throws ExportError from finite() when a time of the segment or of one of its words is NaN or
// infinite. Unlike the transcript block it keeps echoes, marked by "isEcho".
QJsonObject segmentObject(const MeetingSegmentRecord &segment)
{
    QJsonArray words;
    for (const MeetingWord &word : segment.words) {
        words.append(QJsonObject{{QStringLiteral("end"), finite(word.end, "word end")},
                                 {QStringLiteral("start"), finite(word.start, "word start")},
                                 {QStringLiteral("text"), word.text}});
    }
    QJsonObject object{{QStringLiteral("end"), finite(segment.end, "segment end")},
                       {QStringLiteral("id"), uuidText(segment.id)},
                       {QStringLiteral("isEcho"), segment.isEcho},
                       {QStringLiteral("meetingID"), uuidText(segment.meetingID)},
                       {QStringLiteral("start"), finite(segment.start, "segment start")},
                       {QStringLiteral("text"), segment.text},
                       {QStringLiteral("track"), rawValue(segment.track)},
                       {QStringLiteral("words"), words}};
    insertIfPresent(object, QStringLiteral("originalText"), segment.originalText);
    insertIfPresent(object, QStringLiteral("speaker"), segment.speaker);
    return object;
}

// An unanswered or failed question is exported too; readers tell the cases apart by whether
// "answer" and "error" are there.
QJsonObject questionObject(const MeetingQuestion &question)
{
    QJsonObject object{{QStringLiteral("askedAt"), isoText(question.askedAt)},
                       {QStringLiteral("id"), uuidText(question.id)},
                       {QStringLiteral("question"), question.question}};
    insertIfPresent(object, QStringLiteral("answer"), question.answer);
    insertIfPresent(object, QStringLiteral("error"), question.error);
    insertIfPresent(object, QStringLiteral("model"), question.model);
    return object;
}

} // namespace

QByteArray json(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments)
{
    // Sorted as a copy, since the caller's list is const. Equal starts keep their order, as in the
    // Markdown transcript.
    QList<MeetingSegmentRecord> ordered = segments;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.start < b.start; });
    QJsonArray segmentArray;
    for (const MeetingSegmentRecord &segment : ordered)
        segmentArray.append(segmentObject(segment));
    QJsonArray questions;
    for (const MeetingQuestion &question : meeting.questions)
        questions.append(questionObject(question));
    QJsonArray interruptions;
    for (const double at : meeting.interruptions)
        interruptions.append(finite(at, "interruption"));
    QJsonArray noteLines;
    for (const MeetingNoteLine &line : meeting.noteLines) {
        noteLines.append(QJsonObject{{QStringLiteral("at"), finite(line.at, "note line time")},
                                     {QStringLiteral("id"), uuidText(line.id)},
                                     {QStringLiteral("text"), line.text}});
    }
    QJsonObject speakerNames;
    for (auto it = meeting.speakerNames.begin(); it != meeting.speakerNames.end(); ++it)
        speakerNames.insert(it.key(), it.value());
    const QJsonArray tracks{
        QJsonObject{{QStringLiteral("file"), QStringLiteral("me.caf")},
                    {QStringLiteral("id"), QStringLiteral("me")}},
        QJsonObject{{QStringLiteral("file"), QStringLiteral("them.caf")},
                    {QStringLiteral("id"), QStringLiteral("them")}},
    };

    // QJsonObject keeps its keys sorted, which is the order readers see.
    QJsonObject document{
        {QStringLiteral("format"), QStringLiteral("velmora.meeting.v1")},
        {QStringLiteral("id"), uuidText(meeting.id)},
        {QStringLiteral("createdAt"), isoText(meeting.createdAt)},
        {QStringLiteral("title"), meeting.title},
        {QStringLiteral("status"), rawValue(meeting.status)},
        {QStringLiteral("duration"), finite(length(meeting, segments), "length")},
        {QStringLiteral("participants"), QJsonArray::fromStringList(meeting.participants)},
        {QStringLiteral("hasAudio"), meeting.hasAudio},
        {QStringLiteral("tracks"), tracks},
        {QStringLiteral("interruptions"), interruptions},
        {QStringLiteral("notes"), meeting.notes},
        {QStringLiteral("noteLines"), noteLines},
        {QStringLiteral("speakerNames"), speakerNames},
        {QStringLiteral("questions"), questions},
        {QStringLiteral("segments"), segmentArray},
    };
    insertIfPresent(document, QStringLiteral("appName"), meeting.appName);
    insertIfPresent(document, QStringLiteral("calendarEventID"), meeting.calendarEventID);
    // The "ai" object depends on the summary alone: without one, a stored model or template id is
    // not exported.
    if (meeting.summary) {
        QJsonObject ai{{QStringLiteral("markdown"), *meeting.summary}};
        insertIfPresent(ai, QStringLiteral("model"), meeting.summaryModel);
        insertIfPresent(ai, QStringLiteral("templateID"), meeting.summaryTemplateID);
        document.insert(QStringLiteral("ai"), ai);
    }
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

QString fileName(const QString &title, const QString &fileExtension)
{
    static const QRegularExpression separators(
        QStringLiteral("[/:\\\\\\n\\x0B\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    // Order matters: separators turn into "-" first, then the ends are trimmed, then the length is
    // cut. The title "Q1/Q2: plan." with the extension "md" becomes "Q1-Q2- plan.md".
    QString name = title;
    name.replace(separators, QStringLiteral("-"));
    // Dots are trimmed along with spaces, so a title such as ".." ends up empty and takes the
    // fallback name below.
    name = TextCharacters::trimmed(name, [](QChar c) {
        return TextCharacters::isHorizontalSpace(c) || c == QLatin1Char('.');
    });
    // Counts characters as TextCharacters splits them, not UTF-16 units: each one arrives as a
    // view and is kept or dropped whole, so the cut does not fall inside one.
    if (TextCharacters::count(name) > 80) {
        QString kept;
        int taken = 0;
        TextCharacters::forEach(name, [&](QStringView character) {
            if (taken++ < 80)
                kept += character;
        });
        // The cut can land just after a space, which would then stand before the extension, so the
        // ends are trimmed again.
        name = TextCharacters::trimmed(kept, &TextCharacters::isHorizontalSpace);
    }
    if (name.isEmpty())
        name = translated("Spotkanie");
    return name + QLatin1Char('.') + fileExtension;
}

double length(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments)
{
    // A negative stored duration counts as 0. A NaN one stays NaN, because std::max keeps its
    // first argument when the comparison is false; json() then refuses it through finite(). With a
    // duration of 60 and segments ending at 58 and 61.5 the result is 61.5.
    double latest = std::max(meeting.duration, 0.0);
    for (const MeetingSegmentRecord &segment : segments) {
        latest = std::max(latest, segment.end);
    }
    return latest;
}

QString demoted(const QString &text)
{
    // CR LF comes first in the pattern so that it counts as one break and not two. Whichever break
    // the text used, the lines are joined with "\n" again.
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
        // A fence line flips the state and is left unchanged itself. Inside a fence a leading "#"
        // may be a code comment, so those lines are not touched.
        if (rest.startsWith(QLatin1String("```")) || rest.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            continue;
        }
        qsizetype hashes = 0;
        while (hashes < rest.size() && rest[hashes] == QLatin1Char('#')) {
            ++hashes;
        }
        // Without a space after the hashes the line is not taken for a heading: "#tag" stays as it
        // is, and so does a line of hashes alone.
        const bool blankFollows = hashes < rest.size() && rest[hashes] == QLatin1Char(' ');
        // Six is the deepest Markdown level, so "###### A" stays while "##### A" becomes "######
        // A". The new "#" goes in after the indent, which is kept.
        if (!inFence && hashes >= 1 && hashes <= 5 && blankFollows) {
            line.insert(indent, QLatin1Char('#'));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QString markdown(const MeetingRecord &meeting, const QList<MeetingSegmentRecord> &segments,
                 bool includeTranscript)
{
    // The order of the appends is the order in the document.
    QStringList blocks{QStringLiteral("# ") + meeting.title, dateLine(meeting, segments)};
    if (!meeting.participants.isEmpty()) {
        blocks.append(translated("Uczestnicy: ") + meeting.participants.join(QStringLiteral(", ")));
    }
    // The user's notes keep their own heading levels; only the AI text and the answers go through
    // demoted().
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
