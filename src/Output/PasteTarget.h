#pragma once

#include <QtGlobal>
#include <optional>

// The window a take is meant for: the one that was active when it started.
struct PasteTarget
{
    // The X11 id of that window; none when no window was active.
    std::optional<quint64> window;

    bool operator==(const PasteTarget &) const = default;
};
