/*
 * Converts a meeting's lists and its speaker names to compact JSON and back. Both directions work
 * element by element: one that cannot be represented or does not have the expected members is left
 * out, and the rest survive. reportDropped logs how many were lost. Bytes that are empty or do not
 * parse decode to an empty result, so a damaged column does not stop a meeting from being read.
 */
#include "Data/MeetingCoding.h"

#include "Data/Base/DataLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cmath>

namespace MeetingCoding {

namespace {

// Dates are stored as seconds from this moment, so earlier ones are negative.
constexpr qint64 referenceEpochMs = 978307200000; // 2001-01-01T00:00:00Z

// Uppercase without braces is the written form; uuidMember accepts either case when reading.
QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Silent for a count of zero. It logs the column and the count but not the content.
void reportDropped(const char *column, qsizetype count)
{
    if (count > 0) {
        qCWarning(Log::data(), "Dropped %lld malformed element(s) of %s", qlonglong(count), column);
    }
}

// JSON has no NaN or infinity. Qt would write such a number as null, which numberMember refuses on
// reading, so the encoders leave the element out beforehand.
bool finite(double value)
{
    return std::isfinite(value);
}

// Empty bytes, malformed JSON and a document that is not an array all give nothing. decodeEach
// turns that into an empty list without logging a drop.
std::optional<QJsonArray> parseArray(const QByteArray &json)
{
    if (json.isEmpty()) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray()) {
        return std::nullopt;
    }
    return document.array();
}

// Runs `decode` on every element; elements it refuses are dropped.
template<typename Element, typename Decode>
QList<Element> decodeEach(const QByteArray &json, const char *column, Decode decode)
{
    QList<Element> result;
    const auto array = parseArray(json);
    if (!array) {
        return result;
    }
    for (const QJsonValue &value : *array) {
        if (std::optional<Element> element = decode(value)) {
            result.append(std::move(*element));
        }
    }
    // With five stored elements and one refused, the result holds four in their original order and
    // one is reported.
    reportDropped(column, array->size() - result.size());
    return result;
}

std::optional<QUuid> uuidMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) {
        return std::nullopt;
    }
    const QUuid id = QUuid::fromString(value.toString());
    // fromString returns the null id for unreadable text, but also for a genuine all-zero id.
    // Comparing the text tells them apart, so the zero id is accepted in the form uuidText writes.
    if (id.isNull() && value.toString() != QLatin1String("00000000-0000-0000-0000-000000000000")) {
        return std::nullopt;
    }
    return id;
}

// Strict about the type: the string "12" is refused, not converted.
std::optional<double> numberMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) {
        return std::nullopt;
    }
    return value.toDouble();
}

std::optional<QString> stringMember(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

// Absent and null both read as nothing; anything else must be a string.
bool optionalStringMember(const QJsonObject &object, const char *key, std::optional<QString> &out)
{
    // The result says whether the member was acceptable, not whether it was there. A value of the
    // wrong type returns false and leaves out untouched.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return true;
    }
    if (!value.isString()) {
        return false;
    }
    out = value.toString();
    return true;
}

// An empty optional leaves the key out altogether, which optionalStringMember reads back as
// nothing.
void insertOptional(QJsonObject &object, const char *key, const std::optional<QString> &value)
{
    if (value) {
        object.insert(QLatin1String(key), *value);
    }
}

} // namespace

double referenceSeconds(const QDateTime &date)
{
    if (!date.isValid()) {
        // NaN marks an invalid date; encodeQuestions recognises it with finite() and drops the
        // question.
        return std::nan("");
    }
    // The subtraction is done in whole milliseconds and only the result becomes a double: 1.5
    // seconds after the reference moment is 1500 ms, giving 1.5.
    return double(date.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Rounds to the nearest millisecond, because a product just below a whole number, such as
    // 1000.9999, would lose one if it were truncated. The seconds must be finite and within the
    // range of a 64-bit millisecond count.
    return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + qint64(std::llround(seconds * 1000.0)),
                                          Qt::UTC);
}

QByteArray encodeNoteLines(const QList<MeetingNoteLine> &lines)
{
    QJsonArray array;
    for (const MeetingNoteLine &line : lines) {
        if (!finite(line.at)) {
            continue;
        }
        array.append(QJsonObject{{QStringLiteral("id"), uuidText(line.id)},
                                 {QStringLiteral("text"), line.text},
                                 {QStringLiteral("at"), line.at}});
    }
    // The array holds just the lines that were kept, so the difference in size is the number
    // skipped. An empty list is written as "[]".
    reportDropped("noteLinesJSON", lines.size() - array.size());
    return compact(array);
}

// Written as one object with the map's keys as member names, so an empty map gives "{}" and not
// empty bytes.
QByteArray encodeSpeakerNames(const QMap<QString, QString> &names)
{
    QJsonObject object;
    for (auto it = names.begin(); it != names.end(); ++it) {
        object.insert(it.key(), it.value());
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray encodeInterruptions(const QList<double> &times)
{
    QJsonArray array;
    for (const double time : times) {
        if (finite(time)) {
            array.append(time);
        }
    }
    reportDropped("interruptionsJSON", times.size() - array.size());
    return compact(array);
}

QByteArray encodeParticipants(const QList<QString> &names)
{
    // No participants is stored as empty bytes rather than "[]"; parseArray leads both to an empty
    // list.
    if (names.isEmpty()) {
        return {};
    }
    return compact(QJsonArray::fromStringList(names));
}

QByteArray encodeQuestions(const QList<MeetingQuestion> &questions)
{
    if (questions.isEmpty()) {
        return {};
    }
    QJsonArray array;
    for (const MeetingQuestion &question : questions) {
        const double askedAt = referenceSeconds(question.askedAt);
        // A question without a valid time is skipped whole, since decodeQuestions requires
        // askedAt.
        if (!finite(askedAt)) {
            continue;
        }
        QJsonObject object{{QStringLiteral("id"), uuidText(question.id)},
                           {QStringLiteral("question"), question.question},
                           {QStringLiteral("askedAt"), askedAt}};
        insertOptional(object, "answer", question.answer);
        insertOptional(object, "error", question.error);
        insertOptional(object, "model", question.model);
        array.append(object);
    }
    reportDropped("questionsJSON", questions.size() - array.size());
    // If every question was dropped, the column gets the same empty bytes as a meeting with no
    // questions.
    return array.isEmpty() ? QByteArray() : compact(array);
}

QByteArray encodeWords(const QList<MeetingWord> &words)
{
    QJsonArray array;
    for (const MeetingWord &word : words) {
        // Both ends have to be finite; a word with just one usable time is dropped.
        if (!finite(word.start) || !finite(word.end)) {
            continue;
        }
        array.append(QJsonObject{{QStringLiteral("text"), word.text},
                                 {QStringLiteral("start"), word.start},
                                 {QStringLiteral("end"), word.end}});
    }
    reportDropped("wordsJSON", words.size() - array.size());
    return compact(array);
}

QList<MeetingNoteLine> decodeNoteLines(const QByteArray &json)
{
    return decodeEach<MeetingNoteLine>(
        json, "noteLinesJSON", [](const QJsonValue &value) -> std::optional<MeetingNoteLine> {
            // toObject gives an empty object for any other kind of value, so the member reads find
            // nothing and the element is refused below.
            const QJsonObject object = value.toObject();
            const auto id = uuidMember(object, "id");
            const auto text = stringMember(object, "text");
            const auto at = numberMember(object, "at");
            if (!value.isObject() || !id || !text || !at) {
                return std::nullopt;
            }
            return MeetingNoteLine{*id, *text, *at};
        });
}

QMap<QString, QString> decodeSpeakerNames(const QByteArray &json)
{
    QMap<QString, QString> names;
    if (json.isEmpty()) {
        return names;
    }
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Speaker names are the one column read here whose top level is an object, so it does not go
    // through decodeEach.
    if (!document.isObject()) {
        return names;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A name that is not a string is left out and counted, while the other speakers keep
        // theirs.
        if (it.value().isString()) {
            names.insert(it.key(), it.value().toString());
        }
    }
    reportDropped("speakerNamesJSON", object.size() - names.size());
    return names;
}

QList<double> decodeInterruptions(const QByteArray &json)
{
    return decodeEach<double>(json, "interruptionsJSON",
                              [](const QJsonValue &value) -> std::optional<double> {
                                  if (!value.isDouble()) {
                                      return std::nullopt;
                                  }
                                  return value.toDouble();
                              });
}

QList<QString> decodeParticipants(const QByteArray &json)
{
    return decodeEach<QString>(json, "participantsJSON",
                               [](const QJsonValue &value) -> std::optional<QString> {
                                   // toString would give an empty string for a number or null, and
                                   // so add a nameless participant.
                                   if (!value.isString()) {
                                       return std::nullopt;
                                   }
                                   return value.toString();
                               });
}

QList<MeetingQuestion> decodeQuestions(const QByteArray &json)
{
    return decodeEach<MeetingQuestion>(
        json, "questionsJSON", [](const QJsonValue &value) -> std::optional<MeetingQuestion> {
            const QJsonObject object = value.toObject();
            const auto id = uuidMember(object, "id");
            const auto question = stringMember(object, "question");
            const auto askedAt = numberMember(object, "askedAt");
            if (!value.isObject() || !id || !question || !askedAt) {
                return std::nullopt;
            }
            // The values go in by position: the three empty ones are answer, error and model,
            // filled in just below, and the time comes last.
            MeetingQuestion result{*id, *question, {}, {}, {}, fromReferenceSeconds(*askedAt)};
            // These members may be missing or null, but one of the wrong type refuses the whole
            // question rather than losing only that part.
            if (!optionalStringMember(object, "answer", result.answer) ||
                !optionalStringMember(object, "error", result.error) ||
                !optionalStringMember(object, "model", result.model)) {
                return std::nullopt;
            }
            return result;
        });
}

QList<MeetingWord> decodeWords(const QByteArray &json)
{
    return decodeEach<MeetingWord>(json, "wordsJSON",
                                   [](const QJsonValue &value) -> std::optional<MeetingWord> {
                                       const QJsonObject object = value.toObject();
                                       const auto text = stringMember(object, "text");
                                       const auto start = numberMember(object, "start");
                                       const auto end = numberMember(object, "end");
                                       // Text, start and end are all required; words carry no id,
                                       // unlike note lines and questions.
                                       if (!value.isObject() || !text || !start || !end) {
                                           return std::nullopt;
                                       }
                                       return MeetingWord{*text, *start, *end};
                                   });
}

} // namespace MeetingCoding
