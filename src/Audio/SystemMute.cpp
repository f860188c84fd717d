/*
 * Mutes the default sink after a delay and undoes that mute on restore, on suppression or at the
 * next launch. A timer leads to muteNow, which stores a marker, mutes, and remembers the sink in
 * m_mutedDevice; restore works from that field. The marker carries the same fact across processes
 * for recoverAfterAbnormalExit.
 */
#include "Audio/SystemMute.h"

#include "Audio/AudioLog.h"
#include "Support/Settings/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

// Marker dates count seconds from 2001-01-01 00:00:00 UTC.
const QDateTime &referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

constexpr qint64 markerLifetimeSeconds = 86400;

} // namespace

SystemMute::SystemMute(std::shared_ptr<AudioServer> server,
                       std::function<bool()> muteWhileRecording, UserDefaults &defaults,
                       Clock clock, QObject *parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_muteWhileRecording(std::move(muteWhileRecording))
    , m_defaults(defaults)
    , m_clock(std::move(clock))
{
    m_pending.setSingleShot(true);
    m_pending.setTimerType(Qt::PreciseTimer);
}

QByteArray SystemMute::encodeMarker(const Marker &marker)
{
    // Stored as fractional seconds: 2001-01-02 00:00:00.500 UTC becomes 86400.5.
    const double seconds = double(referenceDate().msecsTo(marker.mutedAt)) / 1000.0;
    return QJsonDocument(QJsonObject{{"uid", marker.uid}, {"mutedAt", seconds}})
        .toJson(QJsonDocument::Compact);
}

std::optional<SystemMute::Marker> SystemMute::decodeMarker(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const QJsonObject object = document.object();
    // Broken JSON ends up here too, since it parses to a document whose object is empty.
    if (!object.value("uid").isString() || !object.value("mutedAt").isDouble())
        return std::nullopt;
    // Rounding recovers the whole millisecond when the product lands just below it.
    const auto msecs = qint64(std::llround(object.value("mutedAt").toDouble() * 1000));
    return Marker{object.value("uid").toString(), referenceDate().addMSecs(msecs)};
}

std::optional<SystemMute::Marker> SystemMute::marker() const
{
    const auto data = m_defaults.data(QLatin1String(markerKey));
    return data ? decodeMarker(*data) : std::nullopt;
}

void SystemMute::muteIfEnabled(std::chrono::milliseconds delay)
{
    // The timeout acts only if this number is still current; a newer request or restore() raises
    // it.
    const quint64 generation = ++m_generation;
    // Without this each call would leave another handler connected to the timer.
    m_pending.disconnect(this);
    connect(&m_pending, &QTimer::timeout, this, [this, generation] {
        if (generation == m_generation)
            muteNow();
    });
    m_pending.start(delay);
}

void SystemMute::muteNow()
{
    // An unset callback counts as enabled. A sink already muted here must not be replaced, or
    // restore() would lose track of it.
    if ((m_muteWhileRecording && !m_muteWhileRecording()) || m_suppressed || m_mutedDevice)
        return;
    const std::optional<QString> sink = m_server->defaultSinkName();
    const std::optional<bool> muted = sink ? m_server->sinkMuted(*sink) : std::nullopt;
    if (!muted) {
        qCInfo(Log::audio(), "Default output has no settable mute; skipping system mute");
        return;
    }
    // m_mutedDevice stays empty, so restore() leaves the user's mute alone.
    if (*muted) {
        qCInfo(Log::audio(), "System output already muted by the user");
        return;
    }
    // The marker comes first, so that a crash right after muting is repaired.
    m_defaults.set(QLatin1String(markerKey), encodeMarker({*sink, m_clock()}));
    if (!m_server->setSinkMuted(*sink, true)) {
        qCCritical(Log::audio(), "Output mute change failed on %s", qUtf8Printable(*sink));
        // Nothing was muted, so a marker left behind could make the next launch undo someone
        // else's mute.
        m_defaults.remove(QLatin1String(markerKey));
        return;
    }
    m_mutedDevice = sink;
    qCInfo(Log::audio(), "System output muted");
}

void SystemMute::restore()
{
    // Done before the early return, so a mute still waiting is cancelled even when nothing is
    // muted yet.
    ++m_generation;
    m_pending.stop();
    if (!m_mutedDevice)
        return;
    const QString sink = *std::exchange(m_mutedDevice, std::nullopt);
    if (m_server->setSinkMuted(sink, false))
        qCInfo(Log::audio(), "System output unmuted");
    else
        qCCritical(Log::audio(), "Output mute change failed on %s", qUtf8Printable(sink));
    // Dropped after the unmute attempt, so a crash in between still leaves the marker for the next
    // launch.
    m_defaults.remove(QLatin1String(markerKey));
}

void SystemMute::setSuppressed(bool suppressed)
{
    // Repeated calls with true do not restore again, and lifting suppression does not bring a mute
    // back.
    const bool starts = suppressed && !m_suppressed;
    m_suppressed = suppressed;
    if (starts)
        restore();
}

void SystemMute::recoverAfterAbnormalExit(const QDateTime &now)
{
    const std::optional<Marker> found = marker();
    if (!found)
        return;
    // Removed before any check, so a marker is acted on at most once.
    m_defaults.remove(QLatin1String(markerKey));
    const qint64 age = found->mutedAt.secsTo(now);
    // A date in the future counts as stale, as after a clock set back. An age of 86400 seconds
    // still passes, 86401 does not.
    if (found->mutedAt > now || age > markerLifetimeSeconds) {
        qCInfo(Log::audio(), "Stale system mute marker dropped");
        return;
    }
    const auto sinks = m_server->sinkNames();
    if (std::find(sinks.begin(), sinks.end(), found->uid) == sinks.end())
        return;
    // A sink that has been unmuted since, or whose state is unknown, is left as it is.
    if (m_server->sinkMuted(found->uid).value_or(false) &&
        m_server->setSinkMuted(found->uid, false))
        qCInfo(Log::audio(), "System output unmuted after an abnormal exit during a take");
}
