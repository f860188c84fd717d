#include "UI/Main/Player/AudioPlayback.h"

#include "Audio/AudioReadAhead.h"
#include "Audio/PlaybackFeed.h"
#include "Platform/Logging/UILog.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// What the stream holds ahead of the ear: short, so that a change of speed
// is heard within 100 ms.
constexpr double streamBufferSeconds = 0.06;

QAudioFormat sinkFormat(int sampleRate, int channels, QAudioFormat::SampleFormat sampleFormat)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

// The file's own rate and channels when the device takes them (as float or
// 16-bit samples), else the device's own.
AudioReadAhead::Format chooseOutput(const QAudioDevice &device, const AudioReadAhead::Format &file)
{
    for (const auto sampleFormat : {QAudioFormat::Float, QAudioFormat::Int16}) {
        if (device.isFormatSupported(sinkFormat(file.sampleRate, file.channels, sampleFormat)))
            return file;
    }
    const QAudioFormat preferred = device.preferredFormat();
    AudioReadAhead::Format output = file;
    if (preferred.sampleRate() > 0)
        output.sampleRate = preferred.sampleRate();
    if (preferred.channelCount() > 0)
        output.channels = preferred.channelCount();
    qCInfo(Log::ui(), "Audio player converts %d Hz, %d channels to %d Hz, %d channels",
           file.sampleRate, file.channels, output.sampleRate, output.channels);
    return output;
}

// Hands the sound-card stream the feed's frames as the stream's samples.
class FeedDevice final : public QIODevice
{
public:
    FeedDevice(PlaybackFeed &feed, const QAudioFormat &format)
        : m_feed(feed)
        , m_channels(format.channelCount())
        , m_asFloat(format.sampleFormat() == QAudioFormat::Float)
    {
        // Unbuffered: what a stopped stream left unread must not reach the next.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_feed.atEnd(); }
    qint64 bytesAvailable() const override
    {
        return m_feed.atEnd() ? QIODevice::bytesAvailable()
                              : qint64(1) << 20 | QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 frameBytes =
            qint64(m_channels) * qint64(m_asFloat ? sizeof(float) : sizeof(qint16));
        const qint64 frames = maxSize / frameBytes;
        if (m_asFloat)
            return m_feed.read(reinterpret_cast<float *>(data), frames) * frameBytes;
        m_scratch.resize(size_t(frames * m_channels));
        const qint64 got = m_feed.read(m_scratch.data(), frames);
        auto *out = reinterpret_cast<qint16 *>(data);
        for (qint64 i = 0; i < got * m_channels; ++i)
            out[i] = qint16(std::lround(std::clamp(m_scratch[size_t(i)], -1.0f, 1.0f) * 32767.0f));
        return got * frameBytes;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    PlaybackFeed &m_feed;
    const int m_channels;
    const bool m_asFloat;
    std::vector<float> m_scratch;
};

// The recording decoded a few seconds ahead on a worker as it plays, in its
// own rate and channels, through a sound-card stream. The position follows
// what the stream has taken; the end is told once the stream has played the
// last frame.
class StreamingPlayback final : public AudioPlayback
{
public:
    ~StreamingPlayback() override { stopStream(); }

    void open(const QString &path) override
    {
        m_source = std::make_unique<AudioReadAhead>();
        connect(m_source.get(), &AudioReadAhead::opened, this, &StreamingPlayback::sourceOpened);
        connect(m_source.get(), &AudioReadAhead::failed, this, &AudioPlayback::failed);
        connect(m_source.get(), &AudioReadAhead::primed, this, &StreamingPlayback::sourcePrimed);
        setBuffering(true);
        m_source->open(path, [device = QMediaDevices::defaultAudioOutput()](const auto &file) {
            return chooseOutput(device, file);
        });
    }

    double duration() const override { return m_duration; }

    double position() const override
    {
        if (m_ended)
            return m_duration;
        double seconds = m_anchor;
        if (m_sink && m_streamStarted) {
            const double frames = double(m_sink->processedUSecs()) * m_format.sampleRate() / 1e6;
            seconds = m_feed->fileSecondsAt(qint64(frames));
        }
        return m_duration > 0 ? std::clamp(seconds, 0.0, m_duration) : std::max(seconds, 0.0);
    }

    void setPosition(double seconds) override
    {
        m_ended = false;
        m_anchor = std::max(seconds, 0.0);
        if (!m_feed)
            return;
        const auto frame = qint64(std::llround(m_anchor * m_format.sampleRate()));
        m_source->seek(frame);
        m_feed->restart(frame);
        setBuffering(true);
        // What the stream holds would be heard first: it goes, paused or not.
        stopStream();
        if (m_playing)
            startStream();
    }

    void setRate(double rate) override
    {
        m_rate = rate;
        if (m_feed)
            m_feed->setRate(rate);
    }

    void play() override
    {
        if (m_playing)
            return;
        if (m_ended || (m_feed && m_feed->atEnd()))
            setPosition(0);
        m_playing = true;
        if (!m_feed)
            return;
        if (m_sink && m_sink->state() == QAudio::SuspendedState) {
            m_sink->resume();
            return;
        }
        startStream();
    }

    void pause() override
    {
        if (!m_playing)
            return;
        m_playing = false;
        if (m_sink && m_streamStarted)
            m_sink->suspend();
    }

    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return m_buffering; }

private:
    void sourceOpened()
    {
        const AudioReadAhead::Format output = m_source->outputFormat();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        m_format = sinkFormat(output.sampleRate, output.channels, QAudioFormat::Float);
        if (!device.isFormatSupported(m_format))
            m_format.setSampleFormat(QAudioFormat::Int16);
        m_duration = m_source->fileFormat().duration;
        m_feed = std::make_unique<PlaybackFeed>(*m_source, output.sampleRate, output.channels);
        m_feed->setRate(m_rate);
        m_device = std::make_unique<FeedDevice>(*m_feed, m_format);
        if (m_anchor > 0)
            setPosition(m_anchor);
        Q_EMIT opened();
        if (m_playing)
            startStream();
    }

    void sourcePrimed() { setBuffering(false); }

    void setBuffering(bool buffering)
    {
        if (std::exchange(m_buffering, buffering) != buffering)
            Q_EMIT bufferingChanged();
    }

    // A stream of its own for every start: one stopped while suspended
    // stays silent when started again.
    void startStream()
    {
        stopStream();
        m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), m_format, this);
        m_sink->setBufferSize(
            qsizetype(m_format.bytesForDuration(qint64(streamBufferSeconds * 1e6))));
        connect(m_sink, &QAudioSink::stateChanged, this,
                [this](QAudio::State state) { streamStateChanged(state); });
        m_streamStarted = true;
        m_sink->start(m_device.get());
        if (m_sink->error() != QAudio::NoError)
            qCWarning(Log::ui(), "Audio player output did not start: %d", int(m_sink->error()));
    }

    void stopStream()
    {
        m_streamStarted = false;
        if (!m_sink)
            return;
        m_sink->disconnect(this);
        m_sink->stop();
        // It may be the sender of the signal being handled.
        m_sink->deleteLater();
        m_sink = nullptr;
    }

    void streamStateChanged(QAudio::State state)
    {
        if (!m_streamStarted)
            return;
        // The feed ran dry and the stream has played what it held.
        if (state == QAudio::IdleState && m_feed->atEnd() && m_playing) {
            m_playing = false;
            m_ended = true;
            stopStream();
        } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError &&
                   m_playing) {
            qCWarning(Log::ui(), "Audio player output stopped: %d", int(m_sink->error()));
            m_anchor = position();
            m_playing = false;
            stopStream();
        }
    }

    std::unique_ptr<AudioReadAhead> m_source;
    std::unique_ptr<PlaybackFeed> m_feed;
    std::unique_ptr<FeedDevice> m_device;
    QAudioFormat m_format;
    QAudioSink *m_sink = nullptr;
    double m_duration = 0;
    double m_rate = 1;
    // The position while no stream runs.
    double m_anchor = 0;
    bool m_streamStarted = false;
    bool m_playing = false;
    bool m_ended = false;
    bool m_buffering = false;
};

} // namespace

std::unique_ptr<AudioPlayback> AudioPlayback::makeDefault()
{
    return std::make_unique<StreamingPlayback>();
}
