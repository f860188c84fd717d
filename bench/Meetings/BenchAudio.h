#pragma once

#include <sndfile.h>

#include <vector>

namespace BenchAudio {

// The samples of a 16 kHz mono sound file; empty when it is anything else.
inline std::vector<float> readMono16k(const char *path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(path, SFM_READ, &info);
    if (!file || info.channels != 1 || info.samplerate != 16000) {
        if (file)
            sf_close(file);
        return {};
    }
    std::vector<float> samples(size_t(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

} // namespace BenchAudio
