#pragma once

#include "Audio/AudioServer.h"
#include "Audio/SystemMuting.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class UserDefaults;

// Mutes the default output shortly after a take starts and unmutes it when
// the take ends, never taking over a mute the user set. Each mute is first
// recorded in a marker in the user defaults, so that the next launch can undo
// a mute left by a process that never restored it. Main thread only.
class SystemMute : public QObject, public SystemMuting
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr auto markerKey = "systemMute.marker";

    // `muteWhileRecording` is read each time a mute is about to happen;
    // `defaults` holds the marker and must outlive this object.
    SystemMute(std::shared_ptr<AudioServer> server, std::function<bool()> muteWhileRecording,
               UserDefaults &defaults, Clock clock = &QDateTime::currentDateTimeUtc,
               QObject *parent = nullptr);

    void muteIfEnabled(std::chrono::milliseconds delay) override;
    void restore() override;
    void recoverAfterAbnormalExit(const QDateTime &now);

    bool isSuppressed() const { return m_suppressed; }
    // Turning suppression on restores at once.
    void setSuppressed(bool suppressed);

    // A delayed mute is waiting.
    bool isWaiting() const { return m_pending.isActive(); }
    // The output this object muted and has not unmuted yet.
    const std::optional<QString> &mutedDevice() const { return m_mutedDevice; }

    struct Marker
    {
        QString uid;
        QDateTime mutedAt;
        bool operator==(const Marker &) const = default;
    };
    static QByteArray encodeMarker(const Marker &marker);
    static std::optional<Marker> decodeMarker(const QByteArray &data);

private:
    void muteNow();
    std::optional<Marker> marker() const;

    std::shared_ptr<AudioServer> m_server;
    std::function<bool()> m_muteWhileRecording;
    UserDefaults &m_defaults;
    Clock m_clock;
    quint64 m_generation = 0;
    QTimer m_pending;
    std::optional<QString> m_mutedDevice;
    bool m_suppressed = false;
};
