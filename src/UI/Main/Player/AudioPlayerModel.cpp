/*
 * Drives one playback backend at a time and mirrors its state into observed values for the
 * interface. A load drops the old backend, makes a new one and waits for its answer; a start asked
 * for meanwhile is held and carried out once the file is open. While sound plays, a timer copies
 * the position and notices the end, since the backend has no signal for it. Each setter stores its
 * value before it tells listeners, so they read the new one.
 */
#include "UI/Main/Player/AudioPlayerModel.h"

#include "Platform/Logging/UILog.h"

#include <QCoreApplication>

#include <algorithm>

AudioPlayerModel::AudioPlayerModel(AudioPlayback::Factory makePlayback, QObject *parent)
    : QObject(parent)
    , m_makePlayback(std::move(makePlayback))
{
    m_poll.setInterval(pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &AudioPlayerModel::poll);
}

AudioPlayerModel::~AudioPlayerModel() = default;

double AudioPlayerModel::progress() const
{
    if (m_duration <= 0)
        return 0;
    return std::clamp(m_currentTime / m_duration, 0.0, 1.0);
}

QString AudioPlayerModel::rateTitle() const
{
    // Three significant digits without trailing zeros: 1.0 gives "1x" and 1.5 gives "1.5x".
    return QString::number(rates[static_cast<size_t>(m_rateIndex)], 'g', 3) + QLatin1Char('x');
}

void AudioPlayerModel::load(const QString &path)
{
    // A failed open leaves no player behind, so asking for the same path again does try again.
    if (m_player && (m_loadedURL == path || m_openingURL == path))
        return;
    // This also drops a start held for the previous file, which is why `play` stores its time only
    // after `load`.
    stop();
    m_player = m_makePlayback();
    m_openingURL = path;
    // Connected before the open, because the backend may signal from inside it: StreamingPlayback
    // turns buffering on there.
    connect(m_player.get(), &AudioPlayback::opened, this, &AudioPlayerModel::opened);
    connect(m_player.get(), &AudioPlayback::failed, this, &AudioPlayerModel::failed);
    connect(m_player.get(), &AudioPlayback::bufferingChanged, this,
            &AudioPlayerModel::readBuffering);
    m_player->open(path);
}

void AudioPlayerModel::opened()
{
    // The chosen rate outlives the backend, so each new one has to be told.
    m_player->setRate(rates[static_cast<size_t>(m_rateIndex)]);
    m_loadedURL = std::exchange(m_openingURL, std::nullopt);
    setDuration(m_player->duration());
    setCurrentTime(0);
    setLoaded(true);
    setErrorText(std::nullopt);
    // Taken out before use, so one request starts playback once. The start is clamped by the
    // duration, known only now.
    if (const auto start = std::exchange(m_playWhenOpened, std::nullopt))
        startAt(*start);
}

void AudioPlayerModel::failed(const QString &description)
{
    qCCritical(Log::ui(), "Audio player load failed: %s", qUtf8Printable(description));
    // The backend is released after its own signal has returned.
    m_player->disconnect(this);
    m_player.release()->deleteLater();
    m_openingURL.reset();
    m_loadedURL.reset();
    m_playWhenOpened.reset();
    setPlaying(false);
    m_poll.stop();
    setLoaded(false);
    // With the player released this reads false, so the spinner cannot outlast the failure.
    readBuffering();
    setErrorText(
        QCoreApplication::translate("AudioPlayerModel", "Nie udało się otworzyć nagrania."));
}

void AudioPlayerModel::togglePlayback()
{
    if (!m_player || !m_isLoaded)
        return;
    if (m_isPlaying) {
        m_player->pause();
        setPlaying(false);
        m_poll.stop();
        return;
    }
    // At the end, play means from the start: in a 60 s file, a position of 59.97 goes back to 0.
    if (m_player->position() >= m_player->duration() - endTolerance)
        m_player->setPosition(0);
    m_player->play();
    setPlaying(true);
    startPolling();
}

void AudioPlayerModel::play(const QString &path, double time)
{
    load(path);
    // A backend that failed inside its open is already released here.
    if (!m_player)
        return;
    if (m_isLoaded)
        startAt(time);
    else
        m_playWhenOpened = time;
}

void AudioPlayerModel::startAt(double time)
{
    // In a 60 s file, 75 starts at 59.95 and -3 at 0. The inner maximum keeps the limit from going
    // negative in a file shorter than the tolerance.
    const double start =
        std::min(std::max(time, 0.0), std::max(m_player->duration() - endTolerance, 0.0));
    m_player->setPosition(start);
    setCurrentTime(m_player->position());
    m_player->play();
    setPlaying(true);
    startPolling();
}

void AudioPlayerModel::seek(double progress)
{
    if (!m_player || !m_isLoaded)
        return;
    // A fraction of the length: 0.25 of 60 s is 15 s. Playing or paused stays as it was.
    m_player->setPosition(progress * m_player->duration());
    setCurrentTime(m_player->position());
}

void AudioPlayerModel::cycleRate()
{
    m_rateIndex = (m_rateIndex + 1) % static_cast<int>(rates.size());
    if (m_player)
        m_player->setRate(rates[static_cast<size_t>(m_rateIndex)]);
    Q_EMIT changed();
}

void AudioPlayerModel::stop()
{
    m_poll.stop();
    if (m_player) {
        // Cut off first, so that nothing the old backend signals while pausing reaches the model.
        m_player->disconnect(this);
        m_player->pause();
        m_player.reset();
    }
    m_loadedURL.reset();
    m_openingURL.reset();
    m_playWhenOpened.reset();
    setPlaying(false);
    setLoaded(false);
    readBuffering();
    setCurrentTime(0);
}

void AudioPlayerModel::startPolling()
{
    m_poll.start();
}

void AudioPlayerModel::poll()
{
    if (!m_player) {
        m_poll.stop();
        return;
    }
    setCurrentTime(m_player->position());
    if (m_player->isPlaying())
        return;
    m_poll.stop();
    setPlaying(false);
    const double end = m_player->duration();
    // A stop close to the end shows as the full length (59.97 of 60 becomes 60), so progress
    // reaches 1; a stop midway, as after an output error, keeps its place.
    setCurrentTime(m_player->position() >= end - endTolerance ? end : m_player->position());
}

void AudioPlayerModel::setLoaded(bool value)
{
    if (std::exchange(m_isLoaded, value) != value)
        Q_EMIT changed();
}

void AudioPlayerModel::readBuffering()
{
    const bool value = m_player && m_player->isBuffering();
    if (std::exchange(m_isBuffering, value) != value)
        Q_EMIT changed();
}

void AudioPlayerModel::setPlaying(bool value)
{
    if (std::exchange(m_isPlaying, value) != value)
        Q_EMIT changed();
}

void AudioPlayerModel::setCurrentTime(double value)
{
    if (std::exchange(m_currentTime, value) != value)
        Q_EMIT changed();
}

void AudioPlayerModel::setDuration(double value)
{
    if (std::exchange(m_duration, value) != value)
        Q_EMIT changed();
}

void AudioPlayerModel::setErrorText(std::optional<QString> value)
{
    if (m_errorText != value) {
        m_errorText = std::move(value);
        Q_EMIT changed();
    }
}
