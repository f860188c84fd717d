#pragma once

#include <chrono>

// How the dictation mutes the system output during a take.
class SystemMuting
{
public:
    virtual ~SystemMuting() = default;
    // Mutes after `delay` unless restored first; replaces a mute still waiting.
    virtual void muteIfEnabled(std::chrono::milliseconds delay) = 0;
    // Cancels a waiting mute and unmutes what this object muted.
    virtual void restore() = 0;
};
