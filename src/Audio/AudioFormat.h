#pragma once

// A PCM format as the capture paths describe buffers.
struct AudioFormat
{
    enum class Sample { Float32, Int16 };

    double sampleRate = 0;
    int channels = 0;
    Sample sample = Sample::Float32;
    // One buffer with frames of all channels, or one buffer per channel.
    bool interleaved = false;

    bool operator==(const AudioFormat &) const = default;

    // The one capture format of the application: 16 kHz mono float.
    static AudioFormat target() { return {16000, 1, Sample::Float32, false}; }
};

// One buffer handed to a converter: `channelData` holds one pointer when
// interleaved, else one per channel; `frames` frames in each.
struct AudioBufferView
{
    const void *const *channelData = nullptr;
    int frames = 0;
};
