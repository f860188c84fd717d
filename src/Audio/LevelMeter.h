#pragma once

#include <mutex>
#include <optional>

// What the recorder panel reads levels through: a value in 0…1 for the
// current system uptime in seconds.
class LevelSource
{
public:
    virtual ~LevelSource() = default;
    virtual float read(double now) = 0;
};

// Turns the latest input level (dB) into a smoothed 0…1 display value.
// Thread-safe: the capture thread records, the panel reads.
class LevelMeter final : public LevelSource
{
public:
    void reset();
    void record(float db, double at);
    float read(double now) override;

private:
    struct State
    {
        float db = -60;
        std::optional<double> at;
        float smoothed = 0;
        std::optional<double> lastRead;
    };
    std::mutex m_mutex;
    State m_state;
};

// Seconds since boot on the monotonic clock: the time base of levels.
double systemUptimeSeconds();
