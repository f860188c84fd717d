#pragma once

#include "Transcription/Whisper/HugePages.h"
#include "Transcription/Whisper/Int8Choice.h"
#include "Transcription/Whisper/ModelDimensions.h"
#include "Transcription/Whisper/ProductChoice.h"
#include "Transcription/Whisper/SafetensorsFile.h"
#include "Transcription/Whisper/ScreenedProjection.h"
#include "Transcription/Whisper/WeightForms.h"
#include "Transcription/Whisper/WhisperArithmetic.h"
#include "Transcription/Whisper/WhisperCompute.h"

#include <QString>

#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace Whisper {

// The weights of one attention: q, k (no bias), v and out projections.
struct AttentionWeights
{
    LinearWeights q, k, v, out;
    std::vector<float> qBias, vBias, outBias;
};

struct NormWeights
{
    std::vector<float> gamma, beta;
};

struct BlockWeights
{
    NormWeights selfNorm;
    AttentionWeights self;
    NormWeights crossNorm;  // decoder only
    AttentionWeights cross; // decoder only
    NormWeights finalNorm;
    LinearWeights fc1, fc2;
    std::vector<float> fc1Bias, fc2Bias;
};

// Rows of 8-bit values with a scale each.
struct Int8Rows
{
    StreamedArray<std::int8_t> values;
    std::vector<float> scales;
};

// The network over a mapped safetensors file. Matrices stay F16 in the
// mapping unless the arithmetic packs them at load (BF16 panels for the
// encoder, 8-bit blocks for the decoder layers; the mapped pages of a packed
// matrix are then let go); biases, norms and position tables are widened
// once at load.
class WhisperModel
{
public:
    // Throws Whisper::Error for a missing, malformed or mismatched file.
    // `isa` picks the kernels (an unsupported one falls back to the best);
    // `arithmetic` must be available (encoderAvailable). With `productChoiceFile`
    // the encoder's products go to oneDNN or ours as measured on this
    // processor and kept there (measured at the first load); without it, by
    // a fixed table. With it and no `threads` given, the threads too are
    // measured once per processor and kept there (ThreadChoice).
    WhisperModel(const ModelDimensions &dims, const QString &weightsPath, int threads = 0,
                 Isa isa = bestIsa(), Arithmetic arithmetic = Arithmetic::exact(),
                 const QString &productChoiceFile = {});

    // Every tensor the network loads, by name, with its shape.
    static std::vector<std::pair<std::string, std::vector<std::int64_t>>>
    tensorShapes(const ModelDimensions &dims);
    // Checks the file's header against tensorShapes without reading any
    // weight; throws the Whisper::Error loading would.
    static void checkWeights(const ModelDimensions &dims, const QString &weightsPath);

    const ModelDimensions &dims() const { return m_dims; }
    const Arithmetic &arithmetic() const { return m_arithmetic; }
    ComputePool &pool() const { return *m_pool; }
    // The encoder's products oneDNN serves.
    const ProductChoice::ByOneDnn &oneDnnProducts() const { return m_byOneDnn; }
    // The form of the encoder's 8-bit projections and feed-forward
    // products and which run so; none where they are all F32.
    const std::optional<Int8Choice::Setup> &int8Products() const { return m_int8; }

    // mel: [2T x melBins], time major, T at most sourcePositions (1,500 for a
    // 30 s window; fewer encode only the first 2T frames). Result [T x dModel].
    // One pass at a time: a second caller waits.
    std::vector<float> encode(std::span<const float> mel) const;
    // The first `positions` positions of `mel` [frames x melBins], frames at
    // least 2 * positions: the frame past them is the convolutions' context,
    // as in the whole window, and the layers attend over those positions
    // alone. Result [positions x dModel].
    std::vector<float> encode(std::span<const float> mel, int positions) const;

    // encode's front end in parts, for a window whose audio is still
    // arriving. Rows [first, first + count) of the first convolution (with
    // its GELU) over `mel`, [frames x melBins] of scaled log-mel, into `out`
    // [count x dModel]; row r reads mel frames r - 1 to r + 1.
    void convolveFirst(std::span<const float> mel, int first, int count, float *out,
                       std::vector<float> &unfolded, ProductScratch &scratch) const;
    // Rows [first, first + count) of the second one over all of `conv1`,
    // [frames x dModel]: row r reads rows 2r - 1 to 2r + 1.
    void convolveSecond(std::span<const float> conv1, int first, int count, float *out,
                        std::vector<float> &unfolded, ProductScratch &scratch) const;
    // The rest of encode from the second convolution's rows, [T x dModel].
    std::vector<float> encodeConvolved(std::span<const float> convolved) const;

    // The decoder over one encoded window: cross-attention keys and values
    // are computed once; the self-attention cache holds at most
    // targetPositions tokens.
    class Session
    {
    public:
        // How a single fed token's logits come: all computed from the F16
        // weights, or screened by the planes of an 8-bit copy and left
        // approximate where they cannot matter until `refine` says where
        // they do.
        enum class Logits { exact, screened };

        Session(const WhisperModel &model, std::span<const float> encoded,
                std::vector<std::pair<int, int>> alignmentHeads, Logits logits = Logits::exact);

        // Forgets the fed tokens (keeps the cross-attention cache).
        void reset() { m_length = 0; }
        int length() const { return m_length; }
        // Feeds tokens after the ones fed before; returns their logits,
        // [tokens.size() x vocabSize]. Throws std::length_error past the context.
        std::vector<float> feed(std::span<const int> tokens);
        // After a screened feed: every unmasked (not -inf) logit that could lie
        // near the best unmasked one made exact (ScreenedLogits::refine).
        void refine(std::vector<float> &logits);
        // Output rows computed in F16 since the last screened feed.
        std::size_t exactRows() const { return m_screened.exactRows(); }
        // What the last screened feed and its refines read of the projection.
        const ScreenedLogits &screened() const { return m_screened; }
        // Cross-attention weights of the alignment heads for the last fed
        // token, [heads x sourcePositions].
        const std::vector<float> &lastAlignment() const { return m_alignment; }

    private:
        const WhisperModel &m_model;
        std::vector<std::pair<int, int>> m_heads;
        // Per layer and head, laid out for contiguous reads: in F32 keys
        // transposed [head][channel][position], values
        // [head][position][channel]; in 8 bits (decoder layers in blocks) keys
        // [head][position][channel], values by parts of the positions
        // [head][part][channel][position], a scale per row.
        std::vector<std::vector<float>> m_crossK, m_crossV;
        std::vector<Int8Rows> m_crossKeys8, m_crossValues8;
        // Per worker: a query or a row of weights as integers for them.
        struct Levels
        {
            std::vector<std::int16_t> values;
            std::vector<float> widened;
        };
        std::vector<Levels> m_levels;
        int m_crossParts = 1; // of each head's positions, one task each
        // Per layer: keys by channel [channel][position], values by position
        // [position][channel], so each head's products read rows.
        std::vector<std::vector<float>> m_selfK, m_selfV;
        std::vector<std::vector<float>> m_weights; // one row of scores per worker
        int m_sourceLength = 0;
        std::vector<float> m_alignment;
        ProductScratch m_scratch;
        Logits m_logits = Logits::exact;
        ScreenedLogits m_screened;
        int m_length = 0;
    };

    // What the decoder layers' weights read per token in their forms, and
    // how many of those matrices are in 6-bit blocks.
    struct DecoderLayerForms
    {
        std::size_t bytes = 0;
        int matrices = 0;
        int sixBit = 0;
    };
    DecoderLayerForms decoderLayerForms() const;

private:
    friend class Session;
    // The encoder's working buffers, kept from pass to pass: touching some
    // 100 MB of fresh pages costs a tenth of a pass on some systems.
    struct EncoderBuffers
    {
        std::vector<float> x, normed, qkv, mixed, hidden;
        std::vector<std::uint16_t> narrowedHidden; // BF16 paths
        ProductScratch products;
        AttentionScratch attention;
    };

    void loadWeights();
    // Positions and layers over m_encoderBuffers.x, [t x dModel]; under m_encoderLock.
    std::vector<float> encodeLayers(int t) const;
    // `window`: the cross-attention's keys and values, multiplied once per
    // encoded window over all its positions, so packed as the encoder's are.
    enum class Stack { encoder, decoder, window };
    // `columnScales`: the smoothing of the queries', keys' and values' input (8 bits).
    AttentionWeights attentionWeights(const std::string &prefix, Stack stack, Stack keysAndValues,
                                      const float *columnScales = nullptr) const;
    NormWeights normWeights(const std::string &prefix) const;
    // Divides the norm's channels by the scales that smooth its outliers
    // into `consumers` ([rowsEach x dModel] each), and returns them.
    std::vector<float> smoothedNorm(NormWeights &norm, const std::vector<std::string> &consumers,
                                    int rowsEach) const;
    std::vector<float> widened(const std::string &name,
                               const std::vector<std::int64_t> &shape) const;
    // A matrix [shape[0] x the rest], in the form of its stack's arithmetic;
    // `typicalRows` (0: a window's positions) the rows its products take.
    LinearWeights matrix(const std::string &name, const std::vector<std::int64_t> &shape,
                         Stack stack, int typicalRows = 0,
                         const float *columnScales = nullptr) const;
    LinearWeights matrix(const std::string &name, const std::vector<std::int64_t> &shape,
                         Stack stack, int typicalRows, bool byOneDnn,
                         const float *columnScales = nullptr) const;
    // An encoder matrix in 8 bits of `form`, its columns smoothed by `columnScales`.
    LinearWeights int8Matrix(const std::string &name, const std::vector<std::int64_t> &shape,
                             const Int8Choice::Form &form,
                             const float *columnScales = nullptr) const;
    // The threads kept for this processor in `file`, measured at the first load.
    int chooseThreads(const QString &file) const;
    int measureThreads(const std::vector<int> &candidates) const;
    // The pool's threads an encoder pass runs on now (ThreadChoice::forLoad).
    int passThreads() const;
    ProductChoice::ByOneDnn chooseProducts(const QString &file) const;
    ProductChoice::ByOneDnn measureProducts() const;
    std::optional<Int8Choice::Setup> chooseInt8(const QString &file) const;
    // The fastest of `candidates` on one encoder layer's products; with
    // `againstF32` none where it does not pay against their F32 forms.
    std::optional<Int8Choice::Form> measureInt8(const std::vector<Int8Choice::Setup> &candidates,
                                                bool againstF32) const;

    ModelDimensions m_dims;
    Arithmetic m_arithmetic;
    std::unique_ptr<SafetensorsFile> m_file;
    std::unique_ptr<ComputePool> m_pool;
    // Physical cores when the threads were left to the engine; 0 when they
    // were given, and every pass runs on all of them.
    int m_coresForLoad = 0;
    ProductChoice::ByOneDnn m_byOneDnn;
    std::optional<Int8Choice::Setup> m_int8;
    LinearWeights m_conv1, m_conv2;
    std::vector<float> m_conv1Bias, m_conv2Bias;
    std::vector<float> m_encoderPositions, m_decoderPositions;
    std::vector<BlockWeights> m_encoderBlocks, m_decoderBlocks;
    NormWeights m_encoderNorm, m_decoderNorm;
    HalfMatrix m_embedTokens;
    std::unique_ptr<ScreenedProjection> m_screen; // of m_embedTokens
    mutable std::mutex m_encoderLock;
    mutable EncoderBuffers m_encoderBuffers; // under m_encoderLock
};

} // namespace Whisper
