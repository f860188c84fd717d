#pragma once

#include "Support/RawValue.h"

// The engine a take goes to. Coded as its raw text, which is also what the
// "sttEngine" setting holds: "parakeet" is the on-device engine for
// historical reasons and must stay so.
enum class STTEngine { local, elevenLabs };

template<>
struct RawValues<STTEngine>
{
    static constexpr std::array<std::pair<STTEngine, const char *>, 2> table{{
        {STTEngine::local, "parakeet"},
        {STTEngine::elevenLabs, "elevenLabs"},
    }};
};
