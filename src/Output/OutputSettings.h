#pragma once

#include <QString>

#include <chrono>

// What one delivery of text appends and whether it gives the clipboard back.
struct OutputSettings
{
    // Snapshot the user's clipboard before writing, restore it after a paste.
    bool restoreClipboard = true;
    // How long after the paste the clipboard is restored.
    std::chrono::milliseconds restoreDelay{2000};
    // Append one space to the delivered text.
    bool trailingSpace = true;
    // Appended after the optional space.
    QString suffix;

    bool operator==(const OutputSettings &) const = default;
};
