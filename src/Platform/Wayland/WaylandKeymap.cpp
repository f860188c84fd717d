/*
 * Compiles an XKB keymap and answers questions about its first layout by reading the keys'
 * unshifted symbols. Both factories return null on failure and otherwise pass the context and
 * keymap to the constructor, which also stores the keymap's text. After that nothing changes, so
 * one object can be shared by several owners.
 */
#include "Platform/Wayland/WaylandKeymap.h"

#include <xkbcommon/xkbcommon.h>

namespace {

constexpr xkb_keycode_t rightAltKeyCode = 108;

} // namespace

std::shared_ptr<const WaylandKeymap> WaylandKeymap::fromDefaults()
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    // Null names take the XKB_DEFAULT_* variables, then the built-in "us".
    xkb_keymap *keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    return std::shared_ptr<const WaylandKeymap>(new WaylandKeymap(context, keymap));
}

std::shared_ptr<const WaylandKeymap> WaylandKeymap::fromText(const QByteArray &text)
{
    xkb_context *context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return nullptr;
    xkb_keymap *keymap = xkb_keymap_new_from_string(
        context, text.constData(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    return std::shared_ptr<const WaylandKeymap>(new WaylandKeymap(context, keymap));
}

// Takes over the caller's references to both objects; the destructor gives them back.
WaylandKeymap::WaylandKeymap(xkb_context *context, xkb_keymap *keymap)
    : m_context(context)
    , m_keymap(keymap)
{
    char *text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    // strlen leaves out the final NUL, so one is added to keep it within the array's size: a text
    // of 100 bytes is stored as 101.
    m_text = QByteArray(text, qsizetype(strlen(text) + 1));
    free(text);
}

WaylandKeymap::~WaylandKeymap()
{
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

QString WaylandKeymap::layoutName() const
{
    const char *name = xkb_keymap_layout_get_name(m_keymap, 0);
    return name ? QString::fromUtf8(name) : QString();
}

std::optional<quint32> WaylandKeymap::keyCodeOf(char32_t character) const
{
    const xkb_keycode_t last = xkb_keymap_max_keycode(m_keymap);
    for (xkb_keycode_t key = xkb_keymap_min_keycode(m_keymap); key <= last; ++key) {
        const xkb_keysym_t *syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(m_keymap, key, 0, 0, &syms);
        // With the "us" layout 'v' gives 55, while 'V' gives nothing because it needs Shift. Keys
        // with no symbol or several are passed over.
        if (count == 1 && xkb_keysym_to_utf32(syms[0]) == character)
            return quint32(key);
    }
    return std::nullopt;
}

Hotkey::RightAltRole WaylandKeymap::rightAltRole() const
{
    const xkb_keysym_t *syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(m_keymap, rightAltKeyCode, 0, 0, &syms);
    // A right Alt key with no symbol, or with several, counts as plain alt.
    const bool altGr =
        count == 1 && (syms[0] == XKB_KEY_ISO_Level3_Shift || syms[0] == XKB_KEY_Mode_switch);
    return altGr ? Hotkey::RightAltRole::altGr : Hotkey::RightAltRole::alt;
}

std::optional<QString> WaylandKeymap::keysymName(quint32 keyCode) const
{
    const xkb_keysym_t *syms = nullptr;
    // Here the first of several symbols is enough, unlike in keyCodeOf().
    if (xkb_keymap_key_get_syms_by_level(m_keymap, keyCode, 0, 0, &syms) < 1)
        return std::nullopt;
    char name[64];
    if (xkb_keysym_get_name(syms[0], name, sizeof name) <= 0)
        return std::nullopt;
    return QString::fromLatin1(name);
}
