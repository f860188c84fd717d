/*
 * Multiplies rows of input by a weight matrix through oneDNN's matmul, adds an optional bias and
 * applies an Epilogue. prepare runs first and settles the form of the weights: half floats widened
 * again at each call, or bf16 or 8-bit levels packed once in a layout oneDNN picks. Each product
 * is described as a Shape and handed to run, which fetches or builds the matching primitive in
 * Plans and executes it. The engine and the plans are shared by the whole process, while the float
 * overload's working buffers come from the caller's OneDnnScratch.
 */
#include "Transcription/Whisper/OneDnnProducts.h"

#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>

#include <omp.h>
#include <oneapi/dnnl/dnnl.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace Whisper {
namespace {

using dnnl::memory;
using DataType = memory::data_type;

// oneDNN's dispatch can only be capped before its first primitive: the
// engine is made once, after the cap.
const dnnl::engine &cpuEngine()
{
    static const dnnl::engine engine = [] {
        const Isa best = bestIsa();
        if (best < Isa::avx512)
            dnnl::set_max_cpu_isa(best == Isa::avx2 ? dnnl::cpu_isa::avx2 : dnnl::cpu_isa::sse41);
        return dnnl::engine(dnnl::engine::kind::cpu, 0);
    }();
    return engine;
}

Error failed(const dnnl::error &error)
{
    return Error(
        QCoreApplication::translate("Whisper", "Obliczenia silnika mowy nie powiodły się."),
        std::string("oneDNN: ") + error.what());
}

// oneDNN's threads are OpenMP's: as many as the pool runs on now, on this thread.
void useThreadsOf(const ComputePool &pool)
{
    if (omp_get_max_threads() != pool.activeThreads())
        omp_set_num_threads(pool.activeThreads());
}

memory::dims dims(int a, int b)
{
    return {static_cast<memory::dim>(a), static_cast<memory::dim>(b)};
}

// Row-major [rows x cols] with rows `ld` apart.
memory::desc rowMajor(int rows, int cols, int ld, DataType type)
{
    return memory::desc(dims(rows, cols), type, dims(ld, 1));
}

// The weights as matmul's right-hand side [cols x rows]: our rows are its
// columns.
memory::desc plainWeights(int rows, int cols, DataType type)
{
    // Strides of 1 and cols put element (c, r) at c + r * cols, where row r already keeps its
    // column c: with 3 columns, (2, 1) is entry 5. Nothing is moved.
    return memory::desc(dims(cols, rows), type, dims(1, cols));
}

// What tells one primitive from another: n rows of k inputs, ldx apart, give n rows of out
// results, ldy apart. Callers fill it by position, so the order of the fields matters, and a new
// field also belongs in operator==, or calls that differ in it would share a plan.
struct Shape
{
    int n, out, k, ldx, ldy;
    DataType source, result;
    Epilogue epilogue;
    bool bias;
    memory::desc weights;

    bool operator==(const Shape &o) const
    {
        return n == o.n && out == o.out && k == o.k && ldx == o.ldx && ldy == o.ldy &&
               source == o.source && result == o.result && epilogue == o.epilogue &&
               bias == o.bias && weights == o.weights;
    }
};

struct Plan
{
    Shape shape;
    dnnl::matmul product;
    // The layout the product reads its weights in; when it is not the one
    // they are kept in, they are reordered for each call.
    memory::desc wanted;
};

// Post-ops act on the product with its bias already added. The sum adds that to what the
// destination holds, and with neither post-op the result is stored plain.
dnnl::primitive_attr attributesFor(Epilogue epilogue)
{
    dnnl::post_ops ops;
    if (epilogue == Epilogue::gelu)
        ops.append_eltwise(1.0f, dnnl::algorithm::eltwise_gelu_erf, 0.0f, 0.0f);
    if (epilogue == Epilogue::addTo)
        ops.append_sum(1.0f);
    dnnl::primitive_attr attributes;
    attributes.set_post_ops(ops);
    return attributes;
}

// Weights described with format_tag::any leave the layout to oneDNN, which weights_desc() of the
// result then reveals.
dnnl::matmul::primitive_desc planFor(const Shape &s, const memory::desc &weights)
{
    const memory::desc source = rowMajor(s.n, s.k, s.ldx, s.source);
    const memory::desc result = rowMajor(s.n, s.out, s.ldy, s.result);
    const dnnl::matmul::desc desc =
        s.bias ? dnnl::matmul::desc(
                     source, weights,
                     memory::desc(dims(1, s.out), DataType::f32, memory::format_tag::ab), result)
               : dnnl::matmul::desc(source, weights, result);
    return dnnl::matmul::primitive_desc(desc, attributesFor(s.epilogue), cpuEngine());
}

// The primitives of the process, one per shape: a handful for the encoder.
class Plans
{
public:
    const Plan &get(const Shape &shape)
    {
        // The lock is held while a primitive is built, so two threads asking for the same shape
        // end up with one plan.
        const std::lock_guard lock(m_mutex);
        for (const auto &plan : m_plans)
            if (plan->shape == shape)
                return *plan;
        dnnl::matmul::primitive_desc desc;
        memory::desc wanted = shape.weights;
        try {
            desc = planFor(shape, shape.weights);
        } catch (const dnnl::error &) {
            // No kernel reads that layout for this shape: the one it asks for.
            desc = planFor(shape, memory::desc(shape.weights.dims(), shape.weights.data_type(),
                                               memory::format_tag::any));
            wanted = desc.weights_desc();
        }
        // Plans are held by pointer and never removed, so the returned reference stays valid after
        // the lock is released and the vector grows.
        m_plans.push_back(std::make_unique<Plan>(Plan{shape, dnnl::matmul(desc), wanted}));
        return *m_plans.back();
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Plan>> m_plans;
};

Plans &plans()
{
    static Plans all;
    return all;
}

// `weights` must be laid out as shape.weights says, and `bias` must be null exactly when
// shape.bias is false, as the primitive was built for one case or the other. Returns only when the
// result is in y.
void run(ComputePool &pool, const Shape &shape, const memory &weights, const void *x,
         const float *bias, void *y)
{
    const dnnl::engine &engine = cpuEngine();
    useThreadsOf(pool);
    const Plan &plan = plans().get(shape);
    dnnl::stream stream(engine);
    // Copying a dnnl::memory shares its buffer; only a plan that wants another layout gets a new
    // one, filled by the reorder.
    memory read = weights;
    if (plan.wanted != shape.weights) {
        read = memory(plan.wanted, engine);
        dnnl::reorder(weights, read).execute(stream, const_cast<memory &>(weights), read);
    }
    const memory source(rowMajor(shape.n, shape.k, shape.ldx, shape.source), engine,
                        const_cast<void *>(x));
    const memory result(rowMajor(shape.n, shape.out, shape.ldy, shape.result), engine, y);
    std::unordered_map<int, memory> arguments{
        {DNNL_ARG_SRC, source}, {DNNL_ARG_WEIGHTS, read}, {DNNL_ARG_DST, result}};
    if (bias)
        arguments.emplace(DNNL_ARG_BIAS, memory(memory::desc(dims(1, shape.out), DataType::f32,
                                                             memory::format_tag::ab),
                                                engine, const_cast<float *>(bias)));
    plan.product.execute(stream, arguments);
    stream.wait();
}

// The whole F16 matrix widened into `dst`, rows shared out over the pool.
void widenAll(ComputePool &pool, const HalfMatrix &w, std::vector<float> &dst)
{
    dst.resize(static_cast<std::size_t>(w.rows) * w.cols);
    pool.parallelFor(
        static_cast<std::size_t>(w.rows),
        [&](std::size_t b, std::size_t e) {
            pool.kernels().widenHalf(w.data + b * w.cols, dst.data() + b * w.cols,
                                     (e - b) * w.cols);
        },
        static_cast<std::size_t>(w.cols));
}

// The layout oneDNN asks for the weights of products of `typicalRows` rows
// in these types.
memory::desc packedLayout(const HalfMatrix &w, int typicalRows, DataType source, DataType result,
                          DataType weights)
{
    // Rows are taken as dense, without bias or epilogue. A later call may differ in these; when
    // its primitive cannot read this layout, Plans::get falls back and run reorders the weights on
    // each call.
    const Shape typical{std::max(1, typicalRows),
                        w.rows,
                        w.cols,
                        w.cols,
                        w.rows,
                        source,
                        result,
                        Epilogue::store,
                        false,
                        memory::desc(dims(w.cols, w.rows), weights, memory::format_tag::any)};
    return planFor(typical, typical.weights).weights_desc();
}

// The weights, given row by row in `plainType`, reordered into `layout`.
memory reorderedWeights(const memory::desc &layout, const HalfMatrix &w, DataType plainType,
                        void *plain)
{
    const dnnl::engine &engine = cpuEngine();
    // Wraps the caller's buffer without copying it, so `plain` has to live until the wait below;
    // `packed` owns its memory. The reorder converts the type as well, which is how widened floats
    // become bf16.
    memory source(plainWeights(w.rows, w.cols, plainType), engine, plain);
    memory packed(layout, engine);
    dnnl::stream stream(engine);
    dnnl::reorder(source, packed).execute(stream, source, packed);
    stream.wait();
    return packed;
}

// The input's levels: 0 .. int8InputLevels - 1, so that two products of a level
// and a weight (at most 127 in magnitude) add up within 16 bits.
constexpr int int8InputLevels = 128;
// Symmetric, with -128 left out: two products then reach at most 2 * 127 * 127 = 32258, under the
// 16-bit limit of 32767.
constexpr float weightLevels = 127.0f;

// One weight row to integers of at most 127 in magnitude; returns their
// scale (NaN for a row holding inf or NaN, whose levels are then zero) and
// leaves the sum of the levels in `sum`.
float quantizeWeightRow(const float *w, int cols, std::int8_t *q, std::int32_t &sum)
{
    float largest = 0;
    bool finite = true;
    for (int c = 0; c < cols; ++c) {
        largest = std::max(largest, std::fabs(w[c]));
        finite = finite && std::isfinite(w[c]);
    }
    sum = 0;
    if (!finite) {
        std::fill(q, q + cols, std::int8_t(0));
        return std::numeric_limits<float>::quiet_NaN();
    }
    // Weights 0.5 and -1.27 get scale 0.01, levels 50 and -127 and sum -77. A row of zeros gets
    // scale 0 and levels 0 without a division by zero.
    const float scale = largest / weightLevels, inverse = scale > 0 ? 1.0f / scale : 0.0f;
    for (int c = 0; c < cols; ++c) {
        const long level = std::lrint(w[c] * inverse);
        q[c] = static_cast<std::int8_t>(std::clamp(level, -127L, 127L));
        sum += q[c];
    }
    return scale;
}

// One input row to levels from its least value (or zero) to its largest (or
// zero): x ~ scale * (level - zero). A row holding inf or NaN gets a NaN
// scale.
void quantizeInputRow(const float *x, int cols, std::uint8_t *levels, float &scale,
                      std::int32_t &zero)
{
    // Starting both at 0 keeps zero inside the range, so `zero` is a valid level and an input of 0
    // comes back as exactly 0.
    float low = 0, high = 0;
    bool finite = true;
    for (int c = 0; c < cols; ++c) {
        low = std::min(low, x[c]);
        high = std::max(high, x[c]);
        finite = finite && std::isfinite(x[c]);
    }
    scale = (high - low) / (int8InputLevels - 1);
    // A row of zeros ends here with scale 0, so its product is 0; a NaN scale carries through to
    // the whole output row.
    if (!finite || !(scale > 0)) {
        std::fill(levels, levels + cols, std::uint8_t(0));
        zero = 0;
        scale = finite ? 0.0f : std::numeric_limits<float>::quiet_NaN();
        return;
    }
    const float inverse = 1.0f / scale;
    zero = std::clamp(static_cast<int>(std::lrint(-low * inverse)), 0, int8InputLevels - 1);
    // The cast truncates, and adding one half first makes it round. For inputs from -1 to 1.54 the
    // scale is 0.02 and zero is 50: 0.5 becomes 25 + 50.5, level 75, and reads back as 0.02 * (75
    // - 50) = 0.5.
    const float offset = static_cast<float>(zero) + 0.5f;
    for (int c = 0; c < cols; ++c) {
        const int level = static_cast<int>(std::max(x[c] * inverse + offset, 0.0f));
        levels[c] = static_cast<std::uint8_t>(std::min(level, int8InputLevels - 1));
    }
}

} // namespace

struct OneDnnMatrix::Packed
{
    memory weights;
    // 8-bit: per weight row, its scale and the sum of its levels.
    std::vector<float> scales;
    std::vector<std::int32_t> sums;
};

OneDnnMatrix OneDnnMatrix::prepare(ComputePool &pool, const HalfMatrix &w, Type type,
                                   int typicalRows, const float *columnScales)
{
    OneDnnMatrix m;
    m.m_type = type;
    m.m_half = w;
    // Type::f32 keeps just the half matrix, which each multiply reads again, so its data must stay
    // valid while the result is in use.
    if (type == Type::f32)
        return m;
    if (type == Type::int8)
        return prepareInt8(pool, w, typicalRows, columnScales);
    try {
        useThreadsOf(pool);
        const memory::desc layout =
            packedLayout(w, typicalRows, DataType::bf16, DataType::f32, DataType::bf16);
        std::vector<float> widened;
        widenAll(pool, w, widened);
        m.m_packed = std::make_shared<Packed>(
            Packed{reorderedWeights(layout, w, DataType::f32, widened.data()), {}, {}});
    } catch (const dnnl::error &error) {
        throw failed(error);
    }
    return m;
}

OneDnnMatrix OneDnnMatrix::prepareInt8(ComputePool &pool, const HalfMatrix &w, int typicalRows,
                                       const float *columnScales)
{
    OneDnnMatrix m;
    m.m_type = Type::int8;
    m.m_half = w;
    try {
        useThreadsOf(pool);
        const memory::desc layout =
            packedLayout(w, typicalRows, DataType::u8, DataType::s32, DataType::s8);
        std::vector<float> widened;
        widenAll(pool, w, widened);
        // Scales column c of each row before the levels are chosen. multiplyInt8 does not undo
        // this, so x must come with its columns divided by the same factors for the product to
        // stay the same.
        if (columnScales)
            for (std::size_t i = 0; i < widened.size(); ++i)
                widened[i] *= columnScales[i % static_cast<std::size_t>(w.cols)];
        auto packed = std::make_shared<Packed>();
        packed->scales.resize(static_cast<std::size_t>(w.rows));
        packed->sums.resize(static_cast<std::size_t>(w.rows));
        std::vector<std::int8_t> levels(widened.size());
        pool.parallelFor(
            static_cast<std::size_t>(w.rows),
            [&](std::size_t b, std::size_t e) {
                for (std::size_t r = b; r < e; ++r)
                    packed->scales[r] =
                        quantizeWeightRow(widened.data() + r * w.cols, w.cols,
                                          levels.data() + r * w.cols, packed->sums[r]);
            },
            static_cast<std::size_t>(w.cols) * 4);
        packed->weights = reorderedWeights(layout, w, DataType::s8, levels.data());
        m.m_packed = std::move(packed);
    } catch (const dnnl::error &error) {
        throw failed(error);
    }
    return m;
}

// Since x is about scale * (level - zero), the integer sums hold an extra zero * weightSums, which
// is taken off before both scales turn them back to float. With input level 75, zero 50, scale
// 0.02 and weight level 100, scale 0.01: 7500 - 50 * 100 = 2500, times 0.0002 is 0.5. The scratch
// buffers are overwritten, so calls running at once need one each.
void OneDnnMatrix::multiplyInt8(ComputePool &pool, const float *x, int n, const float *bias,
                                float *y, Epilogue epilogue, OneDnnScratch &scratch) const
{
    const int out = rows(), in = cols();
    const auto count = static_cast<std::size_t>(n);
    scratch.levels.resize(count * in);
    scratch.rowScales.resize(count);
    scratch.rowZeros.resize(count);
    scratch.sums.resize(count * out);
    pool.parallelFor(
        count,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i)
                quantizeInputRow(x + i * in, in, scratch.levels.data() + i * in,
                                 scratch.rowScales[i], scratch.rowZeros[i]);
        },
        static_cast<std::size_t>(in) * 2);
    try {
        // Bias and epilogue are held back, as they belong to the float values and not to these
        // sums.
        run(pool,
            {n, out, in, in, out, DataType::u8, DataType::s32, Epilogue::store, false,
             m_packed->weights.get_desc()},
            m_packed->weights, scratch.levels.data(), nullptr, scratch.sums.data());
    } catch (const dnnl::error &error) {
        throw failed(error);
    }
    const float *weightScales = m_packed->scales.data();
    const std::int32_t *weightSums = m_packed->sums.data();
    const Kernels &k = pool.kernels();
    pool.parallelFor(
        count,
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) {
                const std::int32_t *sums = scratch.sums.data() + i * out;
                const float scale = scratch.rowScales[i];
                const std::int32_t zero = scratch.rowZeros[i];
                float *row = y + i * out;
                for (int o = 0; o < out; ++o) {
                    // The difference is at most 127 * 127 per input column in magnitude, so it
                    // fits 32 bits up to 133144 columns. A NaN scale makes the value NaN even when
                    // the sums are 0.
                    const float value = static_cast<float>(sums[o] - zero * weightSums[o]) *
                                            (scale * weightScales[o]) +
                                        (bias ? bias[o] : 0.0f);
                    row[o] = epilogue == Epilogue::addTo ? row[o] + value : value;
                }
                if (epilogue == Epilogue::gelu)
                    k.gelu(row, static_cast<std::size_t>(out));
            }
        },
        static_cast<std::size_t>(out) * 2);
}

void OneDnnMatrix::multiply(ComputePool &pool, const float *x, int n, const float *bias, float *y,
                            Epilogue epilogue, OneDnnScratch &scratch) const
{
    if (n <= 0 || rows() <= 0)
        return;
    if (m_type == Type::int8) {
        multiplyInt8(pool, x, n, bias, y, epilogue, scratch);
        return;
    }
    const HalfMatrix &w = m_half;
    // The whole matrix is widened on each call, for bf16 matrices too when x is float. x and y are
    // dense, with cols() and rows() entries per row.
    widenAll(pool, w, scratch.widened);
    try {
        const memory::desc layout = plainWeights(w.rows, w.cols, DataType::f32);
        const memory weights(layout, cpuEngine(), scratch.widened.data());
        run(pool,
            {n, w.rows, w.cols, w.cols, w.rows, DataType::f32, DataType::f32, epilogue,
             bias != nullptr, layout},
            weights, x, bias, y);
    } catch (const dnnl::error &error) {
        throw failed(error);
    }
}

// Needs a matrix prepared as bf16, because m_packed is used directly and Type::f32 leaves it
// empty. With narrowedY the result goes there as bf16 and y is left alone.
void OneDnnMatrix::multiply(ComputePool &pool, const std::uint16_t *x, int ldx, int n,
                            const float *bias, float *y, Epilogue epilogue,
                            std::uint16_t *narrowedY) const
{
    if (n <= 0 || rows() <= 0)
        return;
    // Rounds the row distance up to even: 5 outputs lie 6 apart, 4 lie 4 apart. narrowedY thus
    // needs n * ldNarrowed entries.
    const int out = rows(), ldNarrowed = 2 * ((out + 1) / 2);
    try {
        run(pool,
            {n, out, cols(), ldx, narrowedY ? ldNarrowed : out, DataType::bf16,
             narrowedY ? DataType::bf16 : DataType::f32, epilogue, bias != nullptr,
             m_packed->weights.get_desc()},
            m_packed->weights, x, bias, narrowedY ? static_cast<void *>(narrowedY) : y);
    } catch (const dnnl::error &error) {
        throw failed(error);
    }
    // The product does not write the spare entry after an odd row, which would otherwise keep its
    // old content.
    if (narrowedY && ldNarrowed != out)
        for (int i = 0; i < n; ++i)
            narrowedY[static_cast<std::size_t>(i) * ldNarrowed + out] = 0;
}

const char *oneDnnIsa()
{
    // Makes the engine first, so that the cap is set before oneDNN is asked for its instruction
    // set.
    cpuEngine();
    using dnnl::cpu_isa;
    static constexpr std::pair<cpu_isa, const char *> names[] = {
        {cpu_isa::sse41, "sse41"},
        {cpu_isa::avx, "avx"},
        {cpu_isa::avx2, "avx2"},
        {cpu_isa::avx2_vnni, "avx2_vnni"},
        {cpu_isa::avx512_core, "avx512_core"},
        {cpu_isa::avx512_core_vnni, "avx512_core_vnni"},
        {cpu_isa::avx512_core_bf16, "avx512_core_bf16"},
        {cpu_isa::avx512_core_amx, "avx512_core_amx"},
    };
    const cpu_isa effective = dnnl::get_effective_cpu_isa();
    for (const auto &[isa, name] : names)
        if (isa == effective)
            return name;
    return "other";
}

} // namespace Whisper
