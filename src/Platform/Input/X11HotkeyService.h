#pragma once

#include "Hotkeys/GlobalShortcut.h"

#include <QHash>
#include <memory>
#include <optional>

class PressedKey;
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
    void setKeyPresses(PressedKeyContext *presses) override { m_presses = presses; }

private:
    struct Registration
    {
        quint32 signature;
        quint32 keyCode;
        unsigned int mask;
        std::function<void()> action;
    };
    // The chord whose key is down: the grab holds the keyboard until it is up.
    struct Held
    {
        quint32 keyCode;
        std::shared_ptr<PressedKey> press;
        bool alone = true;
        // Server time of its press or last repeat, in ms.
        unsigned long seenAt = 0;
    };
    bool connect();
    void readEvents();
    void pressed(const Registration &registration, unsigned long time);
    bool grab(quint32 keyCode, unsigned int mask, bool on);

    _XDisplay *m_display = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    quint32 m_nextID = 1;
    QHash<quint32, Registration> m_registrations;
    PressedKeyContext *m_presses = nullptr;
    std::optional<Held> m_held;
};
