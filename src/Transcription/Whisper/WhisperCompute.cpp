#include "Transcription/Whisper/WhisperCompute.h"

#include <cblas.h>
#include <pthread.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <span>

namespace Whisper {
namespace {

using Clock = std::chrono::steady_clock;
// Long enough to bridge the gaps between the regions of one decoder step,
// short enough not to hold cores through the decoding logic between steps.
constexpr auto spinTime = std::chrono::microseconds(200);

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// The matrix library's own thread count, read before the pool takes over.
int defaultThreads()
{
    static const int initial = [] {
        const int blas = openblas_get_num_threads();
        return blas > 0 ? blas
                        : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return initial;
}

constexpr std::size_t matrixVectorSharing = 1 << 16; // multiply-adds worth sharing
// At most 12 MB of panels at a time, in blocks of equal size: packed, they
// stay in L3 for the tasks that read them, not a round trip through memory.
constexpr std::size_t panelBlockBytes = std::size_t(12) << 20;
// The deepest product whose tiles are wide.
constexpr int wideTileDepth = 2048;
// The output of a tiled product split into tiles of whole steps: near the
// shape's sizes, the grid whose slowest thread has the least to do when all
// run, as a thread that got one tile more than the others would hold all of
// them up.
struct TileGrid
{
    int rowTiles = 1, columnTiles = 1;
    int rowUnits = 1, columnUnits = 1; // steps the tiles split
    TileShape shape;

    Tile tile(std::size_t index, int rows, int columns) const
    {
        // Neighbouring tiles share their columns.
        const int ct = static_cast<int>(index) / rowTiles, rt = static_cast<int>(index) % rowTiles;
        Tile t;
        t.row = first(rowUnits, rowTiles, rt) * shape.rowStep;
        t.rows = std::min(first(rowUnits, rowTiles, rt + 1) * shape.rowStep, rows) - t.row;
        t.column = first(columnUnits, columnTiles, ct) * shape.columnStep;
        t.columns = std::min(first(columnUnits, columnTiles, ct + 1) * shape.columnStep, columns) -
                    t.column;
        return t;
    }

private:
    static int first(int units, int tiles, int tile)
    {
        return static_cast<int>(static_cast<long>(units) * tile / tiles);
    }
};

TileGrid tileGrid(int rows, int columns, const TileShape &shape, int threads)
{
    TileGrid grid;
    grid.shape = shape;
    grid.rowUnits = (rows + shape.rowStep - 1) / shape.rowStep;
    grid.columnUnits = (columns + shape.columnStep - 1) / shape.columnStep;
    const int nearRows = std::max(1, (rows + shape.rows - 1) / shape.rows);
    const int nearColumns = std::max(1, (columns + shape.columns - 1) / shape.columns);
    long best = -1;
    for (int r = std::max(1, nearRows * 3 / 4); r <= std::min(grid.rowUnits, 2 * nearRows); ++r)
        for (int c = std::min(nearColumns, grid.columnUnits);
             c <= std::min(grid.columnUnits, 2 * nearColumns); ++c) {
            const long rounds = (static_cast<long>(r) * c + threads - 1) / threads;
            const long span =
                rounds * ((grid.rowUnits + r - 1) / r) * ((grid.columnUnits + c - 1) / c);
            if (best < 0 || span < best ||
                (span == best && r * c < grid.rowTiles * grid.columnTiles)) {
                best = span;
                grid.rowTiles = r;
                grid.columnTiles = c;
            }
        }
    return grid;
}

void matrixVector(ComputePool &pool, const float *x, int n, const HalfMatrix &w, const float *bias,
                  float *y, Epilogue epilogue)
{
    const Kernels &k = pool.kernels();
    const int out = w.rows, in = w.cols;
    const auto rows = [&](int begin, int end) {
        k.matvecHalf(x, n, in, w.data, begin, end, y, out, epilogue == Epilogue::addTo);
        finishRows(y, out, n, begin, end, bias, epilogue, k);
    };
    if (static_cast<std::size_t>(out) * in * n < matrixVectorSharing) {
        rows(0, out);
        return;
    }
    forRowChunks(pool, out, rows);
}

} // namespace

void finishRows(float *y, int ldy, int n, int begin, int end, const float *bias, Epilogue epilogue,
                const Kernels &k)
{
    for (int i = 0; i < n; ++i) {
        float *row = y + static_cast<std::size_t>(i) * ldy + begin;
        if (bias)
            k.add(row, bias + begin, static_cast<std::size_t>(end - begin));
        if (epilogue == Epilogue::gelu)
            k.gelu(row, static_cast<std::size_t>(end - begin));
    }
}

namespace {

// One product of a blocked run: its matrix's panels, which `pack(first,
// end, dst)` fills, and its output.
template<class Element>
struct PanelProduct
{
    int out = 0; // rows of its matrix, columns of y
    std::function<void(int first, int end, Element *dst)> pack;
    const float *bias = nullptr;
    float *y = nullptr;
    Epilogue epilogue = Epilogue::store;
};

// The blocked products of x by matrices of its width, over their panels
// side by side that `gemm` multiplies by, a block of panels at a time:
// one parallel region for them all, whose tiles may run across the end of
// one matrix into the next. Each output sums as a product alone would.
template<class Element, class Gemm>
void productOverPanels(ComputePool &pool, const float *x, int n, int in,
                       std::span<const PanelProduct<Element>> products, const Gemm &gemm,
                       std::vector<Element> &scratch, const RowNorm *norm = nullptr)
{
    const Kernels &k = pool.kernels();
    const int nr = k.panelWidth;
    std::vector<int> firstPanel{0}; // of each product, and the end of the last
    for (const PanelProduct<Element> &p : products)
        firstPanel.push_back(firstPanel.back() + (p.out + nr - 1) / nr);
    const int panels = firstPanel.back();
    if (panels == 0)
        return;
    // Runs each(i, from, to) for the panels [from, to) of product i within
    // the panels [begin, end).
    const auto overlapping = [&](int begin, int end, const auto &each) {
        for (std::size_t i = 0; i < products.size(); ++i) {
            const int from = std::max(begin, firstPanel[i]), to = std::min(end, firstPanel[i + 1]);
            if (from < to)
                each(i, from, to);
        }
    };
    const std::size_t panelValues = static_cast<std::size_t>(in) * nr;
    const auto largestBlock = static_cast<int>(
        std::clamp<std::size_t>(panelBlockBytes / sizeof(Element) / panelValues, 1, panels));
    const int blocks = (panels + largestBlock - 1) / largestBlock;
    const int blockPanels = (panels + blocks - 1) / blocks;
    // The panels start on a cache line, so that no load of the kernel
    // straddles two.
    constexpr std::size_t lineValues = 64 / sizeof(Element);
    scratch.resize(static_cast<std::size_t>(blockPanels) * panelValues + lineValues);
    const std::size_t misalignment =
        reinterpret_cast<std::uintptr_t>(scratch.data()) / sizeof(Element) % lineValues;
    Element *const panelData = scratch.data() + (lineValues - misalignment) % lineValues;
    const auto panelAt = [&](int p0, int panel) {
        return panelData + static_cast<std::size_t>(panel - p0) * panelValues;
    };
    for (int p0 = 0; p0 < panels; p0 += blockPanels) {
        const int count = std::min(blockPanels, panels - p0);
        // Each panel packed once, by one thread, for all of them.
        pool.parallelFor(
            static_cast<std::size_t>(count),
            [&](std::size_t b, std::size_t e) {
                overlapping(p0 + static_cast<int>(b), p0 + static_cast<int>(e),
                            [&](std::size_t i, int from, int to) {
                                products[i].pack(from - firstPanel[i], to - firstPanel[i],
                                                 panelAt(p0, from));
                            });
            },
            panelValues);
        TileShape shape{k.microRows, nr};
        // Each tile copies its rows of x: shallow products take tiles twice
        // as wide, which copy them half as often and are still half a deep
        // tile's work, so a paused thread holds up no more than before.
        if (in <= wideTileDepth)
            shape.columns *= 2;
        const auto tileBody = [&](const Tile &tile, int) {
            const int begin = p0 + tile.column / nr;
            overlapping(begin, begin + (tile.columns + nr - 1) / nr,
                        [&](std::size_t i, int from, int to) {
                            const PanelProduct<Element> &p = products[i];
                            const int j0 = (from - firstPanel[i]) * nr;
                            const int cols = std::min((to - from) * nr, p.out - j0);
                            float *c = p.y + static_cast<std::size_t>(tile.row) * p.out;
                            gemm(tile.rows, cols, in, x + static_cast<std::size_t>(tile.row) * in,
                                 in, panelAt(p0, from), nr, panelValues, c + j0, p.out,
                                 p.epilogue == Epilogue::addTo);
                            finishRows(c, p.out, tile.rows, j0, j0 + cols, p.bias, p.epilogue, k);
                        });
        };
        // A row's norm needs all its columns: those of the last block of panels.
        if (norm && products.size() == 1 && p0 + count == panels) {
            const PanelProduct<Element> &p = products.front();
            forTiles(pool, n, count * nr, in, shape, tileBody, [&](int row, int rows, int) {
                for (int i = row; i < row + rows; ++i)
                    k.layerNorm(p.y + static_cast<std::size_t>(i) * p.out, p.out, norm->gamma,
                                norm->beta, norm->out + static_cast<std::size_t>(i) * p.out);
            });
        } else {
            forTiles(pool, n, count * nr, in, shape, tileBody);
        }
    }
}

} // namespace

void panelProduct(ComputePool &pool, const float *x, int n, int out, int in, const PackPanels &pack,
                  const float *bias, float *y, std::vector<float> &scratch, Epilogue epilogue)
{
    const PanelProduct<float> product{out, pack, bias, y, epilogue};
    productOverPanels(pool, x, n, in, std::span(&product, 1), pool.kernels().gemm, scratch);
}

void forTiles(ComputePool &pool, int rows, int columns, int depth, const TileShape &shape,
              const std::function<void(const Tile &, int worker)> &body, const RowsDone &rowsDone)
{
    if (rows <= 0 || columns <= 0)
        return;
    const TileGrid grid = tileGrid(rows, columns, shape, pool.activeThreads());
    const std::size_t tiles = static_cast<std::size_t>(grid.rowTiles) * grid.columnTiles;
    // Tiles of each block of rows still running or waiting.
    std::vector<std::atomic<int>> left(rowsDone ? static_cast<std::size_t>(grid.rowTiles) : 0);
    for (std::atomic<int> &count : left)
        count.store(grid.columnTiles, std::memory_order_relaxed);
    const auto run = [&](std::size_t index, int worker) {
        const Tile tile = grid.tile(index, rows, columns);
        body(tile, worker);
        if (rowsDone && left[index % static_cast<std::size_t>(grid.rowTiles)].fetch_sub(1) == 1)
            rowsDone(tile.row, tile.rows, worker);
    };
    if (static_cast<std::size_t>(rows) * columns * std::max(depth, 1) < matrixVectorSharing) {
        for (std::size_t index = 0; index < tiles; ++index)
            run(index, 0);
        return;
    }
    pool.runTasks(tiles, run);
}

void forRowChunks(ComputePool &pool, int rows, const std::function<void(int, int)> &body)
{
    // Many chunks per thread: one thread the system holds back, or the last
    // chunks handed out, delay the region by a short chunk only (at eight
    // per thread, a chunk of the output layer took about 0.1 ms).
    const int chunk = std::max(16, rows / (pool.activeThreads() * 32)) / 4 * 4;
    const int chunks = (rows + chunk - 1) / chunk;
    pool.runTasks(
        static_cast<std::size_t>(chunks),
        [&](std::size_t task, int) {
            const int begin = static_cast<int>(task) * chunk;
            body(begin, std::min(rows, begin + chunk));
        },
        ComputePool::Shares::contiguous);
}

float halfToFloat(std::uint16_t h)
{
    const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000u) << 16;
    std::uint32_t exponent = (h >> 10) & 0x1fu;
    std::uint32_t mantissa = h & 0x3ffu;
    std::uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            exponent = 113;
            while ((mantissa & 0x400u) == 0) {
                mantissa <<= 1;
                --exponent;
            }
            bits = sign | (exponent << 23) | ((mantissa & 0x3ffu) << 13);
        }
    } else if (exponent == 31) {
        bits = sign | 0x7f800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    }
    return std::bit_cast<float>(bits);
}

std::uint16_t halfFromFloat(float f)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    const auto sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
    const std::uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude >= 0x7f800000u) // inf stays inf, NaN stays a quiet NaN
        return static_cast<std::uint16_t>(
            sign | 0x7c00u | (magnitude > 0x7f800000u ? 0x200u | (magnitude >> 13 & 0x3ffu) : 0u));
    if (magnitude >= 0x477ff000u) // rounds past 65504
        return static_cast<std::uint16_t>(sign | 0x7c00u);
    if (magnitude < 0x38800000u) { // below the smallest normal F16: subnormal or zero
        const float scaled = std::bit_cast<float>(magnitude) * 0x1p24f; // exact, then rounded once
        return static_cast<std::uint16_t>(sign |
                                          static_cast<std::uint16_t>(std::nearbyint(scaled)));
    }
    const std::uint32_t rounded = magnitude + 0xfffu + ((magnitude >> 13) & 1u);
    return static_cast<std::uint16_t>(sign | ((rounded - 0x38000000u) >> 13));
}

void widenHalf(const std::uint16_t *src, float *dst, std::size_t count)
{
    kernels(bestIsa()).widenHalf(src, dst, count);
}

ComputePool::ComputePool(int threads, Isa isa)
    : m_kernels(Whisper::kernels(isaSupported(isa) ? isa : bestIsa()))
{
    const int total = threads > 0 ? threads : defaultThreads();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (total > 1 && sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
        CPU_COUNT(&allowed) == total)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                m_processors.push_back(cpu);
    m_shares = std::make_unique<Share[]>(static_cast<std::size_t>(total));
    m_presence = std::make_unique<Presence[]>(static_cast<std::size_t>(total));
    m_active.store(total);
    // The mel spectrogram's small products stay on one thread: the library's
    // own threads spinning beside the pool would only compete for the cores.
    openblas_set_num_threads(1);
    for (int i = 1; i < total; ++i)
        m_workers.emplace_back([this, i] { workerLoop(i); });
}

ComputePool::~ComputePool()
{
    m_stopping.store(true);
    m_state.store(((m_state.load() >> 1) + 1) << 1 | 1);
    wakeSleepers();
    for (auto &worker : m_workers)
        worker.join();
}

void ComputePool::parallelFor(std::size_t count,
                              const std::function<void(std::size_t, std::size_t)> &body,
                              std::size_t itemCost)
{
    constexpr std::size_t worthSharing = 1 << 16;
    if (count == 0)
        return;
    if (m_workers.empty() || count == 1 || count * itemCost < worthSharing) {
        body(0, count);
        return;
    }
    // Pieces of at least a quarter of what is worth sharing, up to eight a
    // thread: a thread the system pauses holds up only its piece.
    const auto active = static_cast<std::size_t>(activeThreads());
    const std::size_t bySize = count * itemCost / (worthSharing / 4);
    m_ranges = &body;
    m_tasks = nullptr;
    m_count = count;
    m_rangeCount = std::min(count, std::max(active, std::min(8 * active, bySize)));
    run(m_rangeCount, Shares::contiguous);
}

void ComputePool::limitThreads(int count)
{
    const int limited = std::clamp(count, 1, threads());
    // Sequentially consistent, as the sleepers' count read next: a worker
    // about to sleep either sees the new count or is counted and woken.
    m_active.store(limited);
    wakeSleepers();
}

ComputePool::Limit::Limit(ComputePool &pool, int count)
    : m_pool(pool)
    , m_previous(pool.activeThreads())
{
    m_pool.limitThreads(count);
}

ComputePool::Limit::~Limit()
{
    m_pool.limitThreads(m_previous);
}

void ComputePool::runTasks(std::size_t count, const std::function<void(std::size_t, int)> &body,
                           Shares shares)
{
    if (count == 0)
        return;
    if (m_workers.empty() || count == 1) {
        for (std::size_t task = 0; task < count; ++task)
            body(task, 0);
        return;
    }
    m_ranges = nullptr;
    m_tasks = &body;
    m_count = count;
    run(count, shares);
}

void ComputePool::run(std::size_t tasks, Shares shares)
{
    const auto parts = static_cast<std::size_t>(activeThreads());
    for (std::size_t i = 0; i < parts; ++i) {
        Share &share = m_shares[i];
        share.next.store(0, std::memory_order_relaxed);
        if (shares == Shares::contiguous) {
            share.first = tasks * i / parts;
            share.size = tasks * (i + 1) / parts - share.first;
        } else { // all in the first
            share.first = 0;
            share.size = i == 0 ? tasks : 0;
        }
    }
    const std::uint64_t generation = (m_state.load(std::memory_order_relaxed) >> 1) + 1;
    // Sequentially consistent, as the sleepers' count read next: a worker
    // about to sleep either sees this region or is counted and woken.
    m_state.store(generation << 1);
    wakeSleepers();
    claim(0);
    // Every task is claimed: closed, then over once the workers inside have
    // finished theirs. A worker marks itself inside, then looks at the
    // state; this closes, then looks at the marks (all sequentially
    // consistent): a worker either sees it closed or is seen and waited for.
    m_state.store(generation << 1 | 1);
    for (std::size_t w = 1; w < parts; ++w) {
        const auto deadline = Clock::now() + spinTime;
        for (unsigned spin = 0; m_presence[w].generation.load() == generation; ++spin) {
            if (spin % 256 == 255 && Clock::now() > deadline)
                std::this_thread::yield();
            else
                relax();
        }
    }
}

ComputePool::Region::Region(ComputePool &pool)
    : m_pool(pool)
{
    // Sequentially consistent, as the sleepers' count read next: a worker
    // about to sleep either sees the hold or is counted and woken.
    if (m_pool.m_held.fetch_add(1) == 0)
        m_pool.wakeSleepers();
}

ComputePool::Region::~Region()
{
    m_pool.m_held.fetch_sub(1, std::memory_order_relaxed);
}

// The region moved on before this looks for sleepers, and a sleeper counts
// itself before it looks at the region, so none is missed.
void ComputePool::wakeSleepers()
{
    if (m_sleepers.load() == 0)
        return;
    m_wakeUps.fetch_add(1, std::memory_order_relaxed);
    {
        const std::lock_guard lock(m_sleepMutex);
    }
    m_wake.notify_all();
}

void ComputePool::claim(int worker)
{
    const int parts = activeThreads();
    for (int k = 0; k < parts; ++k) {
        Share &share = m_shares[static_cast<std::size_t>((worker + k) % parts)];
        // A share taken up already is only read: its line stays where it is.
        if (share.next.load(std::memory_order_relaxed) >= share.size)
            continue;
        for (std::size_t i = share.next.fetch_add(1, std::memory_order_relaxed); i < share.size;
             i = share.next.fetch_add(1, std::memory_order_relaxed)) {
            const std::size_t task = share.first + i;
            if (m_ranges) {
                (*m_ranges)(m_count * task / m_rangeCount, m_count * (task + 1) / m_rangeCount);
            } else {
                (*m_tasks)(task, worker);
            }
        }
    }
}

namespace {

bool pinTo(int processor)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0;
}

} // namespace

ComputePool::OwnerPin::OwnerPin(const ComputePool &pool)
{
    if (pool.m_processors.empty() ||
        pthread_getaffinity_np(pthread_self(), sizeof m_previous, &m_previous) != 0)
        return;
    m_pinned = pinTo(pool.m_processors.front());
}

ComputePool::OwnerPin::~OwnerPin()
{
    if (m_pinned)
        pthread_setaffinity_np(pthread_self(), sizeof m_previous, &m_previous);
}

void ComputePool::workerLoop(int index)
{
    if (!m_processors.empty())
        pinTo(m_processors[static_cast<std::size_t>(index)]);
    std::atomic<std::uint64_t> &presence = m_presence[static_cast<std::size_t>(index)].generation;
    // Nothing has run before the workers exist, however late this one starts.
    std::uint64_t seen = 0;
    // Left out of the regions: asleep until let in again, or the pool ends.
    const auto leftOut = [&] { return index >= m_active.load() && !m_stopping.load(); };
    for (;;) {
        auto deadline = Clock::now() + spinTime;
        std::uint64_t state = m_state.load(std::memory_order_acquire);
        for (unsigned spin = 0; state >> 1 == seen || leftOut(); ++spin) {
            if (leftOut()) {
                std::unique_lock lock(m_sleepMutex);
                m_sleepers.fetch_add(1);
                m_wake.wait(lock, [&] { return !leftOut(); });
                m_sleepers.fetch_sub(1);
                deadline = Clock::now() + spinTime;
                // The regions it missed are over; the current one may not be.
                const std::uint64_t now = m_state.load() >> 1;
                seen = now > 0 ? now - 1 : 0;
            } else if (spin % 256 != 255 || Clock::now() <= deadline) {
                relax();
            } else if (m_held.load(std::memory_order_relaxed) > 0) {
                // Held: the next step comes soon. Lent to another thread
                // now and then, the core serves one the system held back.
                std::this_thread::yield();
            } else {
                std::unique_lock lock(m_sleepMutex);
                m_sleepers.fetch_add(1);
                m_wake.wait(lock, [&] { return m_state.load() >> 1 != seen || m_held.load() > 0; });
                m_sleepers.fetch_sub(1);
                deadline = Clock::now() + spinTime;
            }
            state = m_state.load(std::memory_order_acquire);
        }
        if (m_stopping.load())
            return;
        seen = state >> 1;
        if (state & 1) // closed: its work is done
            continue;
        presence.store(seen);
        if (m_state.load() == state && index < m_active.load())
            claim(index);
        presence.store(0, std::memory_order_release);
    }
}

void linear(ComputePool &pool, const float *x, int n, const HalfMatrix &w, const float *bias,
            float *y, std::vector<std::uint16_t> &scratch, Epilogue epilogue, const RowNorm *norm)
{
    if (n <= 0 || w.rows <= 0)
        return;
    if (n <= fusedRowLimit) {
        matrixVector(pool, x, n, w, bias, y, epilogue);
        if (norm)
            layerNorm(pool, y, n, w.rows, norm->gamma, norm->beta, norm->out);
        return;
    }
    const Kernels &k = pool.kernels();
    const PanelProduct<std::uint16_t> product{w.rows,
                                              [&k, w](int first, int end, std::uint16_t *dst) {
                                                  k.packHalfPanels(w.data, w.rows, w.cols, first,
                                                                   end, dst);
                                              },
                                              bias, y, epilogue};
    productOverPanels(pool, x, n, w.cols, std::span(&product, 1), k.gemmHalf, scratch, norm);
}

void linearEach(ComputePool &pool, const float *x, int n, std::span<const HalfProduct> products,
                std::vector<std::uint16_t> &scratch)
{
    if (products.empty() || n <= 0)
        return;
    const Kernels &k = pool.kernels();
    std::vector<PanelProduct<std::uint16_t>> panels;
    for (const HalfProduct &p : products) {
        if (n <= fusedRowLimit) {
            matrixVector(pool, x, n, p.w, p.bias, p.y, p.epilogue);
            continue;
        }
        const HalfMatrix w = p.w;
        panels.push_back({w.rows,
                          [&k, w](int first, int end, std::uint16_t *dst) {
                              k.packHalfPanels(w.data, w.rows, w.cols, first, end, dst);
                          },
                          p.bias, p.y, p.epilogue});
    }
    if (!panels.empty())
        productOverPanels(pool, x, n, products.front().w.cols,
                          std::span<const PanelProduct<std::uint16_t>>(panels), k.gemmHalf,
                          scratch);
}

void layerNorm(ComputePool &pool, const float *x, int n, int d, const float *gamma,
               const float *beta, float *out)
{
    const Kernels &k = pool.kernels();
    pool.parallelFor(
        static_cast<std::size_t>(n),
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i)
                k.layerNorm(x + i * d, d, gamma, beta, out + i * d);
        },
        static_cast<std::size_t>(d) * 4);
}

void geluInPlace(ComputePool &pool, float *x, std::size_t count)
{
    const Kernels &k = pool.kernels();
    pool.parallelFor(
        count, [&](std::size_t b, std::size_t e) { k.gelu(x + b, e - b); }, std::size_t(20));
}

void softmaxRows(ComputePool &pool, float *x, int n, int len)
{
    const Kernels &k = pool.kernels();
    pool.parallelFor(
        static_cast<std::size_t>(n),
        [&](std::size_t b, std::size_t e) {
            for (std::size_t i = b; i < e; ++i) {
                float *row = x + i * len;
                const float inv = 1.0f / k.softmaxExp(row, len, 1.0f);
                for (int j = 0; j < len; ++j)
                    row[j] *= inv;
            }
        },
        static_cast<std::size_t>(len) * 4);
}

void attention(ComputePool &pool, const float *q, const float *k, const float *v, int t, int d,
               int heads, float *out, AttentionScratch &scratch, int keyBlock)
{
    const Kernels &kern = pool.kernels();
    const int hd = d / heads, nr = kern.panelWidth;
    const float scale = 1.0f / std::sqrt(static_cast<float>(hd));
    const int panels = (t + nr - 1) / nr;
    const std::size_t panelFloats = static_cast<std::size_t>(hd) * nr;
    const std::size_t headFloats = panelFloats * panels;
    const int valuePanels = (hd + nr - 1) / nr;
    const std::size_t valuePanelFloats = static_cast<std::size_t>(t) * nr;
    const std::size_t headValueFloats = valuePanelFloats * valuePanels;
    scratch.keys.resize(headFloats * heads);
    scratch.values.resize(headValueFloats * heads);
    // Keys of each head as panels over positions, so that one product gives a
    // block of scores; values as panels over channels, so that the product
    // by them reads a head's values in order: a head's rows of v, d floats
    // apart, fell on a few sets of L1 and came from L2 at every row.
    pool.parallelFor(
        static_cast<std::size_t>(heads) * (panels + valuePanels),
        [&](std::size_t b, std::size_t e) {
            for (std::size_t job = b; job < e; ++job) {
                const std::size_t h = job / (panels + valuePanels),
                                  p = job % (panels + valuePanels);
                if (p < static_cast<std::size_t>(panels)) {
                    kern.packPanels(k + h * hd, d, t, hd, static_cast<int>(p),
                                    static_cast<int>(p) + 1,
                                    scratch.keys.data() + h * headFloats + p * panelFloats);
                    continue;
                }
                const int first = static_cast<int>(p - panels) * nr;
                const int width = std::min(nr, hd - first);
                float *dst = scratch.values.data() + h * headValueFloats +
                             static_cast<std::size_t>(first / nr) * valuePanelFloats;
                for (int i = 0; i < t; ++i, dst += nr) {
                    const float *src = v + static_cast<std::size_t>(i) * d + h * hd + first;
                    std::copy(src, src + width, dst);
                    std::fill(dst + width, dst + nr, 0.0f);
                }
            }
        },
        panelFloats);
    // Keys a block at a time (all of them without a keyBlock), so that a
    // block's scores, keys and values stay in L2 from the scores' product
    // through the values' one. Each row's
    // softmax is relative to the largest score so far; when a later block
    // holds a larger one, what the row summed and mixed so far is scaled down
    // to it.
    const int block = keyBlock > 0 ? std::min(t, (keyBlock + nr - 1) / nr * nr) : t;
    forAttentionBlocks(
        pool, t, d, heads, out, scratch,
        [&](int h, int i0, int rows, int, float *scores, float *sums, float *dst) {
            const float *keys = scratch.keys.data() + h * headFloats;
            const float *values = scratch.values.data() + h * headValueFloats;
            float peaks[attentionRows];
            std::fill(peaks, peaks + rows, -std::numeric_limits<float>::infinity());
            for (int j0 = 0; j0 < t; j0 += block) {
                const int len = std::min(block, t - j0);
                kern.gemm(rows, len, hd, q + static_cast<std::size_t>(i0) * d + h * hd, d,
                          keys + static_cast<std::size_t>(j0 / nr) * panelFloats, nr, panelFloats,
                          scores, block, false);
                for (int i = 0; i < rows; ++i) {
                    const float before = peaks[i];
                    const float sum = kern.softmaxExpFrom(
                        scores + static_cast<std::size_t>(i) * block, len, scale, &peaks[i]);
                    if (j0 == 0) {
                        sums[i] = sum;
                        continue;
                    }
                    if (peaks[i] == before) {
                        sums[i] += sum;
                        continue;
                    }
                    const float fall = std::exp(scale * (before - peaks[i]));
                    sums[i] = sums[i] * fall + sum;
                    float *mixedRow = dst + static_cast<std::size_t>(i) * d;
                    for (int c = 0; c < hd; ++c)
                        mixedRow[c] *= fall;
                }
                kern.gemm(rows, hd, len, scores, block, values + static_cast<std::size_t>(j0) * nr,
                          nr, valuePanelFloats, dst, d, j0 > 0);
            }
        });
}

void forAttentionBlocks(ComputePool &pool, int t, int d, int heads, float *out,
                        AttentionScratch &scratch, const AttentionBlock &block)
{
    const int hd = d / heads;
    scratch.scores.resize(static_cast<std::size_t>(pool.threads()));
    const int blocks = (t + attentionRows - 1) / attentionRows;
    pool.runTasks(static_cast<std::size_t>(heads) * blocks, [&](std::size_t task, int worker) {
        const int h = static_cast<int>(task) / blocks,
                  i0 = static_cast<int>(task) % blocks * attentionRows;
        const int rows = std::min(attentionRows, t - i0);
        std::vector<float> &scores = scratch.scores[static_cast<std::size_t>(worker)];
        scores.resize(static_cast<std::size_t>(attentionRows) * t);
        float sums[attentionRows];
        float *dst = out + static_cast<std::size_t>(i0) * d + h * hd;
        block(h, i0, rows, worker, scores.data(), sums, dst);
        for (int i = 0; i < rows; ++i) {
            const float inv = 1.0f / sums[i];
            for (int c = 0; c < hd; ++c)
                dst[static_cast<std::size_t>(i) * d + c] *= inv;
        }
    });
}

} // namespace Whisper
