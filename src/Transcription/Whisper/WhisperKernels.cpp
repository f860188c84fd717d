#include "Transcription/Whisper/WhisperKernels.h"

#include <initializer_list>

namespace Whisper {

bool isaSupported(Isa isa)
{
    switch (isa) {
    case Isa::avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("f16c") &&
               __builtin_cpu_supports("fma");
    case Isa::avx2:
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("f16c") &&
               __builtin_cpu_supports("fma");
    case Isa::portable:
        return true;
    }
    return false;
}

Isa bestIsa()
{
    for (const Isa isa : {Isa::avx512, Isa::avx2})
        if (isaSupported(isa))
            return isa;
    return Isa::portable;
}

const char *isaName(Isa isa)
{
    switch (isa) {
    case Isa::avx512:
        return "AVX-512F";
    case Isa::avx2:
        return "AVX2+FMA+F16C";
    case Isa::portable:
        return "portable";
    }
    return "?";
}

const Kernels &kernels(Isa isa)
{
    switch (isa) {
    case Isa::avx512:
        return avx512Kernels();
    case Isa::avx2:
        return avx2Kernels();
    case Isa::portable:
        break;
    }
    return portableKernels();
}

} // namespace Whisper
