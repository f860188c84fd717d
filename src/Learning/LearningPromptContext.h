#pragma once

#include <QList>
#include <QString>

#include <optional>

// A pair learned from the user's corrections: what the speech engine heard
// and what the user meant.
struct TermCorrection
{
    QString misheard;
    QString correct;
    bool operator==(const TermCorrection &) const = default;
};

// What correction learning adds to an AI prompt.
struct LearningPromptContext
{
    QList<TermCorrection> hints;
    QString style;
    std::optional<QString> appName;

    // No hints, no style, no target application.
    static LearningPromptContext none() { return {}; }

    bool operator==(const LearningPromptContext &) const = default;
};
