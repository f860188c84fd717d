#pragma once

#include "Transcription/Whisper/Int8Products.h"
#include "Transcription/Whisper/WhisperKernels.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Whisper {

// Whether the encoder's projections and feed-forward products run in 8
// bits on this processor, and by whose kernels. Which forms may run is
// decided by real speech: those that kept the word error rate and the
// texts of the product's model on a speech set as the rule asks (allowed).
// Of those, the fastest is timed once on the processor against the F32
// products it would run instead, and kept, like the product choice, so that
// every later load multiplies the same way.
class Int8Choice
{
public:
    // Our kernels of one kind, or oneDNN's u8s8s32 product.
    struct Form
    {
        bool oneDnn = false;
        Int8Kind kind = Int8Kind::portable;
        bool operator==(const Form &) const = default;
    };
    // A form with the encoder products it runs in 8 bits, and whether the
    // outlier channels of the norms feeding them are smoothed into them.
    struct Setup
    {
        Form form;
        std::vector<std::string> products; // as they stand in weight names: ".q_proj.", ".fc1.", …
        bool smoothed = true;

        bool runs(const std::string &weightName) const;
        // "avx2-pairs (q, k, v, out, fc1, fc2; raw)"
        std::string text() const;
        bool operator==(const Setup &) const = default;
    };
    using Timer = std::function<double()>;
    struct Candidate
    {
        Form form;
        Timer timer;
    };

    // The setups real speech allows, one per form at most. Large-v3 turbo,
    // the product's model, over the speech set of 43 utterances (English and
    // Polish, two recordings over 2 minutes), language given, timestamps:
    // a setup is allowed where its word error rate is within 0.3 points of
    // the F32 path's and its texts change against F32's no more often than
    // faster-whisper's int8 texts change against its float32 ones.
    static const std::vector<Setup> &allowed();
    // `products` (weight-name parts) and `smoothed`, unless the variables
    // below name the products or turn the smoothing off.
    static Setup overridden(const Form &form, std::vector<std::string> products, bool smoothed);
    // A form forced on the int8 path: the products inEightBits keeps.
    static Setup forcedSetup(const Form &form);

    // Whether a forced form runs the encoder product of `weightName` in 8
    // bits: those the unit tests' guard keeps within the encoder's bound of
    // 1e-2 relative RMS, its norms' outlier channels smoothed into the
    // weights, on the accuracy test's model with outlier channels. With
    // 12-bit input (words) the queries, keys, values and fc1 (7.7e-3; all
    // six 9.3e-3, but 1.00e-2 on the model without outliers: no margin);
    // with 8 bits a side the queries, keys and values (8.7e-3; with fc1
    // 1.2e-2). The smoothing needs all of a norm's products in 8 bits, so
    // none go alone. A side in 7 bits (AVX2's byte pairs), or oneDNN's
    // 7-bit input, errs 1.2e-2 to 2.7e-2 with the three alone: those run
    // nothing in 8 bits. VELMORA_WHISPER_INT8_PRODUCTS overrides that set
    // for measuring each on real speech: a comma-separated list of q, k, v,
    // out, fc1 and fc2 (or "none"), run in 8 bits by whichever form is
    // chosen or forced.
    static bool inEightBits(const Form &form, const std::string &weightName);
    // The products VELMORA_WHISPER_INT8_PRODUCTS names (".q_proj.", ".fc1.",
    // … as they stand in weight names); none when unset. Throws
    // Whisper::Error when it names an unknown product.
    static std::optional<std::vector<std::string>> forcedProducts();
    // Whether a norm's outlier channels are smoothed into the 8-bit products
    // it feeds: yes unless VELMORA_WHISPER_INT8_SMOOTH is "off" (for
    // measuring the products without it).
    static bool smoothing();

    // The share of the F32 products' time the 8-bit ones may take at most:
    // F32 keeps a tie (within 2 %), as it needs no rounding.
    static constexpr double payingShare = 0.98;

    // Of `setups`, those this process can run that run something in 8 bits:
    // oneDNN's, and ours of a kind it supports but the portable one; with
    // the variables' overrides.
    static std::vector<Setup> candidates(const std::vector<Setup> &setups);
    // The fastest candidate, each timed in turn `rounds` times after one
    // warm run and the fastest of each compared; with `f32`, timed the same
    // way beside them, only where it takes at most payingShare of F32's time.
    static std::optional<Form> fastest(const Timer &f32, const std::vector<Candidate> &candidates,
                                       int rounds = 3);

    // "f32" for none, "onednn", or our kind's ("avx2-quads", …).
    static std::string name(const std::optional<Form> &form);
    // The form named so; none for "f32" or an unknown name (`known` false then).
    static std::optional<Form> fromName(const std::string &name, bool *known = nullptr);
    // VELMORA_WHISPER_INT8 names an 8-bit form to force (for measuring
    // each); none when unset. Throws Whisper::Error when it names an
    // unknown or unavailable one.
    static std::optional<Form> forced();

    // This processor's key for the threads and the allowed setups: a
    // changed set is measured again.
    static std::string processorKey(Isa isa, int threads);
    // The choice kept under `key`: outer none when absent or unreadable.
    static std::optional<std::optional<Form>> kept(const QString &file, const std::string &key);
    static void keep(const QString &file, const std::string &key, const std::optional<Form> &form);
};

} // namespace Whisper
