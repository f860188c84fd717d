#pragma once

#include "Output/OutputResult.h"
#include "Output/OutputSettings.h"

#include <QCoroTask>

// Puts finished text into the focused application.
class TextDelivering
{
public:
    virtual ~TextDelivering() = default;

    virtual QCoro::Task<OutputResult> deliver(QString text, OutputSettings settings) = 0;
    // An ordinary copy: as given, nothing restored later.
    virtual void copy(const QString &text) = 0;
};
