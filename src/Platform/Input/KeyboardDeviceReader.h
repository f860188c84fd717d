#pragma once

#include "Hotkeys/KeyEventSource.h"
#include "Platform/Input/ReaderThread.h"

#include <QSet>
#include <QString>
#include <functional>
#include <vector>

// Every key of every keyboard device (/dev/input/event*), read on a thread
// of its own: it sees the release of a bare key where the session offers no
// other way. It sees every key pressed in every program, so it runs only
// when the user turns it on, and it needs membership of the input group.
// The devices are read, never grabbed: nothing can be swallowed.
class KeyboardDeviceReader : public KeyEventSource
{
public:
    // Whether an opened device is a keyboard.
    using DeviceFilter = std::function<bool(int fd)>;
    enum class Problem { none, noDevices, noPermission };

    explicit KeyboardDeviceReader(QString directory = QStringLiteral("/dev/input"),
                                  DeviceFilter isKeyboard = hasLetterKeys);
    ~KeyboardDeviceReader() override;
    KeyboardDeviceReader(const KeyboardDeviceReader &) = delete;
    KeyboardDeviceReader &operator=(const KeyboardDeviceReader &) = delete;

    // False when no keyboard device could be opened; problem() says why.
    bool start(Handler handler) override;
    void stop() override;
    void setSwallowed(std::optional<Hotkey> hotkey, bool escape) override;
    Problem problem() const { return m_problem; }

    // A device reporting the letter keys.
    static bool hasLetterKeys(int fd);

private:
    ReaderThread::Next read(std::span<pollfd> devices);
    void dispatch(quint16 evdevCode, int value);

    QString m_directory;
    DeviceFilter m_isKeyboard;
    Handler m_handler;
    std::vector<int> m_fds;
    Problem m_problem = Problem::none;

    // Reader-thread state.
    QSet<quint32> m_down;
    QSet<quint16> m_heldModifiers;
    // Last: it stops before the state it reads into goes.
    ReaderThread m_thread;
};
