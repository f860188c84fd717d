#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

// The on-device engine as the router, the live preview and the benchmark
// use it. Samples are 16 kHz mono floats; an absent language means detect.
class LocalTranscribing
{
public:
    virtual ~LocalTranscribing() = default;

    // The final pass of a take; loads the model first when it is not loaded.
    virtual QCoro::Task<QString> transcribe(std::vector<float> samples,
                                            std::optional<QString> language) = 0;
    // A partial pass that never waits: empty text when the model is not
    // ready or a pass is running.
    virtual QCoro::Task<QString> preview(std::vector<float> samples,
                                         std::optional<QString> language) = 0;
};
