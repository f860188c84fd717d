/*
 * Steps glass springs and cross-fades by hand and checks where they start, pass and come to rest.
 * Each test first builds a MotionWindow, which fixes the answer to "reduce motion?" and takes the
 * shared animator into manual stepping, so time passes only through advance(). Targets and fades
 * are started on that shown window, and the animator is then moved by fractions of a second. The
 * animator is shared by the whole process, so the window hands it back on destruction.
 */
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassMotionHelpers.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A shown window whose environment says whether to animate; the clock is
// stepped by the test.
struct MotionWindow
{
    explicit MotionWindow(bool reduceMotion)
    {
        window.resize(200, 100);
        // The wish is set before the window is shown, and processEvents() then delivers the show,
        // so whatever a test starts next already finds a visible window with its answer in place.
        GlassEnvironment::install(&window)->overrideReduceMotion(reduceMotion);
        GlassAnimator::shared().setManual(true);
        window.show();
        QCoreApplication::processEvents();
    }
    // The body runs before the window member is destroyed, and springs declared after the
    // MotionWindow are gone by then.
    ~MotionWindow() { GlassAnimator::shared().setManual(false); }
    QWidget window;
};

// Steps at 60 frames a second until nothing runs. The cap of 200 steps is about 3.3 seconds, so a
// spring that never rests fails its check instead of hanging the test.
void settle()
{
    for (int i = 0; i < 200 && GlassAnimator::shared().isRunning(); ++i)
        GlassAnimator::shared().advance(1.0 / 60.0);
}

} // namespace

TEST(GlassMotion, SpringReachesItsEndOrJumpsThereUnderReducedMotion)
{
    const struct
    {
        SpringParameters spring;
        double from;
        double to;
    } springs[] = {{{0.22, 0.7}, 0, 1}, {{0.38, 0.85}, 120, 310}, {{0.2, 0.8}, 1, 1.06}};
    for (const bool reduceMotion : {false, true}) {
        for (const auto &c : springs) {
            SCOPED_TRACE(testing::Message() << reduceMotion << " " << c.spring.response << " "
                                            << c.from << "->" << c.to);
            MotionWindow w(reduceMotion);
            GlassSpring spring(&w.window, c.from, c.spring);
            QSignalSpy steps(&spring, &GlassSpring::changed);
            spring.setTarget(c.to);
            EXPECT_DOUBLE_EQ(spring.target(), c.to);
            if (reduceMotion) {
                EXPECT_DOUBLE_EQ(spring.value(), c.to) << "jumps to its end at once";
                EXPECT_FALSE(spring.isMoving());
                EXPECT_EQ(steps.count(), 1);
                continue;
            }
            EXPECT_DOUBLE_EQ(spring.value(), c.from) << "starts where it was";
            // A quarter of the response is long enough to have moved and too short to arrive:
            // going from 120 to 310, the distance covered must lie strictly between 0 and 190.
            GlassAnimator::shared().advance(c.spring.response / 4);
            const double early = spring.value();
            EXPECT_GT(std::abs(early - c.from), 0.0);
            EXPECT_LT(std::abs(early - c.from), std::abs(c.to - c.from));
            settle();
            // Equal to within rounding, so the spring has to land on its target when it stops, not
            // merely come close.
            EXPECT_DOUBLE_EQ(spring.value(), c.to) << "rests exactly at its end";
            EXPECT_FALSE(spring.isMoving());
            EXPECT_GT(steps.count(), 3);
        }
    }
}

TEST(GlassMotion, SpringFollowsTheEnvironmentOfItsView)
{
    MotionWindow w(false);
    QWidget hidden(&w.window);
    hidden.hide();
    // The window itself allows motion here, so only the hidden child can be the reason for the
    // jump.
    GlassSpring offscreen(&hidden, 0, {0.22, 0.7});
    offscreen.setTarget(1);
    EXPECT_DOUBLE_EQ(offscreen.value(), 1) << "a view not on screen jumps";
    GlassSpring spring(&w.window, 0, {0.22, 0.7});
    spring.setTarget(1);
    EXPECT_TRUE(spring.isMoving());
    GlassEnvironment::install(&w.window)->overrideReduceMotion(true);
    spring.setTarget(0);
    EXPECT_DOUBLE_EQ(spring.value(), 0) << "a wish made later counts from the next move";
    spring.jumpTo(5);
    EXPECT_DOUBLE_EQ(spring.value(), 5);
}

TEST(GlassMotion, CrossFadeCoversTheOldLookThenGoes)
{
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        MotionWindow w(reduceMotion);
        QPointer<GlassCrossFade> fade = GlassCrossFade::begin(&w.window, 0.22);
        if (reduceMotion) {
            EXPECT_EQ(fade, nullptr) << "nothing fades: the new content is there at once";
            continue;
        }
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->geometry(), w.window.rect());
        EXPECT_TRUE(fade->isVisible());
        EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_DOUBLE_EQ(fade->opacity(), 1);
        GlassAnimator::shared().advance(0.11);
        EXPECT_GT(fade->opacity(), 0.2);
        EXPECT_LT(fade->opacity(), 0.8) << "half way along its ease-in-ease-out curve";

        // A second change while the first fades replaces it.
        QPointer<GlassCrossFade> second = GlassCrossFade::begin(&w.window, 0.22);
        // No events are processed since begin(), so the earlier fade must already be destroyed,
        // not just scheduled for it; the QPointer turns null at that moment.
        EXPECT_EQ(fade, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_DOUBLE_EQ(second->opacity(), 1);
        GlassAnimator::shared().advance(0.25);
        // 0.25 s is past the 0.22 s fade. A deleteLater() takes effect only when its event is
        // delivered, and no event loop runs here, so the test delivers it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(second, nullptr) << "gone once clear";
    }
}

TEST(GlassMotion, CrossFadeNeedsAHostOnScreen)
{
    // Shown and free to animate, so each null below comes from its own argument: a hidden host, no
    // host, no duration.
    MotionWindow w(false);
    QWidget hidden(&w.window);
    hidden.resize(50, 50);
    hidden.hide();
    EXPECT_EQ(GlassCrossFade::begin(&hidden), nullptr);
    EXPECT_EQ(GlassCrossFade::begin(nullptr), nullptr);
    EXPECT_EQ(GlassCrossFade::begin(&w.window, 0), nullptr);
}
