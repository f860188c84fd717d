#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

// Whether the program may watch keys and post them: the X server offers
// XInput2 and XTest, which X11 grants without asking, so the hotkey tap, the
// global shortcuts and the synthetic paste need no accessibility switch.
// Polled every second and on activation. Reading other applications' text
// (edit watching, fix selection, browser titles) needs the accessibility
// bus as well: accessibilityBusEnabled().
class AccessibilityWatcher : public QObject
{
    Q_OBJECT
public:
    using Reading = std::function<bool()>;

    explicit AccessibilityWatcher(std::optional<bool> pinnedTrust = std::nullopt,
                                  Reading reading = &AccessibilityWatcher::currentTrust,
                                  QObject *parent = nullptr);

    bool isTrusted() const { return m_isTrusted; }
    void start();
    void stop();
    void recheck();

    std::function<void()> onGranted;
    std::function<void()> onRevoked;

    static bool currentTrust();
    static bool xServerOffersInput();
    static bool accessibilityBusEnabled();

Q_SIGNALS:
    void trustedChanged(bool trusted);

private:
    void apply(bool reading);

    std::optional<bool> m_pinnedTrust;
    Reading m_reading;
    bool m_isTrusted;
    QTimer m_poll;
    QMetaObject::Connection m_activation;
};
