#pragma once

#include "Transcription/Whisper/WhisperArithmetic.h"
#include "Transcription/Whisper/WhisperKernels.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace Whisper {

// The encoder's products, by the shape they multiply (q/k/v/out share one).
enum class EncoderProduct { conv1, conv2, attention, fc1, fc2 };

// The product a weight of the encoder (or of the window's keys and values)
// belongs to; none for any other weight.
std::optional<EncoderProduct> encoderProductOf(const std::string &weightName);
const char *productName(EncoderProduct product);

// Which encoder products oneDNN serves on this processor. Which kernels win
// differs by processor, so it is measured there once, against ours, and
// kept in a small file under a key naming the processor (its model and
// flags), the path, the instruction sets and the threads: every later load
// on it multiplies the same way, whatever the machine's load, and so gives
// the same outputs.
class ProductChoice
{
public:
    using ByOneDnn = std::set<EncoderProduct>;
    // Runs one product and gives the time it took, in seconds.
    using Timer = std::function<double()>;

    // This processor's key for the path, our kernels' set and the threads.
    static std::string processorKey(EncoderArithmetic path, Isa isa, int threads);
    // The choice kept in `file` under `key`; none when absent or unreadable.
    static std::optional<ByOneDnn> kept(const QString &file, const std::string &key);
    // Keeps it under `key`, next to what the file keeps for others.
    static void keep(const QString &file, const std::string &key, const ByOneDnn &choice);

    // Whether oneDNN's product beats ours: each timed in turn, `rounds`
    // times, the fastest of each compared; ours keep a tie (within 2 %).
    static bool oneDnnFaster(const Timer &ours, const Timer &theirs, int rounds = 3);

    // "attention, fc1, fc2"; "none" for an empty choice.
    static std::string text(const ByOneDnn &choice);
};

} // namespace Whisper
