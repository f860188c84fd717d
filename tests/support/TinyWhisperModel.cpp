/*
 * Generates a Whisper model on disk from random weights: configurations, a safetensors file and a
 * tokenizer. Token ids tie them together: the text tokens made from the word list come first, the
 * special tokens follow, and the files take their ids from these same two lists. plan() fixes
 * names, shapes and order of the tensors; writeWeights() lays out the header from it and then
 * writes the data in that order. A Damage value spoils one aspect of the result, and install()
 * puts the model where WhisperModelFiles looks for it.
 */
#include "support/TinyWhisperModel.h"

#include "Transcription/WhisperModelFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace TinyWhisper {
namespace {

// The order sets the ids: a code's token follows two others in the special tokens, so "pl" at
// index 10 here becomes special token 12. Moving a code shifts its id in the tokenizer and the
// configuration alike.
const char *const languageCodes[] = {
    "en", "zh", "de", "es",  "ru", "ko", "fr", "ja", "pt", "tr", "pl", "ca", "nl", "ar", "sv",
    "it", "id", "hi", "fi",  "vi", "he", "uk", "el", "ms", "cs", "ro", "da", "hu", "ta", "no",
    "th", "ur", "hr", "bg",  "lt", "la", "mi", "ml", "cy", "sk", "te", "fa", "lv", "bn", "sr",
    "az", "sl", "kn", "et",  "mk", "br", "eu", "is", "hy", "ne", "mn", "bs", "kk", "sq", "sw",
    "gl", "mr", "pa", "si",  "km", "sn", "yo", "so", "af", "oc", "ka", "be", "tg", "sd", "gu",
    "am", "yi", "lo", "uz",  "fo", "ht", "ps", "tk", "nn", "mt", "sa", "lb", "my", "bo", "tl",
    "mg", "as", "tt", "haw", "ln", "ha", "ba", "jw", "su", "yue"};

// The GPT-2 byte-to-character table.
QString byteChar(unsigned char b)
{
    // Printable bytes stand for themselves; the others take the characters from 256 on, in byte
    // order. The space is preceded by 32 unprintable bytes, so it becomes 256 + 32 = 288, "Ġ".
    // Every byte thus has a visible character of its own.
    int next = 0;
    for (int c = 0; c < 256; ++c) {
        const bool printable = (c >= '!' && c <= '~') || (c >= 0xA1 && c <= 0xAC) || c >= 0xAE;
        if (c == b)
            return QString(QChar(printable ? c : 256 + next));
        if (!printable)
            ++next;
    }
    return {};
}

// The order matters in both lists: a token's index is its id, and an earlier merge has the higher
// priority in byte-pair encoding.
struct Vocabulary
{
    std::vector<QString> tokens; // index = id
    std::vector<std::pair<QString, QString>> merges;
};

const Vocabulary &vocabulary()
{
    // Built once, on the first call, and shared by the later ones.
    static const Vocabulary vocab = [] {
        Vocabulary v;
        for (int b = 0; b < 256; ++b)
            v.tokens.push_back(byteChar(static_cast<unsigned char>(b)));
        for (const QString &word : vocabularyWords()) {
            QString merged;
            // Merges each word from left to right, a byte at a time, so that it ends as a single
            // token. " tak" adds "Ġt", "Ġta" and "Ġtak"; a letter such as "ż" is two bytes and
            // takes two steps.
            for (const char byte : word.toUtf8()) {
                const QString symbol = byteChar(static_cast<unsigned char>(byte));
                if (merged.isEmpty()) {
                    merged = symbol;
                    continue;
                }
                const QString joined = merged + symbol;
                // Words share their beginnings: " to" finds the "Ġt" of " tak" and adds just
                // "Ġto". A second copy would give one token two ids.
                if (std::find(v.tokens.begin(), v.tokens.end(), joined) == v.tokens.end()) {
                    v.merges.emplace_back(merged, symbol);
                    v.tokens.push_back(joined);
                }
                merged = joined;
            }
        }
        return v;
    }();
    return vocab;
}

// The special tokens in the order of their ids, which start right after the last text token.
// Inserting one shifts the ids of those behind it.
std::vector<QString> specialTokens()
{
    std::vector<QString> tokens{"<|endoftext|>", "<|startoftranscript|>"};
    for (const char *code : languageCodes)
        tokens.push_back(QStringLiteral("<|%1|>").arg(QLatin1String(code)));
    for (const char *name : {"<|translate|>", "<|transcribe|>", "<|startoflm|>", "<|startofprev|>",
                             "<|nospeech|>", "<|notimestamps|>"})
        tokens.push_back(QLatin1String(name));
    // 1501 timestamps, from <|0.00|> to <|30.00|> in steps of 0.02 s.
    for (int i = 0; i <= 1500; ++i)
        tokens.push_back(QStringLiteral("<|%1|>").arg(i * 0.02, 0, 'f', 2));
    return tokens;
}

void writeJson(const QString &path, const QJsonObject &object)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(QJsonDocument(object).toJson());
}

// Plain integer arithmetic on 64 bits, so a seed gives the same sequence wherever it runs, which
// the standard library's distributions do not promise.
class Random
{
public:
    explicit Random(unsigned seed)
        : m_state(seed * 2654435761u + 1u)
    {}
    float uniform() // [-1, 1)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        // The upper 24 bits, 0 to 2^24 - 1, divided by 2^23 give [0, 2), less one [-1, 1). A float
        // holds each of these values exactly.
        return static_cast<float>(static_cast<double>(m_state >> 40) / double(1ull << 23) - 1.0);
    }

private:
    std::uint64_t m_state;
};

// A tensor still to be written. The kind chooses the range of its random values, and a gain is
// centred on 1 instead of 0.
struct Planned
{
    std::string name;
    std::vector<std::int64_t> shape;
    enum Kind { matrix, bias, gain, embedding } kind;
};

// Lists the tensors in the order in which their data is written and their random values are drawn,
// so moving an entry changes the weights after it as well. The decoder's closing norm has to stay
// last, as Damage::missingTensor drops the final entry.
std::vector<Planned> plan(const Dimensions &dims)
{
    const int d = dims.dModel;
    std::vector<Planned> tensors;
    auto add = [&](std::string name, std::vector<std::int64_t> shape, Planned::Kind kind) {
        tensors.push_back({std::move(name), std::move(shape), kind});
    };
    auto attention = [&](const std::string &prefix) {
        for (const char *proj : {"q_proj", "k_proj", "v_proj", "out_proj"}) {
            add(prefix + "." + proj + ".weight", {d, d}, Planned::matrix);
            // Whisper's key projection has no bias.
            if (std::string(proj) != "k_proj")
                add(prefix + "." + proj + ".bias", {d}, Planned::bias);
        }
    };
    auto norm = [&](const std::string &prefix) {
        add(prefix + ".weight", {d}, Planned::gain);
        add(prefix + ".bias", {d}, Planned::bias);
    };
    auto block = [&](const std::string &prefix, bool cross) {
        attention(prefix + "self_attn");
        norm(prefix + "self_attn_layer_norm");
        if (cross) {
            attention(prefix + "encoder_attn");
            norm(prefix + "encoder_attn_layer_norm");
        }
        // Shapes are outputs by inputs: fc1 widens d to ffn, fc2 narrows it back.
        add(prefix + "fc1.weight", {dims.ffn, d}, Planned::matrix);
        add(prefix + "fc1.bias", {dims.ffn}, Planned::bias);
        add(prefix + "fc2.weight", {d, dims.ffn}, Planned::matrix);
        add(prefix + "fc2.bias", {d}, Planned::bias);
        norm(prefix + "final_layer_norm");
    };
    add("model.encoder.conv1.weight", {d, dims.melBins, 3}, Planned::matrix);
    add("model.encoder.conv1.bias", {d}, Planned::bias);
    add("model.encoder.conv2.weight", {d, d, 3}, Planned::matrix);
    add("model.encoder.conv2.bias", {d}, Planned::bias);
    add("model.encoder.embed_positions.weight", {dims.sourcePositions, d}, Planned::embedding);
    for (int i = 0; i < dims.encoderLayers; ++i)
        block("model.encoder.layers." + std::to_string(i) + ".", false);
    norm("model.encoder.layer_norm");
    // A vocabSize of 0 stands for the size of the generated vocabulary; writeConfigs() applies the
    // same rule, so the two agree.
    add("model.decoder.embed_tokens.weight",
        {dims.vocabSize > 0 ? dims.vocabSize : vocabularySize(), d}, Planned::embedding);
    add("model.decoder.embed_positions.weight", {dims.targetPositions, d}, Planned::embedding);
    for (int i = 0; i < dims.decoderLayers; ++i)
        block("model.decoder.layers." + std::to_string(i) + ".", true);
    norm("model.decoder.layer_norm");
    return tensors;
}

// Marks the tensor whose full floats writeWeights() has to keep, because Damage::wrongDtype writes
// four bytes a value for it instead of two.
bool asF32Tensor(Damage damage, const std::string &name)
{
    return damage == Damage::wrongDtype && name == "model.encoder.conv2.weight";
}

} // namespace

// Narrows to a 16-bit float by moving the exponent from bias 127 to bias 15 and keeping the upper
// 10 of 23 mantissa bits. For 1.0 the exponent becomes 127 - 127 + 15 = 15 with an empty mantissa,
// which gives 0x3c00.
std::uint16_t floatToHalf(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = static_cast<int>((bits >> 23) & 0xff) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7fffffu;
    // Too small for a normal half: the hidden leading bit is made explicit and shifted into a
    // subnormal. 2^-15 has exponent 0 here, so 0x800000 >> 14 = 0x200, that is 512 steps of 2^-24.
    // Below exponent -10 nothing is left but the sign.
    if (exponent <= 0) {
        if (exponent < -10)
            return static_cast<std::uint16_t>(sign);
        mantissa |= 0x800000u;
        const int shift = 14 - exponent;
        std::uint32_t half = mantissa >> shift;
        // The highest bit shifted out decides the rounding, so 2^-25 still becomes the smallest
        // subnormal.
        if ((mantissa >> (shift - 1)) & 1u)
            ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    // Beyond the range of a half: 65536 reaches exponent 31 and turns into infinity.
    if (exponent >= 31)
        return static_cast<std::uint16_t>(sign | 0x7c00u);
    std::uint32_t half = sign | (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13);
    // A carry out of a full mantissa runs into the exponent, which is the right result: 0x3fff
    // becomes 0x4000, exactly 2.0.
    if (mantissa & 0x1000u)
        ++half; // round half up; ties are rare enough for generated weights
    return static_cast<std::uint16_t>(half);
}

// The order and spelling of the words decide the text ids and, through their number, the special
// ids. The leading space belongs to the word's token; "ść" has none and so can continue another
// word.
const std::vector<QString> &vocabularyWords()
{
    static const std::vector<QString> words{" dzień", " dobry",  " proszę", " bardzo", " spotkanie",
                                            " jutro", " zażółć", " gęślą",  " jaźń",   " tak",
                                            " nie",   " się",    " to",     "ść"};
    return words;
}

// The 256 single bytes plus the merged tokens. It is also the id of <|endoftext|>, the first
// special token.
int textTokenCount()
{
    return static_cast<int>(vocabulary().tokens.size());
}

int vocabularySize()
{
    return textTokenCount() + static_cast<int>(specialTokens().size());
}

// The id of a special token, or -1 for an unknown one. <|startoftranscript|>, second in the list,
// has textTokenCount() + 1.
int specialId(const QString &content)
{
    const auto tokens = specialTokens();
    const auto it = std::find(tokens.begin(), tokens.end(), content);
    return it == tokens.end() ? -1 : textTokenCount() + static_cast<int>(it - tokens.begin());
}

void writeTokenizer(const QString &path, Damage damage)
{
    const Vocabulary &v = vocabulary();
    QJsonObject vocab;
    for (std::size_t id = 0; id < v.tokens.size(); ++id)
        vocab.insert(v.tokens[id], static_cast<int>(id));
    QJsonArray merges;
    // A merge is written as its two parts with a space between. That is unambiguous, since
    // byteChar() turns the space byte into "Ġ" and no part contains a plain space.
    for (const auto &[a, b] : v.merges)
        merges.append(a + u' ' + b);
    QJsonArray added;
    const auto special = specialTokens();
    for (std::size_t i = 0; i < special.size(); ++i) {
        if (damage == Damage::tokenizerMismatch && i + 1 == special.size())
            break; // the last timestamp is missing: the vocabulary is one short
        added.append(QJsonObject{{"id", textTokenCount() + static_cast<int>(i)},
                                 {"content", special[i]},
                                 {"special", true}});
    }
    writeJson(
        path,
        QJsonObject{{"version", "1.0"},
                    {"added_tokens", added},
                    {"model", QJsonObject{{"type", "BPE"}, {"vocab", vocab}, {"merges", merges}}}});
}

void writeConfigs(const QString &modelFolder, const Dimensions &dims)
{
    writeJson(QDir(modelFolder).filePath("config.json"),
              QJsonObject{{"d_model", dims.dModel},
                          {"encoder_layers", dims.encoderLayers},
                          {"decoder_layers", dims.decoderLayers},
                          {"encoder_attention_heads", dims.heads},
                          {"decoder_attention_heads", dims.heads},
                          {"encoder_ffn_dim", dims.ffn},
                          {"decoder_ffn_dim", dims.ffn},
                          {"num_mel_bins", dims.melBins},
                          {"vocab_size", dims.vocabSize > 0 ? dims.vocabSize : vocabularySize()},
                          {"max_source_positions", dims.sourcePositions},
                          {"max_target_positions", dims.targetPositions}});
    QJsonObject languages;
    // Looked up by the token's text, so these ids follow specialTokens() without a second count.
    for (const char *code : languageCodes) {
        const QString token = QStringLiteral("<|%1|>").arg(QLatin1String(code));
        languages.insert(token, specialId(token));
    }
    QJsonArray heads;
    for (const auto &[layer, head] : dims.alignmentHeads)
        heads.append(QJsonArray{layer, head});
    // Symbols the model is kept from writing, as in the real configuration.
    QJsonArray suppressed;
    // A character's code serves as its token id, because the first 256 text tokens are the bytes
    // in order: "#" is 35.
    for (const char symbol : QByteArrayLiteral("\"#()*+/:;<=>@[\\]^_`{|}~"))
        suppressed.append(static_cast<int>(symbol));
    // The ids come from the generated lists and so match the tokenizer. The two tokens barred at
    // the beginning are the single space, id 32, and the end of text. Timestamp index 50 is
    // <|1.00|> in steps of 0.02 s.
    writeJson(QDir(modelFolder).filePath("generation_config.json"),
              QJsonObject{{"decoder_start_token_id", specialId("<|startoftranscript|>")},
                          {"eos_token_id", specialId("<|endoftext|>")},
                          {"no_timestamps_token_id", specialId("<|notimestamps|>")},
                          {"lang_to_id", languages},
                          {"alignment_heads", heads},
                          {"suppress_tokens", suppressed},
                          {"begin_suppress_tokens",
                           QJsonArray{static_cast<int>(' '), specialId("<|endoftext|>")}},
                          {"max_initial_timestamp_index", 50}});
}

// Spreads the requested number of channels over the model's width. Three of them at a width of 64
// start as 7, 44 and 81 % 64 = 17 and are returned as 7, 17, 44. Channels that coincide are
// merged, so there can be fewer than requested.
std::vector<int> outlierChannels(const Dimensions &dims)
{
    std::vector<int> channels;
    for (int j = 0; j < dims.outlierChannels; ++j)
        channels.push_back((7 + 37 * j) % dims.dModel);
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return channels;
}

namespace {

// What an outlier channel multiplies in tensor `name`: an encoder layer
// norm's gain, or a column of a product it feeds.
enum class OutlierRole { none, gain, column };

// Covers the encoder's blocks alone; the norm behind the last block lacks the "layers." part of
// the name and keeps plain values. The columns are those of the products that read a norm's
// output.
OutlierRole outlierRole(const std::string &name)
{
    if (!name.starts_with("model.encoder.layers."))
        return OutlierRole::none;
    if (name.ends_with("_layer_norm.weight"))
        return OutlierRole::gain;
    for (const char *fed : {".q_proj.weight", ".k_proj.weight", ".v_proj.weight", ".fc1.weight"})
        if (name.ends_with(fed))
            return OutlierRole::column;
    return OutlierRole::none;
}

} // namespace

// Writes the safetensors file in two passes over the same list: the first computes the offsets for
// the header, the second writes the values. Both have to agree on the order and on the bytes a
// value takes. If `kept` is given, it receives the weights as read back from their halves.
void writeWeights(const QString &modelFolder, const Dimensions &dims, Damage damage, Weights *kept)
{
    std::vector<Planned> tensors = plan(dims);
    if (damage == Damage::missingTensor)
        tensors.pop_back(); // model.decoder.layer_norm.bias
    // Changed ahead of both passes, so header and data agree with each other and contradict just
    // the configuration.
    if (damage == Damage::misSized)
        for (Planned &t : tensors)
            if (t.name == "model.encoder.layers.0.fc1.weight")
                t.shape[0] += 1;
    QJsonObject header;
    // Offsets count from the end of the header, without gaps. A first tensor of 64 x 80 x 3 halves
    // takes 30720 bytes, so the second starts at 30720.
    std::uint64_t offset = 0;
    for (const Planned &t : tensors) {
        std::uint64_t count = 1;
        for (const auto dim : t.shape)
            count *= static_cast<std::uint64_t>(dim);
        const bool asF32 = damage == Damage::wrongDtype && t.name == "model.encoder.conv2.weight";
        const std::uint64_t bytes = count * (asF32 ? 4 : 2);
        QJsonArray shape;
        for (const auto dim : t.shape)
            shape.append(static_cast<qint64>(dim));
        header.insert(
            QString::fromStdString(t.name),
            // F32 loads (narrowed to F16): the damage is four bytes the engine cannot read.
            QJsonObject{{"dtype", asF32 ? "I32" : "F16"},
                        {"shape", shape},
                        {"data_offsets", QJsonArray{static_cast<qint64>(offset),
                                                    static_cast<qint64>(offset + bytes)}}});
        offset += bytes;
    }
    header.insert("__metadata__", QJsonObject{{"format", "pt"}});
    QByteArray json = QJsonDocument(header).toJson(QJsonDocument::Compact);
    // Trailing spaces are valid in the header and bring the data to a multiple of 8 bytes: 1203
    // becomes 1208. The length below has to be taken after this.
    while (json.size() % 8 != 0)
        json.append(' ');
    QDir().mkpath(modelFolder);
    QFile file(QDir(modelFolder).filePath("model.safetensors"));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the weights");
    const std::uint64_t length = static_cast<std::uint64_t>(json.size());
    file.write(reinterpret_cast<const char *>(&length), 8);
    file.write(json);

    // A single sequence runs through all tensors, so equal dimensions and an equal seed repeat the
    // same weights.
    Random random(dims.seed);
    const int eot = specialId("<|endoftext|>");
    std::vector<bool> outlier(static_cast<std::size_t>(dims.dModel), false);
    for (const int c : outlierChannels(dims))
        outlier[c] = true;
    for (const Planned &t : tensors) {
        std::size_t count = 1;
        for (const auto dim : t.shape)
            count *= static_cast<std::size_t>(dim);
        // The inputs that feed one output: 80 x 3 = 240 for a convolution of 64 x 80 x 3. Uniform
        // values within 1.7 / sqrt(n) have a variance of about 0.96 / n, so a sum over n inputs
        // stays about as large as the inputs and does not grow from layer to layer.
        const std::size_t inputs =
            t.shape.size() > 1 ? count / static_cast<std::size_t>(t.shape[0]) : 1;
        const float scale = t.kind == Planned::matrix ? 1.7f / std::sqrt(static_cast<float>(inputs))
                            : t.kind == Planned::embedding ? 0.5f
                                                           : 0.1f;
        const bool tokens = t.name == "model.decoder.embed_tokens.weight";
        // Stays empty unless the floats are needed, which saves memory with large dimensions.
        std::vector<float> values(kept || asF32Tensor(damage, t.name) ? count : 0);
        std::vector<std::uint16_t> halves(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Drawn even for the rows set to zero below, so that zeroing them does not shift the
            // values of later tensors.
            float value = random.uniform() * scale;
            if (t.kind == Planned::gain)
                value += 1.0f;
            const OutlierRole role = outlierRole(t.name);
            // The tensors with an outlier role have dModel as their last dimension, so the
            // remainder is the gain's channel or the matrix's column.
            const std::size_t channel = i % static_cast<std::size_t>(dims.dModel);
            // An outlier channel leaves the norm 20 times as strong and meets a quarter of the
            // usual weight in the next product, so it still counts 5 times as much there.
            if (role == OutlierRole::gain && outlier[channel])
                value *= 20.0f;
            if (role == OutlierRole::column && outlier[channel])
                value *= 0.25f;
            // Quiet control and timestamp rows keep the text tokens in front.
            if (tokens && static_cast<int>(i / static_cast<std::size_t>(dims.dModel)) >= eot)
                value = 0.0f;
            halves[i] = floatToHalf(value);
            if (!values.empty())
                values[i] = value;
        }
        const bool asF32 = damage == Damage::wrongDtype && t.name == "model.encoder.conv2.weight";
        if (asF32)
            file.write(reinterpret_cast<const char *>(values.data()),
                       static_cast<qint64>(count * sizeof(float)));
        else
            file.write(reinterpret_cast<const char *>(halves.data()),
                       static_cast<qint64>(count * sizeof(std::uint16_t)));
        // Keeps the rounded values instead of the floats they came from, so that a comparison with
        // loaded weights can be exact.
        if (kept) {
            Tensor &stored = (*kept)[t.name];
            stored.shape = t.shape;
            stored.values.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                // What the reader will see after widening.
                const std::uint16_t h = halves[i];
                const std::uint32_t sign = (h & 0x8000u) << 16;
                const std::uint32_t exponent = (h >> 10) & 0x1fu, mantissa = h & 0x3ffu;
                float widened;
                // Exponent 0 marks zero and the subnormals, multiples of 2^-24. Otherwise the
                // hidden bit is added back: 0x3c00 has exponent 15, so 1024 * 2^(15 - 25) = 1.0.
                if (exponent == 0)
                    widened = std::ldexp(static_cast<float>(mantissa), -24);
                else
                    widened = std::ldexp(static_cast<float>(mantissa | 0x400u),
                                         static_cast<int>(exponent) - 25);
                if (sign)
                    widened = -widened;
                stored.values[i] = widened;
            }
        }
    }
    // Cuts the finished file to three fifths, while its header still announces the full data.
    if (damage == Damage::truncated) {
        const qint64 size = file.size();
        file.resize(size * 3 / 5);
    }
}

// The configurations take no damage, so they describe the model as it was planned.
void writeModel(const QString &modelFolder, const QString &tokenizerFile, const Dimensions &dims,
                Damage damage, Weights *kept)
{
    writeConfigs(modelFolder, dims);
    writeWeights(modelFolder, dims, damage, kept);
    writeTokenizer(tokenizerFile, damage);
}

// Full-size dimensions, with 1280 / 20 = 64 channels a head. The fixed vocabulary size replaces
// the generated one in weights and configuration; the tokenizer still holds just the generated
// tokens. The alignment pairs are decoder layer and head, counted from 0.
Dimensions turboDimensions()
{
    Dimensions dims;
    dims.dModel = 1280;
    dims.heads = 20;
    dims.encoderLayers = 32;
    dims.decoderLayers = 4;
    dims.ffn = 5120;
    dims.melBins = 128;
    dims.vocabSize = 51866;
    dims.alignmentHeads = {{2, 4}, {2, 11}, {3, 3}, {3, 6}, {3, 11}, {3, 14}};
    return dims;
}

// The marker comes last, since its entries describe files that have to be on disk by then. Damage
// is already in them, so the marker describes the damaged files.
void install(const Dimensions &dims, Damage damage)
{
    writeModel(WhisperModelFiles::modelFolder(), WhisperModelFiles::tokenizerFile(), dims, damage);
    std::vector<WhisperModelFiles::Entry> entries;
    for (const QString &name : WhisperModelFiles::requiredModelFiles())
        entries.push_back(
            WhisperModelFiles::describe(QDir(WhisperModelFiles::modelFolder()).filePath(name)));
    entries.push_back(WhisperModelFiles::describe(WhisperModelFiles::tokenizerFile()));
    WhisperModelFiles::writeMarker(entries);
}

} // namespace TinyWhisper
