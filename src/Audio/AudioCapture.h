#pragma once

#include "Audio/AudioCapturing.h"
#include "Audio/AudioConversionPipeline.h"
#include "Audio/AudioServer.h"
#include "Audio/RecordStreamConverter.h"
#include "Audio/TakeFileWriter.h"
#include "Support/SerialExecutor.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class LevelMeter;

// Records one dictation take from an input device into 16 kHz mono float
// samples and a 16-bit WAV file, feeding the level meter. The record stream
// stays bound to the last device between takes ("warm"), so a take only opens
// its file and starts the stream.
class AudioCapture final : public AudioCapturing
{
public:
    AudioCapture(std::shared_ptr<LevelMeter> level, std::shared_ptr<AudioServer> server);
    ~AudioCapture() override;
    AudioCapture(const AudioCapture &) = delete;
    AudioCapture &operator=(const AudioCapture &) = delete;

    QCoro::Task<void> prepare(QString device) override;
    QCoro::Task<void> start(QString device, QString filePath,
                            std::shared_ptr<SampleBuffer> buffer) override;
    void setPaused(bool paused) override;
    QCoro::Task<double> stop() override;
    QCoro::Task<void> abort() override;
    void abortSynchronously() override;
    std::function<void()> onDeviceDied() const override;
    void setOnDeviceDied(std::function<void()> handler) override;
    void setOnTakeFailed(std::function<void()> handler) override;

    // The converter of the bound device's format; used by tests and the
    // meeting paths to see what the engine runs.
    std::optional<AudioFormat> boundFormat() const;

private:
    struct HotState
    {
        bool isActive = false;
        bool isPaused = false;
        bool diedFired = false;
        qint64 samplesWritten = 0;
        std::unique_ptr<RecordStreamConverter> pipeline;
        TakeFileWriter *file = nullptr;
        std::shared_ptr<SampleBuffer> buffer;
        // The first write failure of this take; the take is ruined.
        std::optional<QString> writeError;
    };
    struct StopResult
    {
        double duration = 0;
        std::optional<QString> filePath;
        std::optional<QString> writeError;
    };

    void configureLocked(const QString &device);
    void prepareLocked(const QString &device);
    void startLocked(const QString &device, const QString &filePath,
                     std::shared_ptr<SampleBuffer> buffer);
    StopResult stopLocked();
    void abortLocked();
    void teardownEngineLocked();
    void handleTap(const float *frames, size_t frameCount);
    void handleStreamLost();
    void handleDeviceDied(const char *reason);
    void reportTakeFailed();

    std::shared_ptr<LevelMeter> m_level;
    std::shared_ptr<AudioServer> m_server;

    mutable std::mutex m_hotMutex;
    HotState m_hot;
    mutable std::mutex m_handlerMutex;
    std::function<void()> m_deviceDiedHandler;
    std::function<void()> m_takeFailedHandler;

    // Touched only on the executor.
    std::unique_ptr<AudioRecordStream> m_stream;
    std::optional<QString> m_device;
    bool m_engineStale = false;
    std::optional<QString> m_filePath;
    TakeFileWriter m_writer;

    // Last, so it stops first.
    SerialExecutor m_queue{QStringLiteral("com.velmora.app.audio.capture")};
};
