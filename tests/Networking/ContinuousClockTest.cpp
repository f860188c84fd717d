/*
 * Checks that ContinuousClock follows the Linux boot-time clock, which keeps counting through
 * suspend, and that ContinuousTimer fires once per start, no earlier than asked, and can be
 * re-armed or stopped.
 */
#include "Support/Clock/ContinuousClock.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <time.h>

using namespace std::chrono_literals;

namespace {

TEST(ContinuousClock, countsBootTime)
{
    timespec boot{};
    // Read before now(), so now may be later than this but not earlier.
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const auto now = ContinuousClock::now().time_since_epoch();
    const auto reference =
        std::chrono::seconds(boot.tv_sec) + std::chrono::nanoseconds(boot.tv_nsec);
    EXPECT_GE(now, reference);
    EXPECT_LT(now - reference, 1s);
}

TEST(ContinuousTimer, firesOnceRearmsAndStops)
{
    ContinuousTimer timer;
    QSignalSpy fired(&timer, &ContinuousTimer::timeout);
    // Taken before the timer starts, so the 50 ms measured below cannot come out short.
    const auto start = ContinuousClock::now();
    timer.start(50ms);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fired.count() == 1; }));
    EXPECT_GE(ContinuousClock::now() - start, 50ms);
    EXPECT_FALSE(timer.isActive());

    timer.start(0ms); // due at once
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fired.count() == 2; }));

    timer.start(10s);
    timer.start(20ms); // re-arming replaces the pending shot
    ASSERT_TRUE(TestSupport::waitUntil([&] { return fired.count() == 3; }));

    timer.start(30ms);
    timer.stop();
    EXPECT_FALSE(timer.isActive());
    // A second timer shows that nothing happened: by 150 ms the stopped 30 ms shot would have
    // fired, yet the count still stands at 3.
    ContinuousTimer probe;
    QSignalSpy probeFired(&probe, &ContinuousTimer::timeout);
    probe.start(150ms); // outlasts the stopped shot
    ASSERT_TRUE(TestSupport::waitUntil([&] { return probeFired.count() == 1; }));
    EXPECT_EQ(fired.count(), 3);
}

} // namespace
