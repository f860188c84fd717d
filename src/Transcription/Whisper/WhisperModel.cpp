/*
 * Loads a Whisper model's weights into the matrix forms that suit this processor and runs its
 * encoder and decoder with them. The constructor settles the thread count, then which products
 * oneDNN takes, then the 8-bit setup, and loads last, because each step reads the results of those
 * before. Encoding passes mel frames through two convolutions and the layers, in buffers shared
 * under a lock. A Session projects the encoder's output to cross-attention keys and values once;
 * each feed() then extends its self-attention cache and returns logits, which refine() can work on
 * further.
 */
#include "Transcription/Whisper/WhisperModel.h"

#include "App/Base/Log.h"
#include "Transcription/TranscriptionLog.h"
#include "Transcription/Whisper/ThreadChoice.h"
#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace Whisper {
namespace {

// Which decoder layer matrices take 6-bit blocks, from the logits' error
// against the double reference on the tests' generated model (every other
// matrix 8-bit: 9.3e-3; the bound 2e-2). One kind at a time in 6 bits, the
// queries and keys add at most 4e-3 (in quadrature): their error reaches
// the output only through the softmax's weights. fc1 and fc2 add 7.8e-3 and
// 6.3e-3 for four times the bytes of a projection. The values and the two
// output projections add 9.3e-3 to 1.2e-2 each, for a quarter of fc1's
// bytes: their products land in the residual as they are, so they stay
// 8-bit. The five kinds together: 1.46e-2 (1.50e-2 with the BF16 encoder).
bool sixBitKind(const std::string &name)
{
    // The cross-attention keys are missing from the list because they load as Stack::window, and
    // matrix() asks about 6 bits for Stack::decoder alone.
    for (const char *kind : {".self_attn.q_proj.weight", ".self_attn.k_proj.weight",
                             ".encoder_attn.q_proj.weight", ".fc1.weight", ".fc2.weight"})
        if (name.ends_with(kind))
            return true;
    return false;
}

// Those errors came with weights erring by 1.5e-2 in 6 bits
// (BlockMatrix::relativeError); the error they add grows with it, and at
// 2.2e-2 would bring the logits to about 1.9e-2. A matrix erring more
// (weights of heavier tails than the generated ones) stays 8-bit.
constexpr double sixBitErrorBound = 2.2e-2;

// layerName("encoder", 3, "fc1.weight") gives "model.encoder.layers.3.fc1.weight".
std::string layerName(const char *stack, int index, const char *rest)
{
    return std::string("model.") + stack + ".layers." + std::to_string(index) + "." + rest;
}

// [t x d] with heads side by side to one block per head, [t x hd] each, or
// when transposed `parts` blocks of positions one after another, [hd x
// length] each (the positions of part p from t * p / parts on).
template<class Element, class Store>
std::vector<Element> byHead(ComputePool &pool, const std::vector<float> &x, int t, int d, int heads,
                            bool transposed, Store store, int parts = 1)
{
    // `heads` must divide d: the output is addressed as heads blocks of t * hd values and is as
    // long as x.
    const int hd = d / heads;
    std::vector<Element> out(x.size());
    pool.parallelFor(
        static_cast<std::size_t>(heads),
        [&](std::size_t b, std::size_t e) {
            // One block per task range, reused from head to head. No clearing is needed, since the
            // parts cover its positions completely.
            std::vector<float> block(static_cast<std::size_t>(t) * hd);
            for (std::size_t h = b; h < e; ++h) {
                for (int p = 0; p < parts; ++p) {
                    // Cutting at t * p / parts leaves no gap or overlap when the division is
                    // uneven: 10 positions in 3 parts start at 0, 3 and 6, with lengths 3, 3 and
                    // 4. Session::feed() repeats this formula to find the parts again, so the two
                    // must change together.
                    const int first = t * p / parts, length = t * (p + 1) / parts - first;
                    float *part = block.data() + static_cast<std::size_t>(first) * hd;
                    for (int j = first; j < first + length; ++j)
                        for (int c = 0; c < hd; ++c) {
                            const float value = x[static_cast<std::size_t>(j) * d + h * hd + c];
                            part[transposed ? static_cast<std::size_t>(c) * length + (j - first)
                                            : static_cast<std::size_t>(j - first) * hd + c] = value;
                        }
                }
                // Head h owns t * hd values from h * t * hd on, so tasks never write to the same
                // place.
                store(block, out.data() + h * block.size());
            }
        },
        static_cast<std::size_t>(t) * hd * 2);
    return out;
}

std::vector<float> floatHeads(ComputePool &pool, const std::vector<float> &x, int t, int d,
                              int heads, bool transposed)
{
    return byHead<float>(pool, x, t, d, heads, transposed,
                         [](const std::vector<float> &block, float *dst) {
                             std::copy(block.begin(), block.end(), dst);
                         });
}

// Declared ahead of its definition because int8Heads() uses it.
float quantizeLaidRow(const float *x, int n, std::int8_t *q);

// The same laid out by head in 8-bit rows with a scale each (the row's
// largest magnitude / 127): keys by position, [head][position][channel];
// values by parts of the positions, [head][part][channel][position].
Int8Rows int8Heads(ComputePool &pool, const std::vector<float> &x, int t, int d, int heads,
                   bool transposed, int parts = 1)
{
    // Works in two passes: lay out the floats by head, then quantize each run that a product will
    // read as one row. The rows are listed beforehand so that they can be shared out over the pool
    // by index.
    const int hd = d / heads;
    const std::vector<float> laid = byHead<float>(
        pool, x, t, d, heads, transposed,
        [](const std::vector<float> &block, float *dst) {
            std::copy(block.begin(), block.end(), dst);
        },
        parts);
    // Each head's rows lie one after another: t of hd, or per part hd of its length.
    struct Row
    {
        std::size_t begin;
        int length;
    };
    std::vector<Row> rows;
    for (int h = 0; h < heads; ++h) {
        // The order of these loops fixes the order of the scales. Keys give one row per position,
        // at h * t + position; values give hd rows per part, starting at (h * parts + part) * hd.
        // Session::feed() computes the same indices.
        std::size_t at = static_cast<std::size_t>(h) * t * hd;
        for (int p = 0; p < (transposed ? parts : t); ++p) {
            const int length = transposed ? t * (p + 1) / parts - t * p / parts : hd;
            for (int c = 0; c < (transposed ? hd : 1); ++c, at += static_cast<std::size_t>(length))
                rows.push_back({at, length});
        }
    }
    Int8Rows out;
    out.values.resize(laid.size());
    out.scales.resize(rows.size());
    pool.parallelFor(
        rows.size(),
        [&](std::size_t b, std::size_t e) {
            for (std::size_t r = b; r < e; ++r)
                out.scales[r] = quantizeLaidRow(laid.data() + rows[r].begin, rows[r].length,
                                                out.values.data() + rows[r].begin);
        },
        static_cast<std::size_t>(hd) * 4);
    return out;
}

// Parts of the positions per head in cross-attention: about three tasks per
// thread, so that 20 heads share out evenly over 8 threads too.
int crossParts(int threads, int heads, int positions)
{
    // Rounds 3 * threads / heads up. For 8 threads and 20 heads that is (24 + 19) / 20 = 2 parts,
    // so 40 tasks per token, five to a thread. Never more parts than positions, so none is empty;
    // the inner max keeps the clamp's bounds in order for zero positions.
    return std::clamp((3 * threads + heads - 1) / heads, 1, std::max(1, positions));
}

// Where oneDNN's product beats ours when no measured choice is kept (tests
// and tools), by bench_whisper's same-run figures on the encoder's shapes
// (AMD EPYC, AVX512-BF16): in BF16 only the feed-forward products; in F32
// with AVX-512 all of them; capped at AVX2, none. On AMX, oneDNN's. The
// 8-bit path's F32 products as the F32 path's.
bool oneDnnWins(EncoderArithmetic path, Isa isa, EncoderProduct product)
{
    // The instruction set matters only to the F32 and 8-bit paths, which leave the switch; the
    // other two are decided by path and product.
    switch (path) {
    case EncoderArithmetic::amx:
        return true;
    case EncoderArithmetic::bf16:
        return product == EncoderProduct::fc1 || product == EncoderProduct::fc2;
    case EncoderArithmetic::f32:
    case EncoderArithmetic::int8:
        break;
    }
    return isa == Isa::avx512;
}

// One row to 8 bits with the scale of its largest magnitude, returned.
float quantizeLaidRow(const float *x, int n, std::int8_t *q)
{
    float largest = 0;
    for (int i = 0; i < n; ++i)
        largest = std::max(largest, std::fabs(x[i]));
    // Dividing by 127 keeps the levels within -127 to 127, symmetric about zero. A largest
    // magnitude of 2.54 gives a scale of 0.02, and -1.0 becomes -50. A row of zeros has scale 0
    // and skips the division.
    const float scale = largest / 127.0f;
    for (int i = 0; i < n; ++i)
        q[i] = scale > 0 ? static_cast<std::int8_t>(std::lrint(x[i] / scale)) : std::int8_t(0);
    // An infinite entry makes the scale infinite. NaN is returned instead, so the row's products
    // show up as NaN rather than as plausible numbers.
    return std::isfinite(scale) ? scale : std::numeric_limits<float>::quiet_NaN();
}

// x to integers of at most 32,767 in magnitude, and the same as floats, for
// the 8-bit products; returns their scale.
float toLevels(const float *x, int n, std::int16_t *q, float *widened)
{
    float largest = 0;
    for (int i = 0; i < n; ++i)
        largest = std::max(largest, std::fabs(x[i]));
    // With a largest magnitude of 1 the step is 1 / 32767, and 0.25 becomes 8192. `q` and
    // `widened` hold the same integers, so a kernel may work from either with the one returned
    // scale.
    const float scale = largest / 32767.0f;
    for (int i = 0; i < n; ++i) {
        q[i] = scale > 0 ? static_cast<std::int16_t>(std::lrint(x[i] / scale)) : std::int16_t(0);
        widened[i] = q[i];
    }
    return std::isfinite(scale) ? scale : std::numeric_limits<float>::quiet_NaN();
}

void addInPlace(float *x, const float *y, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        x[i] += y[i];
}

// The setup of `form` among `setups`; none for F32 or a form not among them.
std::optional<Int8Choice::Setup> setupOf(const std::vector<Int8Choice::Setup> &setups,
                                         const std::optional<Int8Choice::Form> &form)
{
    if (!form)
        return std::nullopt;
    const auto found = std::find_if(setups.begin(), setups.end(),
                                    [&](const Int8Choice::Setup &s) { return s.form == *form; });
    // Happens when a form chosen earlier is not among today's candidates. chooseInt8() takes the
    // empty result as a reason to measure again.
    if (found == setups.end())
        return std::nullopt;
    return *found;
}

} // namespace

// A thread count of zero or less asks for an automatic one. An empty productChoiceFile means that
// nothing is measured for the thread count or oneDNN's share, and nothing is kept.
WhisperModel::WhisperModel(const ModelDimensions &dims, const QString &weightsPath, int threads,
                           Isa isa, Arithmetic arithmetic, const QString &productChoiceFile)
    : m_dims(dims)
    , m_arithmetic(arithmetic)
    , m_file(std::make_unique<SafetensorsFile>(weightsPath))
    , m_pool(std::make_unique<ComputePool>(threads, isa))
{
    // Set only for an automatic thread count. It stays at its default otherwise, and passThreads()
    // then leaves a fixed count alone.
    if (threads <= 0)
        m_coresForLoad = ThreadChoice::physicalCores();
    if (threads <= 0 && !productChoiceFile.isEmpty()) {
        // Needs the first pool, whose instruction set is part of the key. The pool is replaced
        // before the other choices because their timings and keys depend on its thread count.
        const int chosen = chooseThreads(productChoiceFile);
        if (chosen != m_pool->threads())
            m_pool = std::make_unique<ComputePool>(chosen, isa);
    }
    // Comes before chooseInt8(), whose F32 baseline asks m_byOneDnn which library runs each
    // product. While both measure, m_int8 is still empty, so matrix() returns the forms without 8
    // bits.
    m_byOneDnn = chooseProducts(productChoiceFile);
    m_int8 = chooseInt8(productChoiceFile);
    if (m_int8)
        qCInfo(Log::transcription(), "Whisper encoder products in 8 bits by %s",
               m_int8->text().c_str());
    loadWeights();
}

std::optional<Int8Choice::Setup> WhisperModel::chooseInt8(const QString &file) const
{
    // There are two ways in. An encoder set to 8 bits gets a form in any case, and the question is
    // just which. The F32 encoder gets one only if it beats F32 on this processor.
    const EncoderArithmetic path = m_arithmetic.encoder;
    if (path == EncoderArithmetic::int8) {
        // A forced form comes before file and timing, so nothing is measured for it.
        if (const std::optional<Int8Choice::Form> forced = Int8Choice::forced())
            return Int8Choice::forcedSetup(*forced);
        const std::vector<Int8Choice::Setup> forms = [] {
            std::vector<Int8Choice::Setup> all;
            for (const Int8Kind kind : int8Candidates())
                all.push_back(Int8Choice::forcedSetup({false, kind}));
            return all;
        }();
        if (file.isEmpty()) // a fixed choice where none is measured: ours, the best kind
            return forms.front();
        // Timed without an F32 baseline, as F32 is no option on this path. The result is not
        // written to the file, so this measurement runs at each construction.
        const std::vector<Int8Choice::Setup> running = Int8Choice::candidates(forms);
        return setupOf(running, measureInt8(running, false));
    }
    // The default F32 path takes the 8-bit setups real speech allows where
    // this processor measured them to pay.
    if (path != EncoderArithmetic::f32 || !m_arithmetic.oneDnn || file.isEmpty())
        return std::nullopt;
    const std::vector<Int8Choice::Setup> allowed = Int8Choice::candidates(Int8Choice::allowed());
    // The thread count is part of the key because the ranking can change with it, so a result kept
    // for 8 threads is not used for 4.
    const std::string key = Int8Choice::processorKey(m_pool->kernels().isa, m_pool->threads());
    // The outer optional says whether anything is kept, the inner one whether a form or F32 won. A
    // kept F32 result is a valid answer and returns none; a kept form that is no longer allowed
    // falls through to a new measurement.
    if (const auto kept = Int8Choice::kept(file, key); kept && (!*kept || setupOf(allowed, *kept)))
        return setupOf(allowed, *kept);
    const std::optional<Int8Choice::Form> measured = measureInt8(allowed, true);
    // A win for F32 is kept as well, as an empty form; otherwise it would be measured again at the
    // next start.
    Int8Choice::keep(file, key, measured);
    qCInfo(Log::transcription(),
           "Whisper 8-bit encoder products measured on this processor (%s): %s", key.c_str(),
           Int8Choice::name(measured).c_str());
    return setupOf(allowed, measured);
}

std::optional<Int8Choice::Form>
WhisperModel::measureInt8(const std::vector<Int8Choice::Setup> &setups, bool againstF32) const
{
    // Times one whole encoder layer per setup rather than single products, so a setup that runs a
    // part of the layer in 8 bits is judged with the F32 products it leaves in place.
    if (setups.empty())
        return std::nullopt;
    const int d = m_dims.dModel, ffn = m_dims.encoderFfn, t = m_dims.sourcePositions;
    // One encoder layer's products.
    const struct
    {
        std::string name;
        std::vector<std::int64_t> shape;
        EncoderProduct product;
        Epilogue epilogue;
    } products[] = {
        {layerName("encoder", 0, "self_attn.q_proj.weight"),
         {d, d},
         EncoderProduct::attention,
         Epilogue::store},
        {layerName("encoder", 0, "self_attn.k_proj.weight"),
         {d, d},
         EncoderProduct::attention,
         Epilogue::store},
        {layerName("encoder", 0, "self_attn.v_proj.weight"),
         {d, d},
         EncoderProduct::attention,
         Epilogue::store},
        {layerName("encoder", 0, "self_attn.out_proj.weight"),
         {d, d},
         EncoderProduct::attention,
         Epilogue::store},
        {layerName("encoder", 0, "fc1.weight"), {ffn, d}, EncoderProduct::fc1, Epilogue::gelu},
        {layerName("encoder", 0, "fc2.weight"), {d, ffn}, EncoderProduct::fc2, Epilogue::store},
    };
    // Sized for the wider of the two inputs: fc2 reads rows of ffn values, the other products rows
    // of d.
    std::vector<float> x(static_cast<std::size_t>(t) * std::max(d, ffn));
    // A fixed scatter of values from -1 to 1 in steps of 0.001, the same in each run: i = 0 gives
    // -1.0, and i = 1 leaves the remainder 1207, so 0.207.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>((i * 2654435761u) % 2001) / 1000.0f - 1.0f;
    std::vector<float> y(x.size());
    const std::vector<float> bias(static_cast<std::size_t>(std::max(d, ffn)), 0.0f);
    ProductScratch scratch;
    // Prepared once and shared by the baseline and the candidates, which copy from here what they
    // do not run in 8 bits.
    std::vector<LinearWeights> f32Forms;
    for (const auto &p : products)
        f32Forms.push_back(
            matrix(p.name, p.shape, Stack::encoder, t, m_byOneDnn.contains(p.product)));
    // A form's layer: its 8-bit products, the rest as F32 runs them.
    const auto timer = [&](std::vector<LinearWeights> forms) {
        // The closure owns its matrices but refers to x, y, bias, scratch and the product list of
        // this call, so a timer must not outlive measureInt8(). The matrices are prepared before
        // the clock starts.
        return [&, forms = std::move(forms)] {
            const auto begun = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < forms.size(); ++i)
                linear(*m_pool, x.data(), t, forms[i], bias.data(), y.data(), scratch,
                       products[i].epilogue);
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        };
    };
    std::vector<Int8Choice::Candidate> candidates;
    for (const Int8Choice::Setup &setup : setups) {
        std::vector<LinearWeights> forms;
        for (std::size_t i = 0; i < std::size(products); ++i)
            forms.push_back(setup.runs(products[i].name)
                                ? int8Matrix(products[i].name, products[i].shape, setup.form)
                                : f32Forms[i]);
        candidates.push_back({setup.form, timer(std::move(forms))});
    }
    // An empty timer tells fastest() that there is no baseline to beat.
    return Int8Choice::fastest(againstF32 ? timer(f32Forms) : Int8Choice::Timer{}, candidates);
}

LinearWeights WhisperModel::int8Matrix(const std::string &name,
                                       const std::vector<std::int64_t> &shape,
                                       const Int8Choice::Form &form,
                                       const float *columnScales) const
{
    // `columnScales` is null unless smoothedNorm() changed the norm that feeds this matrix. Both
    // branches pass it on, so the weights are quantized to match that norm.
    LinearWeights w;
    w.half = {m_file->halfTensor(name, shape), static_cast<int>(shape[0]),
              static_cast<int>(shape[1])};
    if (form.oneDnn) {
        w.form = LinearWeights::Form::oneDnn;
        w.oneDnn = OneDnnMatrix::prepare(*m_pool, w.half, OneDnnMatrix::Type::int8,
                                         m_dims.sourcePositions, columnScales);
    } else {
        w.form = LinearWeights::Form::rowsInt8;
        w.rowsInt8 = Int8Matrix::quantize(*m_pool, w.half, int8Kernels(form.kind), columnScales);
    }
    return w;
}

ProductChoice::ByOneDnn WhisperModel::chooseProducts(const QString &file) const
{
    // An empty set means that our own kernels run each product.
    if (!m_arithmetic.oneDnn)
        return {};
    const EncoderArithmetic path = m_arithmetic.encoder;
    const Isa isa = m_pool->kernels().isa;
    // Without a file there is nowhere to keep a measurement, so the fixed table of oneDnnWins()
    // decides and start-up stays short.
    if (file.isEmpty()) {
        ProductChoice::ByOneDnn table;
        for (const EncoderProduct product :
             {EncoderProduct::conv1, EncoderProduct::conv2, EncoderProduct::attention,
              EncoderProduct::fc1, EncoderProduct::fc2})
            if (oneDnnWins(path, isa, product))
                table.insert(product);
        return table;
    }
    // Includes the arithmetic path and the thread count, since either can change which side wins.
    // This is why chooseThreads() has to come first.
    const std::string key = ProductChoice::processorKey(path, isa, m_pool->threads());
    if (const std::optional<ProductChoice::ByOneDnn> kept = ProductChoice::kept(file, key))
        return *kept;
    const ProductChoice::ByOneDnn measured = measureProducts();
    ProductChoice::keep(file, key, measured);
    qCInfo(Log::transcription(),
           "Whisper encoder products measured on this processor (%s): "
           "oneDNN wins %s",
           key.c_str(), ProductChoice::text(measured).c_str());
    return measured;
}

int WhisperModel::chooseThreads(const QString &file) const
{
    // Leaves out the thread count, unlike the products' key: it is the very thing being chosen.
    const std::string key = ThreadChoice::processorKey(m_arithmetic.encoder, m_pool->kernels().isa);
    if (const std::optional<int> kept = ThreadChoice::kept(file, key))
        return *kept;
    const std::vector<int> candidates = ThreadChoice::candidates(ThreadChoice::physicalCores());
    const int chosen = measureThreads(candidates);
    ThreadChoice::keep(file, key, chosen);
    std::string tried;
    for (const int count : candidates)
        tried += (tried.empty() ? "" : ", ") + std::to_string(count);
    qCInfo(Log::transcription(), "Whisper threads measured on this processor (%s): %d of %s",
           key.c_str(), chosen, tried.c_str());
    return chosen;
}

// Threads for one encoder pass. With an automatic count the load of the machine is asked for anew
// on each pass, so an encoder started while others are busy can take fewer threads than the pool
// has.
int WhisperModel::passThreads() const
{
    if (m_coresForLoad <= 0)
        return m_pool->threads();
    return ThreadChoice::forLoad(m_pool->threads(), m_coresForLoad, ThreadChoice::othersRunning());
}

// Runs before chooseProducts(), when m_byOneDnn is still empty, so the matrices are requested in
// our own form explicitly.
int WhisperModel::measureThreads(const std::vector<int> &candidates) const
{
    const int d = m_dims.dModel, ffn = m_dims.encoderFfn, t = m_dims.sourcePositions;
    // One encoder layer's products in the forms the encoder keeps them,
    // the four projections sharing the attention's shape.
    const struct
    {
        LinearWeights w;
        // The query matrix stands for all four projections: run four times, it gives attention its
        // share of the layer's time while only one matrix is loaded.
        int repeats;
        Epilogue epilogue;
    } products[] = {
        {matrix(layerName("encoder", 0, "self_attn.q_proj.weight"), {d, d}, Stack::encoder, t,
                false),
         4, Epilogue::store},
        {matrix(layerName("encoder", 0, "fc1.weight"), {ffn, d}, Stack::encoder, t, false), 1,
         Epilogue::gelu},
        {matrix(layerName("encoder", 0, "fc2.weight"), {d, ffn}, Stack::encoder, t, false), 1,
         Epilogue::store},
    };
    std::vector<float> x(static_cast<std::size_t>(t) * std::max(d, ffn));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>((i * 2654435761u) % 2001) / 1000.0f - 1.0f;
    std::vector<float> y(static_cast<std::size_t>(t) * std::max(d, ffn));
    const std::vector<float> bias(static_cast<std::size_t>(std::max(d, ffn)), 0.0f);
    // Pools are kept by thread count, so a count that is timed repeatedly does not start its
    // threads again.
    std::map<int, std::unique_ptr<ComputePool>> pools;
    ProductScratch scratch;
    return ThreadChoice::fastest(candidates, [&](int threads) {
        std::unique_ptr<ComputePool> &pool = pools[threads];
        if (!pool)
            pool = std::make_unique<ComputePool>(threads, m_pool->kernels().isa);
        // Taken after the pool exists, so that creating threads is not counted against a
        // candidate.
        const auto begun = std::chrono::steady_clock::now();
        for (const auto &p : products)
            for (int r = 0; r < p.repeats; ++r)
                linear(*pool, x.data(), t, p.w, bias.data(), y.data(), scratch, p.epilogue);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    });
}

ProductChoice::ByOneDnn WhisperModel::measureProducts() const
{
    const int d = m_dims.dModel, ffn = m_dims.encoderFfn, t = m_dims.sourcePositions;
    const std::string encoder = "model.encoder.";
    const struct
    {
        EncoderProduct product;
        std::string name;
        std::vector<std::int64_t> shape;
        // The first convolution runs at the mel frame rate, two rows per encoder position, so it
        // is timed with twice the rows.
        int rows;
    } products[] = {
        {EncoderProduct::conv1, encoder + "conv1.weight", {d, m_dims.melBins, 3}, 2 * t},
        {EncoderProduct::conv2, encoder + "conv2.weight", {d, d, 3}, t},
        {EncoderProduct::attention, layerName("encoder", 0, "self_attn.q_proj.weight"), {d, d}, t},
        {EncoderProduct::fc1, layerName("encoder", 0, "fc1.weight"), {ffn, d}, t},
        {EncoderProduct::fc2, layerName("encoder", 0, "fc2.weight"), {d, ffn}, t},
    };
    ProductChoice::ByOneDnn winners;
    ProductScratch scratch;
    for (const auto &p : products) {
        const LinearWeights ours = matrix(p.name, p.shape, Stack::encoder, p.rows, false);
        const LinearWeights theirs = matrix(p.name, p.shape, Stack::encoder, p.rows, true);
        // Input of the encoder's scale, the same for both.
        std::vector<float> x(static_cast<std::size_t>(p.rows) * ours.cols());
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float>((i * 2654435761u) % 2001) / 1000.0f - 1.0f;
        // The queries, keys and values as the encoder runs them: together.
        const int together = p.product == EncoderProduct::attention ? 3 : 1;
        const std::size_t outputs = static_cast<std::size_t>(p.rows) * ours.rows();
        std::vector<float> y(together * outputs);
        const std::vector<float> bias(static_cast<std::size_t>(ours.rows()), 0.0f);
        const auto timer = [&](const LinearWeights &w) {
            return [&] {
                std::vector<LinearTarget> targets;
                for (int i = 0; i < together; ++i)
                    targets.push_back({&w, bias.data(), y.data() + i * outputs});
                const auto begun = std::chrono::steady_clock::now();
                linearEach(*m_pool, x.data(), p.rows, targets, scratch);
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - begun)
                    .count();
            };
        };
        // Both timers run on the same input and pool, so the matrix form is what differs between
        // them.
        if (ProductChoice::oneDnnFaster(timer(ours), timer(theirs)))
            winners.insert(p.product);
    }
    return winners;
}

// The names and shapes that checkWeights() tests and loadWeights() reads. A tensor added to one
// list of names has to be added to the other, or a file could pass the check and still fail to
// load.
std::vector<std::pair<std::string, std::vector<std::int64_t>>>
WhisperModel::tensorShapes(const ModelDimensions &dims)
{
    const std::int64_t d = dims.dModel;
    std::vector<std::pair<std::string, std::vector<std::int64_t>>> shapes;
    const auto add = [&](std::string name, std::vector<std::int64_t> shape) {
        shapes.emplace_back(std::move(name), std::move(shape));
    };
    const auto norm = [&](const std::string &prefix) {
        add(prefix + ".weight", {d});
        add(prefix + ".bias", {d});
    };
    const auto attention = [&](const std::string &prefix) {
        for (const char *projection : {".q_proj", ".k_proj", ".v_proj", ".out_proj"})
            add(prefix + projection + ".weight", {d, d});
        // The key projection has no bias; the products pass a null bias for it accordingly.
        for (const char *projection : {".q_proj", ".v_proj", ".out_proj"})
            add(prefix + projection + ".bias", {d});
    };
    // `cross` is set for decoder layers alone, which have a second attention over the encoder's
    // output with a norm of its own.
    const auto block = [&](const char *stack, int i, int ffn, bool cross) {
        norm(layerName(stack, i, "self_attn_layer_norm"));
        attention(layerName(stack, i, "self_attn"));
        if (cross) {
            norm(layerName(stack, i, "encoder_attn_layer_norm"));
            attention(layerName(stack, i, "encoder_attn"));
        }
        norm(layerName(stack, i, "final_layer_norm"));
        add(layerName(stack, i, "fc1.weight"), {ffn, d});
        add(layerName(stack, i, "fc1.bias"), {ffn});
        add(layerName(stack, i, "fc2.weight"), {d, ffn});
        add(layerName(stack, i, "fc2.bias"), {d});
    };
    // Shaped outputs, inputs, kernel. matrix() flattens the last two into one row per output
    // channel.
    add("model.encoder.conv1.weight", {d, dims.melBins, 3});
    add("model.encoder.conv1.bias", {d});
    add("model.encoder.conv2.weight", {d, d, 3});
    add("model.encoder.conv2.bias", {d});
    add("model.encoder.embed_positions.weight", {dims.sourcePositions, d});
    for (int i = 0; i < dims.encoderLayers; ++i)
        block("encoder", i, dims.encoderFfn, false);
    norm("model.encoder.layer_norm");
    add("model.decoder.embed_tokens.weight", {dims.vocabSize, d});
    add("model.decoder.embed_positions.weight", {dims.targetPositions, d});
    for (int i = 0; i < dims.decoderLayers; ++i)
        block("decoder", i, dims.decoderFfn, true);
    norm("model.decoder.layer_norm");
    return shapes;
}

// Needs no model: it opens the file for itself and compares it with tensorShapes(), which avoids
// the pool, the timings and the packing when a file does not fit.
void WhisperModel::checkWeights(const ModelDimensions &dims, const QString &weightsPath)
{
    const SafetensorsFile file(weightsPath);
    for (const auto &[name, shape] : tensorShapes(dims))
        file.checkTensor(name, shape); // presence, type and shape only
}

std::vector<float> WhisperModel::widened(const std::string &name,
                                         const std::vector<std::int64_t> &shape) const
{
    // Exact from an F32 file: biases, norms and positions never go through F16.
    return m_file->floatTensor(name, shape);
}

LinearWeights WhisperModel::matrix(const std::string &name, const std::vector<std::int64_t> &shape,
                                   Stack stack, int typicalRows, const float *columnScales) const
{
    // Looks up the library for a name. Stack::window, the cross-attention keys and values, follows
    // the encoder's choice because those products also run over the encoder's rows.
    const std::optional<EncoderProduct> product = encoderProductOf(name);
    const bool byOneDnn = (stack == Stack::encoder || stack == Stack::window) && product &&
                          m_byOneDnn.contains(*product);
    return matrix(name, shape, stack, typicalRows, byOneDnn, columnScales);
}

LinearWeights WhisperModel::matrix(const std::string &name, const std::vector<std::int64_t> &shape,
                                   Stack stack, int typicalRows, bool byOneDnn,
                                   const float *columnScales) const
{
    // The dimensions after the first are flattened: {1280, 128, 3} becomes 1280 rows of 384
    // columns, with the kernel index running fastest. The convolutions unfold their input in that
    // same order.
    int cols = 1;
    for (std::size_t i = 1; i < shape.size(); ++i)
        cols *= static_cast<int>(shape[i]);
    const int rows = static_cast<int>(shape[0]);
    LinearWeights w;
    w.half = {m_file->halfTensor(name, shape), rows, cols};
    const bool packedLikeEncoder = stack == Stack::encoder || stack == Stack::window;
    const bool bf16 = encoderInBf16(m_arithmetic.encoder);
    // Tested first, so an 8-bit setup takes precedence over oneDNN's F32 or BF16 form for the
    // matrices it covers. Stack::window is left out here and keeps the other forms.
    if (stack == Stack::encoder && m_int8 && m_int8->runs(name)) {
        w = int8Matrix(name, shape, m_int8->form, columnScales);
        // The measuring methods load some of these tensors before loadWeights() asks for them
        // again, so release() must leave a tensor readable later.
        m_file->release(name); // quantized: the encoder reads the F16 form no more
        return w;
    }
    if (packedLikeEncoder && byOneDnn) {
        w.form = LinearWeights::Form::oneDnn;
        // A row count of zero means unknown, and the usual number of encoder positions stands in
        // for it.
        w.oneDnn = OneDnnMatrix::prepare(*m_pool, w.half,
                                         bf16 ? OneDnnMatrix::Type::bf16 : OneDnnMatrix::Type::f32,
                                         typicalRows > 0 ? typicalRows : m_dims.sourcePositions);
        if (bf16)
            m_file->release(name); // reordered: the mapped pages are not read again
        return w;
    }
    // These branches go from the special to the general. What matches none, such as a decoder
    // matrix with DecoderWeights::half, stays in F16 and is read from the file's mapping.
    if (packedLikeEncoder && bf16) {
        w.form = LinearWeights::Form::bf16;
        w.bf16 = Bf16Matrix::pack(*m_pool, w.half, bf16KernelsFor(m_arithmetic.encoder));
    } else if (stack == Stack::decoder && m_arithmetic.decoder == DecoderWeights::sixBit &&
               sixBitKind(name)) {
        w.form = LinearWeights::Form::blocks;
        w.int8 = BlockMatrix::quantizeSixBit(*m_pool, w.half);
        // The error is known only after quantizing, so the matrix is first built in 6 bits and
        // then built again in 8 if it errs too much.
        if (w.int8.relativeError > sixBitErrorBound)
            w.int8 = BlockMatrix::quantize(*m_pool, w.half);
    } else if (stack != Stack::encoder && m_arithmetic.decoder != DecoderWeights::half) {
        w.form = LinearWeights::Form::blocks;
        w.int8 = BlockMatrix::quantize(*m_pool, w.half);
    }
    // A matrix that stays in F16 must keep its pages, since its products go on reading them
    // through w.half.
    if (w.form != LinearWeights::Form::half)
        m_file->release(name); // packed: the mapped pages are not read again
    return w;
}

// Adds up what a decoder step reads. The cross-attention keys and values are left out: their
// matrices run once, when a Session is built, and not per token.
WhisperModel::DecoderLayerForms WhisperModel::decoderLayerForms() const
{
    DecoderLayerForms forms;
    for (const BlockWeights &block : m_decoderBlocks)
        for (const LinearWeights *w : {&block.self.q, &block.self.k, &block.self.v, &block.self.out,
                                       &block.cross.q, &block.cross.out, &block.fc1, &block.fc2}) {
            const bool blocks = w->form == LinearWeights::Form::blocks;
            // F16 takes two bytes a weight, so a 1280 x 1280 matrix counts 3,276,800 bytes.
            forms.bytes += blocks ? w->int8.bytes()
                                  : sizeof(std::uint16_t) * static_cast<std::size_t>(w->rows()) *
                                        static_cast<std::size_t>(w->cols());
            ++forms.matrices;
            forms.sixBit += blocks && w->int8.bits == 6;
        }
    return forms;
}

// Two stacks are passed because cross-attention is split: queries and output run per token as
// decoder products, keys and values once over the encoder's rows.
AttentionWeights WhisperModel::attentionWeights(const std::string &prefix, Stack stack,
                                                Stack keysAndValues,
                                                const float *columnScales) const
{
    const int d = m_dims.dModel;
    AttentionWeights w;
    w.q = matrix(prefix + ".q_proj.weight", {d, d}, stack, 0, columnScales);
    w.k = matrix(prefix + ".k_proj.weight", {d, d}, keysAndValues, 0, columnScales);
    w.v = matrix(prefix + ".v_proj.weight", {d, d}, keysAndValues, 0, columnScales);
    // Gets no column scales. Its input is the attention's result, not the smoothed norm that feeds
    // q, k and v.
    w.out = matrix(prefix + ".out_proj.weight", {d, d}, stack);
    w.qBias = widened(prefix + ".q_proj.bias", {d});
    w.vBias = widened(prefix + ".v_proj.bias", {d});
    w.outBias = widened(prefix + ".out_proj.bias", {d});
    return w;
}

// Changes `norm` in place and returns the matching column scales. Each consumer must then be
// quantized with these scales, or norm and weights no longer cancel out. m_int8 must be set.
std::vector<float> WhisperModel::smoothedNorm(NormWeights &norm,
                                              const std::vector<std::string> &consumers,
                                              int rowsEach) const
{
    const int d = m_dims.dModel;
    // The consumers are read together because they share the norm's output, so one set of d scales
    // has to serve them all.
    std::vector<HalfMatrix> matrices;
    for (const std::string &name : consumers)
        matrices.push_back({m_file->halfTensor(name, {rowsEach, d}), rowsEach, d});
    std::vector<float> scales = smoothingScales(*m_pool, norm.gamma.data(), norm.beta.data(), d,
                                                matrices, int8Kernels(m_int8->form.kind).migration);
    // Comes after the scales are computed, as these are derived from the unsmoothed gamma and
    // beta.
    smoothNorm(norm.gamma.data(), norm.beta.data(), scales);
    return scales;
}

NormWeights WhisperModel::normWeights(const std::string &prefix) const
{
    return {widened(prefix + ".weight", {m_dims.dModel}),
            widened(prefix + ".bias", {m_dims.dModel})};
}

void WhisperModel::loadWeights()
{
    const int d = m_dims.dModel;
    const std::string encoder = "model.encoder.", decoder = "model.decoder.";
    // Passed its row count explicitly: this product sees two rows per position, while the default
    // assumes one.
    m_conv1 = matrix(encoder + "conv1.weight", {d, m_dims.melBins, 3}, Stack::encoder,
                     2 * m_dims.sourcePositions);
    m_conv1Bias = widened(encoder + "conv1.bias", {d});
    m_conv2 = matrix(encoder + "conv2.weight", {d, d, 3}, Stack::encoder);
    m_conv2Bias = widened(encoder + "conv2.bias", {d});
    m_encoderPositions = widened(encoder + "embed_positions.weight", {m_dims.sourcePositions, d});
    for (int i = 0; i < m_dims.encoderLayers; ++i) {
        BlockWeights block;
        block.selfNorm = normWeights(layerName("encoder", i, "self_attn_layer_norm"));
        block.finalNorm = normWeights(layerName("encoder", i, "final_layer_norm"));
        // In 8 bits the norms' outlier channels are smoothed into the weights they feed.
        std::vector<float> selfScales, finalScales;
        // Only int8Matrix() applies column scales. If one consumer stayed in F32, it would read
        // the smoothed norm with weights that were never adjusted, so smoothing needs the 8-bit
        // form for the whole group.
        const auto inInt8 = [&](std::initializer_list<const char *> products) {
            return m_int8 && m_int8->smoothed &&
                   std::all_of(products.begin(), products.end(), [&](const char *p) {
                       return m_int8->runs(layerName("encoder", i, p));
                   });
        };
        if (inInt8(
                {"self_attn.q_proj.weight", "self_attn.k_proj.weight", "self_attn.v_proj.weight"}))
            selfScales = smoothedNorm(block.selfNorm,
                                      {layerName("encoder", i, "self_attn.q_proj.weight"),
                                       layerName("encoder", i, "self_attn.k_proj.weight"),
                                       layerName("encoder", i, "self_attn.v_proj.weight")},
                                      d);
        if (inInt8({"fc1.weight"}))
            finalScales = smoothedNorm(block.finalNorm, {layerName("encoder", i, "fc1.weight")},
                                       m_dims.encoderFfn);
        // Must follow the smoothing above, which supplies the scales and reads the weights in F16.
        // An empty vector means that the norm was left as it was, passed on as null.
        block.self =
            attentionWeights(layerName("encoder", i, "self_attn"), Stack::encoder, Stack::encoder,
                             selfScales.empty() ? nullptr : selfScales.data());
        block.fc1 = matrix(layerName("encoder", i, "fc1.weight"), {m_dims.encoderFfn, d},
                           Stack::encoder, 0, finalScales.empty() ? nullptr : finalScales.data());
        block.fc1Bias = widened(layerName("encoder", i, "fc1.bias"), {m_dims.encoderFfn});
        // Reads the GELU's output rather than a norm, so there is nothing to compensate.
        block.fc2 =
            matrix(layerName("encoder", i, "fc2.weight"), {d, m_dims.encoderFfn}, Stack::encoder);
        block.fc2Bias = widened(layerName("encoder", i, "fc2.bias"), {d});
        m_encoderBlocks.push_back(std::move(block));
    }
    m_encoderNorm = normWeights("model.encoder.layer_norm");
    // Stays in F16 because it serves twice: feed() looks up token rows in it, and the same matrix
    // projects the last layer's output to logits.
    m_embedTokens = {m_file->halfTensor(decoder + "embed_tokens.weight", {m_dims.vocabSize, d}),
                     m_dims.vocabSize, d};
    m_screen = std::make_unique<ScreenedProjection>(*m_pool, m_embedTokens, m_arithmetic.screen);
    m_decoderPositions = widened(decoder + "embed_positions.weight", {m_dims.targetPositions, d});
    for (int i = 0; i < m_dims.decoderLayers; ++i) {
        BlockWeights block;
        block.selfNorm = normWeights(layerName("decoder", i, "self_attn_layer_norm"));
        block.self =
            attentionWeights(layerName("decoder", i, "self_attn"), Stack::decoder, Stack::decoder);
        block.crossNorm = normWeights(layerName("decoder", i, "encoder_attn_layer_norm"));
        // The keys and values go in as Stack::window, which lets them take the encoder's BF16 or
        // oneDNN form.
        block.cross = attentionWeights(layerName("decoder", i, "encoder_attn"), Stack::decoder,
                                       Stack::window);
        block.finalNorm = normWeights(layerName("decoder", i, "final_layer_norm"));
        block.fc1 =
            matrix(layerName("decoder", i, "fc1.weight"), {m_dims.decoderFfn, d}, Stack::decoder);
        block.fc1Bias = widened(layerName("decoder", i, "fc1.bias"), {m_dims.decoderFfn});
        block.fc2 =
            matrix(layerName("decoder", i, "fc2.weight"), {d, m_dims.decoderFfn}, Stack::decoder);
        block.fc2Bias = widened(layerName("decoder", i, "fc2.bias"), {d});
        m_decoderBlocks.push_back(std::move(block));
    }
    m_decoderNorm = normWeights("model.decoder.layer_norm");
}

std::vector<float> WhisperModel::encode(std::span<const float> mel) const
{
    // Two mel frames make one position, so 3000 frames give 1500. An odd count is refused here;
    // sizes that are no multiple of the bands are caught by the other overload.
    const auto frames = mel.size() / static_cast<std::size_t>(m_dims.melBins);
    if (frames % 2 != 0)
        throw std::invalid_argument("mel frames do not fit the encoder");
    return encode(mel, static_cast<int>(frames / 2));
}

std::vector<float> WhisperModel::encode(std::span<const float> mel, int positions) const
{
    const int d = m_dims.dModel, bands = m_dims.melBins;
    const int frames = static_cast<int>(mel.size() / static_cast<std::size_t>(bands));
    const int t = positions;
    // More frames than 2t are allowed, so a caller can supply the frame just past the window.
    // Fewer would leave the last positions without input.
    if (mel.size() % static_cast<std::size_t>(bands) != 0 || t < 1 || t > m_dims.sourcePositions ||
        frames < 2 * t)
        throw std::invalid_argument("mel frames do not fit the encoder");
    // The second convolution's last row reads the first's row 2t - 1, which
    // reads frame 2t: the frames past that change nothing.
    const int context = std::min(frames, 2 * t + 1);
    // The method is const, yet it works in m_encoderBuffers, which belong to the model. The lock
    // lets one pass at a time use them and must be held until encodeLayers() returns.
    const std::lock_guard lock(m_encoderLock);
    const ComputePool::Limit limit(*m_pool, passThreads());
    const ComputePool::OwnerPin pin(*m_pool);
    EncoderBuffers &b = m_encoderBuffers;
    const std::size_t rows = static_cast<std::size_t>(t) * d;
    b.x.resize(rows);
    b.qkv.resize(3 * rows); // the first convolution's output too: 2t + 1 rows fit in 3t
    // Borrowed from the attention's buffer, as `hidden` is for the unfolding. encodeLayers()
    // overwrites both, which is harmless once the second convolution has left its result in b.x.
    float *conv1 = b.qkv.data();
    convolveFirst(mel.first(static_cast<std::size_t>(context) * bands), 0, context, conv1, b.hidden,
                  b.products);
    convolveSecond({conv1, static_cast<std::size_t>(context) * d}, 0, t, b.x.data(), b.hidden,
                   b.products);
    return encodeLayers(t);
}

// Enters behind the convolutions, for a caller that has run convolveFirst() and convolveSecond()
// itself. The rows are taken as positions 0 to t - 1.
std::vector<float> WhisperModel::encodeConvolved(std::span<const float> convolved) const
{
    const int d = m_dims.dModel;
    const int t = static_cast<int>(convolved.size() / static_cast<std::size_t>(d));
    if (convolved.size() % static_cast<std::size_t>(d) != 0 || t < 1 || t > m_dims.sourcePositions)
        throw std::invalid_argument("convolved rows do not fit the encoder");
    const std::lock_guard lock(m_encoderLock);
    const ComputePool::Limit limit(*m_pool, passThreads());
    const ComputePool::OwnerPin pin(*m_pool);
    // Copied because encodeLayers() adds the positions and the residuals in place.
    m_encoderBuffers.x.assign(convolved.begin(), convolved.end());
    return encodeLayers(t);
}

// Computes rows [first, first + count) of the convolution, with `mel` as the complete input:
// neighbours are taken from it beyond the requested rows, and zeros only beyond its ends. No lock
// is taken, so concurrent calls need their own `unfolded` and `scratch`.
void WhisperModel::convolveFirst(std::span<const float> mel, int first, int count, float *out,
                                 std::vector<float> &unfolded, ProductScratch &scratch) const
{
    const int bands = m_dims.melBins;
    const int frames = static_cast<int>(mel.size() / static_cast<std::size_t>(bands));
    if (first < 0 || count < 1 || first + count > frames)
        throw std::invalid_argument("rows outside the mel frames");
    // Kernel 3, padding 1, as a product of the unfolded input.
    unfolded.resize(std::max(unfolded.size(), static_cast<std::size_t>(count) * bands * 3));
    float *cells = unfolded.data();
    m_pool->parallelFor(
        static_cast<std::size_t>(count),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r)
                for (int c = 0; c < bands; ++c)
                    for (int k = 0; k < 3; ++k) {
                        // Signed, since the first row's left neighbour is frame -1. Row r reads
                        // frames r - 1, r and r + 1.
                        const long src = first + static_cast<long>(r) + k - 1;
                        // Three kernel cells per band, side by side, to match the flattened weight
                        // rows.
                        cells[(r * bands + c) * 3 + k] =
                            src >= 0 && src < frames
                                ? mel[static_cast<std::size_t>(src) * bands + c]
                                : 0.0f;
                    }
        },
        static_cast<std::size_t>(bands) * 3);
    linear(*m_pool, cells, count, m_conv1, m_conv1Bias.data(), out, scratch, Epilogue::gelu);
}

void WhisperModel::convolveSecond(std::span<const float> conv1, int first, int count, float *out,
                                  std::vector<float> &unfolded, ProductScratch &scratch) const
{
    const int d = m_dims.dModel;
    const int frames = static_cast<int>(conv1.size() / static_cast<std::size_t>(d));
    // Two rows in make one row out, rounded down: 7 rows allow 3.
    if (first < 0 || count < 1 || first + count > frames / 2)
        throw std::invalid_argument("rows outside the convolved frames");
    // Kernel 3, stride 2, padding 1.
    unfolded.resize(std::max(unfolded.size(), static_cast<std::size_t>(count) * d * 3));
    float *cells = unfolded.data();
    m_pool->parallelFor(
        static_cast<std::size_t>(count),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r)
                for (int k = 0; k < 3; ++k) {
                    // Row 0 reads rows -1, 0 and 1, row 1 reads 1, 2 and 3.
                    const long src = 2 * (first + static_cast<long>(r)) + k - 1;
                    float *dst = cells + r * d * 3 + k;
                    // The zeros have to be written, because the buffer still holds cells of
                    // earlier passes.
                    if (src < 0 || src >= frames) {
                        for (int c = 0; c < d; ++c)
                            dst[static_cast<std::size_t>(c) * 3] = 0.0f;
                        continue;
                    }
                    const float *row = conv1.data() + static_cast<std::size_t>(src) * d;
                    for (int c = 0; c < d; ++c)
                        dst[static_cast<std::size_t>(c) * 3] = row[c];
                }
        },
        static_cast<std::size_t>(d) * 3);
    linear(*m_pool, cells, count, m_conv2, m_conv2Bias.data(), out, scratch, Epilogue::gelu);
}

std::vector<float> WhisperModel::encodeLayers(int t) const
{
    const int d = m_dims.dModel;
    ComputePool &pool = *m_pool;
    EncoderBuffers &b = m_encoderBuffers;
    const std::size_t rows = static_cast<std::size_t>(t) * d;
    b.x.resize(rows);
    b.normed.resize(rows);
    b.qkv.resize(3 * rows);
    b.mixed.resize(rows);
    b.hidden.resize(std::max(b.hidden.size(), static_cast<std::size_t>(t) * m_dims.encoderFfn));
    float *x = b.x.data();
    // Takes the first t positions of the table, so a short window counts from position 0 like a
    // full one.
    addInPlace(x, m_encoderPositions.data(), rows);

    float *normed = b.normed.data(), *mixed = b.mixed.data(), *hidden = b.hidden.data();
    float *q = b.qkv.data(), *k = q + rows, *v = k + rows;
    // Null for the arithmetic without BF16. The loop below uses it to pick one of two routes with
    // the same results laid out in different forms.
    const Bf16Kernels *bf16 =
        encoderInBf16(m_arithmetic.encoder) ? &bf16KernelsFor(m_arithmetic.encoder) : nullptr;
    std::vector<float> encoded(rows);
    const auto normOf = [](const auto &norm, float *out) {
        return RowNorm{norm.gamma.data(), norm.beta.data(), out};
    };
    // Each block's first norm is taken by the product that ends the block
    // before it, the encoder's last by the last block's.
    if (!m_encoderBlocks.empty())
        layerNorm(pool, x, t, d, m_encoderBlocks.front().selfNorm.gamma.data(),
                  m_encoderBlocks.front().selfNorm.beta.data(), normed);
    for (std::size_t layer = 0; layer < m_encoderBlocks.size(); ++layer) {
        const BlockWeights &block = m_encoderBlocks[layer];
        // After the last layer the next norm is the encoder's own, and it goes straight to the
        // result instead of `normed`.
        const RowNorm next = layer + 1 < m_encoderBlocks.size()
                                 ? normOf(m_encoderBlocks[layer + 1].selfNorm, normed)
                                 : normOf(m_encoderNorm, encoded.data());
        if (bf16) { // the three products share one narrowing of their input
            narrowRows(pool, *bf16, normed, t, d, b.products.narrowed);
            const std::uint16_t *in = b.products.narrowed.data();
            linear(pool, in, t, block.self.q, block.self.qBias.data(), q);
            linear(pool, in, t, block.self.k, nullptr, k);
            linear(pool, in, t, block.self.v, block.self.vBias.data(), v);
            attention(pool, *bf16, q, k, v, t, d, m_dims.encoderHeads, mixed, b.attention);
        } else {
            // Handed over together, so that work on the shared input need not be repeated for each
            // projection.
            const LinearTarget projections[] = {{&block.self.q, block.self.qBias.data(), q},
                                                {&block.self.k, nullptr, k},
                                                {&block.self.v, block.self.vBias.data(), v}};
            linearEach(pool, normed, t, projections, b.products);
            attention(pool, q, k, v, t, d, m_dims.encoderHeads, mixed, b.attention);
        }
        // Adding to the residual and normalizing for fc1 happen in one product call. Writing to
        // `normed` is possible here because the three projections have already consumed it.
        const RowNorm final = normOf(block.finalNorm, normed);
        linear(pool, mixed, t, block.self.out, block.self.outBias.data(), x, b.products,
               Epilogue::addTo, &final);
        if (bf16) { // fc1 leaves its result narrowed for fc2 while it is in cache
            narrowRows(pool, *bf16, normed, t, d, b.products.narrowed);
            // Rounded up to an even length, as the BF16 products read their input in pairs: 5
            // values would take 6 places.
            const int ldHidden = (m_dims.encoderFfn + 1) / 2 * 2;
            b.narrowedHidden.resize(static_cast<std::size_t>(t) * ldHidden);
            linear(pool, b.products.narrowed.data(), t, block.fc1, block.fc1Bias.data(), hidden,
                   Epilogue::gelu, b.narrowedHidden.data());
            linear(pool, b.narrowedHidden.data(), t, block.fc2, block.fc2Bias.data(), x,
                   Epilogue::addTo);
            // This form of linear() takes no norm, so the next one is a separate step on the BF16
            // route.
            layerNorm(pool, x, t, d, next.gamma, next.beta, next.out);
        } else {
            linear(pool, normed, t, block.fc1, block.fc1Bias.data(), hidden, b.products,
                   Epilogue::gelu);
            linear(pool, hidden, t, block.fc2, block.fc2Bias.data(), x, b.products, Epilogue::addTo,
                   &next);
        }
    }
    // Without layers no product has produced the final norm, so it is taken directly from x.
    if (m_encoderBlocks.empty())
        layerNorm(pool, x, t, d, m_encoderNorm.gamma.data(), m_encoderNorm.beta.data(),
                  encoded.data());
    return encoded;
}

WhisperModel::Session::Session(const WhisperModel &model, std::span<const float> encoded,
                               std::vector<std::pair<int, int>> alignmentHeads, Logits logits)
    : m_model(model)
    , m_heads(std::move(alignmentHeads))
    , m_logits(logits)
{
    // Everything here depends on the encoder's output alone, not on tokens, so its cost arises
    // once per window. The encoded rows themselves are not needed afterwards.
    const ModelDimensions &dims = model.m_dims;
    const int d = dims.dModel, heads = dims.decoderHeads;
    const int t = static_cast<int>(encoded.size() / static_cast<std::size_t>(d));
    m_sourceLength = t;
    ComputePool &pool = *model.m_pool;
    // Fixed for the session: the 8-bit values are laid out and scaled by part, so feed() has to
    // use the same count.
    m_crossParts = crossParts(pool.threads(), heads, t);
    std::vector<float> k(encoded.size()), v(encoded.size());
    for (const BlockWeights &block : model.m_decoderBlocks) {
        linear(pool, encoded.data(), t, block.cross.k, nullptr, k.data(), m_scratch);
        linear(pool, encoded.data(), t, block.cross.v, block.cross.vBias.data(), v.data(),
               m_scratch);
        // In 8 bits a product takes rows with a scale each, so keys lie by position and values by
        // channel. The float products take the right-hand matrix with the summed dimension first,
        // so the two orientations are swapped.
        if (model.m_arithmetic.decoder != DecoderWeights::half) {
            m_crossKeys8.push_back(int8Heads(pool, k, t, d, heads, false));
            m_crossValues8.push_back(int8Heads(pool, v, t, d, heads, true, m_crossParts));
        } else {
            m_crossK.push_back(floatHeads(pool, k, t, d, heads, true));
            m_crossV.push_back(floatHeads(pool, v, t, d, heads, false));
        }
        // Allocated for the longest possible text, so the cache never moves or needs a new layout
        // as tokens arrive.
        m_selfK.emplace_back(static_cast<std::size_t>(dims.targetPositions) * d);
        m_selfV.emplace_back(static_cast<std::size_t>(dims.targetPositions) * d);
    }
    // One row per worker, so that tasks running at once do not share scratch. The length covers
    // both uses: self-attention over the tokens and one part of the encoder's positions.
    m_weights.resize(static_cast<std::size_t>(pool.threads()));
    for (auto &row : m_weights)
        row.resize(static_cast<std::size_t>(std::max(t, dims.targetPositions)));
    m_levels.resize(m_weights.size());
    for (auto &levels : m_levels) {
        // Takes a query of d / heads values first and then the weights of one part, so it must fit
        // the longer.
        levels.values.resize(static_cast<std::size_t>(std::max(t, d / heads)));
        levels.widened.resize(levels.values.size());
    }
    // Drops the buffers grown for t rows; feed() usually handles far fewer.
    m_scratch = {};
}

std::vector<float> WhisperModel::Session::feed(std::span<const int> tokens)
{
    const ModelDimensions &dims = m_model.m_dims;
    const int d = dims.dModel, heads = dims.decoderHeads, hd = d / heads;
    const int n = static_cast<int>(tokens.size());
    // Leaves the cache, the alignment and any screened logits as they were.
    if (n == 0)
        return {};
    // Checked before anything is written. m_length is raised only after the last layer, so an
    // exception here or at the token check leaves the session at its old length.
    if (m_length + n > dims.targetPositions)
        throw std::length_error("decoder context is full");
    ComputePool &pool = *m_model.m_pool;
    // Some forty short products, one after another: one region for all.
    const ComputePool::Region region(pool);
    const int sourceLength = m_sourceLength;
    // Applied inside the softmax: 64 channels per head give 0.125.
    const float scale = 1.0f / std::sqrt(static_cast<float>(hd));

    std::vector<float> x(static_cast<std::size_t>(n) * d);
    for (int i = 0; i < n; ++i) {
        if (tokens[i] < 0 || tokens[i] >= dims.vocabSize)
            throw std::out_of_range("token outside the vocabulary");
        float *row = x.data() + static_cast<std::size_t>(i) * d;
        widenHalf(m_model.m_embedTokens.data + static_cast<std::size_t>(tokens[i]) * d, row, d);
        // Positions go on from the cached length, so a token gets the same one whether the text is
        // fed at once or token by token.
        addInPlace(
            row, m_model.m_decoderPositions.data() + static_cast<std::size_t>(m_length + i) * d, d);
    }
    std::vector<float> normed(x.size()), q(x.size()), keys(x.size()), mixed(x.size());
    const int context = dims.targetPositions;
    std::vector<float> hidden(static_cast<std::size_t>(n) * dims.decoderFfn);
    const auto alignmentFor = [&](int layer) {
        std::vector<int> selected;
        for (std::size_t a = 0; a < m_heads.size(); ++a)
            if (m_heads[a].first == layer)
                selected.push_back(static_cast<int>(a));
        return selected;
    };
    // Starts afresh for each call and ends up describing the last token fed.
    m_alignment.assign(m_heads.size() * static_cast<std::size_t>(sourceLength), 0.0f);

    for (std::size_t layer = 0; layer < m_model.m_decoderBlocks.size(); ++layer) {
        const BlockWeights &block = m_model.m_decoderBlocks[layer];
        float *cacheK = m_selfK[layer].data(), *cacheV = m_selfV[layer].data();
        // Causal self-attention over the cache and the new tokens.
        layerNorm(pool, x.data(), n, d, block.selfNorm.gamma.data(), block.selfNorm.beta.data(),
                  normed.data());
        // Values go directly into the cache behind the old ones, since it is laid out by position.
        // Keys take a detour through `keys`, because their cache is laid out by channel.
        const LinearTarget projections[] = {
            {&block.self.q, block.self.qBias.data(), q.data()},
            {&block.self.k, nullptr, keys.data()},
            {&block.self.v, block.self.vBias.data(),
             cacheV + static_cast<std::size_t>(m_length) * d},
        };
        linearEach(pool, normed.data(), n, projections, m_scratch);
        // Transposes the new keys into place. With a context of 448 and 4 cached tokens, channel 2
        // of the first new one goes to 2 * 448 + 4 = 900.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < d; ++c)
                cacheK[static_cast<std::size_t>(c) * context + m_length + i] =
                    keys[static_cast<std::size_t>(i) * d + c];
        const Kernels &kern = pool.kernels();
        const auto nr = static_cast<std::size_t>(kern.panelWidth);
        pool.runTasks(static_cast<std::size_t>(n) * heads, [&](std::size_t job, int worker) {
            float *weights = m_weights[static_cast<std::size_t>(worker)].data();
            // One task per token and head: with 20 heads, job 25 is token 1, head 5.
            const int i = static_cast<int>(job) / heads, h = static_cast<int>(job) % heads;
            // This is the causal mask. The keys of all n tokens are in the cache already, so each
            // row is cut off after its own token.
            const int visible = m_length + i + 1;
            const float *qi = q.data() + static_cast<std::size_t>(i) * d + h * hd;
            // The cache serves as packed input without copying: its rows are `context` apart, and
            // each panel starts nr columns after the one before.
            kern.gemm(1, visible, hd, qi, hd, cacheK + static_cast<std::size_t>(h) * hd * context,
                      context, nr, weights, visible, false);
            // softmaxExp() leaves unnormalized weights and returns their sum. Dividing the hd
            // outputs below is less work than dividing each visible weight.
            const float inv = 1.0f / kern.softmaxExp(weights, visible, scale);
            float *out = mixed.data() + static_cast<std::size_t>(i) * d + h * hd;
            kern.gemm(1, hd, visible, weights, visible, cacheV + h * hd, d, nr, out, hd, false);
            for (int c = 0; c < hd; ++c)
                out[c] *= inv;
        });
        linear(pool, mixed.data(), n, block.self.out, block.self.outBias.data(), x.data(),
               m_scratch, Epilogue::addTo);

        // Cross-attention over the window's encoder output.
        layerNorm(pool, x.data(), n, d, block.crossNorm.gamma.data(), block.crossNorm.beta.data(),
                  normed.data());
        linear(pool, normed.data(), n, block.cross.q, block.cross.qBias.data(), q.data(),
               m_scratch);
        const std::vector<int> captured = alignmentFor(static_cast<int>(layer));
        const bool int8Cross = !m_crossKeys8.empty();
        // Each head's positions in parts, so that the tasks share out evenly
        // over the threads; a part's softmax is relative to its own largest
        // score, and the parts are joined below.
        const int parts = m_crossParts;
        // The same division as in byHead(), on which the offsets into the 8-bit values rest.
        const auto partBegin = [&](int part) { return sourceLength * part / parts; };
        const std::size_t partials = static_cast<std::size_t>(n) * heads * parts;
        std::vector<float> partPeak(partials), partSum(partials), partOut(partials * hd);
        pool.runTasks(partials, [&](std::size_t job, int worker) {
            // The part runs fastest. With 2 parts and 20 heads, job 43 is part 1 of head 1 for
            // token 1.
            const int part = static_cast<int>(job % parts);
            const int i = static_cast<int>(job / parts) / heads;
            const int h = static_cast<int>(job / parts) % heads;
            const int first = partBegin(part), length = partBegin(part + 1) - first;
            const std::size_t headOffset = static_cast<std::size_t>(h) * hd * sourceLength;
            float *weights = m_weights[static_cast<std::size_t>(worker)].data();
            const float *qi = q.data() + static_cast<std::size_t>(i) * d + h * hd;
            float *out = partOut.data() + job * hd;
            // Valid for keys by position and for values by part alike: the parts before this one
            // fill `first` * hd values in either layout.
            const std::size_t partOffset = headOffset + static_cast<std::size_t>(first) * hd;
            if (int8Cross) {
                const Int8Rows &keys = m_crossKeys8[layer], &values = m_crossValues8[layer];
                Levels &levels = m_levels[static_cast<std::size_t>(worker)];
                std::int16_t *q16 = levels.values.data();
                float *widened = levels.widened.data();
                const float qScale = toLevels(qi, hd, q16, widened);
                const std::size_t firstRow = static_cast<std::size_t>(h) * sourceLength + first;
                kern.matvecInt8(q16, widened, hd, keys.values.data() + partOffset,
                                keys.scales.data() + firstRow, qScale, 0, length, weights);
                // Has to be read before softmaxExp() replaces the scores. crossParts() never makes
                // more parts than positions, so there is a largest one to find.
                partPeak[job] = *std::max_element(weights, weights + length);
                partSum[job] = kern.softmaxExp(weights, length, scale);
                // Reuses the levels of the query, which the score product has finished with.
                const float wScale = toLevels(weights, length, q16, widened);
                // Each part has hd scales of its own, one per channel.
                const std::size_t valueRows = (static_cast<std::size_t>(h) * parts + part) * hd;
                kern.matvecInt8(q16, widened, length, values.values.data() + partOffset,
                                values.scales.data() + valueRows, wScale, 0, hd, out);
            } else {
                // The float keys are stored by channel with all positions in a row, so a part
                // begins `first` columns in and keeps the full row stride.
                const float *keys = m_crossK[layer].data() + headOffset + first;
                const float *values = m_crossV[layer].data() + partOffset;
                kern.gemm(1, length, hd, qi, hd, keys, sourceLength, nr, weights, length, false);
                partPeak[job] = *std::max_element(weights, weights + length);
                partSum[job] = kern.softmaxExp(weights, length, scale);
                kern.gemm(1, hd, length, weights, length, values, hd, nr, out, hd, false);
            }
            // These weights are still relative to their part's own peak. The join below brings
            // them to a common scale.
            if (i == n - 1)
                for (const int a : captured)
                    if (m_heads[static_cast<std::size_t>(a)].second == h)
                        std::copy(weights, weights + length,
                                  m_alignment.data() +
                                      static_cast<std::ptrdiff_t>(a) * sourceLength + first);
        });
        std::vector<float> factors(static_cast<std::size_t>(parts));
        for (int i = 0; i < n; ++i)
            for (int h = 0; h < heads; ++h) {
                const std::size_t base = (static_cast<std::size_t>(i) * heads + h) * parts;
                // Shifting all parts to the head's highest score keeps the exponents at zero or
                // below, so they cannot overflow.
                const float peak =
                    *std::max_element(partPeak.begin() + base, partPeak.begin() + base + parts);
                float total = 0;
                for (int p = 0; p < parts; ++p) {
                    // With scale 0.125, peaks 8 and 0 and sums 2 and 3, the factors are 1 and
                    // 0.368 and the total is 3.104. Divided by it they become 0.322 and 0.119, and
                    // the weights of both parts add up to 1, as in one softmax over all positions.
                    factors[p] = std::exp(scale * (partPeak[base + p] - peak));
                    total += factors[p] * partSum[base + p];
                }
                for (float &factor : factors)
                    factor /= total;
                float *out = mixed.data() + static_cast<std::size_t>(i) * d + h * hd;
                std::fill(out, out + hd, 0.0f);
                // Each partial output was formed with unnormalized weights, so the factor both
                // rescales and normalizes it.
                for (int p = 0; p < parts; ++p)
                    for (int c = 0; c < hd; ++c)
                        out[c] += factors[p] * partOut[(base + p) * hd + c];
                // The same factors turn the captured weights into shares of one distribution over
                // the window.
                if (i == n - 1)
                    for (const int a : captured)
                        if (m_heads[static_cast<std::size_t>(a)].second == h)
                            for (int p = 0; p < parts; ++p) {
                                float *row = m_alignment.data() +
                                             static_cast<std::ptrdiff_t>(a) * sourceLength;
                                for (int j = partBegin(p); j < partBegin(p + 1); ++j)
                                    row[j] *= factors[p];
                            }
            }
        linear(pool, mixed.data(), n, block.cross.out, block.cross.outBias.data(), x.data(),
               m_scratch, Epilogue::addTo);

        layerNorm(pool, x.data(), n, d, block.finalNorm.gamma.data(), block.finalNorm.beta.data(),
                  normed.data());
        linear(pool, normed.data(), n, block.fc1, block.fc1Bias.data(), hidden.data(), m_scratch,
               Epilogue::gelu);
        linear(pool, hidden.data(), n, block.fc2, block.fc2Bias.data(), x.data(), m_scratch,
               Epilogue::addTo);
    }
    // Raised after the loop because each layer places its keys and values by the old length.
    m_length += n;
    layerNorm(pool, x.data(), n, d, m_model.m_decoderNorm.gamma.data(),
              m_model.m_decoderNorm.beta.data(), normed.data());
    std::vector<float> logits;
    // Screening covers a single token; several tokens at once, such as a prompt, get complete
    // logits for each.
    if (m_logits == Logits::screened && n == 1) {
        m_screened.start(pool, *m_model.m_screen, normed.data(), logits);
        return logits;
    }
    // Discards the state of an earlier screened call, so that refine() does not apply it to these
    // logits.
    m_screened.clear();
    logits.resize(static_cast<std::size_t>(n) * dims.vocabSize);
    // No bias, and the same matrix as the token lookup: one row of vocabSize logits per token fed.
    linear(pool, normed.data(), n, m_model.m_embedTokens, nullptr, logits.data(),
           m_scratch.halfPanels);
    return logits;
}

// Meant for the logits of the latest feed(), since m_screened holds the state of that call and a
// later one replaces or clears it.
void WhisperModel::Session::refine(std::vector<float> &logits)
{
    const ComputePool::Region region(m_model.pool());
    m_screened.refine(m_model.pool(), logits);
}

} // namespace Whisper
