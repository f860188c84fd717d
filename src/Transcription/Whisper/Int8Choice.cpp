/*
 * Picks the 8-bit form the encoder's products run in, or none, and keeps that pick in a file. The
 * setups from allowed pass through candidates, which drops what the processor cannot run and
 * applies the environment variables; fastest then times the rest against F32. The winner is stored
 * by name under processorKey, so name and fromName must stay inverses of each other. A forced form
 * goes another way, through forced and forcedSetup, which asks inEightBits for its products. Only
 * the constant setups are cached: the environment is read again at each call.
 */
#include "Transcription/Whisper/Int8Choice.h"

#include "Transcription/Whisper/KeptMeasure.h"
#include "Transcription/Whisper/OneDnnProducts.h"
#include "Transcription/Whisper/ProductChoice.h"
#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>

namespace Whisper {
namespace {

// name and fromName both search this table, so a kind or a text may stand in it only once. The
// texts are also what keep writes: after a renaming, an old entry is no longer known and kept
// answers that there is none.
struct Named
{
    Int8Kind kind;
    const char *name;
};
constexpr Named kindNames[] = {
    {Int8Kind::portable, "portable"},      {Int8Kind::avx2Pairs, "avx2-pairs"},
    {Int8Kind::avx2Quads, "avx2-quads"},   {Int8Kind::avx2Words, "avx2-words"},
    {Int8Kind::avxVnni, "avx-vnni"},       {Int8Kind::avxVnniWords, "avx-vnni-words"},
    {Int8Kind::avx512Vnni, "avx512-vnni"}, {Int8Kind::avx512VnniWords, "avx512-vnni-words"}};

// The dots around a part keep it from matching inside a longer word: ".fc1." is not found in
// "x.fc10.weight".
struct NamedProduct
{
    const char *name;
    const char *part; // as it stands in the weight's name
};
constexpr NamedProduct productNames[] = {{"q", ".q_proj."}, {"k", ".k_proj."},
                                         {"v", ".v_proj."}, {"out", ".out_proj."},
                                         {"fc1", ".fc1."},  {"fc2", ".fc2."}};

// Compares the whole part, unlike the substring searches over weight names; a part outside the
// table is shown as a question mark.
constexpr const char *productNameOf(std::string_view part)
{
    for (const NamedProduct &p : productNames)
        if (part == p.part)
            return p.name;
    return "?";
}

} // namespace

bool Int8Choice::Setup::runs(const std::string &weightName) const
{
    // A weight named "x.fc1.weight" matches the part ".fc1."; with no products any_of gives false,
    // so the setup runs nothing in 8 bits.
    return std::any_of(products.begin(), products.end(), [&](const std::string &part) {
        return weightName.find(part) != std::string::npos;
    });
}

// Goes into processorKey, so changing its wording or the order of the products discards the
// choices kept so far.
std::string Int8Choice::Setup::text() const
{
    std::string listed;
    for (const std::string &part : products)
        listed += (listed.empty() ? "" : ", ") + std::string(productNameOf(part));
    return name(form) + " (" + (listed.empty() ? "none" : listed) + "; " +
           (smoothed ? "smoothed" : "raw") + ")";
}

const std::vector<Int8Choice::Setup> &Int8Choice::allowed()
{
    static const std::vector<std::string> all{".q_proj.",   ".k_proj.", ".v_proj.",
                                              ".out_proj.", ".fc1.",    ".fc2."};
    static const std::vector<std::string> own{".q_proj.", ".k_proj.", ".v_proj.", ".fc1."};
    // Ours F32 17.8 % word errors; faster-whisper's int8 texts change 32.6 %.
    // AVX2's byte pairs on all six products, not smoothed: 17.1 %, 16.3 % of
    // texts changed (smoothed 15.7 %, 18.6 %: the fewer changes kept); two
    // pair sums in 16 bits, smoothed: 17.2 %, 32.6 % (raw 15.5 %, 32.6 %);
    // 12-bit input on q, k, v and fc1, smoothed: 17.6 %, 2.3 %. oneDNN's
    // u8s8s32 on all six, smoothed, failed: 18.2 %, 23.3 %.
    static const std::vector<Setup> setups{
        {{false, Int8Kind::avx2Pairs}, all, false},
        {{false, Int8Kind::avx2Quads}, all, true},
        {{false, Int8Kind::avx2Words}, own, true},
    };
    return setups;
}

// A list from the variable replaces the given products whole, even when it is empty. Smoothing can
// only be taken away: a setup passed as raw stays raw whatever the variable says.
Int8Choice::Setup Int8Choice::overridden(const Form &form, std::vector<std::string> products,
                                         bool smoothed)
{
    if (std::optional<std::vector<std::string>> named = forcedProducts())
        products = std::move(*named);
    return {form, std::move(products), smoothed && smoothing()};
}

Int8Choice::Setup Int8Choice::forcedSetup(const Form &form)
{
    std::vector<std::string> products;
    // Each part is passed as if it were a weight's name, which works because inEightBits only
    // searches the name for such parts.
    for (const NamedProduct &p : productNames)
        if (inEightBits(form, p.part))
            products.emplace_back(p.part);
    return {form, std::move(products), smoothing()};
}

bool Int8Choice::inEightBits(const Form &form, const std::string &weightName)
{
    const auto has = [&](const std::string &part) {
        return weightName.find(part) != std::string::npos;
    };
    // The variable comes before the checks on the form, so it holds for oneDNN too, which
    // otherwise gets no products here.
    if (const std::optional<std::vector<std::string>> products = forcedProducts())
        return std::any_of(products->begin(), products->end(), has);
    if (form.oneDnn)
        return false;
    const Int8Kernels &k = int8Kernels(form.kind);
    const bool attentionInput = has(".q_proj.") || has(".k_proj.") || has(".v_proj.");
    if (k.inputBytes == 2)
        return attentionInput || has(".fc1.");
    // Kernels limited below 127 on either side get nothing. The portable ones reach 127 on both
    // and run q, k and v.
    return k.inputLargest >= 127 && k.weightLargest >= 127 && attentionInput;
}

// An unset or blank variable gives nullopt, "none" gives an empty list, and "q, fc1" gives
// ".q_proj." and ".fc1.". Callers must keep the first two apart: nullopt leaves the usual
// products, an empty list removes them.
std::optional<std::vector<std::string>> Int8Choice::forcedProducts()
{
    const QString value = qEnvironmentVariable("VELMORA_WHISPER_INT8_PRODUCTS").trimmed();
    if (value.isEmpty())
        return std::nullopt;
    std::vector<std::string> parts;
    if (value == QLatin1String("none"))
        return parts;
    // Empty items are skipped, so "q,,k" reads as "q,k"; "none" counts only as the whole value,
    // and "q,none" throws.
    for (const QString &word : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::string name = word.trimmed().toStdString();
        const auto *named = std::find_if(std::begin(productNames), std::end(productNames),
                                         [&](const NamedProduct &p) { return name == p.name; });
        if (named == std::end(productNames))
            throw Error(
                QCoreApplication::translate("Whisper", "Nieznane mnożenie kodera silnika mowy: %1.")
                    .arg(QString::fromStdString(name)),
                "VELMORA_WHISPER_INT8_PRODUCTS names " + name +
                    " (q, k, v, out, fc1, fc2 or none)");
        parts.emplace_back(named->part);
    }
    return parts;
}

bool Int8Choice::smoothing()
{
    // The match is exact after trimming, so "OFF" or "0" leaves the smoothing on.
    return qEnvironmentVariable("VELMORA_WHISPER_INT8_SMOOTH").trimmed() != QLatin1String("off");
}

std::vector<Int8Choice::Setup> Int8Choice::candidates(const std::vector<Setup> &setups)
{
    std::vector<Setup> runnable;
    for (const Setup &setup : setups) {
        const Form &form = setup.form;
        // oneDNN passes without a processor check; the portable kernels are left out here, though
        // forced accepts them.
        if (!form.oneDnn && (form.kind == Int8Kind::portable || !int8Supported(form.kind)))
            continue;
        Setup chosen = overridden(form, setup.products, setup.smoothed);
        // With the variable at "none" each setup loses its products, the list comes out empty and
        // fastest answers none, which means F32.
        if (!chosen.products.empty())
            runnable.push_back(std::move(chosen));
    }
    return runnable;
}

std::optional<Int8Choice::Form>
Int8Choice::fastest(const Timer &f32, const std::vector<Candidate> &candidates, int rounds)
{
    if (candidates.empty())
        return std::nullopt;
    constexpr double never = std::numeric_limits<double>::infinity();
    std::vector<double> best(candidates.size(), never);
    double bestF32 = never;
    if (f32)
        f32(); // warm: caches, oneDNN's primitives
    for (const Candidate &c : candidates)
        c.timer();
    // The forms take turns within a round, so a slow spell of the machine does not fall on one of
    // them alone, and the minimum drops disturbed runs.
    for (int round = 0; round < rounds; ++round) {
        if (f32)
            bestF32 = std::min(bestF32, f32());
        for (std::size_t i = 0; i < candidates.size(); ++i)
            best[i] = std::min(best[i], candidates[i].timer());
    }
    std::size_t chosen = 0;
    // The strict comparison gives a tie to the earlier candidate.
    for (std::size_t i = 1; i < candidates.size(); ++i)
        if (best[i] < best[chosen])
            chosen = i;
    // With F32 at 10 ms the limit is 9.8 ms: a candidate at 9.7 wins, one at 9.9 returns none.
    // Without an F32 timer the fastest candidate wins however slow it is.
    if (f32 && !(best[chosen] <= payingShare * bestF32))
        return std::nullopt;
    return candidates[chosen].form;
}

std::string Int8Choice::name(const std::optional<Form> &form)
{
    if (!form)
        return "f32";
    if (form->oneDnn)
        return "onednn";
    for (const Named &n : kindNames)
        if (n.kind == form->kind)
            return n.name;
    return "?";
}

// None comes back both for "f32" and for an unknown name; only known tells them apart, so a caller
// that treats them differently must pass it.
std::optional<Int8Choice::Form> Int8Choice::fromName(const std::string &name, bool *known)
{
    if (known)
        *known = true;
    if (name == "f32")
        return std::nullopt;
    // The kind is a filler, but the form's equality compares it, so oneDNN forms built elsewhere
    // need the same one to be equal.
    if (name == "onednn")
        return Form{true, Int8Kind::portable};
    for (const Named &n : kindNames)
        if (name == n.name)
            return Form{false, n.kind};
    if (known)
        *known = false;
    return std::nullopt;
}

std::optional<Int8Choice::Form> Int8Choice::forced()
{
    const std::string value = qEnvironmentVariable("VELMORA_WHISPER_INT8").trimmed().toStdString();
    if (value.empty())
        return std::nullopt;
    const std::optional<Form> form = fromName(value);
    // "f32" gives no form and therefore ends in the error below, as an unknown name does.
    if (form && (form->oneDnn || int8Supported(form->kind)))
        return form;
    throw Error(
        QCoreApplication::translate("Whisper",
                                    "Nieznane lub niedostępne 8-bitowe mnożenie silnika mowy: %1.")
            .arg(QString::fromStdString(value)),
        "VELMORA_WHISPER_INT8=" + value +
            " is unknown or unavailable here (onednn, portable, avx2-pairs, "
            "avx2-quads, avx2-words, avx-vnni, avx-vnni-words, avx512-vnni, avx512-vnni-words)");
}

std::string Int8Choice::processorKey(Isa isa, int threads)
{
    std::string setups;
    for (const Setup &setup : allowed())
        setups += (setups.empty() ? "" : ", ") + setup.text();
    return ProductChoice::processorKey(EncoderArithmetic::f32, isa, threads) + " | 8-bit of " +
           (setups.empty() ? "none" : setups);
}

std::optional<std::optional<Int8Choice::Form>> Int8Choice::kept(const QString &file,
                                                                const std::string &key)
{
    const QJsonValue entry = KeptMeasure::read(file, key);
    // An absent entry and one of another JSON type are treated alike.
    if (!entry.isString())
        return std::nullopt;
    bool known = false;
    const std::optional<Form> form = fromName(entry.toString().toStdString(), &known);
    if (!known || (form && !form->oneDnn && !int8Supported(form->kind)))
        return std::nullopt; // written by another version or processor: measured again
    // A form of none is wrapped in a filled outer optional: F32 was measured and won, which
    // differs from the nullopt above.
    return form;
}

void Int8Choice::keep(const QString &file, const std::string &key, const std::optional<Form> &form)
{
    // A win of F32 is written too, as "f32", so it need not be measured again.
    KeptMeasure::write(file, key, QString::fromStdString(name(form)));
}

} // namespace Whisper
