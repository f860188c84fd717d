#pragma once

#include "Output/OutputResult.h"
#include "Output/OutputSettings.h"

#include <QCoroTask>
#include <QString>

// Puts text where the user can take it: a take is pasted into the focused
// application, the history copies through this.
class TextDelivering
{
public:
    virtual ~TextDelivering() = default;

    // Pastes finished text into the focused application.
    virtual QCoro::Task<OutputResult> deliver(QString text, OutputSettings settings) = 0;
    // An ordinary copy to the clipboard; drops a pending clipboard restore.
    virtual void copy(const QString &text) = 0;
};
