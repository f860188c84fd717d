#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// The dictation shortcut. Key codes and modifier bits keep one fixed
// device-independent space (right Alt = 61, option bit 0x80000, ...); the
// X11 layer translates to and from it in one place.
struct Hotkey
{
    enum class Kind { key, modifierOnly };

    // Modifier flag bits; a shortcut only ever holds these five.
    static constexpr quint64 shift = 0x20000;
    static constexpr quint64 control = 0x40000;
    static constexpr quint64 option = 0x80000;
    static constexpr quint64 command = 0x100000;
    static constexpr quint64 function = 0x800000;

    // For modifierOnly: either side, or several modifiers.
    static constexpr quint16 anyKeyCode = 0xFFFF;

    // What the right Alt key does on the keyboard layout in use: Alt, or
    // AltGr, the key that types the layout's extra letters (ą, ę, ß, é, ...).
    enum class RightAltRole { alt, altGr };

    Kind kind = Kind::modifierOnly;
    quint16 keyCode = 61;
    quint64 modifiers = option;

    // Right Alt pressed alone.
    static Hotkey defaultHotkey() { return {}; }
    // The default where the user chose none: right Alt, or right Ctrl where
    // right Alt is AltGr, so that the key never costs the user a letter.
    static Hotkey defaultHotkey(RightAltRole rightAlt);

    // The stored form of the "hotkey" setting: UTF-8 JSON with exactly
    // "kind", "keyCode" and "modifiers".
    QByteArray storedData() const;
    // Anything absent, malformed or of the wrong type gives `fallback`;
    // reading does not validate.
    static Hotkey fromStoredData(const QByteArray &data, const Hotkey &fallback = defaultHotkey());

    // The text shown for the shortcut: the side name of a single sided
    // modifier, else the modifier names, then the key name for a key chord
    // ("Prawy Alt", "Shift+Super", "Ctrl+F5").
    QString displayName() const;

    // Linux names of the set modifiers joined by "+", in the order Fn, Ctrl,
    // Alt, Shift, Super; empty for no modifiers.
    static QString glyphs(quint64 modifiers);

    // Nothing when the shortcut may be used, else the message to show.
    static std::optional<QString> validate(const Hotkey &hotkey);

    // Key chords the desktop keeps for itself; membership is exact.
    static const QSet<Hotkey> &reserved();

    static QString kindRawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &raw);

    bool operator==(const Hotkey &) const = default;

private:
    static std::optional<QString> sideName(quint16 keyCode);
};

size_t qHash(const Hotkey &hotkey, size_t seed = 0) noexcept;

template<>
struct std::hash<Hotkey>
{
    size_t operator()(const Hotkey &hotkey) const noexcept { return qHash(hotkey); }
};
