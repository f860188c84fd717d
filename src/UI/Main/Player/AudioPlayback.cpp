#include "UI/Main/Player/AudioPlayback.h"

#include "Audio/AudioReadAhead.h"
#include "Audio/PlaybackFeed.h"
#include "Platform/Logging/UILog.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>

namespace {

// What the stream holds ahead of the ear: enough for its own thread to be
// kept waiting on a machine with more runnable threads than cores, short
// enough that a change of speed is heard within a quarter second. A seek
// drops what it holds, and the position leaves it out (not heard yet).
constexpr double streamBufferSeconds = 0.25;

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

// The sound-card stream and the feed that fills it, on a thread of their
// own: the server asks for sound every few milliseconds, and the interface
// thread may be busy for longer than the stream holds. Everything but the
// heard position (published for any thread) runs on that thread, in the
// order it was asked for.
class StreamWorker final : public QObject
{
public:
    // Told on the owner's thread: the stream played the last frame, or it
    // stopped on an error.
    struct Events
    {
        std::function<void()> ended;
        std::function<void()> failed;
    };

    StreamWorker(AudioReadAhead &source, const QAudioFormat &format, double rate, Events events)
        : m_source(source)
        , m_format(format)
        , m_feed(source, format.sampleRate(), format.channelCount())
        , m_device(m_feed, format)
        , m_events(std::move(events))
    {
        m_device.setParent(this);
        m_feed.setRate(rate);
        m_clock.setInterval(10);
        connect(&m_clock, &QTimer::timeout, this, &StreamWorker::publish);
    }
    ~StreamWorker() override { stopStream(); }

    double heardSeconds() const
    {
        const std::lock_guard lock(m_heardMutex);
        return m_heard;
    }
    // From any thread: the position until the restart `generation` asks
    // for is under way.
    void expect(quint64 generation, double seconds)
    {
        const std::lock_guard lock(m_heardMutex);
        m_wanted = generation;
        m_heard = seconds;
    }

    void setRate(double rate) { m_feed.setRate(rate); }

    // Starts over at file frame `frame`, playing or made ready there,
    // paused, so that a play is heard at once.
    void restart(qint64 frame, bool playing, quint64 generation)
    {
        m_generation = generation;
        m_source.seek(frame);
        m_feed.restart(frame);
        m_played = false;
        // What the stream holds would be heard first: it goes.
        stopStream();
        startStream(playing);
    }

    void resume()
    {
        if (!m_sink) {
            startStream(true);
            return;
        }
        m_played = true;
        if (m_sink->state() == QAudio::SuspendedState)
            m_sink->resume();
        m_clock.start();
    }

    void suspend()
    {
        // Before the stream is held: what it holds then is still queued.
        publish();
        if (m_sink && m_sink->state() != QAudio::StoppedState)
            m_sink->suspend();
        m_clock.stop();
    }

private:
    // A stream of its own for every start: one stopped while suspended
    // stays silent when started again.
    void startStream(bool playing)
    {
        m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), m_format, this);
        m_sink->setBufferSize(
            qsizetype(m_format.bytesForDuration(qint64(streamBufferSeconds * 1e6))));
        connect(m_sink, &QAudioSink::stateChanged, this,
                [this](QAudio::State state) { streamStateChanged(state); });
        m_sink->start(&m_device);
        if (m_sink->error() != QAudio::NoError)
            qCWarning(Log::ui(), "Audio player output did not start: %d", int(m_sink->error()));
        if (playing) {
            m_played = true;
            m_clock.start();
        } else {
            m_sink->suspend();
        }
    }

    void stopStream()
    {
        m_clock.stop();
        if (!m_sink)
            return;
        m_sink->disconnect(this);
        m_sink->stop();
        // It may be the sender of the signal being handled.
        m_sink->deleteLater();
        m_sink = nullptr;
    }

    void publish()
    {
        if (!m_sink)
            return;
        const double taken = double(m_sink->processedUSecs()) * m_format.sampleRate() / 1e6;
        const double heard =
            m_feed.fileSecondsAt(std::max<qint64>(0, qint64(taken) - queuedFrames()));
        // Checked and written at once: a seek between the two would
        // otherwise be overwritten by the old stream's place.
        const std::lock_guard lock(m_heardMutex);
        if (m_generation == m_wanted)
            m_heard = heard;
    }

    // What the stream has taken but not played yet.
    qint64 queuedFrames() const
    {
        const auto state = m_sink->state();
        if (state != QAudio::ActiveState && state != QAudio::IdleState)
            return 0;
        const qsizetype queued = m_sink->bufferSize() - m_sink->bytesFree();
        return queued > 0 ? qint64(m_format.framesForBytes(queued)) : 0;
    }

    void streamStateChanged(QAudio::State state)
    {
        // The feed ran dry and the stream has played what it held.
        if (state == QAudio::IdleState && m_feed.atEnd() && m_played) {
            publish();
            stopStream();
            m_events.ended();
        } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
            qCWarning(Log::ui(), "Audio player output stopped: %d", int(m_sink->error()));
            publish();
            stopStream();
            m_events.failed();
        }
    }

    AudioReadAhead &m_source;
    const QAudioFormat m_format;
    PlaybackFeed m_feed;
    FeedDevice m_device;
    Events m_events;
    QAudioSink *m_sink = nullptr;
    QTimer m_clock{this};
    mutable std::mutex m_heardMutex;
    double m_heard = 0;   // under m_heardMutex
    quint64 m_wanted = 0; // under m_heardMutex
    quint64 m_generation = 0;
    // The stream has been let play since its last start.
    bool m_played = false;
};

// The recording decoded a few seconds ahead on a worker as it plays, in its
// own rate and channels, through a sound-card stream fed from a thread of
// its own. The position follows what the stream has taken; the end is told
// once the stream has played the last frame.
class StreamingPlayback final : public AudioPlayback
{
public:
    StreamingPlayback() { m_thread.start(); }

    ~StreamingPlayback() override
    {
        if (m_worker) {
            StreamWorker *worker = m_worker.release();
            QMetaObject::invokeMethod(
                worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
        }
        m_thread.quit();
        m_thread.wait();
    }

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
        const double seconds = m_worker ? m_worker->heardSeconds() : m_anchor;
        return m_duration > 0 ? std::clamp(seconds, 0.0, m_duration) : std::max(seconds, 0.0);
    }

    void setPosition(double seconds) override
    {
        m_ended = false;
        m_anchor = std::max(seconds, 0.0);
        if (!m_worker)
            return;
        const auto frame = qint64(std::llround(m_anchor * m_sampleRate));
        // The stream made ready there and not played yet is kept.
        if (frame == m_readyFrame && !m_playedSinceReady)
            return;
        restartAt(frame);
    }

    void setRate(double rate) override
    {
        m_rate = rate;
        onWorker([rate](StreamWorker &worker) { worker.setRate(rate); });
    }

    void play() override
    {
        if (m_playing)
            return;
        if (m_ended)
            setPosition(0);
        m_playing = true;
        m_playedSinceReady = true;
        onWorker([](StreamWorker &worker) { worker.resume(); });
    }

    void pause() override
    {
        if (!m_playing)
            return;
        m_playing = false;
        onWorker([](StreamWorker &worker) { worker.suspend(); });
    }

    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return m_buffering; }

private:
    void sourceOpened()
    {
        const AudioReadAhead::Format output = m_source->outputFormat();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        QAudioFormat format = sinkFormat(output.sampleRate, output.channels, QAudioFormat::Float);
        if (!device.isFormatSupported(format))
            format.setSampleFormat(QAudioFormat::Int16);
        m_sampleRate = output.sampleRate;
        m_duration = m_source->fileFormat().duration;
        QPointer self(this);
        const auto later = [self](void (StreamingPlayback::*handler)()) {
            // Called on the stream's thread while the owner waits to delete
            // the worker, so the owner is alive here.
            return [self, handler] {
                QMetaObject::invokeMethod(self.data(), [self, handler] {
                    if (self)
                        (self.data()->*handler)();
                });
            };
        };
        m_worker = std::make_unique<StreamWorker>(
            *m_source, format, m_rate,
            StreamWorker::Events{later(&StreamingPlayback::streamEnded),
                                 later(&StreamingPlayback::streamFailed)});
        m_worker->moveToThread(&m_thread);
        // The stream is made ready at the start (or where a seek asked
        // for), paused until the first play.
        restartAt(qint64(std::llround(m_anchor * m_sampleRate)));
        Q_EMIT opened();
    }

    void restartAt(qint64 frame)
    {
        setBuffering(true);
        m_readyFrame = frame;
        m_playedSinceReady = m_playing;
        const quint64 generation = ++m_generation;
        m_worker->expect(generation, m_anchor);
        onWorker([frame, generation, playing = m_playing](StreamWorker &worker) {
            worker.restart(frame, playing, generation);
        });
    }

    void sourcePrimed() { setBuffering(false); }

    void streamEnded()
    {
        if (!m_playing)
            return;
        m_playing = false;
        m_ended = true;
    }

    void streamFailed()
    {
        m_anchor = position();
        m_playing = false;
    }

    void setBuffering(bool buffering)
    {
        if (std::exchange(m_buffering, buffering) != buffering)
            Q_EMIT bufferingChanged();
    }

    // Runs `work` on the stream's thread, after what was asked before.
    void onWorker(std::function<void(StreamWorker &)> work)
    {
        if (!m_worker)
            return;
        StreamWorker *worker = m_worker.get();
        QMetaObject::invokeMethod(worker, [worker, work = std::move(work)] { work(*worker); });
    }

    QThread m_thread;
    std::unique_ptr<AudioReadAhead> m_source;
    // Lives on m_thread; deleted there.
    std::unique_ptr<StreamWorker> m_worker;
    int m_sampleRate = 0;
    // Where the stream was last made ready, and whether it played since.
    qint64 m_readyFrame = -1;
    bool m_playedSinceReady = false;
    quint64 m_generation = 0;
    double m_duration = 0;
    double m_rate = 1;
    // The position before the stream exists.
    double m_anchor = 0;
    bool m_playing = false;
    bool m_ended = false;
    bool m_buffering = false;
};

} // namespace

std::unique_ptr<AudioPlayback> AudioPlayback::makeDefault()
{
    return std::make_unique<StreamingPlayback>();
}
