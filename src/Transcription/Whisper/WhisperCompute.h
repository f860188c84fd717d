#pragma once

#include "Transcription/Whisper/WhisperKernels.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sched.h>
#include <span>
#include <thread>
#include <vector>

namespace Whisper {

float halfToFloat(std::uint16_t h);
// Rounded to the nearest F16, ties to even; beyond its range to infinity.
std::uint16_t halfFromFloat(float f);
// Widens `count` F16 values with the best kernels of this CPU.
void widenHalf(const std::uint16_t *src, float *dst, std::size_t count);

// A fixed set of worker threads and the kernels they run. Workers spin a
// little after each parallel region before they sleep; inside a held
// region (Region) they never sleep. A region ends when its work is done,
// by whichever threads took part: a worker the system has not run yet is
// never waited for, so that an oversubscribed machine slows a region by
// its share of the work, not by a time slice. One thread at a time hands
// it work. A pool of one thread for each processor the process may run on
// keeps each worker on a processor of its own (and the thread handing out
// a pass's work, while an OwnerPin holds it, on the first): left to
// themselves, the threads woken at each region were put where no other
// program ran, two to a processor, and programs that never sleep kept the
// rest, so that a pass beside two such on four processors ran on two.
class ComputePool
{
public:
    // Keeps the thread that makes it on the pool's first processor while it
    // lives, where the pool keeps its workers on processors of their own;
    // gives it back the processors it had after. Does nothing otherwise.
    class OwnerPin
    {
    public:
        explicit OwnerPin(const ComputePool &pool);
        ~OwnerPin();
        OwnerPin(const OwnerPin &) = delete;
        OwnerPin &operator=(const OwnerPin &) = delete;

    private:
        bool m_pinned = false;
        cpu_set_t m_previous;
    };

    // Holds the workers in one parallel region while it lives: between the
    // pieces of work handed to the pool meanwhile (its parallelFor and
    // runTasks calls, each then one step of the region, ended by its
    // barrier) they spin for the next one, yielding now and then, and never
    // sleep, so that a decoder step's chain of short products pays for one
    // wake-up, not one per product. Made by the thread that hands the pool
    // its work; may nest.
    class Region
    {
    public:
        explicit Region(ComputePool &pool);
        ~Region();
        Region(const Region &) = delete;
        Region &operator=(const Region &) = delete;

    private:
        ComputePool &m_pool;
    };

    explicit ComputePool(int threads = 0, Isa isa = bestIsa());
    ~ComputePool();
    ComputePool(const ComputePool &) = delete;
    ComputePool &operator=(const ComputePool &) = delete;

    // The threads it has; scratch kept per worker is sized by this.
    int threads() const { return static_cast<int>(m_workers.size()) + 1; }
    // The threads its regions run on now, at most threads(); work is split
    // by this.
    int activeThreads() const { return m_active.load(std::memory_order_relaxed); }
    // Runs the next regions on `count` of its threads (clamped to [1,
    // threads()]); the others sleep until they are let in again. Called by
    // the thread that hands out work, between regions.
    void limitThreads(int count);

    // Limits the threads while it lives, then lets them all in again.
    class Limit
    {
    public:
        Limit(ComputePool &pool, int count);
        ~Limit();
        Limit(const Limit &) = delete;
        Limit &operator=(const Limit &) = delete;

    private:
        ComputePool &m_pool;
        int m_previous;
    };
    const Kernels &kernels() const { return m_kernels; }
    // How often handing out work found workers asleep and woke them: a held
    // region pays once, not once per step.
    std::uint64_t wakeUps() const { return m_wakeUps.load(std::memory_order_relaxed); }

    // Splits [0, count) into contiguous ranges, several per thread when the
    // work is large enough, and runs `body(begin, end)` on them in parallel,
    // each thread taking its own ranges in order, then the others' that are
    // still waiting; returns when all have ended. Work below a few tens of
    // thousands of operations (count * itemCost) runs on the caller alone.
    void parallelFor(std::size_t count, const std::function<void(std::size_t, std::size_t)> &body,
                     std::size_t itemCost = 1);
    // How the tasks of a region are shared out.
    enum class Shares {
        ordered,    // one queue in order: neighbouring tasks run at the same
                    // time (tiles that share their panels)
        contiguous, // one range per thread, each taken in order, then the
                    // others' helped with (rows streamed from memory)
    };
    // Runs `body(task, worker)` for every task in [0, count); `worker` is in
    // [0, threads()) and no two threads run with the same one.
    void runTasks(std::size_t count, const std::function<void(std::size_t, int)> &body,
                  Shares shares = Shares::ordered);

private:
    void run(std::size_t tasks, Shares shares);
    void claim(int worker);
    void workerLoop(int index);
    void wakeSleepers();

    const Kernels &m_kernels;
    // The processor of each thread, the owner's first; empty when the
    // threads are not kept on processors of their own.
    std::vector<int> m_processors;
    std::vector<std::thread> m_workers;
    // The region being run; written while no worker is inside one.
    const std::function<void(std::size_t, std::size_t)> *m_ranges = nullptr;
    const std::function<void(std::size_t, int)> *m_tasks = nullptr;
    std::size_t m_count = 0;
    std::size_t m_rangeCount = 0; // the ranges parallelFor split m_count into
    // The queues of a region's tasks, each counter on a cache line of its
    // own: one for ordered tasks; for contiguous ones one per thread, which
    // claims its own without contending with the others (a short product of
    // a decoder step takes a few dozen microseconds, and one shared
    // counter's line moving between the cores cost a good part of that).
    struct alignas(64) Share
    {
        std::atomic<std::size_t> next{0}; // tasks first + i for i < size
        std::size_t size = 0, first = 0;
    };
    std::unique_ptr<Share[]> m_shares;
    // The region's generation times two, plus one once it is closed: every
    // task claimed, no worker may enter it any more.
    std::atomic<std::uint64_t> m_state{0};
    // Per worker, on a line of its own: the generation of the region it is
    // inside, or 0. A region is over once it is closed and no worker is in it.
    struct alignas(64) Presence
    {
        std::atomic<std::uint64_t> generation{0};
    };
    std::unique_ptr<Presence[]> m_presence;
    std::atomic<bool> m_stopping{false};
    // Workers of this index or above stay out of the regions and sleep.
    std::atomic<int> m_active{1};
    // How many Regions hold the workers awake; written by the thread that
    // hands out work only.
    std::atomic<int> m_held{0};
    // Workers that stopped spinning wait here.
    std::mutex m_sleepMutex;
    std::condition_variable m_wake;
    std::atomic<int> m_sleepers{0};
    std::atomic<std::uint64_t> m_wakeUps{0};
};

// A weight matrix as stored: F16, `rows` outputs by `cols` inputs.
struct HalfMatrix
{
    const std::uint16_t *data = nullptr;
    int rows = 0;
    int cols = 0;
};

// What a product does with its result after the bias.
enum class Epilogue {
    store, // y = x W^T + b
    gelu,  // y = GELU(x W^T + b)
    addTo, // y += x W^T + b (a residual)
};

// Up to this many rows a product streams its weights through a
// matrix-vector kernel; more pack them into panels for the blocked one.
constexpr int fusedRowLimit = 8;

// Adds the bias to columns [begin, end) of n rows of y (ldy apart) and
// applies the epilogue's activation.
void finishRows(float *y, int ldy, int n, int begin, int end, const float *bias, Epilogue epilogue,
                const Kernels &k);

// One piece of a product's output: rows [row, row + rows) by columns
// [column, column + columns).
struct Tile
{
    int row = 0, rows = 0;
    int column = 0, columns = 0;
};

// How a product's output is cut into tiles: their rows a multiple of
// `rowStep` (the micro-kernel's rows), their columns of `columnStep` (a
// panel), each about `rows` x `columns`, so that a tile's input rows stay in
// L2 and its panels in L3.
struct TileShape
{
    int rowStep = 1, columnStep = 1;
    int rows = 96, columns = 256;
};

// Runs once every tile of the rows [row, row + rows) is done, on the thread
// that did the last of them.
using RowsDone = std::function<void(int row, int rows, int worker)>;

// Cuts [0, rows) x [0, columns) into many tiles and runs `body(tile,
// worker)` for each on the pool: every thread takes the next tile as it
// finishes one, so a thread the system pauses holds up only its tile, not a
// share of the product. Tiles of the same columns come one after another,
// so the threads running at one time read the same panels. A product of
// fewer than about 65,000 multiply-adds (rows x columns x depth, its inner
// dimension) runs on the caller alone. With `rowsDone`, each block of rows
// is handed to it as soon as its last tile ends. Returns once every tile
// is done.
void forTiles(ComputePool &pool, int rows, int columns, int depth, const TileShape &shape,
              const std::function<void(const Tile &, int worker)> &body,
              const RowsDone &rowsDone = {});

// A layer norm taken of a product's output rows as soon as each block of
// them is complete, while they are still in cache: out = LN(y) by gamma
// and beta, its rows as long as y's.
struct RowNorm
{
    const float *gamma = nullptr;
    const float *beta = nullptr;
    float *out = nullptr;
};

// Fills F32 panels [first, end) of a weight matrix as Kernels::packPanels does.
using PackPanels = std::function<void(int first, int end, float *dst)>;
// y[n x out] = x[n x in] * W^T + bias by the blocked F32 product over
// panels that `pack` fills, a block at a time, into `scratch`.
void panelProduct(ComputePool &pool, const float *x, int n, int out, int in, const PackPanels &pack,
                  const float *bias, float *y, std::vector<float> &scratch, Epilogue epilogue);

// Runs `body(begin, end)` over [0, rows) in chunks of a multiple of four
// rows, many per thread, each thread's chunks one range of rows.
void forRowChunks(ComputePool &pool, int rows, const std::function<void(int, int)> &body);

// y[n x W.rows] = x[n x W.cols] * W^T + bias, finished by `epilogue`. Up to
// eight rows stream the F16 weights through a matrix-vector kernel; more
// pack W once per call into `scratch` (F16 panels shared by all threads) and
// run the blocked product, which widens them as it loads them.
// With `norm`, its layer norm of y's rows too, to the bits of layerNorm.
void linear(ComputePool &pool, const float *x, int n, const HalfMatrix &w, const float *bias,
            float *y, std::vector<std::uint16_t> &scratch, Epilogue epilogue = Epilogue::store,
            const RowNorm *norm = nullptr);

// One of several products of the same input by F16 weights of its width.
struct HalfProduct
{
    HalfMatrix w;
    const float *bias = nullptr;
    float *y = nullptr;
    Epilogue epilogue = Epilogue::store;
};
// Each product as `linear` computes it, to the same bits; with more than
// eight rows all of them in one parallel region over their panels side by
// side, so that threads done with one matrix's tiles go on to the next
// instead of waiting for the slowest at its end.
void linearEach(ComputePool &pool, const float *x, int n, std::span<const HalfProduct> products,
                std::vector<std::uint16_t> &scratch);

void layerNorm(ComputePool &pool, const float *x, int n, int d, const float *gamma,
               const float *beta, float *out);
void geluInPlace(ComputePool &pool, float *x, std::size_t count);
// Numerically stable softmax of each of `n` rows of length `len` in place.
void softmaxRows(ComputePool &pool, float *x, int n, int len);

// Reused buffers of `attention`: the packed keys and values and one block
// of scores per thread.
struct AttentionScratch
{
    std::vector<float> keys, values;
    std::vector<std::vector<float>> scores;
    // The BF16 form: queries narrowed, keys and values packed, one block of
    // narrowed weights per thread.
    std::vector<std::uint16_t> narrowedQueries, packedKeys, packedValues;
    std::vector<std::vector<std::uint16_t>> narrowedWeights;
};

// Query rows of one attention task: its scores and weights stay in L2.
constexpr int attentionRows = 48;

// The part of one attention task that depends on the arithmetic: for head
// `h` and the query rows [i0, i0 + rows), the softmax numerators into
// `scores` (the thread's own, attentionRows x T), their sums into `sums`,
// and the mix of the values by them into `dst` (rows d apart).
using AttentionBlock = std::function<void(int h, int i0, int rows, int worker, float *scores,
                                          float *sums, float *dst)>;
// Runs `block` for every head and block of query rows in parallel and
// divides each row of the result by its sum.
void forAttentionBlocks(ComputePool &pool, int t, int d, int heads, float *out,
                        AttentionScratch &scratch, const AttentionBlock &block);

// Full (non-causal) multi-head attention over T positions: q, k, v and out are
// [T x d] with heads side by side. Each head and block of query rows is one
// task: scores, exponentials, and the value product stay in the thread's
// cache. With a `keyBlock`, each task runs over the keys that many at a time
// (rounded up to whole panels) with a running softmax, so that a block's
// scores, keys and values stay in L2 together where a task's whole rows of
// scores would not; 0 takes them all at once, which on Zen 3 (512 KB of L2
// holding a task's 48 x 1,500 scores) was about 8 % faster at 4 threads.
void attention(ComputePool &pool, const float *q, const float *k, const float *v, int t, int d,
               int heads, float *out, AttentionScratch &scratch, int keyBlock = 0);

} // namespace Whisper
