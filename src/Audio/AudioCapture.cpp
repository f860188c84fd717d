#include "Audio/AudioCapture.h"

#include "App/Base/Log.h"
#include "Audio/AudioCaptureError.h"
#include "Audio/AudioLog.h"
#include "Audio/LevelMeter.h"
#include "Audio/OnQueue.h"
#include "Audio/RecordStreamConverter.h"
#include "Audio/SampleBuffer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace {

constexpr double targetRate = 16000;

long elapsedMs(const QElapsedTimer &timer)
{
    return static_cast<long>(timer.elapsed());
}

float decibels(float rms)
{
    return 20 * std::log10(std::max(rms, 0.000001f));
}

} // namespace

AudioCapture::AudioCapture(std::shared_ptr<LevelMeter> level, std::shared_ptr<AudioServer> server)
    : m_level(std::move(level))
    , m_server(std::move(server))
{}

AudioCapture::~AudioCapture()
{
    m_queue
        .run([this] {
            abortLocked();
            teardownEngineLocked();
        })
        .waitForFinished();
}

// --- engine binding ----------------------------------------------------------

void AudioCapture::configureLocked(const QString &device)
{
    if (m_stream && m_device == device && !m_engineStale)
        return;
    teardownEngineLocked();

    AudioRecordStream::Callbacks callbacks;
    callbacks.frames = [this](const float *frames, size_t count) { handleTap(frames, count); };
    callbacks.lost = [this] { handleStreamLost(); };
    std::unique_ptr<AudioRecordStream> stream;
    try {
        stream = m_server->openRecordStream(device, std::move(callbacks));
    } catch (const AudioServerError &e) {
        throw AudioCaptureError(AudioCaptureError::Kind::DeviceSelection,
                                QString::fromUtf8(e.what()));
    }
    const RecordFormat format = stream->format();
    if (format.sampleRate <= 0 || format.channels < 1)
        throw AudioCaptureError(AudioCaptureError::Kind::InvalidFormat);
    auto pipeline = RecordStreamConverter::create(format);
    if (!pipeline)
        throw AudioCaptureError(AudioCaptureError::Kind::ConverterUnavailable);
    {
        std::lock_guard lock(m_hotMutex);
        m_hot.pipeline = std::move(pipeline);
    }
    m_stream = std::move(stream);
    m_device = device;
    m_engineStale = false;
    qCInfo(Log::audio(), "Capture engine configured: device %s, %.0f Hz, %d ch",
           qUtf8Printable(device), double(format.sampleRate), format.channels);
}

void AudioCapture::teardownEngineLocked()
{
    m_stream.reset();
    m_device.reset();
    m_engineStale = false;
    std::lock_guard lock(m_hotMutex);
    m_hot.pipeline.reset();
}

std::optional<AudioFormat> AudioCapture::boundFormat() const
{
    std::lock_guard lock(m_hotMutex);
    if (!m_hot.pipeline)
        return std::nullopt;
    return m_hot.pipeline->pipeline().nativeFormat();
}

// --- operations ----------------------------------------------------------------

void AudioCapture::prepareLocked(const QString &device)
{
    QElapsedTimer timer;
    timer.start();
    configureLocked(device);
    qCInfo(Log::audio(), "Capture prepared for device %s in %ld ms", qUtf8Printable(device),
           elapsedMs(timer));
}

void AudioCapture::startLocked(const QString &device, const QString &filePath,
                               std::shared_ptr<SampleBuffer> buffer)
{
    Log::Interval interval("CaptureStart");
    QElapsedTimer timer;
    timer.start();
    configureLocked(device);
    if (!m_stream)
        throw AudioCaptureError(AudioCaptureError::Kind::InvalidFormat);
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (!m_writer.open(filePath))
        throw AudioCaptureError(AudioCaptureError::Kind::FileCreation, m_writer.lastError());
    m_filePath = filePath;
    m_level->reset();
    {
        std::lock_guard lock(m_hotMutex);
        m_hot.file = &m_writer;
        m_hot.buffer = std::move(buffer);
        m_hot.samplesWritten = 0;
        m_hot.diedFired = false;
        m_hot.writeError.reset();
        m_hot.isActive = true;
        m_hot.isPaused = false;
    }
    try {
        m_stream->start();
    } catch (const AudioServerError &e) {
        {
            std::lock_guard lock(m_hotMutex);
            m_hot.isActive = false;
            m_hot.file = nullptr;
            m_hot.buffer.reset();
        }
        m_writer.close();
        QFile::remove(filePath);
        m_filePath.reset();
        teardownEngineLocked();
        throw AudioCaptureError(AudioCaptureError::Kind::EngineStart, QString::fromUtf8(e.what()));
    }
    qCInfo(Log::audio(), "Capture started on device %s in %ld ms", qUtf8Printable(device),
           elapsedMs(timer));
}

AudioCapture::StopResult AudioCapture::stopLocked()
{
    {
        std::lock_guard lock(m_hotMutex);
        const bool wasActive = m_hot.isActive;
        m_hot.isActive = false;
        if (!wasActive) {
            qCInfo(Log::audio(), "Capture stop requested while idle");
            return {};
        }
    }
    Log::Interval interval("CaptureStop");
    QElapsedTimer timer;
    timer.start();
    if (m_stream) {
        try {
            m_stream->stop();
        } catch (const AudioServerError &) {
            // A stream that is gone has stopped already.
        }
    }
    StopResult result;
    qint64 samples = 0;
    {
        std::lock_guard lock(m_hotMutex);
        samples = m_hot.samplesWritten;
        result.writeError = m_hot.writeError;
        m_hot.file = nullptr;
        m_hot.buffer.reset();
    }
    if (!m_writer.close() && !result.writeError)
        result.writeError = m_writer.lastError();
    m_level->reset();
    result.filePath = std::exchange(m_filePath, std::nullopt);
    if (m_engineStale)
        teardownEngineLocked();
    result.duration = double(samples) / targetRate;
    qCInfo(Log::audio(), "Capture stopped: %.2f s, stop took %ld ms", result.duration,
           elapsedMs(timer));
    return result;
}

void AudioCapture::abortLocked()
{
    const StopResult result = stopLocked();
    if (!result.filePath)
        return;
    QFile::remove(*result.filePath);
    qCInfo(Log::audio(), "Capture aborted, deleted %s",
           qUtf8Printable(QFileInfo(*result.filePath).fileName()));
}

QCoro::Task<void> AudioCapture::prepare(QString device)
{
    // The task is a named value: temporaries inside co_await trip g++ 12.
    auto done = onQueue(m_queue, [this, device] { prepareLocked(device); });
    co_await done;
}

QCoro::Task<void> AudioCapture::start(QString device, QString filePath,
                                      std::shared_ptr<SampleBuffer> buffer)
{
    auto done = onQueue(m_queue, [this, device, filePath, buffer]() mutable {
        startLocked(device, filePath, std::move(buffer));
    });
    co_await done;
}

QCoro::Task<double> AudioCapture::stop()
{
    auto done = onQueue(m_queue, [this] {
        const StopResult result = stopLocked();
        if (result.writeError) {
            // A file with a gap is not saved as if it were whole.
            if (result.filePath)
                QFile::remove(*result.filePath);
            throw AudioCaptureError(AudioCaptureError::Kind::FileWrite, *result.writeError);
        }
        return result.duration;
    });
    co_return co_await done;
}

QCoro::Task<void> AudioCapture::abort()
{
    auto done = onQueue(m_queue, [this] { abortLocked(); });
    co_await done;
}

void AudioCapture::abortSynchronously()
{
    m_queue.run([this] { abortLocked(); }).waitForFinished();
}

void AudioCapture::setPaused(bool paused)
{
    {
        std::lock_guard lock(m_hotMutex);
        m_hot.isPaused = paused;
    }
    qCInfo(Log::audio(), "Capture %s", paused ? "paused" : "resumed");
}

std::function<void()> AudioCapture::onDeviceDied() const
{
    std::lock_guard lock(m_handlerMutex);
    return m_deviceDiedHandler;
}

void AudioCapture::setOnDeviceDied(std::function<void()> handler)
{
    std::lock_guard lock(m_handlerMutex);
    m_deviceDiedHandler = std::move(handler);
}

void AudioCapture::setOnTakeFailed(std::function<void()> handler)
{
    std::lock_guard lock(m_handlerMutex);
    m_takeFailedHandler = std::move(handler);
}

// --- the stream's thread ---------------------------------------------------

void AudioCapture::handleTap(const float *frames, size_t frameCount)
{
    bool failedNow = false;
    {
        std::lock_guard lock(m_hotMutex);
        HotState &hot = m_hot;
        if (!hot.isActive || !hot.pipeline || frameCount == 0)
            return;
        const auto converted = hot.pipeline->convert(frames, frameCount);
        if (!converted || converted->empty())
            return;
        const auto n = static_cast<int>(converted->size());
        m_level->record(decibels(AudioConversionPipeline::rms(converted->data(), n)),
                        systemUptimeSeconds());
        if (hot.isPaused || hot.writeError)
            return;
        if (hot.buffer)
            hot.buffer->append(converted->data(), converted->size());
        if (hot.file && !hot.file->write(converted->data(), converted->size())) {
            hot.writeError = hot.file->lastError();
            qCCritical(Log::audio(), "WAV write failed: %s", qUtf8Printable(*hot.writeError));
            failedNow = true;
        }
        hot.samplesWritten += n;
    }
    if (failedNow)
        reportTakeFailed();
}

void AudioCapture::reportTakeFailed()
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_handlerMutex);
        handler = m_takeFailedHandler;
    }
    if (handler)
        handler();
}

void AudioCapture::handleStreamLost()
{
    qCCritical(Log::audio(), "Capture stream lost");
    handleDeviceDied("device is no longer alive");
    // The engine cannot be reused; rebuild it now when idle, else after the take.
    m_queue.run([this] {
        bool active = false;
        {
            std::lock_guard lock(m_hotMutex);
            active = m_hot.isActive;
        }
        if (active)
            m_engineStale = true;
        else
            teardownEngineLocked();
    });
}

void AudioCapture::handleDeviceDied(const char *reason)
{
    {
        std::lock_guard lock(m_hotMutex);
        if (!m_hot.isActive || m_hot.diedFired)
            return;
        m_hot.diedFired = true;
    }
    qCCritical(Log::audio(), "Capture device died: %s", reason);
    std::function<void()> handler;
    {
        std::lock_guard lock(m_handlerMutex);
        handler = m_deviceDiedHandler;
    }
    if (handler)
        handler();
}
