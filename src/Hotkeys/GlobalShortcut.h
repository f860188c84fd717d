#pragma once

#include <QString>
#include <functional>

class GlobalHotkeyService;
class PressedKeyContext;

// One fixed system-wide key combination that runs an action on the main
// thread when pressed, whatever application is in front.
class GlobalShortcut
{
public:
    struct Combo
    {
        // Key code in the shortcut key-code space.
        quint32 keyCode = 0;
        // Hot-key modifier layout: command 0x100, shift 0x200, option 0x800,
        // control 0x1000.
        quint32 modifiers = 0;
        QString display;
        bool operator==(const Combo &) const = default;
    };
    static constexpr quint32 command = 0x100, shift = 0x200, option = 0x800, control = 0x1000;
    // "VLMR": every registration of this program carries it.
    static constexpr quint32 signature = 0x564C4D52;

    // `service` outlives the shortcut.
    GlobalShortcut(Combo combo, std::function<void()> action, GlobalHotkeyService &service);
    ~GlobalShortcut();
    GlobalShortcut(const GlobalShortcut &) = delete;
    GlobalShortcut &operator=(const GlobalShortcut &) = delete;

    bool registerShortcut();
    void unregisterShortcut();
    bool isRegistered() const { return m_registered; }
    quint32 id() const { return m_id; }
    const Combo &combo() const { return m_combo; }

private:
    Combo m_combo;
    std::function<void()> m_action;
    GlobalHotkeyService &m_service;
    quint32 m_id;
    bool m_registered = false;
};

// The system's hot-key service: registrations by (signature, id).
class GlobalHotkeyService
{
public:
    virtual ~GlobalHotkeyService() = default;
    virtual quint32 nextID() = 0;
    // False when the combination cannot be had (another client holds it).
    virtual bool registerHotKey(quint32 signature, quint32 id, const GlobalShortcut::Combo &combo,
                                std::function<void()> action) = 0;
    virtual void unregisterHotKey(quint32 id) = 0;
    virtual int registrationCount() const = 0;
    // Where a chord's action runs as acting for its press (see PressedKey),
    // where the service can tell when the chord's key comes up.
    virtual void setKeyPresses(PressedKeyContext *presses) { (void)presses; }
};
