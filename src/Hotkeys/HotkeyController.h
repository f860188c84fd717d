#pragma once

#include "Hotkeys/HotkeyTap.h"
#include "Hotkeys/PressedKey.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class RecorderCoordinator;
class ToastPresenting;

struct HotkeyDurations
{
    double holdThreshold = 0.5;
    double cooldown = 0.3;
    double interruptWindow = 1.0;
    double escWindow = 1.5;
};

// Turns shortcut events into start, stop and cancel requests: hold to talk
// and tap to toggle with one shortcut, a cool-down against bounces, a cancel
// of accidental starts and a double Escape. Main thread only.
class HotkeyController : public QObject, public HotkeyEventHandling
{
    Q_OBJECT
public:
    using Durations = HotkeyDurations;

    HotkeyController(RecorderCoordinator &coordinator, ToastPresenting &toasts,
                     std::function<bool()> isWidgetVisible, std::function<double()> clock,
                     Durations durations = {}, QObject *parent = nullptr);

    // What a take started by a press asks of the windows while it starts
    // waits for that press (see PressedKey); none: nothing waits.
    void setKeyPresses(PressedKeyContext *presses) { m_presses = presses; }

    void handleDown(double timestamp) override;
    void handleUp(double timestamp, bool alone) override;
    void handleInterrupted() override;
    void handleEscape() override;

    // Resolves when every request issued so far has run.
    QCoro::Task<> settled();

private:
    enum class Request { start, stop, cancel };
    void enqueue(Request request, std::shared_ptr<PressedKey> press = nullptr);
    QCoro::Task<> run(Request request, std::shared_ptr<PressedKey> press = nullptr);

    RecorderCoordinator &m_coordinator;
    ToastPresenting &m_toasts;
    std::function<bool()> m_isWidgetVisible;
    std::function<double()> m_clock;
    Durations m_durations;
    PressedKeyContext *m_presses = nullptr;

    bool m_isPressed = false;
    double m_pressStartedAt = 0;
    bool m_pressStartedRecording = false;
    // The accepted press, until its release.
    std::shared_ptr<PressedKey> m_press;
    std::optional<double> m_lastAcceptedDownAt;
    std::optional<double> m_swallowDownUntil;
    std::optional<double> m_firstEscapeAt;
    // The tail of the chain; each request waits for the one before it.
    std::shared_ptr<QCoro::Task<>> m_lastOperation;
    std::shared_ptr<QCoro::Task<>> m_escapeCancel;
};
