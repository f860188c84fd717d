#pragma once

#include "Hotkeys/KeyEventSource.h"
#include "Platform/Input/ReaderThread.h"
#include "Platform/Input/SyntheticKeyLog.h"

#include <QSet>
#include <atomic>
#include <mutex>

struct _XDisplay;

// Every key event of the X session as XInput2 raw events on the root window,
// read on a thread of its own. Raw events cannot be dropped, so the chords
// the tap swallows are taken away from applications with XGrabKey. Events
// the synthesis layer posted are recognised by its log and skipped. An X
// server that goes away ends the thread, not the program: the window's own
// connection ends the program, and two threads ending it at once broke its
// exit.
class XInputKeySource : public KeyEventSource
{
public:
    explicit XInputKeySource(SyntheticKeyLog &log = SyntheticKeyLog::shared());
    ~XInputKeySource() override;

    bool start(Handler handler) override;
    void stop() override;
    void setSwallowed(std::optional<Hotkey> hotkey, bool escape) override;

private:
    ReaderThread::Next step(const pollfd &connection, bool woken);
    void readEvents();
    void applyGrabs();
    void dispatch(quint32 x11KeyCode, bool down);
    // In place of Xlib's exit on a broken connection.
    static void connectionLost(_XDisplay *display, void *source);

    SyntheticKeyLog &m_log;
    Handler m_handler;
    _XDisplay *m_display = nullptr;
    int m_xiOpcode = 0;
    std::atomic<bool> m_lost{false};

    std::mutex m_grabLock;
    std::optional<Hotkey> m_wantedHotkey;
    bool m_wantedEscape = false;
    bool m_grabsDirty = false;
    QList<std::pair<quint32, unsigned int>> m_grabbed;

    // Tap-thread state.
    QSet<quint32> m_down;
    QSet<quint16> m_heldModifiers;
    // Last: it stops before the state it reads into goes.
    ReaderThread m_thread;
};
