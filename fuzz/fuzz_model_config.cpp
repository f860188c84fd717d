// Feeds arbitrary bytes to the readers of a model's small files: the first
// byte picks config.json, generation_config.json or tokenizer.json. Each is
// read or refused with Whisper::Error, and whatever is read keeps inside the
// model's own dimensions.
#include "Transcription/Whisper/ModelDimensions.h"
#include "Transcription/Whisper/WhisperDecoding.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperTokenizer.h"

#include "FuzzFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace {

// A small tokenizer with every special token the engine asks for; its size
// is the model's vocabulary.
QByteArray tokenizerJson()
{
    QJsonObject vocab;
    int id = 0;
    for (char letter = 'a'; letter <= 'z'; ++letter)
        vocab.insert(QString(QChar(letter)), id++);
    QJsonArray added;
    const auto add = [&](const QString &content) {
        added.append(QJsonObject{{"id", id++}, {"content", content}, {"special", true}});
    };
    for (const char *special :
         {"<|endoftext|>", "<|startoftranscript|>", "<|en|>", "<|pl|>", "<|translate|>",
          "<|transcribe|>", "<|startoflm|>", "<|startofprev|>", "<|nospeech|>", "<|notimestamps|>"})
        add(QString::fromLatin1(special));
    for (int step = 0; step <= 1500; ++step)
        add(QStringLiteral("<|%1|>").arg(step * 0.02, 0, 'f', 2));
    const QJsonObject model{{"type", "BPE"}, {"vocab", vocab}, {"merges", QJsonArray{}}};
    return QJsonDocument(QJsonObject{{"model", model}, {"added_tokens", added}}).toJson();
}

void checkGenerationConfig(const Whisper::WhisperTokenizer &tokenizer, const QString &path)
{
    std::vector<std::pair<int, int>> heads;
    const Whisper::SpecialTokens special =
        Whisper::SpecialTokens::from(tokenizer, path, tokenizer.size(), &heads);
    if (special.maxInitialTimestampIndex >= special.timestampCount)
        std::abort();
    for (const auto &[layer, head] : heads)
        if (layer < 0 || head < 0)
            std::abort();
    // The first step's rules touch only the logits.
    std::vector<float> logits(static_cast<std::size_t>(tokenizer.size()), 0.0f);
    Whisper::applyTimestampRules(logits, {}, special);
    Whisper::suppressTokens(logits, special, true, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFiles files;
    static const Whisper::WhisperTokenizer tokenizer = [] {
        const QByteArray json = tokenizerJson();
        return Whisper::WhisperTokenizer::load(
            files.write("known-tokenizer.json", reinterpret_cast<const uint8_t *>(json.data()),
                        static_cast<std::size_t>(json.size())));
    }();
    if (size == 0)
        return 0;
    const uint8_t pick = data[0] % 3;
    ++data;
    --size;
    try {
        if (pick == 0) {
            const Whisper::ModelDimensions dims =
                Whisper::ModelDimensions::load(files.write("config.json", data, size));
            if (dims.dModel < 1 || dims.vocabSize < 1 || dims.dModel % dims.encoderHeads != 0)
                std::abort();
        } else if (pick == 1) {
            checkGenerationConfig(tokenizer, files.write("generation_config.json", data, size));
        } else {
            const auto read =
                Whisper::WhisperTokenizer::load(files.write("tokenizer.json", data, size));
            read.decode({0});
        }
    } catch (const Whisper::Error &) {
    }
    return 0;
}
