#pragma once

#include <QString>

namespace Whisper {

// The dimensions of config.json.
struct ModelDimensions
{
    int dModel = 0;
    int encoderLayers = 0;
    int decoderLayers = 0;
    int encoderHeads = 0;
    int decoderHeads = 0;
    int encoderFfn = 0;
    int decoderFfn = 0;
    int melBins = 0;
    int vocabSize = 0;
    int sourcePositions = 0;
    int targetPositions = 0;

    // Throws Whisper::Error when the file is missing or a value is absent or absurd.
    static ModelDimensions load(const QString &configPath);
};

} // namespace Whisper
