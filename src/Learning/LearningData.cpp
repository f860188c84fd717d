/*
 * Turns the learning data into JSON bytes and back, and supplies the text helpers for observations
 * and day statistics. Writing runs from encoded() through toJson(), which builds one object out of
 * the members. Reading runs from decode() through read(), where a Reader wraps each JSON object
 * and checks the type of a field before handing it out. A mismatch throws DecodeError, which
 * decode() turns into text, so the caller gets either a complete value or a message. Both
 * directions share the name tables and must agree on the key names, so a new field has to go into
 * toJson() and read() together.
 */
#include "Learning/LearningData.h"

#include "Support/TextCharacters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <stdexcept>

namespace {

// The position in each of these tables is the numeric value of the enum: writing indexes with
// int(value), and reading casts the index found by Reader::choice() back. "voice" stands at 1
// because CorrectionSource::voice is 1. Reordering an enum, or adding a value without its entry
// here, would give wrong names or an index past the end.
constexpr const char *sourceNames[] = {"edit", "voice", "manual"};
constexpr const char *outcomeNames[] = {"rule", "hint", "skipped"};
constexpr const char *reasonNames[] = {"rewrite",     "longChange", "sentenceCase", "ordinaryWords",
                                       "punctuation", "blocked",    "alreadyKnown", "unreadable"};

QString iso(const QDateTime &date)
{
    // Qt::ISODate drops the milliseconds and writes UTC with "Z".
    return date.toUTC().toString(Qt::ISODate);
}

// Upper case is only the written form; Reader::id() parses the hexadecimal digits in either case.
QString learningIdText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject pairJson(const TermCorrection &pair)
{
    return {{QStringLiteral("misheard"), pair.misheard}, {QStringLiteral("correct"), pair.correct}};
}

// Reading: every mismatch throws with a description and fails the whole file.
struct DecodeError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Being [[noreturn]] lets callers use a value straight after its check and lets choice() end
// without a return. The text passes through UTF-8 here and again in decode(), so non-Latin keys in
// a path survive.
[[noreturn]] void fail(const QString &where, const char *what)
{
    throw DecodeError((where + QStringLiteral(": ") + QLatin1String(what)).toStdString());
}

// Typed access to the fields of one JSON object. `where` is the path to that object, so an error
// deep inside still names its place, as in "learned[2].pair.correct: missing".
class Reader
{
public:
    Reader(const QJsonObject &object, QString where)
        : m_object(object)
        , m_where(std::move(where))
    {}

    // An absent key and a key set to null count the same: the optional getters give nullopt for
    // both, and required() rejects both.
    bool has(const char *key) const
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        return !value.isUndefined() && !value.isNull();
    }
    QJsonValue required(const char *key) const
    {
        if (!has(key))
            fail(path(key), "missing");
        return m_object.value(QLatin1String(key));
    }
    QString text(const char *key) const { return asText(required(key), path(key)); }
    std::optional<QString> optionalText(const char *key) const
    {
        if (!has(key))
            return std::nullopt;
        return text(key);
    }
    qint64 integer(const char *key) const { return asInteger(required(key), path(key)); }
    bool boolean(const char *key) const
    {
        const QJsonValue value = required(key);
        if (!value.isBool())
            fail(path(key), "not a boolean");
        return value.toBool();
    }
    QDateTime date(const char *key) const
    {
        const QString value = text(key);
        // The format takes times with or without a fraction of a second, so the whole seconds
        // written by iso() parse as well.
        QDateTime date = QDateTime::fromString(value, Qt::ISODateWithMs);
        if (!date.isValid())
            fail(path(key), "not a date");
        return date;
    }
    QUuid id(const char *key) const
    {
        const QString value = text(key);
        const QUuid id = QUuid::fromString(value);
        // Malformed text also parses to a null id, so the id alone can't tell it from a real null
        // UUID. Comparing the text does, and accepts the null UUID in this unbraced spelling only.
        if (id.isNull() && value != QStringLiteral("00000000-0000-0000-0000-000000000000"))
            fail(path(key), "not a UUID");
        return id;
    }
    std::optional<QUuid> optionalId(const char *key) const
    {
        if (!has(key))
            return std::nullopt;
        return id(key);
    }
    QJsonObject object(const char *key) const
    {
        const QJsonValue value = required(key);
        if (!value.isObject())
            fail(path(key), "not an object");
        return value.toObject();
    }
    // Returns the index of the matching name, which the caller casts to the enum that belongs to
    // the table it passed. The match is exact and case-sensitive: with sourceNames, "manual" gives
    // 2 and "Manual" fails.
    template<std::size_t N>
    int choice(const char *key, const char *const (&names)[N]) const
    {
        const QString value = text(key);
        for (std::size_t i = 0; i < N; ++i) {
            if (value == QLatin1String(names[i]))
                return int(i);
        }
        fail(path(key), "unknown value");
    }
    QString path(const char *key) const { return m_where + QLatin1Char('.') + QLatin1String(key); }

    // Static and given its path, because read() also checks the values of appStyles, which it
    // reaches by iterating and not through a fixed key.
    static QString asText(const QJsonValue &value, const QString &where)
    {
        if (!value.isString())
            fail(where, "not a text");
        return value.toString();
    }
    static qint64 asInteger(const QJsonValue &value, const QString &where)
    {
        if (!value.isDouble())
            fail(where, "not a number");
        const double number = value.toDouble();
        // The number arrives as a double, so a fraction such as 2.5 is refused here. The bound
        // lies just below 2^53 (about 9.007e15), up to which a double holds every whole number
        // exactly, and it keeps the cast to qint64 in range.
        if (std::floor(number) != number || std::abs(number) > 9.0e15)
            fail(where, "not a whole number");
        return qint64(number);
    }

private:
    QJsonObject m_object;
    QString m_where;
};

TermCorrection readPair(const QJsonObject &object, const QString &where)
{
    const Reader reader(object, where);
    return {reader.text("misheard"), reader.text("correct")};
}

// An absent or null list reads as empty, while a value of any other type fails. `read` gets a
// Reader for one element at a time; a bad element throws out of the loop, so no partial list is
// returned.
template<typename T, typename Read>
QList<T> readList(const QJsonObject &root, const char *key, Read read)
{
    QList<T> list;
    const QJsonValue value = root.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return list;
    if (!value.isArray())
        fail(QLatin1String(key), "not a list");
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString where = QStringLiteral("%1[%2]").arg(QLatin1String(key)).arg(i);
        if (!array.at(i).isObject())
            fail(where, "not an object");
        list.append(read(Reader(array.at(i).toObject(), where)));
    }
    return list;
}

// The top-level fields may be absent and then keep the defaults of LearningData, for example
// version 1. Inside list items the fields are required, apart from ruleID, appBundleID and reason.
// Unknown keys are ignored and, since toJson() writes only the members, don't appear when the
// value is written again.
LearningData read(const QJsonObject &root)
{
    LearningData data;
    const Reader top(root, QStringLiteral("learning"));
    if (top.has("version"))
        data.version = top.integer("version");
    if (top.has("styleProfile"))
        data.styleProfile = top.text("styleProfile");
    if (top.has("samplesSinceDistill"))
        data.samplesSinceDistill = top.integer("samplesSinceDistill");
    if (top.has("appStyles")) {
        const QJsonObject styles = top.object("appStyles");
        for (auto it = styles.begin(); it != styles.end(); ++it)
            data.appStyles.insert(
                it.key(), Reader::asText(it.value(), QStringLiteral("appStyles.") + it.key()));
    }
    data.candidates = readList<LearningCandidate>(root, "candidates", [](const Reader &r) {
        return LearningCandidate{readPair(r.object("pair"), r.path("pair")), r.integer("count"),
                                 r.date("lastSeen")};
    });
    data.learned = readList<LearnedTerm>(root, "learned", [](const Reader &r) {
        // The values follow the declaration order of LearnedTerm, and a braced list is evaluated
        // from left to right, so the first faulty field in that order is the one reported.
        return LearnedTerm{r.id("id"),
                           readPair(r.object("pair"), r.path("pair")),
                           CorrectionSource(r.choice("source", sourceNames)),
                           r.date("learnedAt"),
                           r.optionalId("ruleID"),
                           r.boolean("addedToVocabulary"),
                           r.integer("reverts")};
    });
    data.blocked = readList<TermCorrection>(root, "blocked", [](const Reader &r) {
        return TermCorrection{r.text("misheard"), r.text("correct")};
    });
    data.styleSamples = readList<StyleSample>(root, "styleSamples", [](const Reader &r) {
        return StyleSample{r.text("delivered"), r.text("corrected"), r.optionalText("appBundleID"),
                           r.date("date")};
    });
    data.editStats = readList<DailyEditStat>(root, "editStats", [](const Reader &r) {
        return DailyEditStat{r.text("day"), r.integer("words"), r.integer("changed")};
    });
    data.observations = readList<LearningObservation>(root, "observations", [](const Reader &r) {
        LearningObservation observation;
        // Replaces the random id that a new LearningObservation starts with, so an entry keeps its
        // identity from one reading to the next.
        observation.id = r.id("id");
        observation.date = r.date("date");
        observation.appBundleID = r.optionalText("appBundleID");
        observation.source = CorrectionSource(r.choice("source", sourceNames));
        observation.before = r.text("before");
        observation.after = r.text("after");
        observation.outcome = LearningObservation::Outcome(r.choice("outcome", outcomeNames));
        if (r.has("reason"))
            observation.reason = LearningSkipReason(r.choice("reason", reasonNames));
        return observation;
    });
    return data;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// A tab is a control character in Unicode and not a space separator, so it needs its own test. The
// category also covers the no-break space.
bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString correctionSourceName(CorrectionSource source)
{
    return QLatin1String(sourceNames[int(source)]);
}

QString LearningObservation::fragment(const QString &text)
{
    QStringList pieces;
    QString piece;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            // Skipping empty pieces keeps "\r\n" and empty lines from leaving extra spaces:
            // "a\r\n\r\nb" becomes "a b". A line of spaces is not empty, so its spaces stay when
            // it lies in the middle.
            if (!piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    QString joined = pieces.join(QLatin1Char(' '));
    qsizetype begin = 0;
    qsizetype end = joined.size();
    while (begin < end && isBlank(joined.at(begin)))
        ++begin;
    while (end > begin && isBlank(joined.at(end - 1)))
        --end;
    joined = joined.mid(begin, end - begin);
    // Counting after the trim keeps blanks at the ends from using up the limit. A text of 80
    // characters stays whole; one of 81 becomes 79 and the ellipsis, which is 80 again.
    if (TextCharacters::count(joined) > 80)
        return TextCharacters::left(joined, 79) + QChar(0x2026);
    return joined;
}

QString LearningData::dayKey(const QDateTime &date)
{
    // The conversion has to come before the date is taken: 23:30 UTC on 1 May belongs to 2 May
    // where the clock is two hours ahead. Zero padding makes keys with four-digit years sort as
    // text in date order.
    const QDate day = date.toLocalTime().date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

// Optional members are inserted only when set, and Reader::has() reads the gap back as unset. The
// order of the entries doesn't matter, since QJsonObject sorts by key.
QJsonObject LearningData::toJson() const
{
    QJsonArray candidateList;
    for (const LearningCandidate &candidate : candidates)
        candidateList.append(QJsonObject{{QStringLiteral("pair"), pairJson(candidate.pair)},
                                         {QStringLiteral("count"), candidate.count},
                                         {QStringLiteral("lastSeen"), iso(candidate.lastSeen)}});
    QJsonArray terms;
    for (const LearnedTerm &term : learned) {
        QJsonObject object{
            {QStringLiteral("id"), learningIdText(term.id)},
            {QStringLiteral("pair"), pairJson(term.pair)},
            {QStringLiteral("source"), correctionSourceName(term.source)},
            {QStringLiteral("learnedAt"), iso(term.learnedAt)},
            {QStringLiteral("addedToVocabulary"), term.addedToVocabulary},
            {QStringLiteral("reverts"), term.reverts},
        };
        if (term.ruleID)
            object.insert(QStringLiteral("ruleID"), learningIdText(*term.ruleID));
        terms.append(object);
    }
    QJsonArray blockedList;
    for (const TermCorrection &pair : blocked)
        blockedList.append(pairJson(pair));
    QJsonArray samples;
    for (const StyleSample &sample : styleSamples) {
        QJsonObject object{{QStringLiteral("delivered"), sample.delivered},
                           {QStringLiteral("corrected"), sample.corrected},
                           {QStringLiteral("date"), iso(sample.date)}};
        if (sample.appBundleID)
            object.insert(QStringLiteral("appBundleID"), *sample.appBundleID);
        samples.append(object);
    }
    QJsonObject styles;
    for (auto it = appStyles.begin(); it != appStyles.end(); ++it)
        styles.insert(it.key(), it.value());
    QJsonArray stats;
    for (const DailyEditStat &stat : editStats)
        stats.append(QJsonObject{{QStringLiteral("day"), stat.day},
                                 {QStringLiteral("words"), stat.words},
                                 {QStringLiteral("changed"), stat.changed}});
    QJsonArray seen;
    for (const LearningObservation &observation : observations) {
        QJsonObject object{
            {QStringLiteral("id"), learningIdText(observation.id)},
            {QStringLiteral("date"), iso(observation.date)},
            {QStringLiteral("source"), correctionSourceName(observation.source)},
            {QStringLiteral("before"), observation.before},
            {QStringLiteral("after"), observation.after},
            {QStringLiteral("outcome"), QLatin1String(outcomeNames[int(observation.outcome)])},
        };
        if (observation.appBundleID)
            object.insert(QStringLiteral("appBundleID"), *observation.appBundleID);
        if (observation.reason)
            object.insert(QStringLiteral("reason"),
                          QLatin1String(reasonNames[int(*observation.reason)]));
        seen.append(object);
    }
    return {
        {QStringLiteral("version"), version},
        {QStringLiteral("candidates"), candidateList},
        {QStringLiteral("learned"), terms},
        {QStringLiteral("blocked"), blockedList},
        {QStringLiteral("styleSamples"), samples},
        {QStringLiteral("styleProfile"), styleProfile},
        {QStringLiteral("appStyles"), styles},
        {QStringLiteral("samplesSinceDistill"), samplesSinceDistill},
        {QStringLiteral("editStats"), stats},
        {QStringLiteral("observations"), seen},
    };
}

QByteArray LearningData::encoded() const
{
    // QJsonObject keeps its keys sorted. A "/" can only stand inside a JSON
    // string, so escaping every one of them escapes exactly the texts'.
    QByteArray bytes = QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
    // Works on the finished bytes, because a backslash put into the texts beforehand would be
    // escaped by the writer as well. "a/b" is written as "a\/b", which a JSON parser reads as
    // "a/b" again.
    bytes.replace("/", "\\/");
    return bytes;
}

// Fails in three stages: broken syntax, with the parser's message and offset; a root that is not
// an object, such as an array; and a field that read() refuses, with its path.
std::variant<LearningData, QString> LearningData::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset);
    if (!document.isObject())
        return QStringLiteral("the content is not a JSON object");
    try {
        return read(document.object());
    } catch (const DecodeError &failure) {
        return QString::fromStdString(failure.what());
    }
}
