/*
 * Converts the dictionary to and from JSON and reads the files a user imports. decode checks the
 * bytes and passes the object to fromJson, which throws DictionaryDecodeError when a member does
 * not fit. parse looks for the older format's members first and reads those leniently, skipping
 * entries it cannot use; otherwise it relies on fromJson and turns its exception into a
 * DictionaryImportError. Either way the result is a set of candidates, and nothing here merges
 * them or writes them to disk.
 */
#include "Text/DictionaryData.h"

#include "Text/DictionaryJson.h"

#include "Support/RegularFile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

QStringList DictionaryData::defaultFillerWords()
{
    return {QStringLiteral("yyy"), QStringLiteral("yy"),  QStringLiteral("eee"),
            QStringLiteral("ee"),  QStringLiteral("mmm"), QStringLiteral("hmm"),
            QStringLiteral("hm"),  QStringLiteral("um"),  QStringLiteral("uh"),
            QStringLiteral("uhm")};
}

// Each list is written even when empty: if "fillerWords" were left out, the next fromJson would
// bring the default words back after the user had cleared them.
QJsonObject DictionaryData::toJson() const
{
    QJsonArray rules;
    for (const ReplacementRule &rule : replacements)
        rules.append(rule.toJson());
    return QJsonObject{
        {QStringLiteral("fillerWords"), QJsonArray::fromStringList(fillerWords)},
        {QStringLiteral("replacements"), rules},
        {QStringLiteral("version"), version},
        {QStringLiteral("vocabulary"), QJsonArray::fromStringList(vocabulary)},
    };
}

DictionaryData DictionaryData::fromJson(const QJsonObject &object)
{
    DictionaryData data;
    data.version = DictionaryJson::integer(object.value(QLatin1String("version")), 1, "version");
    data.vocabulary = DictionaryJson::strings(object.value(QLatin1String("vocabulary")),
                                              QStringList(), "vocabulary");
    data.fillerWords = DictionaryJson::strings(object.value(QLatin1String("fillerWords")),
                                               defaultFillerWords(), "fillerWords");
    const QJsonValue rules = object.value(QLatin1String("replacements"));
    // An absent member leaves the empty list that data started with; any other type than an array
    // is refused.
    if (!DictionaryJson::isAbsent(rules)) {
        if (!rules.isArray())
            throw DictionaryDecodeError("member \"replacements\" has the wrong type");
        for (const QJsonValue rule : rules.toArray()) {
            // One bad entry fails the whole read, so a caller never gets a dictionary with some of
            // its rules silently gone.
            if (!rule.isObject())
                throw DictionaryDecodeError("a replacement rule is not an object");
            data.replacements.append(ReplacementRule::fromJson(rule.toObject()));
        }
    }
    return data;
}

DictionaryData DictionaryData::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DictionaryDecodeError(error.errorString().toStdString());
    // A top level such as [1, 2] is valid JSON and passes the parse check, so it has to be refused
    // separately.
    if (!document.isObject())
        throw DictionaryDecodeError("the top level is not an object");
    return fromJson(document.object());
}

// Covers the same four members that the defaulted operator== compares. A member hashed here but
// left out of the comparison could give equal dictionaries different hashes.
size_t qHash(const DictionaryData &data, size_t seed) noexcept
{
    return qHashMulti(seed, data.version, data.vocabulary, data.replacements, data.fillerWords);
}

QString DictionaryImportError::errorDescription() const
{
    switch (m_kind) {
    case Kind::unreadable:
        return tr("Nie udało się odczytać pliku.");
    case Kind::invalidFormat:
        return tr("To nie jest plik słownika Velmora.");
    case Kind::saveFailed:
        return tr("Nie udało się zapisać słownika. Zmiany działają tylko do zamknięcia aplikacji.");
    }
    return {};
}

// Returns string literals, so the pointer stays valid after the error object is gone. logName
// passes the same text to the log.
const char *DictionaryImportError::what() const noexcept
{
    switch (m_kind) {
    case Kind::unreadable:
        return "unreadable";
    case Kind::invalidFormat:
        return "invalidFormat";
    case Kind::saveFailed:
        return "saveFailed";
    }
    return "unknown";
}

namespace DictionaryImport {

namespace {

// Uses the same isAbsent test as fromJson, so recognising a format and decoding it agree on which
// members count as present.
bool has(const QJsonObject &object, const char *member)
{
    return !DictionaryJson::isAbsent(object.value(QLatin1String(member)));
}

// Takes plain strings and objects with a string "word": ["Ala", {"word": "Kot"}, 7] gives Ala and
// Kot. A value that is not an array gives an empty list.
QStringList olderVocabulary(const QJsonValue &value)
{
    QStringList words;
    for (const QJsonValue element : value.toArray()) {
        if (element.isString())
            words.append(element.toString());
        else if (const QJsonValue word = element.toObject().value(QLatin1String("word"));
                 element.isObject() && word.isString())
            words.append(word.toString());
    }
    return words;
}

// Every call makes a new id, so importing the same older file twice yields rules whose ids differ.
ReplacementRule olderRule(const QString &triggerText, const QString &replacement)
{
    return ReplacementRule{QUuid::createUuid(), splitTriggers(triggerText), replacement};
}

QList<ReplacementRule> olderRulesFromArray(const QJsonArray &array)
{
    QList<ReplacementRule> rules;
    // A single element that is not an object rejects the whole array, while an object lacking
    // either text is skipped on its own further down.
    if (!std::all_of(array.begin(), array.end(), [](const QJsonValue &v) { return v.isObject(); }))
        return rules;
    for (const QJsonValue element : array) {
        const QJsonObject object = element.toObject();
        const QJsonValue original = object.value(QLatin1String("originalText"));
        const QJsonValue replacement = object.value(QLatin1String("replacementText"));
        const QJsonValue enabled = object.value(QLatin1String("isEnabled"));
        if (!original.isString() || !replacement.isString())
            continue;
        // Only an explicit false drops the rule; a missing or non-boolean "isEnabled" keeps it.
        if (enabled.isBool() && !enabled.toBool())
            continue;
        rules.append(olderRule(original.toString(), replacement.toString()));
    }
    return rules;
}

// Here the member name is the trigger text and its value the replacement: {"a, b": "c"} gives one
// rule with triggers a and b. One value that is not a string leaves the result empty.
QList<ReplacementRule> olderRulesFromObject(const QJsonObject &object)
{
    QList<ReplacementRule> rules;
    if (!std::all_of(object.begin(), object.end(),
                     [](const QJsonValue &v) { return v.isString(); }))
        return rules;
    QStringList names = object.keys();
    // Code-point order, which differs from UTF-16 order above the surrogates.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    for (const QString &name : names)
        rules.append(olderRule(name, object.value(name).toString()));
    return rules;
}

DictionaryImportCandidates olderCandidates(const QJsonObject &object)
{
    DictionaryImportCandidates candidates;
    candidates.olderFormat = true;
    candidates.vocabulary = olderVocabulary(object.value(QLatin1String("vocabularyWords")));
    // Any type other than array or object leaves the rules empty without an error, so the
    // vocabulary can still be imported.
    const QJsonValue rules = object.value(QLatin1String("wordReplacements"));
    if (rules.isArray())
        candidates.rules = olderRulesFromArray(rules.toArray());
    else if (rules.isObject())
        candidates.rules = olderRulesFromObject(rules.toObject());
    return candidates;
}

} // namespace

// "a, b,,c" gives "a", "b", "" and "c"; an empty text gives one empty piece.
QStringList splitTriggers(const QString &text)
{
    QStringList pieces = text.split(QLatin1Char(','));
    for (QString &piece : pieces)
        piece = piece.trimmed();
    return pieces;
}

DictionaryImportCandidates parse(const QByteArray &bytes)
{
    using Kind = DictionaryImportError::Kind;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw DictionaryImportError(Kind::invalidFormat);
    const QJsonObject object = document.object();

    // Checked before the current format, so a file holding members of both is read as the older
    // one and its current members are ignored.
    if (has(object, "vocabularyWords") || has(object, "wordReplacements"))
        return olderCandidates(object);
    // fromJson fills absent members with defaults, so without this test any unrelated JSON object
    // would pass as a dictionary. A "version" alone is not enough.
    if (!has(object, "vocabulary") && !has(object, "replacements") && !has(object, "fillerWords"))
        throw DictionaryImportError(Kind::invalidFormat);

    DictionaryData data;
    try {
        data = DictionaryData::fromJson(object);
    } catch (const DictionaryDecodeError &) {
        throw DictionaryImportError(Kind::invalidFormat);
    }
    DictionaryImportCandidates candidates;
    candidates.vocabulary = data.vocabulary;
    candidates.rules = data.replacements;
    // data.fillerWords holds the defaults when the file has none. Copying it only when the member
    // is present keeps those from being taken for words the file offered.
    if (has(object, "fillerWords"))
        candidates.fillerWords = data.fillerWords;
    return candidates;
}

DictionaryImportCandidates read(const QString &path)
{
    auto bytes = RegularFile::readBounded(path, DictionaryData::maximumFileSize);
    // Any result other than bytes is reported as unreadable, whatever its cause; errors about the
    // content come from parse and pass through unchanged.
    if (!std::holds_alternative<QByteArray>(bytes))
        throw DictionaryImportError(DictionaryImportError::Kind::unreadable);
    return parse(std::get<QByteArray>(bytes));
}

} // namespace DictionaryImport
