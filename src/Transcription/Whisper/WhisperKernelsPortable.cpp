// The kernels in plain C++ for any CPU: one float per "vector".
#include "Transcription/Whisper/WhisperKernels.h"

#include "Transcription/Whisper/WhisperCompute.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The engine's hot loops: optimised in every build, so that debug and
// sanitizer builds run the real-size products of the tests in seconds.
#pragma GCC optimize("O2")

namespace Whisper {
namespace {

// The vector interface that KernelBody::Body is instantiated with, reduced to one lane. Partial
// loads and stores therefore have two cases: a count above zero touches the value, anything else
// leaves memory alone.
struct Plain
{
    using V = float;
    static constexpr int width = 1;
    static constexpr int panelVectors = 8;
    static constexpr int microRows = 4;
    static constexpr int passDepth = 256;

    static V zero() { return 0.0f; }
    static V broadcast(float f) { return f; }
    static V load(const float *p) { return *p; }
    static void store(float *p, V v) { *p = v; }
    static V loadPartial(const float *p, int valid) { return valid > 0 ? *p : 0.0f; }
    static void storePartial(float *p, V v, int valid)
    {
        if (valid > 0)
            *p = v;
    }
    static V loadHalf(const std::uint16_t *p) { return halfToFloat(*p); }
    static void storeHalf(std::uint16_t *p, V v) { *p = halfFromFloat(v); }
    static V loadInt8(const std::int8_t *p) { return static_cast<float>(*p); }
    // Written as a product and a sum, so it may round twice where a fused instruction rounds once.
    static V fmadd(V a, V b, V c) { return a * b + c; }
    static V add(V a, V b) { return a + b; }
    static V sub(V a, V b) { return a - b; }
    static V mul(V a, V b) { return a * b; }
    static V div(V a, V b) { return a / b; }
    static V max(V a, V b) { return a > b ? a : b; }
    static V min(V a, V b) { return a < b ? a : b; }
    static V round(V v) { return std::nearbyint(v); }
    // Builds 2^n by placing n + 127 in the exponent bits. n must be a whole number; 3 gives 130 <<
    // 23, which is 8.0. From -126 to 127 the result is a normal float.
    static V pow2(V n)
    {
        return std::bit_cast<float>(static_cast<std::uint32_t>(static_cast<int>(n) + 127) << 23);
    }
    static float sumLanes(V v) { return v; }
    static float maxLanes(V v) { return v; }
};

} // namespace
} // namespace Whisper

#include "Transcription/Whisper/WhisperKernelBody.h"

namespace Whisper {
namespace {

// Each digit is an unsigned field of `bits` bits, found by digitIndex(). The products are summed
// as integers, so rounding starts only at the conversion to float. `shift` comes off that sum
// before scaling, and y is indexed by the absolute row.
void matvecDigits(const std::int16_t *x, int groups, int bits, const std::uint8_t *digits,
                  const float *scales, float xScale, float shift, int rowBegin, int rowEnd,
                  float *y, bool accumulate)
{
    // Counts the columns of whole groups, so x must have a value for the padding columns too.
    const int columns = groups * digitGroupColumns(bits), mask = (1 << bits) - 1;
    const std::size_t rowBytes = static_cast<std::size_t>(groups) * digitGroupBytes;
    for (int r = rowBegin; r < rowEnd; ++r) {
        const std::uint8_t *row = digits + static_cast<std::size_t>(r) * rowBytes;
        long long sum = 0;
        for (int c = 0; c < columns; ++c) {
            const DigitIndex at = digitIndex(bits, c);
            sum += static_cast<long long>((row[at.byte] >> at.shift) & mask) * x[c];
        }
        const float dot = scales[r] * xScale * (static_cast<float>(sum) - shift);
        y[r] = accumulate ? y[r] + dot : dot;
    }
}

} // namespace

const Kernels &portableKernels()
{
    static const Kernels table = [] {
        Kernels k = KernelBody::Body<Plain>::table(Isa::portable);
        // Replaces the entry after the generic table is filled; the other way round, table() would
        // overwrite it.
        k.matvecDigits = &matvecDigits;
        return k;
    }();
    return table;
}

} // namespace Whisper
