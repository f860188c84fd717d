#pragma once

#include <QString>
#include <optional>

// The outcome of one delivery: pasted, or failed with the text to show (the
// delivered text was then left on the clipboard as an ordinary copy).
struct OutputResult
{
    std::optional<QString> failure;

    static OutputResult pasted() { return {}; }
    static OutputResult failed(QString message) { return {std::move(message)}; }
    bool isPasted() const { return !failure.has_value(); }
    bool operator==(const OutputResult &) const = default;
};
