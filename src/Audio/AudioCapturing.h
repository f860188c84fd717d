#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class SampleBuffer;

// How the dictation drives takes. Devices are named by their unique id (the
// sound server's source name). Failures are AudioCaptureError.
class AudioCapturing
{
public:
    virtual ~AudioCapturing() = default;

    // Binds and prepares the engine for `device`; no take starts.
    virtual QCoro::Task<void> prepare(QString device) = 0;
    // Starts a take that writes `filePath` and fills `buffer`.
    virtual QCoro::Task<void> start(QString device, QString filePath,
                                    std::shared_ptr<SampleBuffer> buffer) = 0;
    virtual void setPaused(bool paused) = 0;
    // Ends the take and finalises its file; returns its length in seconds.
    virtual QCoro::Task<double> stop() = 0;
    // Ends the take and deletes its file.
    virtual QCoro::Task<void> abort() = 0;
    // The same, blocking the calling thread until done.
    virtual void abortSynchronously() = 0;

    // Called at most once per take, on any thread, when the device goes away.
    // Both handlers run on the sound server's thread: they hand the work to
    // their owner's thread and never call into the engine directly.
    virtual std::function<void()> onDeviceDied() const = 0;
    virtual void setOnDeviceDied(std::function<void()> handler) = 0;
    // Called at most once per take, on any thread, when the take file cannot
    // be written; the take's stop() then fails with the write error.
    virtual void setOnTakeFailed(std::function<void()> handler) = 0;
};
