#include "Platform/Wayland/WlrVirtualKeyboard.h"

#include "Output/OutputLog.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

#include <ctime>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// A sealed memory file holding the keymap, as the protocol hands it over.
int keymapFile(const QByteArray &text)
{
    const int fd = memfd_create("velmora-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += n;
    }
    return fd;
}

// The protocol's key times: milliseconds of a monotonic clock, wrapping.
quint32 milliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return quint32(quint64(now.tv_sec) * 1000 + quint64(now.tv_nsec) / 1000000);
}

} // namespace

WlrVirtualKeyboard::WlrVirtualKeyboard(std::unique_ptr<WaylandConnection> connection,
                                       std::shared_ptr<const WaylandKeymap> keymap)
    : m_connection(std::move(connection))
    , m_keymap(std::move(keymap))
{
    if (m_connection && m_keymap && !create()) {
        qCCritical(Log::output(), "The compositor gives no virtual keyboard");
        m_connection.reset();
    }
}

WlrVirtualKeyboard::~WlrVirtualKeyboard()
{
    if (m_keyboard)
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    if (m_manager)
        wl_proxy_destroy(reinterpret_cast<wl_proxy *>(m_manager));
    if (m_state)
        xkb_state_unref(m_state);
}

bool WlrVirtualKeyboard::create()
{
    m_manager = static_cast<zwp_virtual_keyboard_manager_v1 *>(
        m_connection->bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
    if (!m_manager)
        return false;
    m_keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, m_connection->seat());
    const int fd = keymapFile(m_keymap->text());
    if (fd < 0)
        return false;
    zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   uint32_t(m_keymap->text().size()));
    ::close(fd);
    m_state = xkb_state_new(m_keymap->keymap());
    // An unauthorised client learns it here, as a protocol error.
    return m_state && m_connection->roundtrip();
}

bool WlrVirtualKeyboard::post(quint32 x11KeyCode, bool down)
{
    if (availability() != Availability::ready || x11KeyCode < 8)
        return false;
    zwp_virtual_keyboard_v1_key(m_keyboard, milliseconds(), x11KeyCode - 8,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED
                                     : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(m_state, x11KeyCode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    sendModifiers();
    return m_connection->flush();
}

void WlrVirtualKeyboard::sendModifiers()
{
    zwp_virtual_keyboard_v1_modifiers(
        m_keyboard, xkb_state_serialize_mods(m_state, XKB_STATE_MODS_DEPRESSED),
        xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LATCHED),
        xkb_state_serialize_mods(m_state, XKB_STATE_MODS_LOCKED),
        xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE));
}

KeyEventPosting::Availability WlrVirtualKeyboard::availability() const
{
    if (!m_connection)
        return Availability::missing;
    return m_connection->isBroken() ? Availability::lost : Availability::ready;
}
