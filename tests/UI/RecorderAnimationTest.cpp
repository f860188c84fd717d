/*
 * Checks the recorder's animations at chosen instants by moving time by hand. Two clocks are
 * involved: the shared animator, switched to manual, moves the values, while the fake panel timers
 * run delays and lifetimes. Moving both in small frames brings a view to rest; moving only one
 * freezes the other, so that a test can look at the very start or the exact middle of an
 * animation. The reduce-motion setting and the animator are shared by the whole program, so the
 * guard that changes them has to outlive the views under test and restores them afterwards.
 */
#include "Audio/LevelMeter.h"
#include "Audio/SoundCue.h"
#include "Platform/Desktop/AccessibilityPreferences.h"
#include "UI/FakePanelTimers.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Panels/FloatingPanel.h"
#include "UI/Recorder/OrbButton.h"
#include "UI/Recorder/RecorderCompactView.h"
#include "UI/Recorder/RecorderExpandedView.h"
#include "UI/Recorder/RecorderMetrics.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/RecorderTransition.h"
#include "UI/Recorder/RecorderView.h"
#include "UI/Recorder/ToastCenter.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The animations step only when the test says, and the desktop's
// reduce-motion wish is the test's; both are put back afterwards.
struct AnimationClock
{
    // `saved` is read in the initialiser list, before the body overwrites the settings. The
    // transparency wish is passed on unchanged.
    explicit AnimationClock(bool reduceMotion = false)
        : saved(AccessibilityPreferences::system().reduceMotion(),
                AccessibilityPreferences::system().reduceTransparency())
    {
        GlassAnimator::shared().setManual(true);
        AccessibilityPreferences::system().setValues({reduceMotion, saved.second});
    }
    ~AnimationClock()
    {
        // Moves on far past the durations used here while still in manual mode, so that an
        // animation a test left half way does not go on in the next one.
        GlassAnimator::shared().advance(30);
        GlassAnimator::shared().setManual(false);
        AccessibilityPreferences::system().setValues({saved.first, saved.second});
    }
    std::pair<bool, bool> saved;
};

// Both clocks of the panels, moved together in frames.
void step(FakePanelTimers &timers, double seconds)
{
    const double frame = 1.0 / 120;
    // The 1e-9 keeps rounding in the repeated additions from adding a needless last frame. The
    // last slice is cut to fit: 0.16 s is 19 frames of 1/120 s and a rest of about 0.0017 s, so
    // the clocks move by the time asked for.
    for (double done = 0; done + 1e-9 < seconds; done += frame) {
        const double slice = std::min(frame, seconds - done);
        // Timers first, so that an animation started by a timer falling due is already there when
        // the animator takes the same slice.
        timers.advance(slice);
        GlassAnimator::shared().advance(slice);
    }
}

class QuietSounds : public SoundPlaying
{
public:
    void play(SoundCue) override {}
};

// The order of the members matters: the model needs the level, and the controller needs the model,
// the screens and the clock. `animation` comes first, so the settings are in place before the
// controller is built and are restored only after it is gone.
struct PanelFixture
{
    explicit PanelFixture(bool reduceMotion = false)
        : animation(reduceMotion)
    {}
    AnimationClock animation;
    FakeDesktop screens;
    std::shared_ptr<FakePanelTimers> clock = std::make_shared<FakePanelTimers>();
    LevelMeter level;
    RecorderModel model{level};
    RecorderPanelController controller{model, screens.desktop(), clock};

    RecorderView &view() { return *controller.view(); }
    // Needs a shown panel, as the pointer is put in the middle of its widget. It only begins the
    // hover: the model expands once the timers have run for the delay.
    void hover()
    {
        screens.pointer = controller.widgetRect()->center();
        controller.evaluateHover();
    }
};

} // namespace

TEST(RecorderAnimationTest, TheTimingCurvesAreTheNamedBeziers)
{
    struct Case
    {
        GlassCurve curve;
        double at;
        double value;
    };
    // The ease-in and ease-out values mirror each other, 0.31536 + 0.68464 = 1. Both ends are
    // exact, and a time past the end, 1.5, stays at 1.
    const Case cases[] = {
        {GlassCurve::linear, 0.3, 0.3},
        {GlassCurve::easeIn, 0.5, 0.31536},
        {GlassCurve::easeOut, 0.5, 0.68464},
        {GlassCurve::easeInOut, 0.5, 0.5},
        {GlassCurve::easeInOut, 0.25, 0.12916},
        {GlassCurve::easeIn, 0, 0},
        {GlassCurve::easeOut, 1, 1},
        {GlassCurve::easeIn, 1.5, 1},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(glassCurveValue(c.curve, c.at), c.value, 1e-4)
            << int(c.curve) << " at " << c.at;

    // A timed value starts from where it is, also when retargeted mid-way.
    AnimationClock clock;
    SpringValue value(0);
    value.animateTo(1, GlassMotion::timed(0.2, GlassCurve::linear));
    GlassAnimator::shared().advance(0.1);
    EXPECT_NEAR(value.value(), 0.5, 1e-9);
    EXPECT_TRUE(value.isMoving());
    // Retargeting starts a new full 0.2 s from the present 0.5, so 0.1 s later the value is half
    // way down, at 0.25, and it needs another 0.1 s to reach 0.
    value.animateTo(0, GlassMotion::timed(0.2, GlassCurve::linear));
    GlassAnimator::shared().advance(0.1);
    EXPECT_NEAR(value.value(), 0.25, 1e-9);
    GlassAnimator::shared().advance(0.1);
    EXPECT_EQ(value.value(), 0);
    EXPECT_FALSE(value.isMoving());
}

TEST(RecorderAnimationTest, ThePillAndThePanelPosesAlongTheirTransitions)
{
    struct Case
    {
        double presence;
        double expansion;
        bool reduceMotion;
        RecorderPose compact;
        RecorderPose expanded;
    };
    // The scales of showing and expanding multiply: a hidden panel has 0.96 * 0.94 = 0.9024. The
    // opacities share the presence between the two forms, so at expansion 0.5 each has half.
    const Case cases[] = {
        // Hidden: transparent at 96 % from the bottom centre.
        {0, 0, false, {0, 0.96}, {0, 0.96 * 0.94}},
        {1, 0, false, {1, 1}, {0, 0.94}},
        // Half way from pill to panel: the pill shrinks to 90 %, the
        // panel grows from 94 %.
        {1, 0.5, false, {0.5, 0.95}, {0.5, 0.97}},
        {1, 1, false, {0, 0.9}, {1, 1}},
        // Reduce motion: fades only.
        {0, 0, true, {0, 1}, {0, 1}},
        {1, 0.5, true, {0.5, 1}, {0.5, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.presence << " " << c.expansion << " " << c.reduceMotion);
        // Static functions of three values, so the poses are checked without a view, a clock or a
        // running animation.
        const RecorderPose compact =
            RecorderView::compactPose(c.presence, c.expansion, c.reduceMotion);
        const RecorderPose expanded =
            RecorderView::expandedPose(c.presence, c.expansion, c.reduceMotion);
        EXPECT_NEAR(compact.opacity, c.compact.opacity, 1e-9);
        EXPECT_NEAR(compact.scale, c.compact.scale, 1e-9);
        EXPECT_NEAR(expanded.opacity, c.expanded.opacity, 1e-9);
        EXPECT_NEAR(expanded.scale, c.expanded.scale, 1e-9);
    }
}

TEST(RecorderAnimationTest, TheTransitionDrawsTheWidgetScaledAboutItsBottomCentreAndFaded)
{
    QWidget host;
    host.resize(100, 100);
    host.setAttribute(Qt::WA_TranslucentBackground);
    QWidget block(&host);
    block.setGeometry(0, 0, 100, 100);
    block.setAutoFillBackground(true);
    QPalette palette = block.palette();
    palette.setColor(QPalette::Window, Qt::white);
    block.setPalette(palette);
    auto *effect = new RecorderTransitionEffect(QPointF(50, 100));
    block.setGraphicsEffect(effect);
    host.show();

    const auto alphaAt = [&](QPoint point) {
        QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Draws the children alone, without the host's background, so that a pixel's alpha comes
        // from the block and its effect.
        host.render(&image, {}, {}, QWidget::DrawChildren);
        return qAlpha(image.pixel(point));
    };
    EXPECT_FALSE(effect->isEnabled()) << "at rest it paints directly";
    EXPECT_EQ(alphaAt({5, 5}), 255);

    // Half the size, standing on the bottom centre: the top corners clear.
    effect->setPose({1, 0.5});
    EXPECT_TRUE(effect->isEnabled());
    // At half scale about (50, 100) the block covers x from 25 to 75 and y from 50 to 100. The two
    // points checked as clear lie outside that area, the two opaque ones inside.
    EXPECT_EQ(alphaAt({5, 5}), 0);
    EXPECT_EQ(alphaAt({20, 40}), 0);
    EXPECT_EQ(alphaAt({50, 90}), 255);
    EXPECT_EQ(alphaAt({30, 60}), 255);

    effect->setPose({0.5, 1});
    // Half of 255 is 127.5; the margin allows for rounding while painting.
    EXPECT_NEAR(alphaAt({5, 5}), 128, 2);
}

TEST(RecorderAnimationTest, ShowingExpandingAndHidingFollowTheirAnimations)
{
    struct Row
    {
        bool reduceMotion;
        // Into the show, before it rests.
        bool presentsAtOnce;
        // At 0.09 s into the expansion.
        double expansionLow;
        double expansionHigh;
        bool scales;
    };
    const Row rows[] = {
        // Springs: under way early, the two forms scaled while they pass.
        {false, false, 0.05, 0.95, true},
        // Reduce motion: presented at once; the 0.18 s ease is half way
        // after 0.09 s, with fades only.
        {true, true, 0.5 - 1e-6, 0.5 + 1e-6, false},
    };
    // A new fixture for each row, as reduce motion is set when it is built.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reduceMotion);
        PanelFixture f(row.reduceMotion);
        f.controller.show();
        if (row.presentsAtOnce) {
            EXPECT_EQ(f.view().presence(), 1);
        } else {
            EXPECT_EQ(f.view().presence(), 0);
            // Early enough that the spring is still on its way; the bounds are wide because only
            // the direction matters here, not the exact curve.
            step(*f.clock, 0.05);
            EXPECT_GT(f.view().presence(), 0.05);
            EXPECT_LT(f.view().presence(), 0.95);
            EXPECT_LT(f.view().compactPose().scale, 1);
            EXPECT_GT(f.view().compactPose().scale, 0.96);
        }
        step(*f.clock, 1);
        EXPECT_TRUE(f.view().compactPose().isAtRest());
        EXPECT_TRUE(f.view().compact()->isVisibleTo(&f.view()));
        EXPECT_FALSE(f.view().expanded()->isVisibleTo(&f.view()));

        // Resting on the pill: expands at 0.28 s, then moves.
        f.hover();
        // Moves the timers alone: the model expands, but the animator has not moved yet, so the
        // expansion is still exactly 0.
        f.clock->advance(0.28);
        ASSERT_TRUE(f.model.isExpanded());
        EXPECT_EQ(f.view().expansion(), 0);
        GlassAnimator::shared().advance(0.09);
        EXPECT_GE(f.view().expansion(), row.expansionLow);
        EXPECT_LE(f.view().expansion(), row.expansionHigh);
        EXPECT_TRUE(f.view().compact()->isVisibleTo(&f.view())) << "both show while they pass";
        EXPECT_TRUE(f.view().expanded()->isVisibleTo(&f.view()));
        // Compares two truths: with springs the scale must be below 1, with reduce motion it must
        // not be.
        EXPECT_EQ(f.view().expandedPose().scale < 1, row.scales);
        EXPECT_EQ(f.view().compactPose().scale < 1, row.scales);
        step(*f.clock, 1);
        EXPECT_FALSE(f.view().compact()->isVisibleTo(&f.view()));
        EXPECT_TRUE(f.view().expandedPose().isAtRest());

        // Hiding fades the window in 0.15 s with the ease-in curve, then
        // drops the presentation at once.
        f.controller.hide();
        // Half of the 0.15 s fade. Ease-in has covered 0.31536 by then, which leaves an alpha of
        // 0.68464.
        GlassAnimator::shared().advance(0.075);
        EXPECT_NEAR(f.controller.windowAlpha(), 1 - glassCurveValue(GlassCurve::easeIn, 0.5), 1e-6);
        EXPECT_EQ(f.view().presence(), 1) << "the content stays while the window fades";
        // Longer than the 0.075 s that remain, and on both clocks, so the fade ends and the panel
        // is taken down.
        step(*f.clock, 0.16);
        EXPECT_EQ(f.controller.windowAlpha(), 0);
        EXPECT_FALSE(f.controller.panel()->isVisible());
        EXPECT_EQ(f.view().presence(), 0);
        EXPECT_EQ(f.view().expansion(), 0);

        // Shown again: the window is at full opacity at once.
        f.controller.show();
        // No animator step lies between, so the 0 left by the fade must not carry over into the
        // new show.
        EXPECT_EQ(f.controller.windowAlpha(), 1);
    }
}

TEST(RecorderAnimationTest, OnScreenThePillFadesItsTimeAndStatusAndSpringsItsHalo)
{
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        AnimationClock clock(reduceMotion);
        LevelMeter level;
        RecorderModel model(level);
        // Set before the pill exists, so that the pill starts out paused and the next phase is the
        // only change it animates.
        model.setPhase(DictationPhase::paused);
        RecorderCompactView pill(model);
        // Must be visible: a pill off screen takes its new state without animating, as the next
        // test shows.
        pill.show();
        const QPointF origin = RecorderCompactView::pillOrigin;
        const QRectF before = RecorderMetrics::compactHaloRect(true, 1).translated(origin);
        const QRectF after = RecorderMetrics::compactHaloRect(false, 1).translated(origin);
        ASSERT_EQ(pill.halo()->haloRect(), before);
        ASSERT_EQ(pill.timeOpacity(), 1);

        // Paused ("Wstrzymano") to transcribing ("Transkrybuję").
        model.setPhase(DictationPhase::transcribing);
        // Everything is in its final state without a single step of the animator.
        if (reduceMotion) {
            EXPECT_EQ(pill.timeOpacity(), 0);
            EXPECT_FALSE(pill.timeLabel()->isVisible());
            EXPECT_EQ(pill.statusOpacity(), 1);
            EXPECT_FALSE(pill.statusGhost()->isVisible());
            EXPECT_EQ(pill.halo()->haloRect(), after);
            continue;
        }
        EXPECT_EQ(pill.statusOpacity(), 0) << "the new lines start transparent";
        EXPECT_TRUE(pill.statusGhost()->isVisible()) << "over the old ones";
        GlassAnimator::shared().advance(0.1);
        EXPECT_NEAR(pill.statusOpacity(), 0.5, 1e-6) << "half of the 0.2 s ease";
        EXPECT_NEAR(pill.statusGhost()->opacity(), 0.5, 1e-6);
        EXPECT_EQ(pill.headlineLabel()->opacity(), pill.statusOpacity());
        const QRectF moving = pill.halo()->haloRect();
        // Strictly between the two widths: the halo has left its old size and not yet reached the
        // new one.
        EXPECT_LT(moving.width(), before.width());
        EXPECT_GT(moving.width(), after.width());
        // The time label runs on its own length: 0.1 + 0.025 = 0.125 s is half of 0.25 s, while
        // the status is already past its middle.
        GlassAnimator::shared().advance(0.025);
        EXPECT_NEAR(pill.timeOpacity(), 0.5, 1e-6) << "half of the 0.25 s ease";
        EXPECT_TRUE(pill.timeLabel()->isVisible());
        GlassAnimator::shared().advance(2);
        EXPECT_EQ(pill.timeOpacity(), 0);
        EXPECT_FALSE(pill.timeLabel()->isVisible()) << "hidden once faded";
        EXPECT_FALSE(pill.statusGhost()->isVisible());
        EXPECT_EQ(pill.halo()->haloRect(), after);
    }
}

TEST(RecorderAnimationTest, OffScreenThePillTakesItsNewStateAtOnce)
{
    AnimationClock clock;
    LevelMeter level;
    RecorderModel model(level);
    RecorderCompactView pill(model);
    // The pill was never shown and the animator is not moved, so the values below can only have
    // been set directly.
    model.setPhase(DictationPhase::transcribing);
    EXPECT_EQ(pill.timeOpacity(), 0);
    EXPECT_EQ(pill.halo()->haloRect(), RecorderMetrics::compactHaloRect(false, 1).translated(
                                           RecorderCompactView::pillOrigin));
}

TEST(RecorderAnimationTest, TheOrbEasesIntoEachPhase)
{
    AnimationClock clock;
    OrbButton orb(46, true, 0);
    orb.setPhase(DictationPhase::recording);
    EXPECT_EQ(orb.fades().recordDot, 1) << "off screen: at once";
    orb.show();
    orb.setPhase(DictationPhase::transcribing);
    // Half of the 0.18 s the orb takes; the second 0.09 s below brings the fades exactly to their
    // ends.
    GlassAnimator::shared().advance(0.09);
    const OrbButton::Fades half = orb.fades();
    EXPECT_GT(half.arc, 0.5) << "ease-out: more than half way at half time";
    EXPECT_LT(half.arc, 1);
    EXPECT_LT(half.recordDot, 0.5);
    EXPECT_LT(half.symbolOpacity, 0.96);
    EXPECT_GT(half.symbolOpacity, 0.7);
    GlassAnimator::shared().advance(0.09);
    EXPECT_EQ(orb.fades().arc, 1);
    EXPECT_EQ(orb.fades().recordDot, 0);
    EXPECT_NEAR(orb.fades().symbolOpacity, 0.7, 1e-9);
    EXPECT_EQ(orb.fades().symbolSwap, 1) << "the same microphone symbol: no swap";

    orb.setPhase(DictationPhase::paused);
    // A different symbol starts the swap again from 0, whereas the change to transcribing left it
    // at 1.
    EXPECT_EQ(orb.fades().symbolSwap, 0) << "the pause symbol starts small";
    GlassAnimator::shared().advance(0.09);
    EXPECT_GT(orb.fades().symbolSwap, 0.5);
    EXPECT_LT(orb.fades().symbolSwap, 1);
    GlassAnimator::shared().advance(0.09);
    EXPECT_EQ(orb.fades().symbolSwap, 1);
}

TEST(RecorderAnimationTest, ToastsFadeInAndOutAndAClickRestartsTheFade)
{
    AnimationClock animation;
    QuietSounds sounds;
    FakeDesktop screens;
    auto clock = std::make_shared<FakePanelTimers>();
    ToastCenter center(sounds, {}, screens.desktop(), clock);
    center.showInfo(QStringLiteral("Zapamiętano słowo."));
    EXPECT_EQ(center.windowAlpha(), 0);
    step(*clock, 0.15);
    // 0.15 s is half of the fade-in, so the alpha is about 0.68464; the 0.2 s that follow run past
    // its end.
    EXPECT_NEAR(center.windowAlpha(), glassCurveValue(GlassCurve::easeOut, 0.5), 0.02);
    step(*clock, 0.2);
    EXPECT_EQ(center.windowAlpha(), 1);
    // The 3 s lifetime ends, the 0.2 s ease-in fade begins.
    clock->advance(3 - 0.35);
    // 0.15 + 0.2 s have passed, so the 2.65 s above complete the 3 s. Only the timers were moved,
    // which leaves the fade at its very start.
    ASSERT_TRUE(center.isFading());
    GlassAnimator::shared().advance(0.1);
    EXPECT_NEAR(center.windowAlpha(), 1 - glassCurveValue(GlassCurve::easeIn, 0.5), 1e-6);
    const double atClick = center.windowAlpha();
    ToastCapsule *capsule = center.window()->findChild<ToastCapsule *>();
    ASSERT_NE(capsule, nullptr);
    QTest::mouseClick(capsule, Qt::LeftButton, {}, capsule->rect().center());
    // The first fade would end here, at 0.1 + 0.1 = 0.2 s. The click began a new one from 0.68464,
    // so half way through it the alpha is 0.68464 * 0.68464, about 0.469.
    GlassAnimator::shared().advance(0.1);
    EXPECT_NEAR(center.windowAlpha(), atClick * (1 - glassCurveValue(GlassCurve::easeIn, 0.5)),
                1e-6)
        << "a new 0.2 s fade from where it was";
    EXPECT_TRUE(center.current());
    // More than the 0.1 s left of the restarted fade; only when it ends is the toast dropped.
    step(*clock, 0.21);
    EXPECT_FALSE(center.current());
    EXPECT_EQ(center.windowAlpha(), 0);
}
