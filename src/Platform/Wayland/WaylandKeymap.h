#pragma once

#include "Hotkeys/Hotkey.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct xkb_context;
struct xkb_keymap;

// The keymap the program's virtual keyboard types with: the user's layout
// as the XKB defaults name it (XKB_DEFAULT_LAYOUT, …; "us" where none is
// named), so the keys it finds are the keys the compositor sends on.
// Immutable once built; any thread.
class WaylandKeymap
{
public:
    // Nothing when xkbcommon cannot compile the named layout.
    static std::shared_ptr<const WaylandKeymap> fromDefaults();
    static std::shared_ptr<const WaylandKeymap> fromText(const QByteArray &text);
    ~WaylandKeymap();
    WaylandKeymap(const WaylandKeymap &) = delete;
    WaylandKeymap &operator=(const WaylandKeymap &) = delete;

    xkb_keymap *keymap() const { return m_keymap; }
    // The keymap in the text format the compositor takes, with its final NUL.
    const QByteArray &text() const { return m_text; }
    // The first layout's name ("Polish", "English (US)").
    QString layoutName() const;
    // The first X key code whose unshifted level of the first layout types
    // `character`.
    std::optional<quint32> keyCodeOf(char32_t character) const;
    // What right Alt does on the first layout.
    Hotkey::RightAltRole rightAltRole() const;
    // The key symbol name of a key's unshifted level ("Alt_R", "F9").
    std::optional<QString> keysymName(quint32 keyCode) const;

private:
    WaylandKeymap(xkb_context *context, xkb_keymap *keymap);

    xkb_context *m_context;
    xkb_keymap *m_keymap;
    QByteArray m_text;
};
