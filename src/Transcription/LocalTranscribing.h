#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stop_token>
#include <vector>

// The on-device engine as the router and live preview use it. Samples are
// 16 kHz mono; an absent language is detected.
class LocalTranscribing
{
public:
    virtual ~LocalTranscribing() = default;
    // A final pass; honours `cancel` while waiting and between windows and tokens.
    virtual QCoro::Task<QString> transcribe(std::vector<float> samples,
                                            std::optional<QString> language,
                                            std::stop_token cancel = {}) = 0;
    // A partial pass that never waits; "" when the engine is busy or not ready.
    virtual QCoro::Task<QString> preview(std::vector<float> samples,
                                         std::optional<QString> language) = 0;
};
