#pragma once

#include "UI/Main/Player/AudioPlayback.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

// The player of one recording file, shared by the bar and a page that
// drives playback itself. Opening is asynchronous: `isLoaded` turns true
// when the backend answers. `changed` fires only when an observed value
// (the first six getters and `isBuffering`) takes a new value. Main thread only.
class AudioPlayerModel : public QObject
{
    Q_OBJECT

public:
    static constexpr std::array<double, 3> rates{1.0, 1.5, 2.0};
    // Playing at or past this close to the end counts as finished.
    static constexpr double endTolerance = 0.05;
    static constexpr int pollIntervalMs = 100;

    explicit AudioPlayerModel(AudioPlayback::Factory makePlayback = AudioPlayback::makeDefault,
                              QObject *parent = nullptr);
    ~AudioPlayerModel() override;

    bool isLoaded() const { return m_isLoaded; }
    // A file is being opened: neither its length nor a failure is known yet.
    bool isOpening() const { return m_openingURL.has_value(); }
    bool isPlaying() const { return m_isPlaying; }
    double currentTime() const { return m_currentTime; }
    double duration() const { return m_duration; }
    int rateIndex() const { return m_rateIndex; }
    std::optional<QString> errorText() const { return m_errorText; }
    // The sound at the position is still being decoded (the play button
    // spins meanwhile).
    bool isBuffering() const { return m_isBuffering; }

    // 0 without a duration, else the position's fraction clamped to 0...1.
    double progress() const;
    // "1x", "1.5x", "2x".
    QString rateTitle() const;
    std::optional<QString> loadedURL() const { return m_loadedURL; }

    // Makes the file ready, paused at 0; the file already loaded (or
    // loading) is left alone.
    void load(const QString &path);
    void togglePlayback();
    // Loads when needed, then plays from `time` (clamped into the file).
    void play(const QString &path, double time);
    void seek(double progress);
    void cycleRate();
    // Ends playback and releases the player; the duration, the rate and
    // the error text stay.
    void stop();

Q_SIGNALS:
    void changed();

private:
    void opened();
    void failed(const QString &description);
    void startAt(double time);
    void startPolling();
    void poll();
    void setLoaded(bool value);
    void readBuffering();
    void setPlaying(bool value);
    void setCurrentTime(double value);
    void setDuration(double value);
    void setErrorText(std::optional<QString> value);

    AudioPlayback::Factory m_makePlayback;
    std::unique_ptr<AudioPlayback> m_player;
    // The file of `m_player` while it opens.
    std::optional<QString> m_openingURL;
    // Where to start playing once the open answers.
    std::optional<double> m_playWhenOpened;
    std::optional<QString> m_loadedURL;
    QTimer m_poll;

    bool m_isLoaded = false;
    bool m_isBuffering = false;
    bool m_isPlaying = false;
    double m_currentTime = 0;
    double m_duration = 0;
    int m_rateIndex = 0;
    std::optional<QString> m_errorText;
};
