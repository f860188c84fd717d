/*
 * Turns recorded samples into timed text segments, one 30 s window at a time. The pipeline checks
 * the small configuration files against one another before it loads the weights, then splits a
 * recording into chunks and walks each chunk window by window: log-mel, encoder, decoder,
 * segments. How far a window moves on depends on the timestamps its decoding ended with, so
 * windows can overlap. The language, once given or detected, is shared by the chunks of one call,
 * while a decoder session lasts for a single window. The free functions at the end find quiet
 * places to cut and align tokens to audio by dynamic programming.
 */
#include "Transcription/Whisper/WhisperPipeline.h"

#include "App/Base/Log.h"
#include "Transcription/TranscriptionLog.h"
#include "Transcription/Whisper/MelSpectrogram.h"
#include "Transcription/Whisper/StreamedFrontEnd.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperModel.h"
#include "Transcription/Whisper/WhisperTokenizer.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Whisper {
namespace {

// These constants depend on one another: 3,000 frames of 0.01 s make 30 s, and 480,000 samples
// over 3,000 frames make 160 samples a frame. A timestamp step of 0.02 s is two mel frames, which
// is also one encoder position.
constexpr int windowSamples = 480'000;
constexpr int windowFrames = 3000;
constexpr double frameSeconds = 0.01;
constexpr double timestampSeconds = 0.02;
// Odd, so that the middle element of the sorted window is the median.
constexpr int medianWidth = 7;
constexpr std::size_t blockSamples = 32'000; // 2 s

// Mel frames of the whole 2 s blocks that hold `samples` of audio.
std::size_t audioBlocksFrames(std::size_t samples)
{
    // Rounds up and gives at least one block, so even an empty window has something to encode.
    // 33,000 samples take 2 blocks, that is 64,000 samples.
    const std::size_t blocks =
        std::max<std::size_t>(1, (samples + blockSamples - 1) / blockSamples);
    return blocks * blockSamples / MelSpectrogram::hop;
}

// Lets the decoding loop drive a model session through the WindowDecoder interface. It holds only
// a reference, so the session must outlive it.
class SessionDecoder : public WindowDecoder
{
public:
    explicit SessionDecoder(WhisperModel::Session &session)
        : m_session(session)
    {}
    void reset() override { m_session.reset(); }
    std::vector<float> feed(std::span<const int> tokens) override { return m_session.feed(tokens); }
    void refine(std::vector<float> &logits) override { m_session.refine(logits); }
    std::vector<float> lastAlignment() const override { return m_session.lastAlignment(); }

private:
    WhisperModel::Session &m_session;
};

// One segment's half-open range of tokens, with its times in seconds from the start of the
// recording.
struct Slice
{
    std::size_t begin, end; // token positions
    float start, end_;
};

// Cross-attention of the alignment heads to a [rows x frames] cost: each
// head standardised over the rows, median filtered along time, averaged.
std::vector<float> alignmentMatrix(const std::vector<const std::vector<float> *> &rows, int heads,
                                   int sourceLength, int frames)
{
    // Each row is one token's attention, flattened as [heads x sourceLength]. Only the first
    // `frames` entries of a head are read, which leaves the padding after the audio out of the
    // alignment.
    const int n = static_cast<int>(rows.size());
    std::vector<float> matrix(static_cast<std::size_t>(n) * frames, 0.0f);
    std::vector<float> head(static_cast<std::size_t>(n) * frames), window(medianWidth);
    for (int h = 0; h < heads; ++h) {
        for (int r = 0; r < n; ++r)
            for (int f = 0; f < frames; ++f)
                head[static_cast<std::size_t>(r) * frames + f] =
                    (*rows[r])[static_cast<std::size_t>(h) * sourceLength + f];
        // Standardising goes down the tokens for one frame at a time, so a frame that all tokens
        // attend to equally favours none of them. Two tokens with 0.1 and 0.3 have mean 0.2 and
        // deviation 0.1, and become -1 and 1.
        for (int f = 0; f < frames; ++f) {
            double mean = 0, square = 0;
            for (int r = 0; r < n; ++r)
                mean += head[static_cast<std::size_t>(r) * frames + f];
            mean /= n;
            for (int r = 0; r < n; ++r) {
                const double c = head[static_cast<std::size_t>(r) * frames + f] - mean;
                square += c * c;
            }
            const double deviation = std::sqrt(square / n);
            for (int r = 0; r < n; ++r) {
                float &cell = head[static_cast<std::size_t>(r) * frames + f];
                // A frame with practically equal values would divide by zero or blow up rounding
                // noise, so it counts as 0.
                cell = static_cast<float>(deviation > 1e-12 ? (cell - mean) / deviation : 0.0);
            }
        }
        for (int r = 0; r < n; ++r) {
            const float *row = head.data() + static_cast<std::size_t>(r) * frames;
            for (int f = 0; f < frames; ++f) {
                for (int k = 0; k < medianWidth; ++k) {
                    // The filter mirrors the row at both ends: frame 0 with k = 0 gives -3, read
                    // as 3; with 10 frames, frame 9 with k = 6 gives 12, read as 6. For rows
                    // shorter than the filter's reach the mirrored index can still fall outside,
                    // which the clamp below catches.
                    int src = f + k - medianWidth / 2;
                    if (src < 0)
                        src = -src;
                    if (src >= frames)
                        src = 2 * (frames - 1) - src;
                    window[k] = row[std::clamp(src, 0, frames - 1)];
                }
                // Reorders `window`, which is why it is filled anew for each frame.
                std::nth_element(window.begin(), window.begin() + medianWidth / 2, window.end());
                matrix[static_cast<std::size_t>(r) * frames + f] += window[medianWidth / 2] / heads;
            }
        }
    }
    return matrix;
}

// The model's small files, read and checked against one another.
struct ModelConfiguration
{
    WhisperTokenizer tokenizer;
    ModelDimensions dims;
    SpecialTokens special;
    std::vector<std::pair<int, int>> alignmentHeads;
};

// Throws before any weight is read. The order matters: the special tokens are looked up in the
// loaded tokenizer and need the vocabulary size from the dimensions.
ModelConfiguration readConfiguration(const PipelineConfiguration &configuration)
{
    const QDir folder(configuration.modelFolder);
    ModelConfiguration read{WhisperTokenizer::load(configuration.tokenizerFile),
                            ModelDimensions::load(folder.filePath("config.json")),
                            {},
                            {}};
    const ModelDimensions &dims = read.dims;
    read.special = SpecialTokens::from(read.tokenizer, folder.filePath("generation_config.json"),
                                       dims.vocabSize, &read.alignmentHeads);
    // The heads come from a different file than the dimensions, so each pair is checked against
    // the decoder's size before a session is given it.
    for (const auto &[layer, head] : read.alignmentHeads)
        if (layer < 0 || layer >= dims.decoderLayers || head < 0 || head >= dims.decoderHeads)
            throw Error(QCoreApplication::translate(
                            "Whisper", "Plik konfiguracji generowania jest nieprawidłowy."),
                        "Alignment head outside the decoder");
    // Window lengths are constants here, and two mel frames make one encoder position, so only a
    // model with 1,500 positions fits.
    if (dims.sourcePositions * 2 != windowFrames)
        throw Error(
            QCoreApplication::translate("Whisper", "Plik konfiguracji modelu jest nieprawidłowy."),
            "The encoder does not take 30 s windows");
    return read;
}

class ModelPipeline : public Pipeline
{
public:
    // Delegates so that the configuration is read and checked before the other constructor starts
    // on the weights.
    explicit ModelPipeline(const PipelineConfiguration &configuration)
        : ModelPipeline(configuration, readConfiguration(configuration))
    {}

    ModelPipeline(const PipelineConfiguration &configuration, ModelConfiguration read)
        : m_tokenizer(std::move(read.tokenizer))
        , m_special(std::move(read.special))
        , m_alignmentHeads(std::move(read.alignmentHeads))
    {
        // Still valid after the moves above, which took the other members of `read` and left
        // `dims` alone.
        const ModelDimensions &dims = read.dims;
        const QDir folder(configuration.modelFolder);
        const Arithmetic arithmetic = Arithmetic::chosen();
        // Shared rather than owned alone, because a take's front end holds the model as well.
        m_model = std::make_shared<WhisperModel>(dims, folder.filePath("model.safetensors"),
                                                 configuration.threads, bestIsa(), arithmetic,
                                                 configuration.productChoiceFile);
        qCInfo(Log::transcription(), "Whisper arithmetic: %s",
               describe(arithmetic, ProductChoice::text(m_model->oneDnnProducts())).c_str());
        m_mel = std::make_unique<MelSpectrogram>(dims.melBins);
    }

    std::vector<TranscriptionResult> transcribe(std::span<const float> samples,
                                                const DecodingOptions &options,
                                                const EarlyStop &earlyStop) override
    {
        return transcribeTake(samples, options, earlyStop, nullptr);
    }

    std::shared_ptr<TakeFrontEnd> beginTake() override
    {
        if (!m_model)
            return nullptr;
        // The take keeps the model it was begun on, even past an unload.
        return std::make_shared<StreamedFrontEnd>(m_model, *m_mel);
    }

    std::vector<TranscriptionResult> transcribeTake(std::span<const float> samples,
                                                    const DecodingOptions &options,
                                                    const EarlyStop &earlyStop,
                                                    TakeFrontEnd *take) override
    {
        // A null take and a take of another type both come out null here, and then the ordinary
        // front end is used.
        auto *streamed = dynamic_cast<StreamedFrontEnd *>(take);
        // Rows convolved with another model's weights cannot go into this model's encoder. After
        // an unload this also drops the take, and the check below throws.
        if (streamed && &streamed->model() != m_model.get())
            streamed = nullptr;
        if (!m_model)
            throw Error(QCoreApplication::translate("Whisper", "Model nie jest wczytany."),
                        "Pipeline is unloaded");
        // Sample ranges [begin, end). Without voice activity chunking the whole recording is one
        // chunk, and the windows inside it follow the decoded timestamps.
        std::vector<std::pair<std::size_t, std::size_t>> chunks{{0, samples.size()}};
        if (options.chunkByVoiceActivity)
            chunks = chunkAtSilences(samples, windowSamples);
        std::vector<TranscriptionResult> results;
        // Passed by reference into each chunk: if the options name no language, the first decoded
        // window detects it and later windows and chunks reuse it.
        std::optional<int> language;
        if (options.language) {
            language = m_special.languageId(*options.language);
            if (!language)
                throw Error(QCoreApplication::translate("Whisper", "Nieobsługiwany język: %1.")
                                .arg(*options.language),
                            "Unknown language " + options.language->toStdString());
        }
        // A take's streamed front end knows only its first window's peak, so it
        // serves takes of one window alone.
        const RecordingMel features(*m_mel, samples, windowSamples);
        if (!features.ownPeak())
            streamed = nullptr;
        bool stopped = false;
        for (const auto &[begin, end] : chunks) {
            if (stopped)
                break;
            TranscriptionResult result;
            // The chunk's start is passed in seconds so that its segments are timed from the start
            // of the recording. Only the chunk at sample 0 may use the streamed front end.
            stopped = transcribeChunk(samples.subspan(begin, end - begin),
                                      static_cast<double>(begin) / MelSpectrogram::sampleRate,
                                      options, earlyStop, language, result.segments,
                                      {begin == 0 ? streamed : nullptr, features});
            // Runs after an early stop too, so the segments finished until then are returned. The
            // language is still empty if no window got as far as detection.
            result.language = language ? m_special.languageCode(*language) : QString();
            results.push_back(std::move(result));
        }
        return results;
    }

    // Gives up only this pipeline's share: a take in progress keeps the model in memory until it
    // ends. Transcribing afterwards throws.
    void unload() override { m_model.reset(); }

private:
    // How a chunk's windows get their log-mel.
    struct FrontEnd
    {
        StreamedFrontEnd *streamed; // the first window's, begun while it recorded
        const RecordingMel &mel;    // the whole recording's windows
    };

    // Returns true when the early stop asked to end.
    bool transcribeChunk(std::span<const float> audio, double offset,
                         const DecodingOptions &options, const EarlyStop &earlyStop,
                         std::optional<int> &language, std::vector<Segment> &segments,
                         const FrontEnd &frontEnd)
    {
        // Whole frames only: a remainder shorter than one hop is not transcribed, and a chunk
        // shorter than that has no windows at all.
        const long contentFrames = static_cast<long>(audio.size()) / MelSpectrogram::hop;
        long seek = 0;
        std::vector<float> window(windowSamples);
        while (seek < contentFrames) {
            const double windowStart = offset + seek * frameSeconds;
            // The callback returns true to go on and false to stop. It is asked here with 0
            // tokens, before the costly encoding, and again with the token count while decoding.
            if (earlyStop && !earlyStop({windowStart, 0}))
                return true;
            const auto first = static_cast<std::size_t>(seek) * MelSpectrogram::hop;
            // Cannot wrap around: `seek` is below `contentFrames`, so `first` is below the audio's
            // size.
            const std::size_t available =
                std::min<std::size_t>(windowSamples, audio.size() - first);
            // The buffer is reused from window to window, so the tail must be zeroed or a short
            // last window would still hold samples of the one before.
            std::fill(std::copy_n(audio.begin() + static_cast<std::ptrdiff_t>(first), available,
                                  window.begin()),
                      window.end(), 0.0f);
            // Frames of real audio in this window, without the zero padding. Segment ends and the
            // step forward are bounded by it.
            const long segmentFrames = std::min<long>(windowFrames, contentFrames - seek);
            const std::vector<float> encoded =
                encodeWindow(window, available, options,
                             {seek == 0 ? frontEnd.streamed : nullptr, frontEnd.mel});
            // A new session for each window, since its cross-attention cache belongs to one
            // encoder output. Without word timestamps no alignment heads are passed, and
            // alignTokens later finds nothing to align.
            WhisperModel::Session session(
                *m_model, encoded,
                options.wordTimestamps ? m_alignmentHeads : std::vector<std::pair<int, int>>{},
                WhisperModel::Session::Logits::screened);
            SessionDecoder decoder(session);
            if (!language)
                language = detectLanguage(decoder, m_special);
            const std::vector<int> prompt =
                promptTokens(m_special, *language, options.withoutTimestamps);
            const DecodeResult result = decodeWithFallback(
                decoder, prompt, m_special, m_tokenizer, options, m_random, [&](int tokens) {
                    return !earlyStop || earlyStop({windowStart, tokens});
                });
            // A silent window is skipped whole and adds no segment. A stopped result is not
            // judged, as its tokens are only a part of the window's.
            if (!result.stopped && isSilence(result, options)) {
                seek += segmentFrames;
                continue;
            }
            // Segments are cut before the stop is acted on, so the text decoded so far is kept.
            const long advance = cutSegments(result, windowStart, segmentFrames, options, segments);
            if (result.stopped)
                return true;
            // At least 1, because cutSegments returns either all the window's frames or a positive
            // position; otherwise this loop would not end.
            seek += advance;
        }
        return false;
    }

    // The encoder's output for a window holding `available` samples of audio:
    // over the whole window, or over the 2 s blocks that hold the audio.
    std::vector<float> encodeWindow(std::span<const float> window, std::size_t available,
                                    const DecodingOptions &options, const FrontEnd &frontEnd)
    {
        // With `encodeAudioOnly` the encoder skips the blocks that hold only padding. 33,000
        // samples fill two blocks, 4 s, which at 0.02 s a position are 200 positions instead of
        // 1,500.
        const int positions = options.encodeAudioOnly
                                  ? std::min(m_model->dims().sourcePositions,
                                             static_cast<int>(audioBlocksFrames(available) / 2))
                                  : m_model->dims().sourcePositions;
        // If the streamed front end returns nothing for this audio, control falls through to the
        // ordinary mel and convolutions below.
        if (StreamedFrontEnd *streamed = frontEnd.streamed) {
            std::optional<std::vector<float>> convolved = streamed->finish(window.first(available));
            if (convolved) {
                qCDebug(Log::transcription(),
                        "Whisper front end of %zu samples begun while recording",
                        streamed->received());
                // Makes the row count match `positions`, since encodeConvolved takes the number of
                // positions from the size of its input.
                convolved->resize(static_cast<std::size_t>(positions) * m_model->dims().dModel);
                return m_model->encodeConvolved(*convolved);
            }
        }
        return m_model->encode(frontEnd.mel.window(window), positions);
    }

    // Appends the window's segments; returns how many frames the next window moves on.
    long cutSegments(const DecodeResult &result, double windowStart, long segmentFrames,
                     const DecodingOptions &options, std::vector<Segment> &segments)
    {
        const std::vector<int> &tokens = result.tokens;
        const std::size_t n = tokens.size();
        std::vector<Slice> slices;
        std::vector<std::size_t> cuts;
        // Two timestamps in a row mark a boundary: the first closes a segment, the second opens
        // the next. For <0.00> a b <2.00> <2.00> c <3.00> the only pair gives cut 4, so the first
        // slice is tokens 0 to 3.
        for (std::size_t i = 1; i < n; ++i)
            if (m_special.isTimestamp(tokens[i - 1]) && m_special.isTimestamp(tokens[i]))
                cuts.push_back(i);
        // One closing timestamp after text means that nothing was left open, so the whole window
        // counts as used. In the example above the end, 7, becomes a cut too, and the second slice
        // is tokens 4 to 6.
        const bool singleEnding =
            n >= 2 && !m_special.isTimestamp(tokens[n - 2]) && m_special.isTimestamp(tokens[n - 1]);
        auto seconds = [&](int token) {
            return static_cast<float>(windowStart +
                                      (token - m_special.timestampBegin) * timestampSeconds);
        };
        long advance = segmentFrames;
        if (!cuts.empty()) {
            // After a stop no later window will decode the unfinished tail again, so it becomes a
            // slice of its own.
            if (singleEnding || result.stopped)
                cuts.push_back(n);
            std::size_t last = 0;
            for (const std::size_t cut : cuts) {
                if (cut <= last)
                    continue;
                // A tail cut off by a stop may lack a closing timestamp; it then ends where the
                // window's audio ends.
                const bool closed = m_special.isTimestamp(tokens[cut - 1]);
                slices.push_back(
                    {last, cut, seconds(tokens[last]),
                     closed ? seconds(tokens[cut - 1])
                            : static_cast<float>(windowStart + segmentFrames * frameSeconds)});
                last = cut;
            }
            // Tokens after the last cut get no slice here: the next window starts at the last
            // closing timestamp and decodes that audio again. A timestamp of 2.00 s is 100 steps,
            // or 200 frames.
            if (!singleEnding && !result.stopped) {
                // The window ended on an opening timestamp: go on from there.
                const long position = (tokens[last - 1] - m_special.timestampBegin) * 2;
                // Position 0 would repeat the same window for ever, so the full step is kept then.
                // The minimum keeps a timestamp that lies in the padding from skipping audio.
                if (position > 0)
                    advance = std::min(position, segmentFrames);
            }
        } else {
            // Without a pair of timestamps the window is one segment. Its end is the last
            // timestamp, 210 steps giving 4.2 s, or the end of the audio if there is none or it is
            // the zero timestamp, which would leave no duration.
            float duration = static_cast<float>(segmentFrames * frameSeconds);
            for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
                if (m_special.isTimestamp(*it)) {
                    if (*it != m_special.timestampBegin)
                        duration =
                            static_cast<float>((*it - m_special.timestampBegin) * timestampSeconds);
                    break;
                }
            slices.push_back({0, n, static_cast<float>(windowStart),
                              static_cast<float>(windowStart) + duration});
        }
        // Computed once for the window and shared by its slices; wordsOf finds where a slice's
        // rows begin.
        std::vector<int> timings;
        if (options.wordTimestamps)
            timings = alignTokens(result, windowStart, segmentFrames);
        for (const Slice &slice : slices) {
            Segment segment;
            segment.start = slice.start;
            segment.end = slice.end_;
            std::vector<int> text;
            // Ids below `endOfText` are text. Timestamps and other special tokens stay in
            // `segment.tokens` but not in the text.
            for (std::size_t i = slice.begin; i < slice.end; ++i)
                if (tokens[i] < m_special.endOfText)
                    text.push_back(tokens[i]);
            segment.text = m_tokenizer.decode(text);
            segment.tokens.assign(tokens.begin() + static_cast<std::ptrdiff_t>(slice.begin),
                                  tokens.begin() + static_cast<std::ptrdiff_t>(slice.end));
            if (options.wordTimestamps)
                segment.words = wordsOf(result, slice, timings, windowStart);
            if (!text.empty() || segment.words)
                segments.push_back(std::move(segment));
        }
        return advance;
    }

    // For each sampled text token and one past the last, its first frame.
    std::vector<int> alignTokens(const DecodeResult &result, double, long segmentFrames) const
    {
        // The rows point into `result.alignment`, so nothing is copied until alignmentMatrix
        // gathers the heads.
        std::vector<const std::vector<float> *> rows;
        std::size_t lastText = 0;
        for (std::size_t i = 0; i < result.tokens.size(); ++i)
            if (result.tokens[i] < m_special.endOfText && i < result.alignment.size()) {
                rows.push_back(&result.alignment[i]);
                lastText = i;
            }
        // An empty row means that no heads were recorded; returning here also avoids dividing by
        // zero heads below.
        if (rows.empty() || rows.front()->empty())
            return {};
        // The row past the last text token tells where the last word ends. If no token followed,
        // the last row is repeated to stand in for it.
        rows.push_back(lastText + 1 < result.alignment.size() ? &result.alignment[lastText + 1]
                                                              : rows.back());
        const int heads = static_cast<int>(m_alignmentHeads.size());
        // Taken from the row itself and not from the model's dimensions, because the encoder may
        // have covered fewer positions than a full window.
        const int sourceLength = static_cast<int>(rows.front()->size()) / heads;
        // Mel frames to encoder positions, two to one: 3,000 frames become 1,500. A single frame
        // would round to 0, hence the lower bound.
        const int frames = std::clamp(static_cast<int>(segmentFrames / 2), 1, sourceLength);
        std::vector<float> cost = alignmentMatrix(rows, heads, sourceLength, frames);
        // alignRows looks for the cheapest path, while strong attention means a good match, so the
        // sign is turned.
        for (float &cell : cost)
            cell = -cell;
        return alignRows(cost, static_cast<int>(rows.size()), frames);
    }

    std::vector<WordTiming> wordsOf(const DecodeResult &result, const Slice &slice,
                                    const std::vector<int> &timings, double windowStart) const
    {
        std::vector<WordTiming> words;
        if (timings.empty())
            return words;
        // Row r of the timings is the r-th text token of the window.
        int row = 0;
        // The condition must stay the same as in alignTokens, which made one row for each token
        // that passes it; otherwise words would take their neighbours' times.
        for (std::size_t i = 0; i < slice.begin; ++i)
            if (result.tokens[i] < m_special.endOfText && i < result.alignment.size())
                ++row;
        std::vector<int> current;
        int currentRow = row;
        // A word ends where the token at `endRow` begins, so neighbouring words touch. Timings
        // count encoder positions of 0.02 s: with {5, 12, 20} and one token a word, the words run
        // from 0.10 to 0.24 s and from 0.24 to 0.40 s after the window's start.
        auto flush = [&](int endRow) {
            if (current.empty())
                return;
            words.push_back(
                {m_tokenizer.decode(current),
                 static_cast<float>(windowStart + timings[currentRow] * timestampSeconds),
                 static_cast<float>(windowStart + timings[endRow] * timestampSeconds)});
            current.clear();
        };
        for (std::size_t i = slice.begin; i < slice.end; ++i) {
            const int token = result.tokens[i];
            if (token >= m_special.endOfText || i >= result.alignment.size())
                continue;
            // A leading space starts a new word; tokens without one, such as word endings and
            // punctuation, join the current word. Raw bytes are used because a single token may
            // hold only part of a UTF-8 character.
            const QByteArray bytes = m_tokenizer.decodeBytes({token});
            if (!current.empty() && bytes.startsWith(' ')) {
                flush(row);
                currentRow = row;
            }
            if (current.empty())
                currentRow = row;
            current.push_back(token);
            ++row;
        }
        // The last word of a slice ends at the next slice's first text token, or at the extra row
        // past the window's last one. The minimum keeps the index inside the timings.
        flush(std::min<int>(row, static_cast<int>(timings.size()) - 1));
        return words;
    }

    WhisperTokenizer m_tokenizer;
    SpecialTokens m_special;
    std::vector<std::pair<int, int>> m_alignmentHeads;
    // Null once unloaded.
    std::shared_ptr<WhisperModel> m_model;
    std::unique_ptr<MelSpectrogram> m_mel;
    // The fixed seed makes a new pipeline repeat the same draws. The state carries on from call to
    // call, so a later sampled result depends on the calls before it.
    std::mt19937 m_random{20240930u};
};

} // namespace

std::unique_ptr<Pipeline> createPipeline(const PipelineConfiguration &configuration)
{
    return std::make_unique<ModelPipeline>(configuration);
}

// Makes the same configuration checks as building a pipeline, but compares only the weights'
// header. Success is a plain return; problems are thrown.
void checkModelFiles(const PipelineConfiguration &configuration)
{
    const ModelConfiguration read = readConfiguration(configuration);
    WhisperModel::checkWeights(read.dims,
                               QDir(configuration.modelFolder).filePath("model.safetensors"));
}

// The ranges cover the samples in order without gap or overlap, each at most `longest` long. Empty
// input gives one empty range. `longest` must be above 0, or `begin` would never move.
std::vector<std::pair<std::size_t, std::size_t>> chunkAtSilences(std::span<const float> samples,
                                                                 std::size_t longest)
{
    constexpr std::size_t frame = 320; // 20 ms
    std::vector<std::pair<std::size_t, std::size_t>> chunks;
    std::size_t begin = 0;
    while (samples.size() - begin > longest) {
        // The quietest frame in the second half of the longest chunk.
        std::size_t best = begin + longest;
        double bestEnergy = std::numeric_limits<double>::infinity();
        // Searching only the second half keeps chunks from becoming very short. For `longest` =
        // 480,000 the first cut falls between 240,160 and 479,840. If no frame fits, the cut stays
        // at the full length.
        for (std::size_t at = begin + longest / 2; at + frame <= begin + longest; at += frame) {
            double energy = 0;
            for (std::size_t i = at; i < at + frame; ++i)
                energy += static_cast<double>(samples[i]) * samples[i];
            // On equal energy the later frame wins, so a stretch of complete silence is cut as
            // late as possible.
            if (energy <= bestEnergy) {
                bestEnergy = energy;
                best = at + frame / 2;
            }
        }
        chunks.emplace_back(begin, best);
        begin = best;
    }
    chunks.emplace_back(begin, samples.size());
    return chunks;
}

// Dynamic time warping over a row-major [rows x columns] cost: finds the cheapest path from the
// first cell to the last and returns the column where it enters each row. The columns never
// decrease from row to row.
std::vector<int> alignRows(const std::vector<float> &cost, int rows, int columns)
{
    // One extra row and column form a border of infinity with a single 0 in its corner, so a path
    // can start only at the first cell and the loops need no edge cases.
    const auto width = static_cast<std::size_t>(columns) + 1;
    std::vector<double> total((static_cast<std::size_t>(rows) + 1) * width,
                              std::numeric_limits<double>::infinity());
    std::vector<unsigned char> trace(total.size(), 0);
    total[0] = 0;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) {
            const double diagonal = total[(i - 1) * width + j - 1];
            const double up = total[(i - 1) * width + j];
            const double left = total[i * width + j - 1];
            // Strict comparisons let the diagonal win ties, then the step from the row above.
            // Moves are 0 for diagonal, 1 for up and 2 for left, and the walk back below relies on
            // these codes.
            double best = diagonal;
            unsigned char move = 0;
            if (up < best) {
                best = up;
                move = 1;
            }
            if (left < best) {
                best = left;
                move = 2;
            }
            total[i * width + j] = cost[static_cast<std::size_t>(i - 1) * columns + j - 1] + best;
            trace[i * width + j] = move;
        }
    std::vector<int> first(static_cast<std::size_t>(rows), 0);
    // Walks back from the last cell. For the costs {0, 1, 1} and {1, 0, 0} it visits row 1 at
    // columns 2 and 1, then row 0 at column 0, and returns {0, 1}.
    int i = rows, j = columns;
    while (i > 0 && j > 0) {
        first[static_cast<std::size_t>(i - 1)] = j - 1; // overwritten until the earliest column
        const unsigned char move = trace[i * width + j];
        if (move == 0) {
            --i;
            --j;
        } else if (move == 1) {
            --i;
        } else {
            --j;
        }
    }
    while (i > 0) // rows left when the first column was reached start there
        first[static_cast<std::size_t>(--i)] = 0;
    return first;
}

} // namespace Whisper
