/*
 * Keeps a mutex-guarded queue of posted key events, oldest first, from which a matching event can
 * be taken once.
 */
#include "Platform/Input/SyntheticKeyLog.h"

#include <algorithm>

SyntheticKeyLog &SyntheticKeyLog::shared()
{
    static SyntheticKeyLog log;
    return log;
}

void SyntheticKeyLog::record(quint32 x11KeyCode, bool down, double uptime)
{
    QMutexLocker lock(&m_mutex);
    expire(uptime);
    m_entries.push_back({x11KeyCode, down, uptime});
}

bool SyntheticKeyLog::consume(quint32 x11KeyCode, bool down, double uptime)
{
    QMutexLocker lock(&m_mutex);
    expire(uptime);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) {
        return entry.keyCode == x11KeyCode && entry.down == down;
    });
    if (found == m_entries.end())
        return false;
    m_entries.erase(found);
    return true;
}

void SyntheticKeyLog::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
}

void SyntheticKeyLog::expire(double uptime)
{
    // Takes no lock itself, so callers hold m_mutex. Stopping at the first young entry relies on
    // times being recorded in order; an entry exactly 2.0 s old stays.
    while (!m_entries.empty() && uptime - m_entries.front().postedAt > lifetime)
        m_entries.pop_front();
}
