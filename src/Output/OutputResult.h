#pragma once

#include <QString>
#include <optional>

// The outcome of one delivery: pasted, or failed with the text to show (the
// delivered text was then left on the clipboard as an ordinary copy).
struct OutputResult
{
    std::optional<QString> failure;
    // Not pasted because the focus had moved to one of our own windows and
    // the target could not be given it back; no permission is missing.
    bool focusLost = false;
    // Not pasted because the session offers no way to type now (none at
    // all, refused or lost): pasting by hand is all the user can do.
    bool noWayToType = false;

    static OutputResult pasted() { return {}; }
    static OutputResult failed(QString message) { return {std::move(message)}; }
    static OutputResult withheld(QString message) { return {std::move(message), true}; }
    static OutputResult untyped(QString message) { return {std::move(message), false, true}; }
    bool isPasted() const { return !failure.has_value(); }
    bool operator==(const OutputResult &) const = default;
};
