// Feeds arbitrary bytes as a WAV file to the audio decoder: it is refused
// with AudioDecoderError, or gives finite samples, no more than its bytes
// can hold.
#include "Audio/AudioDecoder.h"

#include "FuzzFiles.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFiles files;
    const QString path = files.write("input.wav", data, size);
    try {
        const AudioDecoder::Decoded decoded = AudioDecoder::decode16kMonoBlocking(path);
        // One byte holds at most 8 one-bit samples, resampled from at least 1 Hz.
        if (double(decoded.samples.size()) > double(size) * 8 * 16000 + 16000)
            std::abort();
        for (const float sample : decoded.samples)
            if (!std::isfinite(sample))
                std::abort();
    } catch (const AudioDecoderError &) {
    }
    return 0;
}
