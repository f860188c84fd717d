#include "UI/Main/Player/AudioPlayback.h"

#include "Audio/AudioDecoder.h"
#include "Platform/Logging/UILog.h"
#include "Support/DetachedTask.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int sampleRate = 16000;

// Hands the sound card the decoded samples from a cursor that moves by the
// playback rate for every sample it gives (a faster rate sounds higher, as
// a tape would).
class SampleFeed final : public QIODevice
{
public:
    void setSamples(std::vector<float> samples)
    {
        m_samples = std::move(samples);
        m_cursor = 0;
    }
    size_t count() const { return m_samples.size(); }
    double cursor() const { return m_cursor; }
    void setCursor(double cursor) { m_cursor = std::clamp(cursor, 0.0, double(m_samples.size())); }
    void setRate(double rate) { m_rate = rate; }
    bool atEnd() const override { return m_cursor >= double(m_samples.size()); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        const double left = std::max(0.0, double(m_samples.size()) - m_cursor) / m_rate;
        return qint64(left) * qint64(sizeof(qint16)) + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        auto *out = reinterpret_cast<qint16 *>(data);
        const qint64 wanted = maxSize / qint64(sizeof(qint16));
        qint64 written = 0;
        const double end = double(m_samples.size());
        while (written < wanted && m_cursor < end) {
            const auto index = static_cast<size_t>(m_cursor);
            const double fraction = m_cursor - double(index);
            const float next = index + 1 < m_samples.size() ? m_samples[index + 1] : 0.0f;
            const double value = m_samples[index] * (1 - fraction) + next * fraction;
            out[written++] = static_cast<qint16>(std::clamp(value, -1.0, 1.0) * 32767.0);
            m_cursor += m_rate;
        }
        return written * qint64(sizeof(qint16));
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::vector<float> m_samples;
    double m_cursor = 0;
    double m_rate = 1;
};

// The recording decoded in full by our own decoder (every format the file
// queue reads), played through a sound-card stream. The position follows
// what the stream has taken, so the tail is heard before the end is told.
class DecodedPlayback final : public AudioPlayback
{
public:
    DecodedPlayback() { m_feed.open(QIODevice::ReadOnly); }
    ~DecodedPlayback() override
    {
        if (m_sink)
            m_sink->stop();
    }

    void open(const QString &path) override
    {
        detachTask([&] { return decode(path); });
    }
    double duration() const override { return double(m_feed.count()) / sampleRate; }
    double position() const override
    {
        if (m_ended)
            return duration();
        double played = m_anchor;
        if (m_sink && m_playing)
            played += (double(m_sink->processedUSecs()) - m_anchorUSecs) / 1e6 * m_rate;
        return std::clamp(played, 0.0, duration());
    }
    void setPosition(double seconds) override
    {
        m_ended = false;
        m_feed.setCursor(seconds * sampleRate);
        m_anchor = m_feed.cursor() / sampleRate;
        if (m_sink && m_playing) {
            // What the stream holds already would play first: start afresh.
            m_sink->stop();
            startStream();
        }
    }
    void setRate(double rate) override
    {
        m_anchor = position();
        m_anchorUSecs = m_sink ? double(m_sink->processedUSecs()) : 0;
        m_rate = rate;
        m_feed.setRate(rate);
    }
    void play() override
    {
        if (m_playing)
            return;
        if (m_ended || m_feed.atEnd()) {
            m_ended = false;
            m_feed.setCursor(0);
            m_anchor = 0;
        }
        m_playing = true;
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
        m_anchor = position();
        m_playing = false;
        if (m_sink)
            m_sink->suspend();
        m_anchorUSecs = m_sink ? double(m_sink->processedUSecs()) : 0;
    }
    bool isPlaying() const override { return m_playing; }

private:
    QCoro::Task<> decode(QString path)
    {
        QPointer<DecodedPlayback> self(this);
        QString failure;
        AudioDecoder::Decoded decoded;
        try {
            auto decoding = AudioDecoder::decode16kMono(path);
            decoded = co_await decoding;
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        if (!self)
            co_return;
        if (!failure.isEmpty() || decoded.samples.empty()) {
            Q_EMIT self->failed(failure.isEmpty() ? QStringLiteral("no audio in the file")
                                                  : failure);
            co_return;
        }
        self->m_feed.setSamples(std::move(decoded.samples));
        Q_EMIT self->opened();
    }

    void startStream()
    {
        if (!m_sink) {
            QAudioFormat format;
            format.setSampleRate(sampleRate);
            format.setChannelCount(1);
            format.setSampleFormat(QAudioFormat::Int16);
            m_sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
            connect(m_sink, &QAudioSink::stateChanged, this,
                    [this](QAudio::State state) { streamStateChanged(state); });
        }
        m_anchor = m_feed.cursor() / sampleRate;
        m_anchorUSecs = 0;
        m_sink->start(&m_feed);
        if (m_sink->error() != QAudio::NoError)
            qCWarning(Log::ui(), "Audio player output did not start: %d", int(m_sink->error()));
    }

    void streamStateChanged(QAudio::State state)
    {
        // The feed ran dry and the stream has played what it held.
        if (state == QAudio::IdleState && m_feed.atEnd() && m_playing) {
            m_playing = false;
            m_ended = true;
            m_sink->stop();
        } else if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError &&
                   m_playing) {
            qCWarning(Log::ui(), "Audio player output stopped: %d", int(m_sink->error()));
            m_anchor = position();
            m_playing = false;
        }
    }

    SampleFeed m_feed;
    QAudioSink *m_sink = nullptr;
    bool m_playing = false;
    bool m_ended = false;
    double m_rate = 1;
    // The file time at the stream's position m_anchorUSecs.
    double m_anchor = 0;
    double m_anchorUSecs = 0;
};

} // namespace

std::unique_ptr<AudioPlayback> AudioPlayback::makeDefault()
{
    return std::make_unique<DecodedPlayback>();
}
