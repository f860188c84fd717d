/*
 * Checks that work tied to a key press waits for the key to come up alone, and that the press
 * being acted on can be looked up while its guard lives. The table crosses the time of the request
 * with the way the key was released.
 */
#include "Hotkeys/PressedKey.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char *name;
    bool askedBeforeRelease;
    bool alone;
    int runs;
};

const Case cases[] = {
    {"asked while held, released alone: runs at the release", true, true, 1},
    {"asked while held, released with another key: never runs", true, false, 0},
    {"asked after a release alone: runs at once", false, true, 1},
    {"asked after a release with another key: never runs", false, false, 0},
};

} // namespace

TEST(PressedKeyTest, ARequestRunsOnceTheKeyIsUpAloneAndNeverOtherwise)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PressedKey press;
        int runs = 0;
        if (c.askedBeforeRelease) {
            press.whenReleasedAlone([&] { ++runs; });
            EXPECT_EQ(runs, 0);
        }
        // The second release passes the opposite value: in the second row it says "alone" after a
        // first release that did not, and the waiting request must still not run.
        press.release(c.alone);
        // A second release of the same press changes nothing.
        press.release(!c.alone);
        if (!c.askedBeforeRelease)
            press.whenReleasedAlone([&] { ++runs; });
        EXPECT_EQ(runs, c.runs);
        EXPECT_FALSE(press.isHeld());
    }
}

TEST(PressedKeyTest, TheActingPressIsCurrentOnlyInsideItsGuardAndGuardsNest)
{
    PressedKeyContext context;
    const auto outer = std::make_shared<PressedKey>();
    const auto inner = std::make_shared<PressedKey>();
    EXPECT_EQ(context.current(), nullptr);
    {
        const PressedKeyContext::Acting acting(context, outer);
        EXPECT_EQ(context.current(), outer);
        {
            // The inner guard must put back the press it replaced, not clear it, or the outer
            // scope would lose its own.
            const PressedKeyContext::Acting nested(context, inner);
            EXPECT_EQ(context.current(), inner);
        }
        EXPECT_EQ(context.current(), outer);
    }
    EXPECT_EQ(context.current(), nullptr);
}
