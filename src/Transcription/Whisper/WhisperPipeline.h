#pragma once

#include "Transcription/Whisper/WhisperDecoding.h"

#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Whisper {

struct PipelineConfiguration
{
    QString modelFolder;   // config.json, generation_config.json, model.safetensors
    QString tokenizerFile; // tokenizer.json
    int threads = 0;       // 0: as many as the matrix library uses
    // Where the encoder's choice between oneDNN's products and ours is kept
    // for this processor (WhisperModel); empty: a fixed table.
    QString productChoiceFile = QString();
};

struct WordTiming
{
    QString word;
    float start = 0; // seconds from the first sample passed
    float end = 0;
    bool operator==(const WordTiming &) const = default;
};

struct Segment
{
    QString text;
    float start = 0;
    float end = 0;
    std::optional<std::vector<WordTiming>> words; // present when word timings were asked for
    std::vector<int> tokens; // the sampled tokens it was cut from, timestamps included
};

struct TranscriptionResult
{
    QString language;
    std::vector<Segment> segments;
};

// A take's audio handed over while it records (Pipeline::beginTake), so
// that part of its first window's work is done when it ends. Not
// thread-safe, and it shares the pipeline's threads: call it where the
// pipeline's passes run, one at a time.
class TakeFrontEnd
{
public:
    virtual ~TakeFrontEnd() = default;
    // The take's next samples.
    virtual void append(std::span<const float> samples) = 0;
};

// A loaded model ready to transcribe 16 kHz mono audio.
class Pipeline
{
public:
    virtual ~Pipeline() = default;
    // One result per chunk of audio (one unless chunking by voice activity
    // splits it); `earlyStop` is asked between windows and tokens. Throws
    // Whisper::Error.
    virtual std::vector<TranscriptionResult> transcribe(std::span<const float> samples,
                                                        const DecodingOptions &options,
                                                        const EarlyStop &earlyStop) = 0;
    // A take to feed while it records; none when this pipeline does all
    // its work at the end.
    virtual std::shared_ptr<TakeFrontEnd> beginTake() { return nullptr; }
    // The same as transcribe, from the work `take` did when `samples` begin
    // with what it was given (otherwise as though it had not been).
    virtual std::vector<TranscriptionResult> transcribeTake(std::span<const float> samples,
                                                            const DecodingOptions &options,
                                                            const EarlyStop &earlyStop,
                                                            TakeFrontEnd *take)
    {
        (void)take;
        return transcribe(samples, options, earlyStop);
    }
    // Releases the weights; transcribe fails afterwards.
    virtual void unload() = 0;
};

// Loads the model files; throws Whisper::Error with a Polish message.
std::unique_ptr<Pipeline> createPipeline(const PipelineConfiguration &configuration);
// Reads the model's files as loading does, the weights' header but none of
// the weights; throws the Whisper::Error that loading would.
void checkModelFiles(const PipelineConfiguration &configuration);

// Splits audio longer than `longest` samples at its quietest moments, each
// chunk at most `longest` long. Ranges are [begin, end).
std::vector<std::pair<std::size_t, std::size_t>> chunkAtSilences(std::span<const float> samples,
                                                                 std::size_t longest);

// Aligns text tokens to audio frames by dynamic time warping over a cost
// matrix [rows x columns]; gives for each row the first column it reaches.
std::vector<int> alignRows(const std::vector<float> &cost, int rows, int columns);

} // namespace Whisper
