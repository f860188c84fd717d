// Feeds arbitrary bytes as a safetensors file: it is refused with
// Whisper::Error, or every tensor it describes lies inside the file and
// holds as many bytes as its shape asks.
#include "Transcription/Whisper/SafetensorsFile.h"
#include "Transcription/Whisper/WhisperError.h"

#include "FuzzFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFiles files;
    const QString path = files.write("model.safetensors", data, size);
    try {
        const Whisper::SafetensorsFile file(path);
        for (const auto &[name, tensor] : file.tensors()) {
            std::uint64_t count = 1;
            for (const std::int64_t dim : tensor.shape) {
                if (dim < 0)
                    std::abort();
                count *= static_cast<std::uint64_t>(dim);
            }
            if (tensor.byteSize > size || count > tensor.byteSize)
                std::abort();
            // Touches the first and last byte: outside the mapping this faults.
            if (tensor.byteSize > 0) {
                volatile std::byte first = tensor.data[0];
                volatile std::byte last = tensor.data[tensor.byteSize - 1];
                (void)first;
                (void)last;
            }
            try {
                file.halfTensor(name, tensor.shape);
            } catch (const Whisper::Error &) {
            }
        }
    } catch (const Whisper::Error &) {
    }
    return 0;
}
