#pragma once

#include "Dictation/DictationPhase.h"
#include "Dictation/TakeDestination.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// How the hotkey controller and the recorder controls drive takes.
class RecorderCoordinator
{
public:
    virtual ~RecorderCoordinator() = default;
    virtual DictationPhase phase() const = 0;
    virtual QCoro::Task<> start(TakeDestination destination) = 0;
    // Why a take cannot start now, for the place that asked to show; none
    // when it can.
    virtual std::optional<QString> refusal() const { return std::nullopt; }
    // Returns when the take's stop has finished.
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<> cancel() = 0;
    virtual void togglePause() = 0;
};
