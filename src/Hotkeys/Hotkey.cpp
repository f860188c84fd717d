#include "Hotkeys/Hotkey.h"

#include "Hotkeys/KeyCode.h"

#include <QCoreApplication>
#include <QStringList>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <vector>

namespace {

// A JSON number that is a whole number in [0, limit), else nothing.
std::optional<quint64> boundedWholeNumber(const QJsonValue &value, double limit)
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

Hotkey Hotkey::defaultHotkey(RightAltRole rightAlt)
{
    if (rightAlt == RightAltRole::altGr)
        return {Kind::modifierOnly, 62, control};
    return defaultHotkey();
}

Hotkey Hotkey::fromStoredData(const QByteArray &data, const Hotkey &fallback)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fallback;
    const QJsonObject object = document.object();

    const QJsonValue kindValue = object.value(QLatin1String("kind"));
    const std::optional<Kind> kind =
        kindValue.isString() ? kindFromRawValue(kindValue.toString()) : std::nullopt;
    const std::optional<quint64> keyCode =
        boundedWholeNumber(object.value(QLatin1String("keyCode")), 65536);
    const std::optional<quint64> modifiers =
        boundedWholeNumber(object.value(QLatin1String("modifiers")), 18446744073709551616.0);
    if (!kind || !keyCode || !modifiers)
        return fallback;
    return Hotkey{*kind, quint16(*keyCode), *modifiers};
}

size_t qHash(const Hotkey &hotkey, size_t seed) noexcept
{
    return qHashMulti(seed, int(hotkey.kind), hotkey.keyCode, hotkey.modifiers);
}

QString Hotkey::glyphs(quint64 modifiers)
{
    const std::pair<quint64, const char *> names[] = {
        {function, "Fn"}, {control, "Ctrl"}, {option, "Alt"}, {shift, "Shift"}, {command, "Super"},
    };
    QStringList parts;
    for (const auto &[bit, name] : names) {
        if (modifiers & bit)
            parts.append(QLatin1String(name));
    }
    return parts.join(QLatin1Char('+'));
}

std::optional<QString> Hotkey::sideName(quint16 keyCode)
{
    switch (keyCode) {
    case 54:
        return QCoreApplication::translate("Hotkey", "Prawy Super");
    case 55:
        return QCoreApplication::translate("Hotkey", "Lewy Super");
    case 56:
        return QCoreApplication::translate("Hotkey", "Lewy Shift");
    case 58:
        return QCoreApplication::translate("Hotkey", "Lewy Alt");
    case 59:
        return QCoreApplication::translate("Hotkey", "Lewy Ctrl");
    case 60:
        return QCoreApplication::translate("Hotkey", "Prawy Shift");
    case 61:
        return QCoreApplication::translate("Hotkey", "Prawy Alt");
    case 62:
        return QCoreApplication::translate("Hotkey", "Prawy Ctrl");
    case 63:
        return QStringLiteral("Fn");
    default:
        return std::nullopt;
    }
}

QString Hotkey::displayName() const
{
    if (kind == Kind::modifierOnly)
        return sideName(keyCode).value_or(glyphs(modifiers));
    const QString held = glyphs(modifiers);
    const QString key = KeyCode::name(keyCode);
    return held.isEmpty() ? key : held + QLatin1Char('+') + key;
}

const QSet<Hotkey> &Hotkey::reserved()
{
    static const QSet<Hotkey> set = [] {
        const std::pair<quint64, std::vector<quint16>> groups[] = {
            {command, {0, 8, 3, 4, 46, 45, 31, 35, 12, 1, 17, 9, 13, 7, 6, 43, 11, 34, 32}},
            {command | option, {4, 46, 13, KeyCode::escape}},
            {command | shift, {6, 12}},
            {command | option | shift, {9, 12}},
            {control | command, {12, 2}},
            {option, {KeyCode::deleteKey}},
        };
        QSet<Hotkey> hotkeys;
        for (const auto &[modifiers, codes] : groups) {
            for (const quint16 code : codes)
                hotkeys.insert(Hotkey{Kind::key, code, modifiers});
        }
        return hotkeys;
    }();
    return set;
}

std::optional<QString> Hotkey::validate(const Hotkey &hotkey)
{
    const bool modifierCode =
        hotkey.keyCode == anyKeyCode || KeyCode::isModifierKey(hotkey.keyCode);
    const auto reservedMessage = [] {
        return QCoreApplication::translate("Hotkey", "Ten skrót jest zarezerwowany przez system.");
    };
    if (hotkey.kind == Kind::modifierOnly) {
        if (hotkey.modifiers == 0)
            return QCoreApplication::translate("Hotkey", "Skrót musi zawierać modyfikator.");
        if (modifierCode)
            return std::nullopt;
        return QCoreApplication::translate("Hotkey", "Nieprawidłowy klawisz modyfikatora.");
    }
    if (modifierCode)
        return QCoreApplication::translate("Hotkey", "Nieprawidłowy skrót.");
    const bool isReserved = reserved().contains(hotkey);
    if (KeyCode::functionKeys().contains(hotkey.keyCode))
        return isReserved ? std::optional(reservedMessage()) : std::nullopt;
    if (hotkey.modifiers == 0) {
        return QCoreApplication::translate(
            "Hotkey", "Skrót musi zawierać modyfikator (Ctrl, Alt, Shift lub Super).");
    }
    if (hotkey.modifiers == shift) {
        return QCoreApplication::translate("Hotkey",
                                           "Shift z klawiszem znakowym nie może być skrótem.");
    }
    if (isReserved)
        return reservedMessage();
    return std::nullopt;
}
