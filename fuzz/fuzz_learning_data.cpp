// Feeds arbitrary bytes to the learning file's reader. It reads or names
// what is wrong; what it reads writes back and reads again the same.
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
    const auto again = LearningData::decode(read->encoded());
    const auto *reread = std::get_if<LearningData>(&again);
    if (!reread || !(*reread == *read))
        std::abort();
    return 0;
}
