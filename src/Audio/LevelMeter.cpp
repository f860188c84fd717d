#include "Audio/LevelMeter.h"

#include <chrono>
#include <cmath>

namespace {
constexpr double freshness = 0.15;
constexpr double timeConstant = 0.08;
} // namespace

void LevelMeter::reset()
{
    std::lock_guard lock(m_mutex);
    m_state = State{};
}

void LevelMeter::record(float db, double at)
{
    std::lock_guard lock(m_mutex);
    m_state.db = db;
    m_state.at = at;
}

float LevelMeter::read(double now)
{
    std::lock_guard lock(m_mutex);
    float target = 0;
    if (m_state.at && now - *m_state.at <= freshness && std::isfinite(m_state.db) &&
        m_state.db > -60)
        target = (std::min(m_state.db, 0.0f) + 60) / 60;
    float factor = 1;
    if (m_state.lastRead) {
        const double elapsed = now - *m_state.lastRead;
        factor = elapsed > 0 ? static_cast<float>(1 - std::exp(-elapsed / timeConstant)) : 0;
    }
    m_state.lastRead = now;
    m_state.smoothed += factor * (target - m_state.smoothed);
    return m_state.smoothed;
}

double systemUptimeSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
