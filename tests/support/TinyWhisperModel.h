#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writes Whisper model files in their real formats (config.json,
// generation_config.json, model.safetensors, tokenizer.json) with generated
// weights and a small synthetic byte-level vocabulary.
namespace TinyWhisper {

struct Dimensions
{
    int dModel = 32;
    int heads = 2;
    int encoderLayers = 1;
    int decoderLayers = 2;
    int ffn = 64;
    int melBins = 128;
    int sourcePositions = 1500;
    int targetPositions = 448;
    int vocabSize = 0; // 0: the synthetic vocabulary's size
    std::vector<std::pair<int, int>> alignmentHeads{{1, 0}, {1, 1}};
    unsigned seed = 7;
    // Channels of every encoder layer's norms with gains some twenty times
    // the rest, the weight columns they feed a quarter of theirs: the
    // outlier channels of a trained transformer's norms, which leave the
    // products' results in scale but widen each input row's range.
    int outlierChannels = 0;
};

// The outlier channels of writeWeights, ascending.
std::vector<int> outlierChannels(const Dimensions &dims);

// Ways to spoil the written files.
enum class Damage { none, truncated, misSized, wrongDtype, missingTensor, tokenizerMismatch };

struct Tensor
{
    std::vector<std::int64_t> shape;
    std::vector<float> values; // as stored, after rounding to F16
};
using Weights = std::map<std::string, Tensor>;

std::uint16_t floatToHalf(float value);

// Words whose merges the vocabulary holds whole.
const std::vector<QString> &vocabularyWords();
// Number of ordinary (text) tokens of the synthetic vocabulary.
int textTokenCount();
// Text tokens + <|endoftext|> + <|startoftranscript|> + 100 languages + 6 + 1,501 timestamps.
int vocabularySize();
int specialId(const QString &content);

void writeTokenizer(const QString &path, Damage damage = Damage::none);
void writeConfigs(const QString &modelFolder, const Dimensions &dims);
// Streams the weights to model.safetensors; keeps them in `kept` when given.
void writeWeights(const QString &modelFolder, const Dimensions &dims, Damage damage = Damage::none,
                  Weights *kept = nullptr);

// All four files: the model folder and the tokenizer file.
void writeModel(const QString &modelFolder, const QString &tokenizerFile,
                const Dimensions &dims = {}, Damage damage = Damage::none, Weights *kept = nullptr);

// The dimensions of large-v3 turbo, for measurements at the real size.
Dimensions turboDimensions();

// writeModel into the engine's own model folder, with the completion marker
// of a finished download.
void install(const Dimensions &dims = {}, Damage damage = Damage::none);

} // namespace TinyWhisper
