/*
 * Converts AI modes to and from their JSON form and works out the time limit a mode runs with.
 * Decoding has two levels of strictness: a missing member gets a default, while a member of the
 * wrong JSON type rejects the mode, and one rejected mode rejects the whole list. Deadlines pass
 * through the coding unclamped; deadline() applies the limits on use.
 */
#include "Enhancement/AIMode.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace AIModeKinds {

QString rawValue(AIModeKind kind)
{
    return kind == AIModeKind::rewrite ? QStringLiteral("rewrite") : QStringLiteral("cleanup");
}

std::optional<AIModeKind> fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("cleanup")) {
        return AIModeKind::cleanup;
    }
    if (raw == QLatin1String("rewrite")) {
        return AIModeKind::rewrite;
    }
    return std::nullopt;
}

} // namespace AIModeKinds

std::chrono::milliseconds AIMode::deadline() const
{
    double ms = 3000;
    // The finite check has to come first: NaN would pass through the comparison and std::min, and
    // converting it to an integer is undefined. Examples: 2.5 gives 2500 ms, 0 or -4 gives 1000,
    // 45 gives 20000, infinity keeps 3000.
    if (std::isfinite(deadlineSeconds)) {
        ms = deadlineSeconds <= 1 ? 1000 : std::min(deadlineSeconds, 20.0) * 1000;
    }
    return std::chrono::milliseconds(static_cast<qint64>(std::round(ms)));
}

size_t qHash(const AIMode &mode, size_t seed)
{
    // Covers the same members as operator==, so a new member belongs in both. has_value() is
    // hashed too, to tell an absent key from an empty one.
    return qHashMulti(seed, mode.id, mode.name, mode.symbol, mode.prompt,
                      static_cast<int>(mode.kind), mode.deadlineSeconds,
                      mode.builtInKey.value_or(QString()), mode.builtInKey.has_value());
}

namespace AIModeCoding {

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject encode(const AIMode &mode)
{
    QJsonObject object{
        {QStringLiteral("id"), idText(mode.id)},
        {QStringLiteral("name"), mode.name},
        {QStringLiteral("symbol"), mode.symbol},
        {QStringLiteral("prompt"), mode.prompt},
        {QStringLiteral("kind"), AIModeKinds::rawValue(mode.kind)},
        {QStringLiteral("deadlineSeconds"), mode.deadlineSeconds},
    };
    // The member is left out for a mode without a key, and decode() reads its absence back as no
    // key.
    if (mode.builtInKey) {
        object.insert(QStringLiteral("builtInKey"), *mode.builtInKey);
    }
    return object;
}

namespace {

// A member that is absent or null reads as nothing; one of another type
// makes the whole object unreadable.
struct Reader
{
    const QJsonObject &object;
    // Set once and never cleared. string() and number() return nothing both for an absent member
    // and for a wrong type, so this flag is the only way to tell them apart.
    bool failed = false;

    std::optional<QString> string(const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        if (!value.isString()) {
            failed = true;
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<double> number(const char *key)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        if (!value.isDouble()) {
            failed = true;
            return std::nullopt;
        }
        return value.toDouble();
    }
};

std::optional<QUuid> parseID(const QString &text)
{
    // Only the bare 36-character form, in any letter case.
    if (text.size() != 36) {
        // QUuid::fromString also takes the 38-character form in braces; the length check keeps
        // that out.
        return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // fromString reports malformed text as a null UUID, so a null result counts only when the text
    // spells out that very UUID.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000")) {
        return std::nullopt;
    }
    return id;
}

} // namespace

std::optional<AIMode> decode(const QJsonObject &object)
{
    Reader read{object};
    const auto idText = read.string("id");
    const auto name = read.string("name");
    const auto symbol = read.string("symbol");
    const auto prompt = read.string("prompt");
    const auto kind = read.string("kind");
    const auto deadline = read.number("deadlineSeconds");
    const auto builtInKey = read.string("builtInKey");
    // Checked after all the reads, so a wrong type in one member is enough to reject the object.
    if (read.failed) {
        return std::nullopt;
    }
    AIMode mode;
    if (idText) {
        const auto id = parseID(*idText);
        if (!id) {
            return std::nullopt;
        }
        mode.id = *id;
    } else {
        // A mode stored without an id gets a random one, so decoding the same bytes twice gives
        // different ids.
        mode.id = QUuid::createUuid();
    }
    mode.name = name.value_or(QString());
    mode.symbol = symbol.value_or(QStringLiteral("wand.and.stars"));
    mode.prompt = prompt.value_or(QString());
    // Unlike fromRawValue(), this is lenient: an absent or unknown kind, even "Rewrite" with a
    // capital, becomes cleanup.
    mode.kind = kind == QStringLiteral("rewrite") ? AIModeKind::rewrite : AIModeKind::cleanup;
    mode.deadlineSeconds = deadline.value_or(3.0);
    mode.builtInKey = builtInKey;
    return mode;
}

QByteArray encodeList(const QList<AIMode> &modes)
{
    QJsonArray array;
    for (const AIMode &mode : modes) {
        array.append(encode(mode));
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<AIMode>> decodeList(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    QList<AIMode> modes;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject()) {
            return std::nullopt;
        }
        auto mode = decode(element.toObject());
        if (!mode) {
            // Skipping the bad element instead would return a shortened list that looks complete.
            // An empty array is still a valid, empty list.
            return std::nullopt;
        }
        modes.append(std::move(*mode));
    }
    return modes;
}

} // namespace AIModeCoding
