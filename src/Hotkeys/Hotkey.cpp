#include "Hotkeys/Hotkey.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

// A JSON number that is a whole number in [0, limit), else nothing.
std::optional<quint64> wholeNumber(const QJsonValue &value, double limit)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= 0) || number >= limit || std::floor(number) != number)
        return std::nullopt;
    const qint64 exact = value.toInteger(-1);
    if (exact >= 0)
        return quint64(exact);
    return quint64(number);
}

} // namespace

QString Hotkey::kindRawValue(Kind kind)
{
    switch (kind) {
    case Kind::key:
        return QStringLiteral("key");
    case Kind::modifierOnly:
        return QStringLiteral("modifierOnly");
    }
    return {};
}

std::optional<Hotkey::Kind> Hotkey::kindFromRawValue(const QString &raw)
{
    if (raw == QLatin1String("key"))
        return Kind::key;
    if (raw == QLatin1String("modifierOnly"))
        return Kind::modifierOnly;
    return std::nullopt;
}

QByteArray Hotkey::storedData() const
{
    const QJsonObject object{
        {QStringLiteral("kind"), kindRawValue(kind)},
        {QStringLiteral("keyCode"), int(keyCode)},
        {QStringLiteral("modifiers"), qint64(modifiers)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Hotkey Hotkey::fromStoredData(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return defaultHotkey();
    const QJsonObject object = document.object();

    const QJsonValue kindValue = object.value(QLatin1String("kind"));
    const std::optional<Kind> kind =
        kindValue.isString() ? kindFromRawValue(kindValue.toString()) : std::nullopt;
    const std::optional<quint64> keyCode =
        wholeNumber(object.value(QLatin1String("keyCode")), 65536);
    const std::optional<quint64> modifiers =
        wholeNumber(object.value(QLatin1String("modifiers")), 18446744073709551616.0);
    if (!kind || !keyCode || !modifiers)
        return defaultHotkey();
    return Hotkey{*kind, quint16(*keyCode), *modifiers};
}

size_t qHash(const Hotkey &hotkey, size_t seed) noexcept
{
    return qHashMulti(seed, int(hotkey.kind), hotkey.keyCode, hotkey.modifiers);
}
