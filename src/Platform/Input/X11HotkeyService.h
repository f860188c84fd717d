#pragma once

#include "Hotkeys/GlobalShortcut.h"

#include <QHash>
#include <memory>

class QSocketNotifier;
struct _XDisplay;

// Global hot keys as passive key grabs on the root window, on a connection
// of its own read on the main thread.
class X11HotkeyService : public GlobalHotkeyService
{
public:
    X11HotkeyService();
    ~X11HotkeyService() override;

    quint32 nextID() override { return m_nextID++; }
    bool registerHotKey(quint32 signature, quint32 id, const GlobalShortcut::Combo &combo,
                        std::function<void()> action) override;
    void unregisterHotKey(quint32 id) override;
    int registrationCount() const override { return int(m_registrations.size()); }

private:
    struct Registration
    {
        quint32 signature;
        quint32 keyCode;
        unsigned int mask;
        std::function<void()> action;
    };
    bool connect();
    void readEvents();
    bool grab(quint32 keyCode, unsigned int mask, bool on);

    _XDisplay *m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint32 m_nextID = 1;
    QHash<quint32, Registration> m_registrations;
};
