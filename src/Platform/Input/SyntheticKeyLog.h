#pragma once

#include <QMutex>
#include <QtGlobal>
#include <deque>

// X11 cannot tag a synthetic event, so the synthesis layer writes down every
// key event it posts and the hotkey tap lets exactly those through. Shared
// by both threads; entries expire so a lost event is never matched later.
class SyntheticKeyLog
{
public:
    // The program's own marker, standing in for the event-source user data
    // other platforms can set on an event.
    static constexpr quint32 eventMarker = 0x564C4D52; // "VLMR"

    static SyntheticKeyLog &shared();

    void record(quint32 x11KeyCode, bool down, double uptime);
    // True (and forgets the entry) when this event is one we posted.
    bool consume(quint32 x11KeyCode, bool down, double uptime);
    void clear();

    static constexpr double lifetime = 2.0;

private:
    struct Entry
    {
        quint32 keyCode;
        bool down;
        double postedAt;
    };
    void expire(double uptime);

    QMutex m_mutex;
    std::deque<Entry> m_entries;
};
