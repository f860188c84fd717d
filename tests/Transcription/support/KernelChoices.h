#pragma once

#include "Transcription/Whisper/WhisperKernels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The kernel sets this CPU runs, as test parameters.
namespace KernelChoices {

inline std::vector<Whisper::Isa> supported()
{
    std::vector<Whisper::Isa> isas;
    for (const Whisper::Isa isa :
         {Whisper::Isa::portable, Whisper::Isa::avx2, Whisper::Isa::avx512})
        if (Whisper::isaSupported(isa))
            isas.push_back(isa);
    return isas;
}

inline std::string label(const ::testing::TestParamInfo<Whisper::Isa> &info)
{
    switch (info.param) {
    case Whisper::Isa::avx512:
        return "avx512";
    case Whisper::Isa::avx2:
        return "avx2";
    case Whisper::Isa::portable:
        break;
    }
    return "portable";
}

} // namespace KernelChoices
