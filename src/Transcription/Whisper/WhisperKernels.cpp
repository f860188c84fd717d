/*
 * Chooses which set of kernels runs, under two limits: a ceiling from the environment and the
 * features the CPU reports. bestIsa tries the sets through isaSupported, and kernels maps the
 * result to its table. The ceiling is not cached, so isaSupported reads the variable on every
 * call.
 */
#include "Transcription/Whisper/WhisperKernels.h"

#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>

#include <initializer_list>

namespace Whisper {
namespace {

bool cpuSupports(Isa isa)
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

} // namespace

Isa isaCeiling()
{
    const QString value = qEnvironmentVariable("VELMORA_WHISPER_ISA").trimmed();
    // Matching is case-sensitive after trimming: " avx2 " passes, "AVX2" throws.
    if (value.isEmpty() || value == QLatin1String("avx512"))
        return Isa::avx512;
    if (value == QLatin1String("avx2"))
        return Isa::avx2;
    if (value == QLatin1String("portable"))
        return Isa::portable;
    throw Error(
        QCoreApplication::translate(
            "Whisper", "Nieznany zestaw instrukcji silnika mowy: %1 (avx2, avx512, portable).")
            .arg(value),
        "VELMORA_WHISPER_ISA=" + value.toStdString() + " is unknown (avx2, avx512 or portable)");
}

bool isaSupported(Isa isa)
{
    // Relies on Isa's declaration order: under a ceiling of avx2 (1), avx512 (2) fails before the
    // CPU is asked. An unknown ceiling throws even for portable.
    return isa <= isaCeiling() && cpuSupports(isa);
}

Isa bestIsa()
{
    // Fastest first, since the first match wins.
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

// Does not check support; a set the CPU lacks can end in an illegal instruction.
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
