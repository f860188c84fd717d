#pragma once

#include <functional>
#include <memory>

// Tells when the computer wakes from sleep. The observation lasts as long as
// the returned token.
class WakeObserving
{
public:
    using Token = std::shared_ptr<void>;
    virtual ~WakeObserving() = default;
    // `onWake` runs on the main thread.
    virtual Token observe(std::function<void()> onWake) = 0;
};

// logind's PrepareForSleep(false) on the system bus.
class LogindWakeSource : public WakeObserving
{
public:
    Token observe(std::function<void()> onWake) override;
};
