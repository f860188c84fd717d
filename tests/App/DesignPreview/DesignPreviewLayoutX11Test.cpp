// The layout check of the design preview drawn on the tests' X server, as a
// user's desktop draws it: the rows whose popups, sheets and page heights
// the offscreen rendering was seen to differ on hold here as they do there.

#include "DesignPreviewLayoutChecks.h"

#include <gtest/gtest.h>

namespace {

TEST(DesignPreviewLayoutX11ShotsTest, PopupsSheetsAndPageHeightsHoldAtBothSizes)
{
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        GTEST_SKIP() << "needs the X server of scripts/with-test-services";
    DesignPreviewLayoutChecks::expectPlacedAndFilled(QStringLiteral("xcb"));
}

} // namespace
