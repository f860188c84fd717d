/*
 * Drives the controller that shows, places, expands and hides the recorder panel, with a fake
 * desktop for screens and pointer and a fake clock for delays and fades. The usual path is to call
 * show(), move the pointer, advance the clock and read the outcome from model, controller and
 * panel. The model carries state both ways: the controller updates the expanded and presented
 * flags, and the tests write the menu, pin and expanded flags that it obeys.
 */
#include "UI/Recorder/RecorderPanelController.h"
#include "Audio/LevelMeter.h"
#include "UI/FakePanelTimers.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Recorder/RecorderMetrics.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderView.h"

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    FakeDesktop screens;
    std::shared_ptr<FakePanelTimers> clock = std::make_shared<FakePanelTimers>();
    LevelMeter level;
    RecorderModel model{level};
    RecorderPanelController controller{model, screens.desktop(), clock};

    // The centre of the compact pill on screen.
    QPoint pillCentre() const { return controller.widgetRect()->center(); }
    void pointAt(QPoint point)
    {
        screens.pointer = point;
        controller.evaluateHover();
    }
};

} // namespace

TEST(RecorderPanelControllerTest, ShowPlacesTheWidgetAtTheBottomCentreOfThePointersScreen)
{
    Fixture f;
    f.screens.screens = {{{0, 0, 1440, 900}, {0, 0, 1440, 876}},
                         {{1440, 0, 1280, 1024}, {1440, 0, 1280, 1000}}};
    f.screens.pointer = {2000, 500};
    f.controller.show();
    ASSERT_TRUE(f.controller.isVisible());
    EXPECT_TRUE(f.model.isPresented());
    const QRect pill = *f.controller.widgetRect();
    EXPECT_EQ(pill.size(), QSize(184, 52));
    // The pill runs from x 1988 to 2171 in QRect terms, and its centre rounds down to 2079, hence
    // the minus one. The plus one on bottom() has a similar cause: QRect gives the last pixel
    // inside, not the edge.
    EXPECT_EQ(pill.center().x(), 1440 + 640 - 1) << "centred on the second screen";
    EXPECT_EQ(pill.bottom() + 1, 1000 - 24) << "24 above the usable bottom";
    // The panel is larger than the pill even while compact: 536 x 664 is the 392 x 520 expanded
    // widget with 72 on each side.
    EXPECT_EQ(f.controller.panel()->size(), QSize(536, 664));

    // Shown again with the pointer back on the first screen: it follows.
    f.screens.pointer = {10, 10};
    f.controller.show();
    EXPECT_EQ(f.controller.widgetRect()->center().x(), 720 - 1);
    EXPECT_EQ(f.controller.widgetRect()->bottom() + 1, 876 - 24);

    // No screen at all: it stays where it was.
    const QPoint before = f.controller.panel()->pos();
    f.screens.screens.clear();
    f.controller.show();
    EXPECT_EQ(f.controller.panel()->pos(), before);
}

TEST(RecorderPanelControllerTest, HoverExpandsAfterItsDelayAndCollapsesAfterTheOther)
{
    // Waits add up from the last time the pointer changed sides. Expansion comes between 0.27 and
    // 0.29 s after entering, and collapse between 0.44 and 0.46 s after leaving; crossing back
    // sooner cancels the pending change.
    struct Step
    {
        const char *what;
        double wait;
        bool inside;
        bool expanded;
    };
    // One table per scenario; each row waits, then moves the pointer.
    const std::vector<std::vector<Step>> scenarios = {
        {{"enter", 0, true, false}, {"not yet", 0.27, true, false}, {"expanded", 0.02, true, true}},
        {{"enter", 0, true, false},
         {"leave early", 0.2, false, false},
         {"never", 1.0, false, false}},
        {{"enter", 0, true, false},
         {"expanded", 0.3, true, true},
         {"leave", 0, false, true},
         {"still open", 0.44, false, true},
         {"collapsed", 0.02, false, false}},
        {{"enter", 0, true, false},
         {"expanded", 0.3, true, true},
         {"leave", 0, false, true},
         {"back in time", 0.3, true, true},
         {"stays", 1.0, true, true}},
    };
    for (size_t s = 0; s < scenarios.size(); ++s) {
        SCOPED_TRACE(s);
        Fixture f;
        f.controller.show();
        // Taken once while compact. The expanded widget covers this point too, so it counts as
        // inside in both states.
        const QPoint inside = f.pillCentre();
        const QPoint outside(5, 5);
        f.pointAt(outside);
        for (const Step &step : scenarios[s]) {
            SCOPED_TRACE(step.what);
            f.clock->advance(step.wait);
            f.pointAt(step.inside ? inside : outside);
            EXPECT_EQ(f.model.isExpanded(), step.expanded);
        }
    }
}

TEST(RecorderPanelControllerTest, TheZonesAreTheWidgetGrownByEightOrFourteen)
{
    Fixture f;
    f.controller.show();
    const QRect pill = *f.controller.widgetRect();
    EXPECT_EQ(f.controller.hoverZone(), pill.adjusted(-8, -8, 8, 8));
    // Eight on each side gives 184 + 16 by 52 + 16. The expanded widget grows by fourteen instead:
    // 392 + 28 by 520 + 28.
    EXPECT_EQ(f.controller.hoverZone().size(), QSize(200, 68));
    f.pointAt(pill.topLeft() + QPoint(-8, -8));
    EXPECT_TRUE(f.controller.wantsExpansion());
    f.pointAt(pill.topLeft() + QPoint(-9, 0));
    EXPECT_FALSE(f.controller.wantsExpansion());
    f.model.setExpanded(true);
    EXPECT_EQ(f.controller.hoverZone().size(), QSize(420, 548));
}

TEST(RecorderPanelControllerTest, AnOpenMenuKeepsItExpandedUntilItCloses)
{
    Fixture f;
    f.controller.show();
    const QPoint inside = f.pillCentre();
    f.pointAt(inside);
    f.clock->advance(0.3);
    f.pointAt(inside);
    ASSERT_TRUE(f.model.isExpanded());
    f.model.setMenuOpen(true);
    f.pointAt({5, 5}); // on the menu, outside the panel
    f.clock->advance(2.0);
    EXPECT_TRUE(f.model.isExpanded());
    f.model.setMenuOpen(false);
    f.pointAt({5, 5}); // the menu's closing moves nothing, the pointer is seen
    // The 2 s spent outside with the menu open do not count: the full collapse delay starts once
    // the menu has closed.
    f.clock->advance(0.44);
    EXPECT_TRUE(f.model.isExpanded());
    f.clock->advance(0.02);
    EXPECT_FALSE(f.model.isExpanded());
}

TEST(RecorderPanelControllerTest, PinnedExpansionIgnoresThePointerAndSurvivesHiding)
{
    for (const bool pinned : {true, false}) {
        SCOPED_TRACE(pinned);
        Fixture f;
        // Expanded by hand before show(), so the pointer never had to enter. The unpinned widget
        // collapses within the second below, and the pinned one stays open.
        f.model.setExpanded(true);
        f.model.setExpansionPinned(pinned);
        f.controller.show();
        f.pointAt({5, 5});
        f.clock->advance(1.0);
        EXPECT_EQ(f.model.isExpanded(), pinned);
        f.model.setMenuOpen(true);
        f.controller.hide();
        f.clock->advance(0.2);
        EXPECT_FALSE(f.model.isPresented());
        EXPECT_FALSE(f.model.isMenuOpen());
        EXPECT_EQ(f.model.isExpanded(), pinned);
    }
}

TEST(RecorderPanelControllerTest, HideFadesThenOrdersOutUnlessShownAgain)
{
    Fixture f;
    f.controller.hide(); // hidden: nothing happens
    EXPECT_EQ(f.clock->pending(), 0);
    f.controller.show();
    f.controller.hide();
    // The controller reports itself hidden as soon as hide() is called, while the presented flag
    // lasts until the fade ends.
    EXPECT_FALSE(f.controller.isVisible());
    EXPECT_FALSE(f.controller.widgetRect());
    EXPECT_TRUE(f.model.isPresented()) << "still fading";
    f.clock->advance(0.1);
    f.controller.show();
    // Well past the end of the first fade: its finish must not hide a panel that was shown again.
    f.clock->advance(0.5);
    EXPECT_TRUE(f.controller.panel()->isVisible());
    EXPECT_TRUE(f.model.isPresented());

    f.controller.hide();
    f.clock->advance(0.16);
    EXPECT_FALSE(f.controller.panel()->isVisible());
    EXPECT_FALSE(f.model.isPresented());
}

TEST(RecorderPanelControllerTest, OnlyTheWidgetTakesThePointer)
{
    Fixture f;
    f.controller.show();
    EXPECT_EQ(f.controller.panel()->inputRegion(), QRegion(RecorderView::widgetRect(false)));
    EXPECT_EQ(RecorderView::widgetRect(false), QRect(176, 540, 184, 52));
    f.model.setExpanded(true);
    // Both regions are centred on x 268 and end at y 592, so the widget expands upwards and to the
    // sides from the same bottom edge.
    EXPECT_EQ(f.controller.panel()->inputRegion(), QRegion(QRect(72, 72, 392, 520)));
}

TEST(RecorderMetricsTest, TheCompactHaloRectangles)
{
    struct Case
    {
        bool timer;
        int lines;
        QRectF rect;
    };
    // Dropping the timer narrows the halo by 54 with no lines and by 32 with one or two. The
    // height goes 60, 80, 95, so the first line adds 20 and the second 15, while the top stays at
    // -4.
    const Case cases[] = {
        {true, 0, {50, -4, 152, 60}}, {true, 1, {28, -4, 174, 80}},  {true, 2, {28, -4, 174, 95}},
        {false, 0, {50, -4, 98, 60}}, {false, 1, {28, -4, 142, 80}}, {false, 2, {28, -4, 142, 95}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RecorderMetrics::compactHaloRect(c.timer, c.lines), c.rect)
            << c.timer << " " << c.lines;
}
