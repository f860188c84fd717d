/*
 * Reads a model's JSON configuration into a ModelDimensions, checking each number before it is
 * stored. A missing file, a malformed one and a bad value all end in the same kind of Error, built
 * by badConfig with a translated text and an English detail. A caller thus gets either a complete
 * set of dimensions or an exception.
 */
#include "Transcription/Whisper/ModelDimensions.h"

#include "Transcription/Whisper/ModelJson.h"
#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>

#include <cmath>

namespace Whisper {
namespace {

Error badConfig(const std::string &why)
{
    return Error(
        QCoreApplication::translate("Whisper", "Plik konfiguracji modelu jest nieprawidłowy."),
        "Invalid model configuration: " + why);
}

} // namespace

ModelDimensions ModelDimensions::load(const QString &configPath)
{
    const std::optional<QJsonObject> json = readModelJson(configPath);
    if (!json)
        throw badConfig("cannot read " + configPath.toStdString());
    auto value = [&](const char *key, int largest) {
        // An absent or non-numeric entry becomes -1 and fails the range test, which also keeps the
        // cast to int in range.
        const double number = json->value(QLatin1String(key)).toDouble(-1);
        if (number < 1 || number > largest || number != std::floor(number))
            throw badConfig(std::string("bad value of ") + key);
        return static_cast<int>(number);
    };
    ModelDimensions dims;
    dims.dModel = value("d_model", 1 << 16);
    dims.encoderLayers = value("encoder_layers", 1024);
    dims.decoderLayers = value("decoder_layers", 1024);
    dims.encoderHeads = value("encoder_attention_heads", 1024);
    dims.decoderHeads = value("decoder_attention_heads", 1024);
    dims.encoderFfn = value("encoder_ffn_dim", 1 << 18);
    dims.decoderFfn = value("decoder_ffn_dim", 1 << 18);
    dims.melBins = value("num_mel_bins", 1024);
    dims.vocabSize = value("vocab_size", 1 << 22);
    dims.sourcePositions = value("max_source_positions", 1 << 16);
    dims.targetPositions = value("max_target_positions", 1 << 16);
    // The heads are at least 1 by now, so the remainders are defined.
    if (dims.dModel % dims.encoderHeads != 0 || dims.dModel % dims.decoderHeads != 0)
        throw badConfig("d_model is not a multiple of the heads");
    return dims;
}

} // namespace Whisper
