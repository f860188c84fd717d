#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <variant>

// The user's saved microphone choice: follow the system's default input, or
// one particular device. Stored as JSON under the settings key "mic.selection":
// {"systemDefault":{}} or {"device":{"uid":"…","modelUID":"…"}}.
struct AudioInputSelection
{
    struct SystemDefault
    {
        bool operator==(const SystemDefault &) const = default;
    };
    struct Device
    {
        QString uid;
        // Finds the same kind of device again when its uid changes.
        QString modelUID;
        bool operator==(const Device &) const = default;
    };

    std::variant<SystemDefault, Device> choice;

    static AudioInputSelection systemDefault() { return {SystemDefault{}}; }
    static AudioInputSelection device(const QString &uid, const QString &modelUID)
    {
        return {Device{uid, modelUID}};
    }

    bool isSystemDefault() const { return std::holds_alternative<SystemDefault>(choice); }
    // The chosen device, or null when the choice follows the system default.
    const Device *chosenDevice() const { return std::get_if<Device>(&choice); }

    bool operator==(const AudioInputSelection &) const = default;

    // Compact JSON, the stored form.
    QByteArray toJson() const;
    // Throws AudioInputSelectionDecodingError when `json` is not one of the two forms.
    static AudioInputSelection fromJson(const QByteArray &json);
    // The settings' reading: absent or undecodable data is the system default.
    static AudioInputSelection fromStoredData(const QByteArray &json);
};

size_t qHash(const AudioInputSelection &selection, size_t seed = 0) noexcept;

// A stored selection that does not decode; what() is the English description.
class AudioInputSelectionDecodingError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
