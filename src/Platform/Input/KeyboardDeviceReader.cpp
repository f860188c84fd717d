/*
 * Opens the event devices that pass the keyboard filter and turns their raw key events into hotkey
 * events. start() collects the descriptors and hands them to a ReaderThread, whose step is read();
 * that passes key events to dispatch(), which tracks the held keys and calls the handler. The
 * handler therefore runs on the reader's thread and must not call stop(), which joins that thread.
 * The descriptors belong to this class and are closed only after the join.
 */
#include "Platform/Input/KeyboardDeviceReader.h"

#include "Hotkeys/HotkeyLog.h"
#include "Platform/Input/X11KeyTranslation.h"
#include "Support/Clock/Uptime.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// X key codes are evdev codes moved up by 8.
constexpr quint32 deviceX11Offset = 8;
constexpr int keyReleased = 0, keyPressed = 1, keyRepeated = 2;

// The kernel's bit maps are arrays of longs, lowest bit first: with 64-bit longs, bit 70 is bit 6
// of the second long.
bool testBit(const unsigned long *bits, int bit)
{
    constexpr int perLong = int(sizeof(unsigned long) * 8);
    return (bits[bit / perLong] >> (bit % perLong)) & 1UL;
}
} // namespace

KeyboardDeviceReader::KeyboardDeviceReader(QString directory, DeviceFilter isKeyboard)
    : m_directory(std::move(directory))
    , m_isKeyboard(std::move(isKeyboard))
{}

KeyboardDeviceReader::~KeyboardDeviceReader()
{
    stop();
}

bool KeyboardDeviceReader::hasLetterKeys(int fd)
{
    // Zeroed because the kernel may fill only part of an array; bits it leaves alone then read as
    // not supported.
    unsigned long types[(EV_MAX + 1) / (sizeof(unsigned long) * 8) + 1] = {};
    unsigned long keys[(KEY_MAX + 1) / (sizeof(unsigned long) * 8) + 1] = {};
    if (ioctl(fd, EVIOCGBIT(0, sizeof types), types) < 0 || !testBit(types, EV_KEY))
        return false;
    if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) < 0)
        return false;
    return testBit(keys, KEY_A) && testBit(keys, KEY_Z) && testBit(keys, KEY_SPACE);
}

bool KeyboardDeviceReader::start(Handler handler)
{
    // A second start keeps the running reader and its first handler; the new handler is not
    // stored.
    if (m_thread.isRunning())
        return true;
    const QStringList names = QDir(m_directory).entryList({QStringLiteral("event*")}, QDir::System);
    bool refused = false;
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(m_directory + QLatin1Char('/') + name);
        // Non-blocking, so that a read which finds nothing cannot hold up the one thread that
        // serves all the devices.
        const int fd = open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // One refused device is remembered through the loop, but it matters only if no
            // keyboard opens at all: then the problem is noPermission rather than noDevices.
            refused = refused || errno == EACCES || errno == EPERM;
            continue;
        }
        if (m_isKeyboard(fd))
            m_fds.push_back(fd);
        else
            close(fd);
    }
    if (m_fds.empty()) {
        m_problem = refused ? Problem::noPermission : Problem::noDevices;
        qCWarning(Log::hotkey()) << "No keyboard device readable in" << m_directory
                                 << (refused ? "(not in the input group)" : "");
        return false;
    }
    m_problem = Problem::none;
    qCInfo(Log::hotkey()) << "Reading" << m_fds.size() << "keyboard device(s)";
    // Stored before the thread starts, because the first key may be dispatched right away.
    m_handler = std::move(handler);
    m_thread.start("keyboard-devices", m_fds,
                   [this](std::span<pollfd> devices, bool) { return read(devices); });
    return true;
}

void KeyboardDeviceReader::stop()
{
    if (!m_thread.isRunning())
        return;
    // The join comes first: until then the reader may still poll these descriptors and change the
    // key sets. Clearing the sets keeps a key held now from looking like a repeat after the next
    // start.
    m_thread.stop();
    for (const int fd : m_fds)
        close(fd);
    m_fds.clear();
    m_down.clear();
    m_heldModifiers.clear();
}

void KeyboardDeviceReader::setSwallowed(std::optional<Hotkey> hotkey, bool escape)
{
    // Taking a chord away from the programs would mean grabbing the whole
    // keyboard.
    Q_UNUSED(hotkey);
    Q_UNUSED(escape);
}

ReaderThread::Next KeyboardDeviceReader::read(std::span<pollfd> devices)
{
    for (pollfd &device : devices) {
        // poll() skips entries whose descriptor is -1, so a vanished device stops waking the
        // thread. Its real descriptor stays in m_fds, where stop() closes it.
        if (device.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            // Unplugged: no more events from it.
            device.fd = -1;
            continue;
        }
        if (!(device.revents & POLLIN))
            continue;
        input_event events[64];
        const ssize_t n = ::read(device.fd, events, sizeof events);
        if (n < 0 && errno == ENODEV)
            device.fd = -1;
        // The cast keeps the division signed: a failed read gives -1 / size = 0 and the loop is
        // skipped, where an unsigned division would give a huge count. Events beyond the 64 read
        // here make the next poll() return at once.
        for (ssize_t k = 0; k < n / ssize_t(sizeof(input_event)); ++k)
            if (events[k].type == EV_KEY)
                dispatch(events[k].code, events[k].value);
    }
    return ReaderThread::Next::wait;
}

void KeyboardDeviceReader::dispatch(quint16 evdevCode, int value)
{
    if (value != keyReleased && value != keyPressed && value != keyRepeated)
        return;
    const quint32 x11KeyCode = quint32(evdevCode) + deviceX11Offset;
    const bool down = value != keyReleased;
    // A press of a key already down also counts as a repeat. The set is shared by all devices, so
    // the same key pressed on a second keyboard is a repeat as well.
    const bool isRepeat = value == keyRepeated || (down && m_down.contains(x11KeyCode));
    if (down)
        m_down.insert(x11KeyCode);
    else
        m_down.remove(x11KeyCode);
    const quint16 keyCode = X11KeyTranslation::toKeyCode(x11KeyCode);
    const bool isModifier = X11KeyTranslation::modifierFlag(keyCode) != 0;
    if (isModifier) {
        // A repeating modifier changes no flags, so it is not reported; repeats of other keys are
        // passed on, marked as such.
        if (isRepeat)
            return;
        down ? (void)m_heldModifiers.insert(keyCode) : (void)m_heldModifiers.remove(keyCode);
    }
    // Rebuilt from the held keys after the set has changed, so a modifier's press includes its own
    // flag. Keeping keys rather than flags matters for pairs: with both Shift keys down, releasing
    // the left one leaves the flag set through the right.
    quint64 flags = 0;
    for (const quint16 held : std::as_const(m_heldModifiers))
        flags |= X11KeyTranslation::modifierFlag(held);
    const auto type = isModifier
                          ? HotkeyTap::EventType::flagsChanged
                          : (down ? HotkeyTap::EventType::keyDown : HotkeyTap::EventType::keyUp);
    m_handler(type, keyCode, flags, isRepeat, systemUptime());
}
