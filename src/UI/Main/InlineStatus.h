#pragma once

#include <QString>

// A short status message of the main window's pages.
struct InlineStatus
{
    enum class Tone { neutral, success, error };

    QString text;
    Tone tone = Tone::neutral;

    bool operator==(const InlineStatus &) const = default;
};
