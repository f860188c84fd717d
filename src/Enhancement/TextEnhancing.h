#pragma once

#include "Enhancement/EnhancementOutcome.h"

#include <QCoroTask>
#include <QString>

// The capability of rewriting a text with one AI mode. Never throws: every
// failure is an outcome, and the caller keeps the raw text unless the
// outcome is `enhanced`. The one exception is a job whose stop token is
// asked to stop: that run throws CancelledError.
class TextEnhancing
{
public:
    virtual ~TextEnhancing() = default;

    virtual QCoro::Task<EnhancementOutcome> enhance(QString text, EnhancementJob job) = 0;
    // A light request ahead of use so that the connection is open in time.
    virtual QCoro::Task<> prewarm() = 0;
};
