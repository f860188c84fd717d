#pragma once

#include <QString>

#include <optional>
#include <span>
#include <string>

namespace Whisper {

struct Bf16Kernels;

// How the encoder multiplies: F32 throughout; BF16 with F32 sums by
// AVX512-BF16 or by AMX tiles; or F32 with some products on 8-bit weights
// summed over the whole depth (Int8Products), the norms' outlier channels
// smoothed into the weights. The F32 path takes those real speech allows
// by itself where this processor measured them to pay (Int8Choice); the
// int8 path forces a form with the products the unit tests' bound keeps
// (Int8Choice::inEightBits), for measuring them on any processor.
enum class EncoderArithmetic { f32, bf16, amx, int8 };

// Whether the path's encoder products take BF16 input.
constexpr bool encoderInBf16(EncoderArithmetic path)
{
    return path == EncoderArithmetic::bf16 || path == EncoderArithmetic::amx;
}

// The form of the decoder layers' weights: F16 as stored, 8-bit blocks, or
// 6-bit blocks for each matrix whose error allows them (the others 8-bit).
enum class DecoderWeights { half, int8, sixBit };

// The decoder layers' forms real speech allows beside F16, by the rule and
// on the set the encoder's 8-bit setups are allowed by (Int8Choice::allowed).
std::span<const DecoderWeights> allowedDecoderWeights();
// The fastest of `allowed`: 6-bit layers before 8-bit ones, F16 where
// neither is allowed.
DecoderWeights fastestDecoder(std::span<const DecoderWeights> allowed);

// How many bits of its 8-bit levels the screen of the vocabulary projection
// reads for every row (ScreenedProjection); the rows it cannot rule out
// read the rest. Four by default: the bench's decoder steps took 12-26 %
// less time than with all eight, about 140 rows of 51,866 reading the rest.
enum class ProjectionScreen { bits4, bits6, bits8 };

struct Arithmetic
{
    EncoderArithmetic encoder = EncoderArithmetic::f32;
    DecoderWeights decoder = DecoderWeights::half;
    // The encoder's products (and the window's cross-attention keys and
    // values) by oneDNN where it beats our kernels; false: ours throughout.
    bool oneDnn = true;
    ProjectionScreen screen = ProjectionScreen::bits4;

    // The weights of the file multiplied as they are: the plain path.
    static Arithmetic exact() { return {}; }
    // The fastest this process may run: the encoder path from CPUID and the
    // kernel's permission, the fastest decoder layers real speech allows.
    // Where there is no BF16 the encoder is F32, which takes the 8-bit
    // products real speech allows where the processor measured them to pay
    // (Int8Choice).
    static Arithmetic fastest();
    // `fastest()`, unless VELMORA_WHISPER_KERNELS names a path (fromName).
    // Throws Whisper::Error when it names an unknown or unavailable one: a
    // forced path never falls back. An unknown VELMORA_WHISPER_ISA fails
    // here too (isaCeiling).
    static Arithmetic chosen();
    // "f32" the plain path (`exact()`); "bf16", "amx" or "int8" that encoder
    // with fastest()'s decoder layers; any of them with "/8bit", "/6bit" or
    // "/f16" with those decoder layers instead, for comparing them.
    static std::optional<Arithmetic> fromName(const QString &name);

    bool operator==(const Arithmetic &) const = default;
};

const char *encoderName(EncoderArithmetic path);
// "F16", "8-bit" or "6-bit where it holds, else 8-bit".
const char *decoderName(DecoderWeights weights);
// For logs and benches: the paths, the instruction set of our kernels
// (bestIsa) and what serves the encoder's products, e.g. "encoder bf16,
// decoder layers 6-bit where it holds, else 8-bit, kernels AVX-512F,
// encoder products by oneDNN (avx512_core_bf16) or ours, as measured at
// load".
std::string describe(const Arithmetic &arithmetic);
// The same once loaded, naming the products oneDNN serves (`byOneDnn`, as
// ProductChoice::text gives them; "none" for ours throughout), e.g.
// "..., encoder products by oneDNN (avx2) for fc1, fc2, by ours for the rest".
std::string describe(const Arithmetic &arithmetic, const std::string &byOneDnn);
std::optional<EncoderArithmetic> encoderFromName(const QString &name);

// Whether this process can run the path; when not, `why` says what lacks.
bool encoderAvailable(EncoderArithmetic path, QString *why = nullptr);

// The BF16 kernels of an available BF16 or AMX path.
const Bf16Kernels &bf16KernelsFor(EncoderArithmetic path);

} // namespace Whisper
