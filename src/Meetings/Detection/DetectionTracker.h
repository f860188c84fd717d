#pragma once

#include "Meetings/Detection/MeetingApp.h"

#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

// Turns the call scans of the detector into started and ended calls: an
// app has started once it was in every scan for `startAfter` seconds, and
// has ended once it was missing for `endAfter` seconds, or at once when it
// quit. A plain value owned by the detector; times are seconds of the
// caller's monotonic clock.
class DetectionTracker
{
public:
    struct Event
    {
        enum class Kind { started, ended };
        Kind kind = Kind::started;
        MeetingApp app;
        bool operator==(const Event &) const = default;
    };

    DetectionTracker(double startAfter, double endAfter)
        : m_startAfter(startAfter)
        , m_endAfter(endAfter)
    {}

    // `endAfter`, when given, replaces the stored delay for this update only.
    QList<Event> update(const QList<MeetingApp> &apps, double at, const QSet<QString> &quit,
                        std::optional<double> endAfter = std::nullopt);

    double startAfter() const { return m_startAfter; }
    double endAfter() const { return m_endAfter; }

private:
    struct Entry
    {
        // As first seen; later scans do not replace it.
        MeetingApp app;
        double firstSeen = 0;
        double lastSeen = 0;
        bool started = false;
    };
    // Names of `entries` matching `pick`, by first sight, then by name.
    template<typename Pick>
    QList<QString> ordered(Pick pick) const;

    double m_startAfter;
    double m_endAfter;
    std::map<QString, Entry> m_entries;
};
