#pragma once

#include "Transcription/Whisper/HugePages.h"
#include "Transcription/Whisper/Int8Products.h"
#include "Transcription/Whisper/OneDnnProducts.h"
#include "Transcription/Whisper/WhisperCompute.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Whisper {

// A weight matrix packed once, straight from its F16 form, into the BF16
// panels of one set of BF16 kernels.
struct Bf16Matrix
{
    const Bf16Kernels *kernels = nullptr;
    int rows = 0;
    int cols = 0;
    std::size_t panelStride = 0; // BF16 values from one panel to the next
    std::vector<std::uint16_t> panels;

    static Bf16Matrix pack(ComputePool &pool, const HalfMatrix &w, const Bf16Kernels &kernels);
};

// A weight matrix in 8-bit or 6-bit blocks of `blockSize` values of a row
// with a scale each, built from its F16 form. A row holding inf or NaN has
// no blocks worth the name: it is multiplied from its F16 form, as the plain
// path does, so its results keep their meaning.
struct BlockMatrix
{
    HalfMatrix half;
    int rows = 0;
    int cols = 0;
    int blocks = 0; // per row; the values past `cols` are zero
    int bits = 8;
    StreamedArray<std::int8_t> values;  // 8 bits: blockValueIndex's order
    StreamedArray<std::uint8_t> packed; // 6 bits: rows sixBitRowBytes(blocks) apart
    std::vector<float> scales;
    std::vector<int> nonFiniteRows; // ascending
    // Of the 6-bit form: the relative RMS error of the finite rows' weights
    // against their F16 values, about the relative error of a product with
    // an input unrelated to it.
    double relativeError = 0;

    // Scales of the block's largest magnitude / 127.
    static BlockMatrix quantize(ComputePool &pool, const HalfMatrix &w);
    // Levels in [-31, 31]; each block's scale the one of a few from its
    // largest magnitude / 31 down that leaves the least squared error, as
    // clipping a rare large weight often narrows the step of all the rest.
    static BlockMatrix quantizeSixBit(ComputePool &pool, const HalfMatrix &w);

    // The weight at (row, col) as the products see it (a finite row).
    float weight(int row, int col) const;
    // What one product with a row of input reads.
    std::size_t bytes() const;
};

// Buffers a product reuses from call to call.
struct ProductScratch
{
    std::vector<float> floats;
    std::vector<std::uint16_t> halfPanels;
    std::vector<std::uint16_t> narrowed;
    std::vector<std::int8_t> blocks;
    std::vector<float> blockScales;
    OneDnnScratch oneDnn;
    Int8Scratch rowsInt8;
};

// One projection's weights in the form its path computes with: the F16
// matrix of the file is always known; the packed forms are built at load.
struct LinearWeights
{
    // rowsInt8: 8-bit panels with one scale per row (Int8Matrix).
    enum class Form { half, bf16, blocks, oneDnn, rowsInt8 };

    Form form = Form::half;
    HalfMatrix half;
    Bf16Matrix bf16;
    BlockMatrix int8;
    OneDnnMatrix oneDnn;
    Int8Matrix rowsInt8;

    // Whether the product takes its input narrowed to BF16.
    bool narrowedInput() const
    {
        return form == Form::bf16 ||
               (form == Form::oneDnn && oneDnn.type() == OneDnnMatrix::Type::bf16);
    }

    int rows() const { return half.rows; }
    int cols() const { return half.cols; }
};

// Rows of x [n x cols] to 8-bit blocks with a scale each, as BlockMatrix
// rows: `values` [n x blocks * blockSize], `scales` [n x blocks]; a row
// holding inf or NaN gets NaN scales, so its products are NaN.
void quantizeBlocks(const Kernels &k, const float *x, int n, int cols,
                    std::vector<std::int8_t> &values, std::vector<float> &scales);

// y = x W^T + bias, finished by `epilogue`, in the weights' own form; with
// `norm`, its layer norm of y's rows too (in the product's own region where
// the form allows).
void linear(ComputePool &pool, const float *x, int n, const LinearWeights &w, const float *bias,
            float *y, ProductScratch &scratch, Epilogue epilogue = Epilogue::store,
            const RowNorm *norm = nullptr);
// One of several products of the same input (linearEach).
struct LinearTarget
{
    const LinearWeights *weights = nullptr;
    const float *bias = nullptr;
    float *y = nullptr;
    Epilogue epilogue = Epilogue::store;
};

// The products of x [n x cols] by matrices of that width, each as `linear`
// computes it; those that stream 8-bit blocks share one quantized x and one
// parallel region, which saves a barrier each in a decoder step; F16 ones
// of many rows share one region of tiles.
void linearEach(ComputePool &pool, const float *x, int n, std::span<const LinearTarget> targets,
                ProductScratch &scratch);
void linear(ComputePool &pool, const float *x, int n, const Bf16Matrix &w, const float *bias,
            float *y, ProductScratch &scratch, Epilogue epilogue = Epilogue::store);
// Rows of x [n x cols] in BF16, 2 * ((cols + 1) / 2) apart (zero past cols),
// as the BF16 products read them.
void narrowRows(ComputePool &pool, const Bf16Kernels &kernels, const float *x, int n, int cols,
                std::vector<std::uint16_t> &narrowed);
// The same product from x already narrowed (narrowRows), so that several
// products share one narrowing; with `narrowedY`, y's rows are also left
// there as narrowRows would narrow them, for the next product.
void linear(ComputePool &pool, const std::uint16_t *x, int n, const Bf16Matrix &w,
            const float *bias, float *y, Epilogue epilogue = Epilogue::store,
            std::uint16_t *narrowedY = nullptr);
void linear(ComputePool &pool, const float *x, int n, const BlockMatrix &w, const float *bias,
            float *y, ProductScratch &scratch, Epilogue epilogue = Epilogue::store);
// The product of x narrowed (narrowRows) by weights that take it so
// (narrowedInput), ours or oneDNN's. With `narrowedY` the result is left
// there, narrowed as narrowRows would leave it, and `y` is only scratch.
void linear(ComputePool &pool, const std::uint16_t *x, int n, const LinearWeights &w,
            const float *bias, float *y, Epilogue epilogue = Epilogue::store,
            std::uint16_t *narrowedY = nullptr);

// `attention` with the scores and the value product in BF16 with F32 sums
// by `kernels`, the softmax in F32.
void attention(ComputePool &pool, const Bf16Kernels &kernels, const float *q, const float *k,
               const float *v, int t, int d, int heads, float *out, AttentionScratch &scratch);

} // namespace Whisper
