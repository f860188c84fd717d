/*
 * Converts the microphone choice to and from its stored JSON and hashes it. Reading is strict in
 * fromJson(), which throws on any departure from the expected shape, and lenient in
 * fromStoredData(), which wraps it and falls back to the system default. The two key constants are
 * shared by writer and reader, so changing one makes selections already stored unreadable.
 */
#include "Audio/AudioInputSelection.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

constexpr auto systemDefaultKey = "systemDefault";
constexpr auto deviceKey = "device";

// An absent key and a value of the wrong type give different messages. A JSON null is not
// undefined, so it fails as a wrong type; an empty string is accepted.
QString requiredString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        throw AudioInputSelectionDecodingError(std::string("No value associated with key ") + key +
                                               ".");
    if (!value.isString())
        throw AudioInputSelectionDecodingError(std::string("Expected to decode String for key ") +
                                               key + ".");
    return value.toString();
}

AudioInputSelection decodeDevice(const QJsonValue &value)
{
    if (!value.isObject())
        throw AudioInputSelectionDecodingError("Expected to decode Dictionary for key device.");
    const QJsonObject object = value.toObject();
    return AudioInputSelection::device(requiredString(object, "uid"),
                                       requiredString(object, "modelUID"));
}

} // namespace

QByteArray AudioInputSelection::toJson() const
{
    QJsonObject root;
    if (const Device *device = chosenDevice()) {
        root.insert(QLatin1String(deviceKey),
                    QJsonObject{{"uid", device->uid}, {"modelUID", device->modelUID}});
    } else {
        // The empty object is required: fromJson() rejects a systemDefault key whose value is
        // anything but an object.
        root.insert(QLatin1String(systemDefaultKey), QJsonObject{});
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

AudioInputSelection AudioInputSelection::fromJson(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw AudioInputSelectionDecodingError("The given data was not valid JSON.");
    if (!document.isObject())
        throw AudioInputSelectionDecodingError("Expected to decode Dictionary.");
    const QJsonObject root = document.object();
    const bool hasDefault = root.contains(QLatin1String(systemDefaultKey));
    const bool hasDevice = root.contains(QLatin1String(deviceKey));
    // Equal flags mean neither key or both: {} gives false and false, and a root with both keys
    // gives true and true. Unrelated extra keys are not counted and pass unnoticed.
    if (hasDefault == hasDevice)
        throw AudioInputSelectionDecodingError("Invalid number of keys found, expected one.");
    if (hasDevice)
        return decodeDevice(root.value(QLatin1String(deviceKey)));
    if (!root.value(QLatin1String(systemDefaultKey)).isObject())
        throw AudioInputSelectionDecodingError(
            "Expected to decode Dictionary for key systemDefault.");
    return systemDefault();
}

AudioInputSelection AudioInputSelection::fromStoredData(const QByteArray &json)
{
    if (json.isEmpty())
        return systemDefault();
    try {
        // Catches the decoding error alone; other exceptions still reach the caller.
        return fromJson(json);
    } catch (const AudioInputSelectionDecodingError &) {
        return systemDefault();
    }
}

size_t qHash(const AudioInputSelection &selection, size_t seed) noexcept
{
    // The leading 1 or 0 tells the two forms apart. Both strings enter the hash because equality
    // compares both, so equal selections hash alike.
    if (const auto *device = selection.chosenDevice())
        return qHashMulti(seed, 1, device->uid, device->modelUID);
    return qHashMulti(seed, 0);
}
