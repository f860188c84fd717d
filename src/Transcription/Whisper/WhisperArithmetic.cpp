/*
 * Chooses at run time the arithmetic the encoder and decoder compute with, and describes that
 * choice in words. Arithmetic::chosen takes a name from the environment or, without one, the
 * result of Arithmetic::fastest, which tries encoder paths through encoderAvailable. Parsing a
 * name does not prove that its path can run here, so chosen puts the parsed path through
 * encoderAvailable before returning it. bf16KernelsFor repeats no such check and relies on the
 * path having passed it. The kernel's answer about tile state is kept for the life of the process.
 */
#include "Transcription/Whisper/WhisperArithmetic.h"

#include "Transcription/Whisper/OneDnnProducts.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperKernels.h"

#include <QCoreApplication>

#include <algorithm>

#include <cpuid.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Whisper {
namespace {

constexpr long requestComponentPermission = 0x1023; // ARCH_REQ_XCOMP_PERM
constexpr long tileDataComponent = 18;              // XFEATURE_XTILEDATA

bool cpuHasAmx()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx))
        return false;
    const bool tile = (edx >> 24) & 1u, bf16 = (edx >> 22) & 1u;
    // The second CPUID call overwrites all four registers, so the tile and BF16 bits must already
    // be copied out of edx.
    if (!tile || !bf16 || !__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !((ecx >> 27) & 1u))
        return false; // no OSXSAVE: XCR0 cannot be read
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    // Both bits 17 and 18 must be set: 0x60000 shifts to 3 and passes, while 0x20000 shifts to 1
    // and is refused.
    return ((low >> 17) & 3u) == 3u; // the system saves tile configuration and data
}

// The tile data is off until a process asks for it, once; a refusal stays.
bool tilesPermitted()
{
    // The static is initialised on the first call, even when several threads arrive together;
    // later calls read the stored answer without a system call.
    static const bool granted =
        ::syscall(SYS_arch_prctl, requestComponentPermission, tileDataComponent) == 0;
    return granted;
}

} // namespace

// encoderFromName compares against these same strings, so changing one changes the names a user
// can choose.
const char *encoderName(EncoderArithmetic path)
{
    switch (path) {
    case EncoderArithmetic::bf16:
        return "bf16";
    case EncoderArithmetic::amx:
        return "amx";
    case EncoderArithmetic::int8:
        return "int8";
    case EncoderArithmetic::f32:
        break;
    }
    return "f32";
}

const char *decoderName(DecoderWeights weights)
{
    switch (weights) {
    case DecoderWeights::int8:
        return "8-bit";
    case DecoderWeights::sixBit:
        return "6-bit where it holds, else 8-bit";
    case DecoderWeights::half:
        break;
    }
    return "F16";
}

std::optional<EncoderArithmetic> encoderFromName(const QString &name)
{
    // The match is exact and case-sensitive. A path left out of this list cannot be chosen by
    // name.
    for (const EncoderArithmetic path : {EncoderArithmetic::f32, EncoderArithmetic::bf16,
                                         EncoderArithmetic::amx, EncoderArithmetic::int8})
        if (name == QLatin1String(encoderName(path)))
            return path;
    return std::nullopt;
}

// `why` may be null and is written only on refusal; on success it keeps what the caller put there.
bool encoderAvailable(EncoderArithmetic path, QString *why)
{
    const auto lacking = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return false;
    };
    // Tested before the switch, so a lowered ceiling refuses a path without asking the kernel for
    // tile state.
    if (encoderInBf16(path) && isaCeiling() < Isa::avx512)
        return lacking("VELMORA_WHISPER_ISA holds the engine below AVX-512");
    switch (path) {
    case EncoderArithmetic::f32:
    case EncoderArithmetic::int8: // 8-bit products run on every processor (ours, oneDNN's)
        return true;
    case EncoderArithmetic::bf16:
        if (!isaSupported(Isa::avx512) || !bf16Supported())
            return lacking("the processor has no AVX512-BF16 (avx512_bf16)");
        return true;
    case EncoderArithmetic::amx:
        if (!cpuHasAmx())
            return lacking("the processor or the system has no AMX tiles (amx_tile, amx_bf16)");
        if (!isaSupported(Isa::avx512) || !bf16Supported())
            return lacking("the processor has AMX but no AVX512-BF16 for the rest");
        // Asked last, once the processor is known to have what the path needs, because this test
        // changes the state of the process.
        if (!tilesPermitted())
            return lacking("the kernel refused the AMX tile state (ARCH_REQ_XCOMP_PERM)");
        return true;
    }
    return lacking("unknown path");
}

namespace {

// The text ends in the middle of a sentence; each describe overload must append who computes the
// products.
std::string paths(const Arithmetic &arithmetic)
{
    std::string text = std::string("encoder ") + encoderName(arithmetic.encoder) +
                       ", decoder layers " + decoderName(arithmetic.decoder) + ", kernels " +
                       isaName(bestIsa()) + ", encoder products by ";
    if (arithmetic.encoder == EncoderArithmetic::int8)
        text += "8-bit weights where they keep within bounds, ";
    return text;
}

} // namespace

std::string describe(const Arithmetic &arithmetic)
{
    if (!arithmetic.oneDnn)
        return paths(arithmetic) + "our kernels";
    return paths(arithmetic) + "oneDNN (" + oneDnnIsa() + ") or ours, as measured at load";
}

std::string describe(const Arithmetic &arithmetic, const std::string &byOneDnn)
{
    // Exactly "none" means that oneDNN took no products; other text goes into the sentence
    // unchanged.
    if (!arithmetic.oneDnn || byOneDnn == "none")
        return paths(arithmetic) + "our kernels";
    return paths(arithmetic) + "oneDNN (" + oneDnnIsa() + ") for " + byOneDnn +
           ", by ours for the rest";
}

const Bf16Kernels &bf16KernelsFor(EncoderArithmetic path)
{
    return path == EncoderArithmetic::amx ? amxKernels() : bf16Kernels();
}

std::span<const DecoderWeights> allowedDecoderWeights()
{
    // Large-v3 turbo over the speech set, the encoder in F32 (17.8 % word
    // errors): 8-bit layers 17.8 %, no text changed; 6-bit where they hold
    // 17.9 %, 4.7 % of texts changed (faster-whisper's int8 32.6 %).
    static constexpr DecoderWeights allowed[] = {DecoderWeights::int8, DecoderWeights::sixBit};
    // The span only points at the array, which must therefore be static to outlive the call.
    return allowed;
}

// Preference comes from the loop's order, not from that of `allowed`: {int8, sixBit} gives sixBit,
// {int8} gives int8, and an empty list gives half.
DecoderWeights fastestDecoder(std::span<const DecoderWeights> allowed)
{
    // 6-bit layers: a token 6 % faster than with 8-bit ones natively
    // (AVX-512 VNNI; medians 4.07 against 4.33 ms) and 11 % capped at AVX2
    // (4.27 against 4.80 ms), for 10 % fewer bytes (bench_whisper
    // --decoder-only, AMD EPYC, 8 threads, seven alternated runs each).
    for (const DecoderWeights weights : {DecoderWeights::sixBit, DecoderWeights::int8})
        if (std::find(allowed.begin(), allowed.end(), weights) != allowed.end())
            return weights;
    return DecoderWeights::half;
}

Arithmetic Arithmetic::fastest()
{
    Arithmetic a;
    a.decoder = fastestDecoder(allowedDecoderWeights());
    // The first available path wins. The 8-bit encoder is not tried, so it runs only when named;
    // if neither path is available, the encoder keeps its initial value.
    for (const EncoderArithmetic path : {EncoderArithmetic::amx, EncoderArithmetic::bf16})
        if (encoderAvailable(path)) {
            a.encoder = path;
            break;
        }
    return a;
}

Arithmetic Arithmetic::chosen()
{
    isaCeiling(); // an unknown ceiling fails here, before anything runs
    const QString forced = qEnvironmentVariable("VELMORA_WHISPER_KERNELS").trimmed();
    if (forced.isEmpty())
        return fastest();
    const std::optional<Arithmetic> path = fromName(forced);
    // Preset for a name that does not parse, since encoderAvailable is then not called; for a
    // known but unavailable path it is overwritten with the reason.
    QString why = QStringLiteral("unknown name (f32, bf16, amx or int8, each optionally with "
                                 "/8bit, /6bit or /f16)");
    if (!path || !encoderAvailable(path->encoder, &why))
        throw Error(QCoreApplication::translate(
                        "Whisper", "Wybrana arytmetyka silnika mowy (%1) jest niedostępna: %2.")
                        .arg(forced, why),
                    "VELMORA_WHISPER_KERNELS=" + forced.toStdString() +
                        " is not available: " + why.toStdString());
    return *path;
}

std::optional<Arithmetic> Arithmetic::fromName(const QString &name)
{
    // A name without a slash still yields one part, so front() is valid. "amx/6bit" yields two;
    // "amx/" yields an empty second part, which matches no suffix and is refused.
    const QStringList parts = name.split(QLatin1Char('/'));
    const std::optional<EncoderArithmetic> encoder = encoderFromName(parts.front());
    if (!encoder || parts.size() > 2)
        return std::nullopt;
    // Without a suffix, f32 means exact(), while the others borrow the decoder of fastest():
    // "bf16" gives BF16 with 6-bit layers under the present allowed list. That call also probes
    // the encoder paths, so even "int8" can lead to the tile request.
    Arithmetic a =
        *encoder == EncoderArithmetic::f32 ? exact() : Arithmetic{*encoder, fastest().decoder};
    if (parts.size() == 1)
        return a;
    if (parts.back() == QLatin1String("8bit"))
        a.decoder = DecoderWeights::int8;
    else if (parts.back() == QLatin1String("6bit"))
        a.decoder = DecoderWeights::sixBit;
    else if (parts.back() == QLatin1String("f16"))
        a.decoder = DecoderWeights::half;
    else
        return std::nullopt;
    return a;
}

} // namespace Whisper
