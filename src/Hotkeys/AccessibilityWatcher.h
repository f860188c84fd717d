#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

// Whether the program may watch keys and post them: on Linux the
// accessibility bus answers with accessibility on, and the X server offers
// XTest and XInput2. Polled every second and on activation.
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
