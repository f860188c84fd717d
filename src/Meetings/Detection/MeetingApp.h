#pragma once

#include <QString>

// A call application as detection reports it: its display name, also the
// key under which it is followed, and whether it is a web browser.
struct MeetingApp
{
    QString name;
    // A browser's use of the microphone counts as a call only once one of
    // its windows or tabs shows one.
    bool isBrowser = false;

    bool operator==(const MeetingApp &) const = default;
};
