// Feeds arbitrary bytes to the learning file's reader. It reads or names
// what is wrong; what it reads writes a file that reads back to itself.
#include "Learning/LearningData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto decoded = LearningData::decode(bytes);
    const auto *read = std::get_if<LearningData>(&decoded);
    if (!read) {
        if (std::get<QString>(decoded).isEmpty())
            std::abort();
        return 0;
    }
    const QByteArray written = read->encoded();
    const auto again = LearningData::decode(written);
    const auto *reread = std::get_if<LearningData>(&again);
    if (!reread || reread->encoded() != written)
        std::abort();
    return 0;
}
