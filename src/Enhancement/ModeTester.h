#pragma once

#include "Enhancement/AIMode.h"
#include "Enhancement/TextEnhancing.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <memory>
#include <stop_token>

// The result of a trial run of an AI mode.
struct ModeTestResult
{
    QString text;
    qint64 ms = 0;
    QString model;
    // The run took longer than the mode's own time limit.
    bool exceedsModeDeadline = false;

    bool operator==(const ModeTestResult &) const = default;
};

// Runs a mode on a sample text before it is saved, with the enhancer's own
// default time limit rather than the mode's.
struct ModeTester
{
    std::shared_ptr<TextEnhancing> enhancer;
    // The current dictionary terms; read on the main thread.
    std::function<QStringList()> vocabulary;

    // The result, or throws the EnhancementSkip or EnhancementFailure that
    // ended the run, or CancelledError once `cancel` is asked to stop (the
    // request is then abandoned, its connection closed).
    QCoro::Task<ModeTestResult> runDetailed(AIMode mode, QString sample,
                                            std::stop_token cancel = {}) const;
};
