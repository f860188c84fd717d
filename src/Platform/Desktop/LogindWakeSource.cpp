/*
 * Subscribes to logind's PrepareForSleep signal on the system bus and calls a function when the
 * machine wakes. A receiver object turns the D-Bus signal into that call, and the returned token
 * owns the receiver. Dropping the token disconnects first and frees the receiver after.
 */
#include "Platform/Desktop/WakeObserving.h"

#include "App/Base/Log.h"

#include <QDBusConnection>
#include <QObject>

namespace {

// Receives logind's signal; disconnects when destroyed.
class SleepSignalReceiver : public QObject
{
    Q_OBJECT
public:
    explicit SleepSignalReceiver(std::function<void()> onWake)
        : m_onWake(std::move(onWake))
    {}

public Q_SLOTS:
    void prepareForSleep(bool sleeping)
    {
        // logind sends true before sleeping and false after it, so only false means a wake.
        if (!sleeping && m_onWake)
            m_onWake();
    }

private:
    std::function<void()> m_onWake;
};

const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString interface = QStringLiteral("org.freedesktop.login1.Manager");
const QString name = QStringLiteral("PrepareForSleep");

} // namespace

WakeObserving::Token LogindWakeSource::observe(std::function<void()> onWake)
{
    auto receiver = std::make_shared<SleepSignalReceiver>(std::move(onWake));
    QDBusConnection bus = QDBusConnection::systemBus();
    // On failure the caller still gets a non-null token, which merely frees the receiver.
    if (!bus.isConnected() ||
        !bus.connect(service, path, interface, name, receiver.get(), SLOT(prepareForSleep(bool)))) {
        qCInfo(Log::app(), "Waking from sleep is not observed: no login manager on the system bus");
        return receiver;
    }
    SleepSignalReceiver *raw = receiver.get();
    // The connection goes with the token.
    return std::shared_ptr<void>(raw, [receiver](void *) mutable {
        QDBusConnection::systemBus().disconnect(service, path, interface, name, receiver.get(),
                                                SLOT(prepareForSleep(bool)));
        receiver.reset();
    });
}

#include "LogindWakeSource.moc"
