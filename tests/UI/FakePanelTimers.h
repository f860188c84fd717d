/*
 * Replaces real time and real screens with values a test sets by hand. Scheduled work waits in a
 * map keyed by due time and order number until `advance` moves the clock past it, and destroying
 * the handle from `after` cancels it.
 */
#pragma once

#include "UI/Panels/PanelGeometry.h"
#include "UI/Panels/PanelTimers.h"

#include <QCoreApplication>

#include <map>
#include <memory>

// A clock the test steps: work runs when `advance` passes its time, in
// time order (then in the order it was scheduled).
class FakePanelTimers final : public PanelTimers
{
public:
    std::unique_ptr<PendingWork> after(double seconds, std::function<void()> work) override
    {
        // The handle keeps the only lasting strong reference, so dropping it expires the entry,
        // which stays in the map until its time comes.
        auto alive = std::make_shared<bool>(true);
        m_work.emplace(std::pair(m_now + std::max(seconds, 0.0), m_order++),
                       Entry{alive, std::move(work)});
        return std::make_unique<Handle>(alive);
    }

    void advance(double seconds)
    {
        const double until = m_now + seconds;
        // The tolerance lets work due at 0.1 + 0.2 run at 0.3 despite rounding.
        while (!m_work.empty() && m_work.begin()->first.first <= until + 1e-9) {
            auto first = m_work.begin();
            m_now = std::max(m_now, first->first.first);
            // Taken out of the map before it runs, since work may schedule more: work run at 0.4
            // that asks for another 0.4 still runs within the same `advance(1)`.
            Entry entry = std::move(first->second);
            m_work.erase(first);
            if (!entry.alive.expired())
                entry.work();
        }
        m_now = until;
        QCoreApplication::processEvents();
    }
    double now() const { return m_now; }
    int pending() const
    {
        int count = 0;
        for (const auto &[at, entry] : m_work)
            count += entry.alive.expired() ? 0 : 1;
        return count;
    }

private:
    struct Entry
    {
        std::weak_ptr<bool> alive;
        std::function<void()> work;
    };
    struct Handle final : PendingWork
    {
        explicit Handle(std::shared_ptr<bool> alive)
            : alive(std::move(alive))
        {}
        std::shared_ptr<bool> alive;
    };
    double m_now = 0;
    long m_order = 0;
    std::map<std::pair<double, long>, Entry> m_work;
};

// Screens and a pointer the test moves.
struct FakeDesktop
{
    QPoint pointer{100, 100};
    QList<PanelScreen> screens{{{0, 0, 1440, 900}, {0, 0, 1440, 876}}};

    PanelDesktop desktop()
    {
        // The lambdas read this object at each call, so it must outlive the result.
        return {[this] { return pointer; }, [this] { return screens; },
                [this]() -> std::optional<PanelScreen> {
                    if (screens.isEmpty())
                        return std::nullopt;
                    return screens.first();
                }};
    }
};
