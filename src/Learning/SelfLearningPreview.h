#pragma once

#include "Learning/LearningPromptContext.h"

#include <QList>

#include <variant>

namespace SelfLearning {

// What confirming a manual correction will do.
struct ManualPreview
{
    // New pairs to learn; `rule` when one of them can become a hard rule.
    struct Learn
    {
        QList<TermCorrection> pairs;
        bool rule = false;
        bool operator==(const Learn &) const = default;
    };
    // Every pair is already learned.
    struct Known
    {
        QList<TermCorrection> pairs;
        bool operator==(const Known &) const = default;
    };
    // No correction typed yet.
    struct Unchanged
    {
        bool operator==(const Unchanged &) const = default;
    };
    // A change of content, not a misheard word.
    struct Rewrite
    {
        bool operator==(const Rewrite &) const = default;
    };
    // Learning is switched off in the settings.
    struct Off
    {
        bool operator==(const Off &) const = default;
    };

    std::variant<Unchanged, Learn, Known, Rewrite, Off> value;

    static ManualPreview unchanged() { return {Unchanged{}}; }
    static ManualPreview learn(QList<TermCorrection> pairs, bool rule)
    {
        return {Learn{std::move(pairs), rule}};
    }
    static ManualPreview known(QList<TermCorrection> pairs) { return {Known{std::move(pairs)}}; }
    static ManualPreview rewrite() { return {Rewrite{}}; }
    static ManualPreview off() { return {Off{}}; }

    bool isUnchanged() const { return std::holds_alternative<Unchanged>(value); }
    bool operator==(const ManualPreview &) const = default;
};

} // namespace SelfLearning
