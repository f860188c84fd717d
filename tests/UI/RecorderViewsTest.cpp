/*
 * Tests the recorder's widgets and the plain functions behind them, from waveform maths to menus.
 * A demo fixture wires a level source, a model and controls together; tests change the phase or a
 * setting there and read the result from the views. Static functions that map a phase to what is
 * shown are checked on their own with tables of values. No translator is installed here, so the
 * expected texts are the Polish sources.
 */
#include "Audio/LevelMeter.h"
#include "Enhancement/BuiltInAIModes.h"
#include "UI/FakePanelTimers.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Recorder/LiveTranscriptCard.h"
#include "UI/Recorder/OrbButton.h"
#include "UI/Recorder/RecorderCompactView.h"
#include "UI/Recorder/RecorderDemo.h"
#include "UI/Recorder/RecorderExpandedView.h"
#include "UI/Recorder/RecorderGlass.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderRows.h"
#include "UI/Recorder/WaveformMath.h"
#include "UI/Recorder/WaveformView.h"

#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using WaveformMath::Bars;
using WaveformMath::Moment;

// Bar count, bar width, gap and full height, in that order.
const Bars compact{15, 2, 3, 28};
const Bars header{25, 3, 4, 44};

// The model is built from *level and the controls from both, so these three members must stay in
// this order. The constructor body runs after all of them exist, which is why the controls are
// handed to the model there.
struct DemoFixture
{
    std::shared_ptr<FakePanelTimers> clock = std::make_shared<FakePanelTimers>();
    std::shared_ptr<RecorderDemoLevelSource> level = std::make_shared<RecorderDemoLevelSource>();
    RecorderModel model{*level};
    std::shared_ptr<RecorderDemoControls> controls =
        std::make_shared<RecorderDemoControls>(model, level);
    DemoFixture() { model.setControls(controls); }
};

} // namespace

TEST(WaveformMathTest, TheEnvelopeIsABellCappedAtTheOuterBars)
{
    // A row of one bar or none has no bell and gives 1. In a row of 15 the centre is bar (15 - 1)
    // / 2 = 7, where the distance is 0 and exp(0) is 1.
    EXPECT_EQ(WaveformMath::envelope(3, 0), 1);
    EXPECT_EQ(WaveformMath::envelope(0, 1), 1);
    EXPECT_EQ(WaveformMath::envelope(7, 15), 1);
    // The spread depends on the count: 2.4 for 15 bars, but 0.22 * 16 = 3.52 for 16. The outer bar
    // of 16 lies 7.5 from the centre and gets about 0.011, against about 0.0002 for the outer bar
    // of 15.
    EXPECT_DOUBLE_EQ(WaveformMath::envelope(0, 15), std::exp(-std::pow(7 / 2.4, 2)));
    EXPECT_DOUBLE_EQ(WaveformMath::envelope(0, 16), std::exp(-std::pow(7.5 / (0.22 * 16), 2)));
    // An index past the end counts as the last bar.
    EXPECT_DOUBLE_EQ(WaveformMath::envelope(40, 15), WaveformMath::envelope(14, 15));
    // Centre 12, spread 0.22 * 25 = 5.5: exp(-(12 / 5.5)^2) is about 0.0086.
    EXPECT_NEAR(WaveformMath::envelope(0, 25), 0.0086, 0.0001);
    // Gaps lie only between bars: 15 * 2 + 14 * 3 = 72 and 25 * 3 + 24 * 4 = 171.
    EXPECT_EQ(WaveformMath::rowWidth(compact), 72);
    EXPECT_EQ(WaveformMath::rowWidth(header), 171);
}

TEST(WaveformMathTest, BarHeightsPerPhase)
{
    const auto h = [](const Bars &bars, int i, Moment m) {
        return WaveformMath::barHeight(bars, i, m);
    };
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const double e = WaveformMath::envelope(i, 15);
        // Bars grow from a floor of 3, which leaves 28 - 3 = 25 to fill. At level 0 the centre
        // bar, whose envelope is 1, gets 25 * 0.35 + 3 = 11.75, whatever the time.
        EXPECT_DOUBLE_EQ(h(compact, i, {DictationPhase::recording, 0, 12.3}), 25 * e * 0.35 + 3)
            << "level 0 has no ripple";
        EXPECT_EQ(h(compact, i, {DictationPhase::paused, 1, 5}), 3);
        EXPECT_EQ(h(compact, i, {DictationPhase::idle, 1, 5, true}), 3);
        EXPECT_EQ(h(compact, i, {DictationPhase::transcribing, 0, 5, false, true}), 3);
        // The time shifts with the bar, so the loop samples the wave at 15 moments from 5.0 to
        // 6.4, and each height must stay between 3 and 9.
        const double wave = h(compact, i, {DictationPhase::enhancing, 0, 5.0 + i * 0.1});
        EXPECT_GE(wave, 3);
        EXPECT_LE(wave, 9);
        // Clamped before the power: above 1 is 1, below 0 is 0.
        EXPECT_EQ(h(compact, i, {DictationPhase::recording, 7, 1}),
                  h(compact, i, {DictationPhase::recording, 1, 1}));
        EXPECT_EQ(h(compact, i, {DictationPhase::recording, -2, 1}),
                  h(compact, i, {DictationPhase::recording, 0, 1}));
    }
    EXPECT_EQ(h(compact, 7, {DictationPhase::recording, 1, 3, false, true}), 28);
    // Still: a symmetric ripple peaking on the centre bar, the same each time.
    const Moment still{DictationPhase::recording, 0, 0, true};
    for (int i = 0; i < 7; ++i)
        EXPECT_LT(h(compact, i, still), h(compact, 7, still));
    EXPECT_NEAR(h(compact, 6, still), h(compact, 8, still), 1e-9);
    // A still row ignores level and time: 0.3 at time 99 gives the same height as 0 at time 0.
    EXPECT_EQ(h(compact, 7, still), h(compact, 7, {DictationPhase::recording, 0.3f, 99, true}));
    EXPECT_DOUBLE_EQ(h(compact, 7, {DictationPhase::transcribing, 0, 0, true}), 9);

    // With the last flag set, recording still moves but transcribing does not; the middle flag
    // stops recording as well.
    EXPECT_TRUE(WaveformMath::isAnimating(DictationPhase::recording, false, true));
    EXPECT_FALSE(WaveformMath::isAnimating(DictationPhase::transcribing, false, true));
    EXPECT_FALSE(WaveformMath::isAnimating(DictationPhase::paused, false, false));
    EXPECT_FALSE(WaveformMath::isAnimating(DictationPhase::recording, true, false));
    EXPECT_EQ(WaveformMath::opacity(DictationPhase::paused), 0.55);
    EXPECT_EQ(WaveformMath::opacity(DictationPhase::recording), 0.96);
}

TEST(WaveformViewTest, TheClockRunsOnlyWhileBarsMove)
{
    DemoFixture f;
    WaveformView view(f.model, compact);
    EXPECT_EQ(view.size(), QSize(72, 28));
    EXPECT_FALSE(view.isTicking());
    f.model.setPhase(DictationPhase::recording);
    // The test never starts the clock itself: the view must react to the model's phase before
    // setPhase() returns.
    EXPECT_TRUE(view.isTicking());
    f.model.setPhase(DictationPhase::paused);
    EXPECT_FALSE(view.isTicking());
    // The arguments have no effect while paused: all 15 bars stay at the floor of 3.
    EXPECT_EQ(view.heights(1, 1), QList<double>(15, 3.0));
    f.model.setPhase(DictationPhase::recording);
    f.model.setWaveformStill(true);
    EXPECT_FALSE(view.isTicking());
}

TEST(OrbButtonTest, TheLookPerPhaseAndProcessingTakesNoClicks)
{
    struct Case
    {
        DictationPhase phase;
        const char *symbol;
        double opacity;
        bool arc, dot, clicks;
        const char *label;
    };
    // The processing phases trade clicks for an arc: the symbol dims from 0.96 to 0.7 and a click
    // does nothing. The record dot shows in recording alone. A paused orb keeps the label for
    // stopping, although its symbol changes.
    const Case cases[] = {
        {DictationPhase::idle, "mic.fill", 0.96, false, false, true, "Mikrofon"},
        {DictationPhase::recording, "mic.fill", 0.96, false, true, true, "Zakończ nagrywanie"},
        {DictationPhase::paused, "pause.fill", 0.96, false, false, true, "Zakończ nagrywanie"},
        {DictationPhase::transcribing, "mic.fill", 0.7, true, false, false, "Przetwarzanie"},
        {DictationPhase::enhancing, "mic.fill", 0.7, true, false, false, "Przetwarzanie"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const OrbButton::Look look = OrbButton::look(c.phase);
        EXPECT_EQ(look.symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(look.symbolOpacity, c.opacity);
        EXPECT_EQ(look.showsArc, c.arc);
        EXPECT_EQ(look.showsRecordDot, c.dot);
        EXPECT_EQ(look.accessibleName, QString::fromUtf8(c.label));

        // A fresh orb for each phase keeps the state of one case out of the next.
        OrbButton orb(46, true, 0);
        orb.setPhase(c.phase);
        int clicks = 0;
        QObject::connect(&orb, &QAbstractButton::clicked, [&] { ++clicks; });
        QTest::mouseClick(&orb, Qt::LeftButton, {}, QPoint(23, 23));
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(orb.accessibleName(), look.accessibleName);
    }
    EXPECT_EQ(OrbButton::symbolPointSize(46), 19);
    EXPECT_EQ(OrbButton::recordDotDiameter(10), 5);
    EXPECT_DOUBLE_EQ(OrbButton::borderWidth(10), 1.2);
    EXPECT_EQ(OrbButton::arcLineWidth(10), 1.8);
    // At 0.7 the moving arc stands at 90 degrees, half a turn from the -90 of the still one.
    EXPECT_DOUBLE_EQ(OrbButton::arcAngle(0.7, false), 90);
    EXPECT_EQ(OrbButton::arcAngle(0.7, true), -90);
    for (const double t : {0.0, 0.4, 1.3, 2.9}) {
        EXPECT_GE(OrbButton::arcOpacity(t, true), 0.55);
        EXPECT_LE(OrbButton::arcOpacity(t, true), 0.9);
    }
}

TEST(RecorderGlassTest, EachRoleHasItsRawValueAndFallbackSurface)
{
    EXPECT_EQ(rawValue(RecorderGlassRole::orb), QStringLiteral("orb"));
    EXPECT_EQ(fromRawValue<RecorderGlassRole>(QStringLiteral("header")), RecorderGlassRole::header);
    // An unknown name gives an empty optional, not some default role.
    EXPECT_FALSE(fromRawValue<RecorderGlassRole>(QStringLiteral("shell")));
    EXPECT_EQ(RecorderGlass::surface(RecorderGlassRole::orb),
              (RecorderGlass::Surface{GlassSurfaceKind::clear, std::nullopt}));
    EXPECT_EQ(RecorderGlass::surface(RecorderGlassRole::panel).tint, whiteAt(0.22));
}

TEST(LiveTranscriptCardTest, WhatTheCardShows)
{
    using C = LiveTranscriptCard::Content;
    const QString off = QStringLiteral("Podgląd na żywo jest wyłączony w ustawieniach.");
    const QString speak = QStringLiteral("Mów, a tekst pojawi się tutaj.");
    const QString text = QStringLiteral("dzień dobry");
    struct Case
    {
        QString text;
        DictationPhase phase;
        bool preview;
        C shown;
    };
    // Text comes first: once there is some it is shown, even while transcribing with the preview
    // off. Without text, a disabled preview gives the notice that it is off, and an enabled one
    // invites speech while the take is paused. In the two processing phases with the preview on,
    // the card stays empty. The last flag is true just for text shown during recording.
    const Case cases[] = {
        {text, DictationPhase::recording, true, {text, false, true}},
        {text, DictationPhase::paused, true, {text, false, false}},
        {text, DictationPhase::transcribing, false, {text, false, false}},
        {{}, DictationPhase::recording, false, {off, true, false}},
        {{}, DictationPhase::idle, false, {off, true, false}},
        {{}, DictationPhase::paused, true, {speak, true, false}},
        {{}, DictationPhase::transcribing, true, {}},
        {{}, DictationPhase::enhancing, true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LiveTranscriptCard::content(c.text, c.phase, c.preview), c.shown)
            << c.text.toStdString() << int(c.phase);
}

TEST(RecorderCompactViewTest, TheStatusLinesAndHaloFollowThePhase)
{
    DemoFixture f;
    RecorderCompactView pill(f.model);
    // Halo rectangles are written relative to the pill and moved by its origin, so the numbers
    // below do not depend on where the pill sits in the view.
    const QPoint origin = RecorderCompactView::pillOrigin;
    EXPECT_EQ(pill.halo()->haloRect(), QRectF(50, -4, 152, 60).translated(origin));
    EXPECT_EQ(pill.timeLabel()->text(), QStringLiteral("00:00"));

    f.controls->selectAIMode(BuiltInAIModes::englishID());
    f.model.setPhase(DictationPhase::recording);
    auto status = RecorderCompactView::status(f.model);
    EXPECT_EQ(status.headline, QString());
    EXPECT_EQ(status.detail, BuiltInAIModes::english().name);
    EXPECT_EQ(status.detailSymbol, BuiltInAIModes::english().symbol);
    // Compared with idle, the left edge moves from 50 to 28 while the right one stays at 202,
    // since 50 + 152 = 28 + 174. The height grows from 60 to 80.
    EXPECT_EQ(pill.halo()->haloRect(), QRectF(28, -4, 174, 80).translated(origin));

    f.controls->togglePause();
    EXPECT_EQ(RecorderCompactView::status(f.model).headline, QStringLiteral("Wstrzymano"));
    EXPECT_EQ(pill.halo()->haloRect().height(), 95);

    f.model.setPhase(DictationPhase::transcribing);
    // The time is hidden after the take, and the halo narrows on the right: its edge moves from
    // 202 to 28 + 142 = 170. isVisibleTo() is needed because the pill itself is not shown in this
    // test, so isVisible() would be false in any phase.
    EXPECT_FALSE(pill.timeLabel()->isVisibleTo(&pill));
    EXPECT_EQ(pill.halo()->haloRect(), QRectF(28, -4, 142, 80).translated(origin));

    f.controls->selectAIMode(BuiltInAIModes::organizeID());
    f.model.setPhase(DictationPhase::enhancing);
    status = RecorderCompactView::status(f.model);
    EXPECT_EQ(status.headline, QStringLiteral("Poprawiam z AI"));
    EXPECT_EQ(status.detail, BuiltInAIModes::organize().name);
    EXPECT_FALSE(status.detailSymbol) << "the symbol belongs to a capturing mode";

    int stops = 0;
    // Connected only now, so the count covers just the click below.
    QObject::connect(&f.model, &RecorderModel::stopRequested, [&] { ++stops; });
    f.model.setPhase(DictationPhase::recording);
    QTest::mouseClick(pill.orb(), Qt::LeftButton, {}, QPoint(23, 23));
    EXPECT_EQ(stops, 1);
}

TEST(RecorderExpandedViewTest, RowsMenusAndButtonsPerPhase)
{
    DemoFixture f;
    RecorderExpandedView view(f.model);
    EXPECT_EQ(view.size(), QSize(392, 520));
    ASSERT_NE(view.microphoneMenu(), nullptr);
    EXPECT_EQ(view.microphoneMenu()->value(), QStringLiteral("Mikrofon wbudowany"));
    EXPECT_EQ(view.languageMenu()->value(), QStringLiteral("Polski"));
    EXPECT_EQ(view.aiModeMenu()->value(), BuiltInAIModes::cleanup().name);

    struct Case
    {
        DictationPhase phase;
        const char *pause;
        bool enabled;
    };
    // One view goes through the phases in turn, so the cases also check that a change is undone:
    // the button reads "Wznów" while paused and must return to "Pauza" afterwards.
    for (const Case c : {Case{DictationPhase::idle, "Pauza", false},
                         Case{DictationPhase::recording, "Pauza", true},
                         Case{DictationPhase::paused, "Wznów", true},
                         Case{DictationPhase::transcribing, "Pauza", false},
                         Case{DictationPhase::enhancing, "Pauza", false}}) {
        f.model.setPhase(c.phase);
        EXPECT_EQ(view.pauseButton()->text(), QString::fromUtf8(c.pause));
        EXPECT_EQ(view.pauseButton()->isEnabled(), c.enabled);
        EXPECT_EQ(view.stopButton()->isEnabled(), c.enabled);
        EXPECT_EQ(view.statusLabel()->text(), f.model.statusText());
    }

    // A microphone changed while recording applies from the next take.
    f.model.setPhase(DictationPhase::recording);
    // The items are built while recording, the state in which a choice is deferred. Calling an
    // item's action does what picking it in the menu would do.
    const QList<RecorderMenuItem> mics = RecorderMicrophoneMenu::items(f.model, *f.controls);
    ASSERT_EQ(mics.size(), 4);
    EXPECT_EQ(mics[0].id, QStringLiteral("system-default"));
    EXPECT_TRUE(mics[0].isChecked);
    EXPECT_TRUE(mics[1].startsGroup);
    mics[2].action();
    EXPECT_EQ(view.microphoneRow()->subtitleLabel()->text(),
              QStringLiteral("Od następnego nagrania"));
    // The menu shows the new choice at once, so this subtitle has to be visible to tell the user
    // that the current take is not affected.
    EXPECT_TRUE(view.microphoneRow()->subtitleLabel()->isVisibleTo(&view));
    EXPECT_EQ(view.microphoneMenu()->value(), QStringLiteral("AirPods Pro"));

    // The switches show the controls' values and write through them.
    EXPECT_TRUE(view.autoCopyRow()->toggle()->isChecked());
    EXPECT_EQ(view.autoCopyRow()->toggle()->progress(), 1) << "the knob stands at on";
    view.autoCopyRow()->toggle()->click();
    EXPECT_FALSE(f.controls->autoCopy());

    // The pause button pauses through the controls.
    view.pauseButton()->click();
    EXPECT_EQ(f.model.phase(), DictationPhase::paused);
}

TEST(RecorderMenuValueTest, TheMenuIsBuiltFreshWithGroupsChecksAndFallbackSymbols)
{
    int chosen = 0;
    // Two items ask to start a group, but the first has nothing above it to be parted from. The
    // result is A, B, a separator and C: four actions, with C at index 3. B and C carry empty
    // functions, which the test does not trigger.
    const QList<RecorderMenuItem> items{
        {QStringLiteral("a"), QStringLiteral("A"), std::nullopt, true, true, [&] { ++chosen; }},
        {QStringLiteral("b"),
         QStringLiteral("B"),
         QStringLiteral("no.such.symbol"),
         true,
         false,
         {}},
        {QStringLiteral("c"), QStringLiteral("C"), std::nullopt, false, true, {}},
    };
    const std::unique_ptr<QMenu> menu = RecorderMenuValue::buildMenu(items);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4) << "no separator before the first item";
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_FALSE(actions[3]->isChecked());
    EXPECT_FALSE(actions[1]->icon().isNull()) << "unknown symbols fall back";
    actions[0]->trigger();
    EXPECT_EQ(chosen, 1);

    // Open while shown; closed (and flagged so) when dismissed.
    QList<bool> flags;
    // The callback and the hook below write to one list, so its order is the order of events:
    // opened, seen visible, closed.
    RecorderMenuValue value(
        QStringLiteral("Tryb AI"), [&] { return items; }, [&](bool open) { flags.append(open); });
    // Runs while the menu is up and closes it, in place of a user who dismisses it without
    // choosing.
    RecorderMenuValue::menuShown = [&](QMenu &shown) {
        flags.append(shown.isVisible());
        shown.close();
    };
    value.present();
    // The hook is static and refers to a local of this test, so it must be cleared before that
    // local goes out of scope.
    RecorderMenuValue::menuShown = nullptr;
    EXPECT_EQ(flags, (QList<bool>{true, true, false}));
    EXPECT_EQ(chosen, 1) << "dismissing runs nothing";
}
