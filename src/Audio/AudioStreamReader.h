#pragma once

#include "Audio/AudioDecoderError.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// Reads an audio file a block at a time as interleaved float frames, in the
// file's own rate and channels or converted to the ones asked for, and seeks
// to a frame. Opening reads only the container's header, so the length is
// known at once. Failures are AudioDecoderError. One thread at a time.
class AudioStreamReader
{
public:
    struct Format
    {
        int sampleRate = 0;
        int channels = 0;
        // As the container states it; 0 when it does not.
        double duration = 0;
    };

    // `interrupted` (may be null) ends a blocking read once it turns true.
    static std::unique_ptr<AudioStreamReader> open(const QString &path,
                                                   const std::atomic_bool *interrupted = nullptr);
    virtual ~AudioStreamReader() = default;

    virtual Format fileFormat() const = 0;
    // What follows comes at `sampleRate` with `channels` (the file's own by
    // default).
    virtual void setOutput(int sampleRate, int channels) = 0;
    // Appends the next block; false, appending nothing, at the end. A file
    // damaged further on ends where the damage starts.
    virtual bool read(std::vector<float> &out) = 0;
    // The next read starts at `frame`, counted at the output rate.
    virtual void seek(qint64 frame) = 0;
};
