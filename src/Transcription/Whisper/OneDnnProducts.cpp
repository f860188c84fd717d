#include "Transcription/Whisper/OneDnnProducts.h"

#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>

#include <omp.h>
#include <oneapi/dnnl/dnnl.hpp>

#include <algorithm>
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

// oneDNN's threads are OpenMP's: as many as the pool has, on this thread.
void useThreadsOf(const ComputePool &pool)
{
    if (omp_get_max_threads() != pool.threads())
        omp_set_num_threads(pool.threads());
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
    return memory::desc(dims(cols, rows), type, dims(1, cols));
}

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

void run(ComputePool &pool, const Shape &shape, const memory &weights, const void *x,
         const float *bias, void *y)
{
    const dnnl::engine &engine = cpuEngine();
    useThreadsOf(pool);
    const Plan &plan = plans().get(shape);
    dnnl::stream stream(engine);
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

} // namespace

struct OneDnnMatrix::Packed
{
    memory weights;
};

OneDnnMatrix OneDnnMatrix::prepare(ComputePool &pool, const HalfMatrix &w, Type type,
                                   int typicalRows)
{
    OneDnnMatrix m;
    m.m_type = type;
    m.m_half = w;
    if (type == Type::f32)
        return m;
    try {
        const dnnl::engine &engine = cpuEngine();
        useThreadsOf(pool);
        const int n = std::max(1, typicalRows);
        const Shape typical{
            n,
            w.rows,
            w.cols,
            w.cols,
            w.rows,
            DataType::bf16,
            DataType::f32,
            Epilogue::store,
            false,
            memory::desc(dims(w.cols, w.rows), DataType::bf16, memory::format_tag::any)};
        const memory::desc layout = planFor(typical, typical.weights).weights_desc();
        std::vector<float> widened;
        widenAll(pool, w, widened);
        memory source(plainWeights(w.rows, w.cols, DataType::f32), engine, widened.data());
        auto packed = std::make_shared<Packed>(Packed{memory(layout, engine)});
        dnnl::stream stream(engine);
        dnnl::reorder(source, packed->weights).execute(stream, source, packed->weights);
        stream.wait();
        m.m_packed = std::move(packed);
    } catch (const dnnl::error &error) {
        throw failed(error);
    }
    return m;
}

void OneDnnMatrix::multiply(ComputePool &pool, const float *x, int n, const float *bias, float *y,
                            Epilogue epilogue, std::vector<float> &scratch) const
{
    if (n <= 0 || rows() <= 0)
        return;
    const HalfMatrix &w = m_half;
    widenAll(pool, w, scratch);
    try {
        const memory::desc layout = plainWeights(w.rows, w.cols, DataType::f32);
        const memory weights(layout, cpuEngine(), scratch.data());
        run(pool,
            {n, w.rows, w.cols, w.cols, w.rows, DataType::f32, DataType::f32, epilogue,
             bias != nullptr, layout},
            weights, x, bias, y);
    } catch (const dnnl::error &error) {
        throw failed(error);
    }
}

void OneDnnMatrix::multiply(ComputePool &pool, const std::uint16_t *x, int ldx, int n,
                            const float *bias, float *y, Epilogue epilogue,
                            std::uint16_t *narrowedY) const
{
    if (n <= 0 || rows() <= 0)
        return;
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
    if (narrowedY && ldNarrowed != out)
        for (int i = 0; i < n; ++i)
            narrowedY[static_cast<std::size_t>(i) * ldNarrowed + out] = 0;
}

const char *oneDnnIsa()
{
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
