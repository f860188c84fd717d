// The kernels written once over a vector type. Each instruction set's file
// includes this after its headers, inside its own target region, with `S`
// giving the vector operations:
//   V, width, panelVectors, microRows, passDepth,
//   zero(), broadcast(f), load(p), store(p, v), loadPartial(p, valid),
//   storePartial(p, v, valid), loadHalf(p) and loadInt8(p) (`width` F16 or
//   8-bit values widened), fmadd(a, b, c), add, sub, mul, div, max, min,
//   round(v), pow2(v) (2^v for integral v), sumLanes(v), maxLanes(v),
//   storeHalf(p, v) (`width` values narrowed to F16, nearest even).
// No includes here: the including file has them all outside the region, so
// no library code is built for the wrong CPU.

namespace Whisper::KernelBody {

// The block products of an instruction set over n input rows, the weight
// rows one at a time: `Rows::template run<R>(x, xScales, blocks, q, scales,
// r, y, accumulate)` sets y[r .. r + R) of one input row; q holds 8-bit or
// 6-bit rows. Rows read side by side, even two, are as many streams to the
// processor, whose prefetching follows them badly: from memory, eight
// cores read the 6-bit rows four at a time at about half the rate they read
// them one by one, though from cache four at a time is the faster.
template<class Rows, class Q>
void matvecBlocksBy(const std::int8_t *xq, const float *xScales, int n, int blocks, const Q *q,
                    const float *scales, int rowBegin, int rowEnd, float *y, int ldy,
                    bool accumulate)
{
    const std::size_t stride = static_cast<std::size_t>(blocks) * blockSize;
    for (int i = 0; i < n; ++i) {
        const std::int8_t *x = xq + i * stride;
        const float *xs = xScales + static_cast<std::size_t>(i) * blocks;
        float *yi = y + static_cast<std::size_t>(i) * ldy;
        for (int r = rowBegin; r < rowEnd; ++r)
            Rows::template run<1>(x, xs, blocks, q, scales, r, yi, accumulate);
    }
}

// The digit products of an instruction set, the rows one at a time (one
// stream, as matvecBlocksBy's): `Rows::template run<Bits, R>(x, groups,
// digits, r, sums)` sets the exact integer sums of rows r .. r + R.
template<class Rows, int Bits>
void matvecDigitsOf(const std::int16_t *x, int groups, const std::uint8_t *digits,
                    const float *scales, float xScale, float shift, int rowBegin, int rowEnd,
                    float *y, bool accumulate)
{
    for (int r = rowBegin; r < rowEnd; ++r) {
        long long sum = 0;
        Rows::template run<Bits, 1>(x, groups, digits, r, &sum);
        const float dot = scales[r] * xScale * (static_cast<float>(sum) - shift);
        y[r] = accumulate ? y[r] + dot : dot;
    }
}

template<class Rows>
void matvecDigitsBy(const std::int16_t *x, int groups, int bits, const std::uint8_t *digits,
                    const float *scales, float xScale, float shift, int rowBegin, int rowEnd,
                    float *y, bool accumulate)
{
    if (bits == 4)
        matvecDigitsOf<Rows, 4>(x, groups, digits, scales, xScale, shift, rowBegin, rowEnd, y,
                                accumulate);
    else
        matvecDigitsOf<Rows, 2>(x, groups, digits, scales, xScale, shift, rowBegin, rowEnd, y,
                                accumulate);
}

template<class S>
struct Body
{
    using V = typename S::V;
    static constexpr int W = S::width;
    static constexpr int NV = S::panelVectors;
    static constexpr int NR = W * NV;
    static constexpr int MR = S::microRows;
    static constexpr int KC = S::passDepth; // depth of one pass: a panel slice stays in L1

    // A panel's values as F32, F16 ones widened as they are loaded.
    static V loadPanel(const float *p) { return S::load(p); }
    static V loadPanel(const std::uint16_t *p) { return S::loadHalf(p); }
    static V loadPanelPartial(const float *p, int valid) { return S::loadPartial(p, valid); }
    static V loadPanelPartial(const std::uint16_t *p, int valid)
    {
        return loadRowPartial(p, valid);
    }

    template<int M, bool Partial, class B>
    static void micro(int k, const float *a, int lda, const B *b, int ldb, float *c, int ldc,
                      bool accumulate, int cols)
    {
        // Every loop over the tile unrolled: the sums stay in registers, not on
        // the stack where each multiply-add would wait for a store.
        V sum[M][NV];
#pragma GCC unroll 16
        for (int i = 0; i < M; ++i)
#pragma GCC unroll 16
            for (int v = 0; v < NV; ++v)
                sum[i][v] = S::zero();
        for (int kk = 0; kk < k; ++kk) {
            const B *row = b + static_cast<std::ptrdiff_t>(kk) * ldb;
            V bv[NV];
#pragma GCC unroll 16
            for (int v = 0; v < NV; ++v)
                bv[v] =
                    Partial ? loadPanelPartial(row + v * W, cols - v * W) : loadPanel(row + v * W);
#pragma GCC unroll 16
            for (int i = 0; i < M; ++i) {
                const V av = S::broadcast(a[static_cast<std::ptrdiff_t>(i) * lda + kk]);
#pragma GCC unroll 16
                for (int v = 0; v < NV; ++v)
                    sum[i][v] = S::fmadd(av, bv[v], sum[i][v]);
            }
        }
#pragma GCC unroll 16
        for (int i = 0; i < M; ++i)
#pragma GCC unroll 16
            for (int v = 0; v < NV; ++v) {
                float *dst = c + static_cast<std::ptrdiff_t>(i) * ldc + v * W;
                if (Partial) {
                    const int valid = cols - v * W;
                    if (valid <= 0)
                        continue;
                    V value = sum[i][v];
                    if (accumulate)
                        value = S::add(value, S::loadPartial(dst, valid));
                    S::storePartial(dst, value, valid);
                } else {
                    S::store(dst, accumulate ? S::add(sum[i][v], S::load(dst)) : sum[i][v]);
                }
            }
    }

    template<int M, class B>
    static void microRows(int rows, bool partial, int k, const float *a, int lda, const B *b,
                          int ldb, float *c, int ldc, bool accumulate, int cols)
    {
        if constexpr (M > 1) {
            if (rows < M) {
                microRows<M - 1>(rows, partial, k, a, lda, b, ldb, c, ldc, accumulate, cols);
                return;
            }
        }
        if (partial)
            micro<M, true>(k, a, lda, b, ldb, c, ldc, accumulate, cols);
        else
            micro<M, false>(k, a, lda, b, ldb, c, ldc, accumulate, cols);
    }

    // Rows of A one pass copies at a time, and their longest stride there.
    static constexpr int packedRows = (96 + MR - 1) / MR * MR;
    static constexpr int packedStride = KC + 16;

    // The stride of a copy of rows `depth` long: an odd number of cache
    // lines, so that the rows of a micro-tile fall on different sets of L1.
    static int packedStrideFor(int depth)
    {
        const int lines = (depth + 15) / 16;
        return (lines % 2 == 0 ? lines + 1 : lines) * 16;
    }

    // Rows [0, rows) of A, columns [0, depth), into `dst` rows `ld` apart.
    static void packRows(int rows, int depth, const float *a, int lda, float *dst, int ld)
    {
        for (int i = 0; i < rows; ++i) {
            const float *src = a + static_cast<std::ptrdiff_t>(i) * lda;
            float *row = dst + static_cast<std::ptrdiff_t>(i) * ld;
            int c = 0;
            for (; c + W <= depth; c += W)
                S::store(row + c, S::load(src + c));
            if (c < depth)
                S::storePartial(row + c, S::loadPartial(src + c, depth - c), depth - c);
        }
    }

    // From this depth on, a product's panels outgrow what L3 keeps of them
    // beside other work, and a panel's first micro-tile waited on its lines.
    static constexpr int deepProduct = 2048;

    // The micro-tiles of rows [0, m) of one pass against every panel. With
    // `askAhead` (packed panels), the next panel's lines of the pass are
    // asked for a share per micro-tile while this panel's run.
    template<class B>
    static void passTiles(int m, int n, int depth, const float *a, int lda, const B *b, int ldb,
                          std::size_t panelStride, float *c, int ldc, bool add, bool askAhead)
    {
        constexpr int lineValues = 64 / sizeof(B);
        const int lines = askAhead ? depth * NR / lineValues : 0;
        const int tilesPerPanel = (m + MR - 1) / MR;
        const int linesPerTile = (lines + tilesPerPanel - 1) / tilesPerPanel;
        for (int j0 = 0; j0 < n; j0 += NR) {
            const B *panel = b + static_cast<std::size_t>(j0 / NR) * panelStride;
            const B *next = j0 + NR < n ? panel + panelStride : nullptr;
            const int cols = n - j0 < NR ? n - j0 : NR;
            for (int i0 = 0, line = 0; i0 < m; i0 += MR) {
                for (const int end = line + linesPerTile < lines ? line + linesPerTile : lines;
                     next && line < end; ++line)
                    __builtin_prefetch(next + static_cast<std::ptrdiff_t>(line) * lineValues, 0, 2);
                microRows<MR>(m - i0, cols < NR, depth, a + static_cast<std::ptrdiff_t>(i0) * lda,
                              lda, panel, ldb, c + static_cast<std::ptrdiff_t>(i0) * ldc + j0, ldc,
                              add, cols);
            }
        }
    }

    static void gemm(int m, int n, int k, const float *a, int lda, const float *b, int ldb,
                     std::size_t panelStride, float *c, int ldc, bool accumulate)
    {
        gemmOver(m, n, k, a, lda, b, ldb, panelStride, c, ldc, accumulate);
    }
    static void gemmHalf(int m, int n, int k, const float *a, int lda, const std::uint16_t *b,
                         int ldb, std::size_t panelStride, float *c, int ldc, bool accumulate)
    {
        gemmOver(m, n, k, a, lda, b, ldb, panelStride, c, ldc, accumulate);
    }

    template<class B>
    static void gemmOver(int m, int n, int k, const float *a, int lda, const B *b, int ldb,
                         std::size_t panelStride, float *c, int ldc, bool accumulate)
    {
        if (k == 0) {
            if (!accumulate)
                for (int i = 0; i < m; ++i)
                    for (int j = 0; j < n; ++j)
                        c[static_cast<std::ptrdiff_t>(i) * ldc + j] = 0.0f;
            return;
        }
        // Passes of equal depth: a short last pass would run the tiles' loads
        // and stores for few multiply-adds.
        const int passes = (k + KC - 1) / KC, step = (k + passes - 1) / passes;
        if (m < MR) {
            // A single row, as a decoder step's, has nothing to collide with.
            for (int p0 = 0; p0 < k; p0 += step)
                passTiles(m, n, k - p0 < step ? k - p0 : step, a + p0, lda,
                          b + static_cast<std::ptrdiff_t>(p0) * ldb, ldb, panelStride, c, ldc,
                          accumulate || p0 > 0, false);
            return;
        }
        packedGemm(m, n, k, step, a, lda, b, ldb, panelStride, c, ldc, accumulate);
    }

    // A's rows of each pass are copied side by side before the panels read
    // them: rows some multiple of 4 KiB apart in A (5,120 columns) all fell
    // on one set of L1 and pushed the panel's lines out of it.
    template<class B>
    static void packedGemm(int m, int n, int k, int step, const float *a, int lda, const B *b,
                           int ldb, std::size_t panelStride, float *c, int ldc, bool accumulate)
    {
        alignas(64) float packed[packedRows * packedStride];
        const bool askAhead = k >= deepProduct && ldb == NR;
        for (int p0 = 0; p0 < k; p0 += step) {
            const int depth = k - p0 < step ? k - p0 : step;
            const int ld = packedStrideFor(depth);
            for (int i0 = 0; i0 < m; i0 += packedRows) {
                const int rows = m - i0 < packedRows ? m - i0 : packedRows;
                packRows(rows, depth, a + static_cast<std::ptrdiff_t>(i0) * lda + p0, lda, packed,
                         ld);
                passTiles(rows, n, depth, packed, ld, b + static_cast<std::ptrdiff_t>(p0) * ldb,
                          ldb, panelStride, c + static_cast<std::ptrdiff_t>(i0) * ldc, ldc,
                          accumulate || p0 > 0, askAhead);
            }
        }
    }

    template<class Element, class Widen>
    static void pack(const Element *src, std::ptrdiff_t ld, int rows, int cols, int first, int end,
                     float *dst, Widen widen)
    {
        for (int p = first; p < end; ++p) {
            float *panel = dst + static_cast<std::size_t>(p - first) * cols * NR;
            for (int r = 0; r < NR; ++r) {
                const int row = p * NR + r;
                if (row >= rows) {
                    for (int c = 0; c < cols; ++c)
                        panel[static_cast<std::size_t>(c) * NR + r] = 0.0f;
                    continue;
                }
                const Element *line = src + row * ld;
                int c = 0;
                alignas(64) float lanes[W];
                for (; c + W <= cols; c += W) {
                    S::store(lanes, widen(line + c));
                    for (int q = 0; q < W; ++q)
                        panel[static_cast<std::size_t>(c + q) * NR + r] = lanes[q];
                }
                for (; c < cols; ++c) {
                    S::storePartial(lanes, widen.partial(line + c, 1), 1);
                    panel[static_cast<std::size_t>(c) * NR + r] = lanes[0];
                }
            }
        }
    }

    static V loadRow(const std::uint16_t *p)
    {
        return S::loadHalf(p);
    }
    static V loadRow(const std::int8_t *p)
    {
        return S::loadInt8(p);
    }
    // The first `valid` values, zeros past them, without reading past them.
    template<class Element>
    static V loadRowPartial(const Element *p, int valid)
    {
        alignas(64) Element lanes[W] = {};
        for (int i = 0; i < valid && i < W; ++i)
            lanes[i] = p[i];
        return loadRow(lanes);
    }

    struct FromFloat
    {
        V operator()(const float *p) const { return S::load(p); }
        V partial(const float *p, int valid) const { return S::loadPartial(p, valid); }
    };

    static void packPanels(const float *src, int ld, int rows, int cols, int first, int end,
                           float *dst)
    {
        pack(src, ld, rows, cols, first, end, dst, FromFloat{});
    }
    static void packHalfPanels(const std::uint16_t *w, int rows, int cols, int first, int end,
                               std::uint16_t *dst)
    {
        for (int p = first; p < end; ++p) {
            std::uint16_t *panel = dst + static_cast<std::size_t>(p - first) * cols * NR;
            for (int r = 0; r < NR; ++r) {
                const int row = p * NR + r;
                const std::uint16_t *line = w + static_cast<std::size_t>(row) * cols;
                for (int c = 0; c < cols; ++c)
                    panel[static_cast<std::size_t>(c) * NR + r] = row < rows ? line[c] : 0;
            }
        }
    }

    // One input row against `R` weight rows at a time, two chains each, so
    // the loads of the weights are the only limit; `finish(i, dot)` takes the
    // sum of row r + i. The loops over the rows unrolled: the sums stay in
    // registers.
    template<int R, class Element, class Finish>
    static void dotRows(const float *x, int cols, const Element *w, int r, Finish finish)
    {
        V acc[R][2];
#pragma GCC unroll 8
        for (int q = 0; q < R; ++q)
            acc[q][0] = acc[q][1] = S::zero();
        const Element *rows[R];
#pragma GCC unroll 8
        for (int q = 0; q < R; ++q)
            rows[q] = w + static_cast<std::size_t>(r + q) * cols;
        int c = 0;
        for (; c + 2 * W <= cols; c += 2 * W) {
            const V x0 = S::load(x + c), x1 = S::load(x + c + W);
#pragma GCC unroll 8
            for (int q = 0; q < R; ++q) {
                prefetchAhead(rows[q] + c);
                acc[q][0] = S::fmadd(loadRow(rows[q] + c), x0, acc[q][0]);
                acc[q][1] = S::fmadd(loadRow(rows[q] + c + W), x1, acc[q][1]);
            }
        }
        for (; c < cols; c += W) {
            const int valid = cols - c < W ? cols - c : W;
            const V xv = S::loadPartial(x + c, valid);
#pragma GCC unroll 8
            for (int q = 0; q < R; ++q)
                acc[q][0] = S::fmadd(loadRowPartial(rows[q] + c, valid), xv, acc[q][0]);
        }
#pragma GCC unroll 8
        for (int q = 0; q < R; ++q)
            finish(q, S::sumLanes(S::add(acc[q][0], acc[q][1])));
    }

    template<int R>
    static void dotRowsSingle(const float *x, int cols, const std::uint16_t *w, int r, float *y,
                              bool accumulate)
    {
        dotRows<R>(x, cols, w, r,
                   [&](int q, float dot) { y[r + q] = accumulate ? y[r + q] + dot : dot; });
    }

    // Rows of an 8-bit matrix against a vector of integers, in float.
    template<int R>
    static void dotRowsInt8(const float *x, int cols, const std::int8_t *q, const float *scales,
                            float xScale, int r, float *y)
    {
        dotRows<R>(x, cols, q, r,
                   [&](int i, float dot) { y[r + i] = scales[r + i] * xScale * dot; });
    }

    static void matvecInt8(const std::int16_t *, const float *xWidened, int cols,
                           const std::int8_t *q, const float *scales, float xScale, int rowBegin,
                           int rowEnd, float *y)
    {
        for (int r = rowBegin; r < rowEnd; ++r) // one stream: see matvecBlocksBy
            dotRowsInt8<1>(xWidened, cols, q, scales, xScale, r, y);
    }

    template<int N>
    static void dotRowsMany(const float *x, int cols, const std::uint16_t *w, int r, float *y,
                            int ldy, bool accumulate)
    {
        V acc[N];
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i)
            acc[i] = S::zero();
        const std::uint16_t *row = w + static_cast<std::size_t>(r) * cols;
        for (int c = 0; c < cols; c += W) {
            const int valid = cols - c < W ? cols - c : W;
            const V wv = valid == W ? S::loadHalf(row + c) : loadRowPartial(row + c, valid);
#pragma GCC unroll 8
            for (int i = 0; i < N; ++i) {
                const float *xi = x + static_cast<std::size_t>(i) * cols + c;
                acc[i] = S::fmadd(wv, valid == W ? S::load(xi) : S::loadPartial(xi, valid), acc[i]);
            }
        }
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i) {
            float &out = y[static_cast<std::size_t>(i) * ldy + r];
            const float dot = S::sumLanes(acc[i]);
            out = accumulate ? out + dot : dot;
        }
    }

    template<int N>
    static void dotRowsManyAll(const float *x, int cols, const std::uint16_t *w, int rowBegin,
                               int rowEnd, float *y, int ldy, bool accumulate)
    {
        for (int r = rowBegin; r < rowEnd; ++r)
            dotRowsMany<N>(x, cols, w, r, y, ldy, accumulate);
    }

    static void matvecHalf(const float *x, int n, int cols, const std::uint16_t *w, int rowBegin,
                           int rowEnd, float *y, int ldy, bool accumulate)
    {
        if (n == 1) {
            for (int r = rowBegin; r < rowEnd; ++r) // one stream: see matvecBlocksBy
                dotRowsSingle<1>(x, cols, w, r, y, accumulate);
            return;
        }
        for (int i0 = 0; i0 < n; i0 += 4) {
            const float *xi = x + static_cast<std::size_t>(i0) * cols;
            float *yi = y + static_cast<std::size_t>(i0) * ldy;
            switch (n - i0 < 4 ? n - i0 : 4) {
            case 1:
                dotRowsManyAll<1>(xi, cols, w, rowBegin, rowEnd, yi, ldy, accumulate);
                break;
            case 2:
                dotRowsManyAll<2>(xi, cols, w, rowBegin, rowEnd, yi, ldy, accumulate);
                break;
            case 3:
                dotRowsManyAll<3>(xi, cols, w, rowBegin, rowEnd, yi, ldy, accumulate);
                break;
            default:
                dotRowsManyAll<4>(xi, cols, w, rowBegin, rowEnd, yi, ldy, accumulate);
                break;
            }
        }
    }

    static void widenHalf(const std::uint16_t *src, float *dst, std::size_t count)
    {
        std::size_t i = 0;
        for (; i + W <= count; i += W)
            S::store(dst + i, S::loadHalf(src + i));
        if (i < count) {
            const int valid = static_cast<int>(count - i);
            S::storePartial(dst + i, loadRowPartial(src + i, valid), valid);
        }
    }

    static bool quantizeBlocks(const float *x, int cols, std::int8_t *values, float *scales)
    {
        constexpr int perBlock = blockSize / W;
        const int blocks = (cols + blockSize - 1) / blockSize;
        V nonFinite = S::zero(); // v - v: zero unless v is inf or NaN
        alignas(64) float levels[blockSize];
        for (int b = 0; b < blocks; ++b) {
            const int first = b * blockSize;
            V v[perBlock];
            V top = S::zero();
            for (int i = 0; i < perBlock; ++i) {
                const int valid = cols - first - i * W;
                v[i] = valid >= W  ? S::load(x + first + i * W)
                       : valid > 0 ? S::loadPartial(x + first + i * W, valid)
                                   : S::zero();
                nonFinite = S::add(nonFinite, S::sub(v[i], v[i]));
                top = S::max(top, S::max(v[i], S::sub(S::zero(), v[i])));
            }
            const float scale = S::maxLanes(top) / 127.0f;
            scales[b] = scale;
            const V divisor = S::broadcast(scale), low = S::broadcast(-127.0f),
                    high = S::broadcast(127.0f);
            for (int i = 0; i < perBlock; ++i)
                S::store(levels + i * W,
                         scale > 0 ? S::min(S::max(S::round(S::div(v[i], divisor)), low), high)
                                   : S::zero());
            std::int8_t block[blockSize];
            for (int c = 0; c < blockSize; ++c)
                block[c] = static_cast<std::int8_t>(levels[c]);
            for (int c = 0; c < blockSize; c += 4)
                __builtin_memcpy(values + blockValueIndex(blocks, first + c), block + c, 4);
        }
        return S::sumLanes(nonFinite) == 0.0f;
    }

    static void narrowHalf(const float *src, std::uint16_t *dst, std::size_t count)
    {
        std::size_t i = 0;
        for (; i + W <= count; i += W)
            S::storeHalf(dst + i, S::load(src + i));
        if (i < count) {
            const int valid = static_cast<int>(count - i);
            alignas(64) std::uint16_t lanes[W];
            S::storeHalf(lanes, S::loadPartial(src + i, valid));
            for (int q = 0; q < valid; ++q)
                dst[i + q] = lanes[q];
        }
    }

    // The plain form of the block products; the vector sets have their own.
    static void matvecBlocks(const std::int8_t *xq, const float *xScales, int n, int blocks,
                             const std::int8_t *q, const float *scales, int rowBegin, int rowEnd,
                             float *y, int ldy, bool accumulate)
    {
        const std::size_t stride = static_cast<std::size_t>(blocks) * blockSize;
        for (int r = rowBegin; r < rowEnd; ++r) {
            const std::int8_t *row = q + r * stride;
            const float *rowScales = scales + static_cast<std::size_t>(r) * blocks;
            for (int i = 0; i < n; ++i) {
                const std::int8_t *x = xq + i * stride;
                float sum = 0;
                for (int b = 0; b < blocks; ++b) {
                    int dot = 0;
                    for (int c = b * blockSize; c < (b + 1) * blockSize; ++c) {
                        const int at = blockValueIndex(blocks, c);
                        dot += row[at] * x[at];
                    }
                    sum += static_cast<float>(dot) * (rowScales[b] * xScales[i * blocks + b]);
                }
                float &out = y[static_cast<std::size_t>(i) * ldy + r];
                out = accumulate ? out + sum : sum;
            }
        }
    }

    // The sum over blocks [first, first + size) of x against a 6-bit row,
    // each block's integer dot times its two scales: the plain form, and the
    // vector sets' for the groups they have no vector form of.
    static float sixBitGroup(const std::int8_t *x, const float *xScales, int blocks,
                             const std::uint8_t *row, const float *rowScales, int first, int size)
    {
        float sum = 0;
        for (int b = first; b < first + size; ++b) {
            int dot = 0;
            for (int c = b * blockSize; c < (b + 1) * blockSize; ++c) {
                const int at = blockValueIndex(blocks, c);
                dot += sixBitLevel(row, at) * x[at];
            }
            sum += static_cast<float>(dot) * (rowScales[b] * xScales[b]);
        }
        return sum;
    }

    static void matvecSixBit(const std::int8_t *xq, const float *xScales, int n, int blocks,
                             const std::uint8_t *q, const float *scales, int rowBegin, int rowEnd,
                             float *y, int ldy, bool accumulate)
    {
        const std::size_t stride = static_cast<std::size_t>(blocks) * blockSize;
        for (int r = rowBegin; r < rowEnd; ++r)
            for (int i = 0; i < n; ++i) {
                const float sum =
                    sixBitGroup(xq + i * stride, xScales + static_cast<std::size_t>(i) * blocks,
                                blocks, q + r * sixBitRowBytes(blocks),
                                scales + static_cast<std::size_t>(r) * blocks, 0, blocks);
                float &out = y[static_cast<std::size_t>(i) * ldy + r];
                out = accumulate ? out + sum : sum;
            }
    }

    // e^x to about one unit in the last place: 2^n e^r with |r| <= ln 2 / 2.
    static V expVector(V x)
    {
        x = S::min(S::max(x, S::broadcast(-87.33654f)), S::broadcast(88.37626f));
        const V n = S::round(S::mul(x, S::broadcast(1.44269504088896341f)));
        V r = S::fmadd(n, S::broadcast(-0.693359375f), x);
        r = S::fmadd(n, S::broadcast(2.12194440e-4f), r);
        V p = S::broadcast(1.0f / 5040);
        p = S::fmadd(p, r, S::broadcast(1.0f / 720));
        p = S::fmadd(p, r, S::broadcast(1.0f / 120));
        p = S::fmadd(p, r, S::broadcast(1.0f / 24));
        p = S::fmadd(p, r, S::broadcast(1.0f / 6));
        p = S::fmadd(p, r, S::broadcast(0.5f));
        p = S::fmadd(p, r, S::broadcast(1.0f));
        p = S::fmadd(p, r, S::broadcast(1.0f));
        return S::mul(p, S::pow2(n));
    }

    // erf as an odd rational function of x, exact to a few 1e-7 on [-4, 4]
    // and saturated beyond.
    static V erfVector(V x)
    {
        x = S::min(S::max(x, S::broadcast(-4.0f)), S::broadcast(4.0f));
        const V x2 = S::mul(x, x);
        V p = S::broadcast(-2.72614225801306e-10f);
        p = S::fmadd(p, x2, S::broadcast(2.77068142495902e-08f));
        p = S::fmadd(p, x2, S::broadcast(-2.10102402082508e-06f));
        p = S::fmadd(p, x2, S::broadcast(-5.69250639462346e-05f));
        p = S::fmadd(p, x2, S::broadcast(-7.34990630326855e-04f));
        p = S::fmadd(p, x2, S::broadcast(-2.95459980854025e-03f));
        p = S::fmadd(p, x2, S::broadcast(-1.60960333262415e-02f));
        V q = S::broadcast(-1.45660718464996e-05f);
        q = S::fmadd(q, x2, S::broadcast(-2.13374055278905e-04f));
        q = S::fmadd(q, x2, S::broadcast(-1.68282697438203e-03f));
        q = S::fmadd(q, x2, S::broadcast(-7.37332916720468e-03f));
        q = S::fmadd(q, x2, S::broadcast(-1.42647390514189e-02f));
        return S::div(S::mul(x, p), q);
    }

    static V geluVector(V x)
    {
        const V phi =
            S::add(S::broadcast(1.0f), erfVector(S::mul(x, S::broadcast(0.70710678118654752f))));
        return S::mul(S::mul(S::broadcast(0.5f), x), phi);
    }

    template<class F>
    static void mapInPlace(float *x, std::size_t count, F f)
    {
        std::size_t i = 0;
        for (; i + W <= count; i += W)
            S::store(x + i, f(S::load(x + i)));
        if (i < count) {
            const int valid = static_cast<int>(count - i);
            S::storePartial(x + i, f(S::loadPartial(x + i, valid)), valid);
        }
    }

    static void gelu(float *x, std::size_t count)
    {
        mapInPlace(x, count, geluVector);
    }
    static void exp(float *x, std::size_t count)
    {
        mapInPlace(x, count, expVector);
    }

    // y[i] += x[i].
    static void add(float *y, const float *x, std::size_t count)
    {
        std::size_t i = 0;
        for (; i + W <= count; i += W)
            S::store(y + i, S::add(S::load(y + i), S::load(x + i)));
        for (; i < count; ++i)
            y[i] += x[i];
    }

    // Two chains per sum, so that the adds do not wait on each other.
    static float rowSum(const float *x, int d, float shift, bool squares)
    {
        const V m = S::broadcast(shift);
        V sums[2] = {S::zero(), S::zero()};
        int j = 0;
        for (; j + W <= d; j += W) {
            const V c = S::sub(S::load(x + j), m);
            V &sum = sums[(j / W) % 2];
            sum = squares ? S::fmadd(c, c, sum) : S::add(sum, c);
        }
        float total = S::sumLanes(S::add(sums[0], sums[1]));
        for (; j < d; ++j) {
            const float c = x[j] - shift;
            total += squares ? c * c : c;
        }
        return total;
    }

    static void layerNorm(const float *x, int d, const float *gamma, const float *beta, float *out)
    {
        const float mean = rowSum(x, d, 0.0f, false) / static_cast<float>(d);
        const float variance = rowSum(x, d, mean, true) / static_cast<float>(d);
        const float scale = 1.0f / std::sqrt(variance + 1e-5f);
        const V m = S::broadcast(mean), f = S::broadcast(scale);
        int j = 0;
        for (; j + W <= d; j += W)
            S::store(out + j, S::fmadd(S::mul(S::sub(S::load(x + j), m), f), S::load(gamma + j),
                                       S::load(beta + j)));
        for (; j < d; ++j)
            out[j] = (x[j] - mean) * scale * gamma[j] + beta[j];
    }

    static float rowPeak(const float *row, int len, float top)
    {
        V peak = S::broadcast(top);
        int j = 0;
        for (; j + W <= len; j += W)
            peak = S::max(peak, S::load(row + j));
        top = S::maxLanes(peak);
        for (; j < len; ++j)
            top = row[j] > top ? row[j] : top;
        return top;
    }

    static float softmaxExp(float *row, int len, float scale)
    {
        return expBelow(row, len, scale, rowPeak(row, len, row[0]));
    }

    static float softmaxExpFrom(float *row, int len, float scale, float *peak)
    {
        *peak = rowPeak(row, len, *peak);
        return expBelow(row, len, scale, *peak);
    }

    // row[j] = exp(scale * (row[j] - top)); returns the sum of the row.
    static float expBelow(float *row, int len, float scale, float top)
    {
        int j = 0;
        const V shift = S::broadcast(-top * scale), factor = S::broadcast(scale);
        V total = S::zero();
        for (; j + W <= len; j += W) {
            const V e = expVector(S::fmadd(S::load(row + j), factor, shift));
            S::store(row + j, e);
            total = S::add(total, e);
        }
        if (j < len) {
            const int valid = len - j;
            const V e = expVector(S::fmadd(S::loadPartial(row + j, valid), factor, shift));
            S::storePartial(row + j, e, valid);
            alignas(64) float lanes[W];
            S::store(lanes, e); // lanes past the row hold exp of the shift alone
            float tail = 0;
            for (int q = 0; q < valid; ++q)
                tail += lanes[q];
            return S::sumLanes(total) + tail;
        }
        return S::sumLanes(total);
    }

    static Kernels table(Isa isa)
    {
        Kernels k;
        k.isa = isa;
        k.panelWidth = NR;
        k.microRows = MR;
        k.packHalfPanels = &packHalfPanels;
        k.packPanels = &packPanels;
        k.gemm = &gemm;
        k.gemmHalf = &gemmHalf;
        k.matvecHalf = &matvecHalf;
        k.matvecInt8 = &matvecInt8;
        k.matvecBlocks = &matvecBlocks;
        k.matvecSixBit = &matvecSixBit;
        k.quantizeBlocks = &quantizeBlocks;
        k.narrowHalf = &narrowHalf;
        k.widenHalf = &widenHalf;
        k.gelu = &gelu;
        k.softmaxExp = &softmaxExp;
        k.softmaxExpFrom = &softmaxExpFrom;
        k.add = &add;
        k.layerNorm = &layerNorm;
        k.exp = &exp;
        return k;
    }
};

// The 6-bit block products of one input row by R weight rows, for
// matvecBlocksBy: the groups of 16 blocks, and of 8 (the last of a row of
// 1280), by `Groups::template group<R, half>(x, xScales, blocks, rows,
// scales, r, first, acc)` into vectors of sums; other groups (narrow
// shapes) by the plain form.
template<class S, class Groups>
struct SixBitRows
{
    template<int R>
    static void run(const std::int8_t *x, const float *xScales, int blocks, const std::uint8_t *q,
                    const float *scales, int r, float *y, bool accumulate)
    {
        const std::uint8_t *rows[R];
        typename S::V acc[R];
        float plain[R];
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            rows[i] = q + static_cast<std::size_t>(r + i) * sixBitRowBytes(blocks);
            acc[i] = S::zero();
            plain[i] = 0;
        }
        for (int first = 0; first < blocks; first += blockGroup) {
            const int size = blocks - first < blockGroup ? blocks - first : blockGroup;
            if (size == blockGroup)
                Groups::template group<R, false>(x, xScales, blocks, rows, scales, r, first, acc);
            else if (size == blockGroup / 2)
                Groups::template group<R, true>(x, xScales, blocks, rows, scales, r, first, acc);
            else
                for (int i = 0; i < R; ++i)
                    plain[i] += Body<S>::sixBitGroup(
                        x, xScales, blocks, rows[i],
                        scales + static_cast<std::size_t>(r + i) * blocks, first, size);
        }
#pragma GCC unroll 8
        for (int i = 0; i < R; ++i) {
            const float dot = S::sumLanes(acc[i]) + plain[i];
            y[r + i] = accumulate ? y[r + i] + dot : dot;
        }
    }
};

} // namespace Whisper::KernelBody
