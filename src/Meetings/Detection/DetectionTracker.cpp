/*
 * Keeps one entry per application name and compares each scan with it. An update handles
 * applications that quit first, then those present, then those missing, and returns the events in
 * that order. An ended event follows only a started one; a call that vanishes earlier leaves no
 * trace.
 */
#include "Meetings/Detection/DetectionTracker.h"

#include <algorithm>

template<typename Pick>
QList<QString> DetectionTracker::ordered(Pick pick) const
{
    QList<const Entry *> picked;
    for (const auto &[name, entry] : m_entries) {
        if (pick(name))
            picked.append(&entry);
    }
    // The map already lists them by name, so a stable sort keeps ties in
    // name order.
    std::stable_sort(picked.begin(), picked.end(),
                     [](const Entry *a, const Entry *b) { return a->firstSeen < b->firstSeen; });
    // Names are copied out, so the caller can erase entries while it walks the list.
    QList<QString> names;
    for (const Entry *entry : picked)
        names.append(entry->app.name);
    return names;
}

QList<DetectionTracker::Event> DetectionTracker::update(const QList<MeetingApp> &apps, double at,
                                                        const QSet<QString> &quit,
                                                        std::optional<double> endAfter)
{
    const double endDelay = endAfter.value_or(m_endAfter);
    QList<Event> events;

    // Quitting skips the end delay. If the same scan still lists the application, the loop below
    // enters it afresh and its start delay begins again.
    for (const QString &name : ordered([&](const QString &n) { return quit.contains(n); })) {
        const auto found = m_entries.find(name);
        if (found->second.started)
            events.append({Event::Kind::ended, found->second.app});
        m_entries.erase(found);
    }

    QSet<QString> present;
    for (const MeetingApp &app : apps) {
        present.insert(app.name);
        const auto found = m_entries.find(app.name);
        if (found == m_entries.end()) {
            m_entries.emplace(app.name, Entry{app, at, at, false});
            continue;
        }
        Entry &entry = found->second;
        // With a start delay of 5, an application first seen at 10 starts at the first scan from
        // 15 on.
        if (!entry.started && at - entry.firstSeen >= m_startAfter) {
            entry.started = true;
            events.append({Event::Kind::started, entry.app});
        }
        entry.lastSeen = at;
    }

    for (const QString &name : ordered([&](const QString &n) { return !present.contains(n); })) {
        const auto found = m_entries.find(name);
        const Entry &entry = found->second;
        // One missed scan is enough to forget a call that has not started.
        if (!entry.started) {
            m_entries.erase(found);
        } else if (at - entry.lastSeen >= endDelay) {
            events.append({Event::Kind::ended, entry.app});
            m_entries.erase(found);
        }
    }
    return events;
}
