#pragma once

#include "Hotkeys/Hotkey.h"
#include "Hotkeys/HotkeyEvent.h"

#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class KeyEventSource;

// Watches every key event of the session for the dictation shortcut, a
// double Escape and accidental interruptions. The events come from a
// KeyEventSource on its own thread; every decision is the pure `decide`.
class HotkeyTap
{
public:
    enum class EventType { keyDown, keyUp, flagsChanged };

    struct State
    {
        std::optional<Hotkey> hotkey;
        bool pressed = false;
        double pressedAt = 0;
        bool interrupted = false;
        // Another key went down during the current press.
        bool otherKeyDown = false;
        bool escapeArmed = false;
        bool escapeDown = false;
        std::optional<quint16> swallowKeyUpOf;
        bool operator==(const State &) const = default;
    };

    struct Decision
    {
        std::optional<HotkeyEvent> event;
        bool swallow = false;
        bool operator==(const Decision &) const = default;
    };

    static constexpr quint64 modifierMask = 0x9E0000;

    // `onEvent` always runs on the thread that built the tap.
    explicit HotkeyTap(std::function<void(HotkeyEvent)> onEvent);
    ~HotkeyTap();

    // True when the tap runs afterwards (also when it already did).
    bool install(std::unique_ptr<KeyEventSource> source);
    void uninstall();
    bool isInstalled() const { return m_source != nullptr; }

    void setHotkey(std::optional<Hotkey> hotkey);
    void setEscapeArmed(bool armed);
    State state() const;

    static Decision decide(State &state, EventType type, quint16 keyCode, quint64 flags,
                           bool isRepeat, double now);

    // Runs on the source's thread for every key event; exposed for the
    // source and for tests.
    bool handle(EventType type, quint16 keyCode, quint64 flags, bool isRepeat, double now);

private:
    void endHeldPress(bool clearEscape);
    void postEvent(HotkeyEvent event);

    std::function<void(HotkeyEvent)> m_onEvent;
    mutable QMutex m_stateLock;
    State m_state;
    std::unique_ptr<KeyEventSource> m_source;
    // Lives on the building thread; posted events run there.
    std::unique_ptr<QObject> m_receiver;
};

// Hands tap events to the hotkey controller on the main thread.
class HotkeyEventHandling
{
public:
    virtual ~HotkeyEventHandling() = default;
    virtual void handleDown(double timestamp) = 0;
    // `alone`: no other key went down while the shortcut was held.
    virtual void handleUp(double timestamp, bool alone) = 0;
    virtual void handleInterrupted() = 0;
    virtual void handleEscape() = 0;
};

struct HotkeyRelay
{
    std::function<HotkeyEventHandling *()> controller;
    std::function<void()> willHandle;
    void handle(const HotkeyEvent &event) const;
};
