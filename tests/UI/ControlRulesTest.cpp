/*
 * Pins the numbers behind the glass and tool controls: opacities, sizes, snapping, layout and
 * progress animation. Most tests feed tables of inputs to pure functions or small style values,
 * with no widget shown, and label a failing row through a trace or a streamed value. The two
 * symbol tests at the end go further and rasterise icons, judging them by the alpha of their
 * pixels. Each test builds its own inputs, so none relies on another having run first.
 */
#include "Enhancement/BuiltInAIModes.h"
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassSlider.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolPressStyle.h"
#include "UI/Main/Tools/ToolProgressTrack.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QImage>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(GlassButtonStyle, BodyOpacityByKindAndState)
{
    using Kind = GlassButtonStyle::Kind;
    // Hover adds 0.04 and pressing adds 0.08 to the resting opacity, and the two add up: neutral
    // goes from 0.14 to 0.26, accent from 0.82 to 0.94. Destructive starts at 0.92, so pressed and
    // hovered would reach 1.04 and is capped at 1.0.
    const struct
    {
        Kind kind;
        bool pressed, hovered;
        double opacity;
    } cases[] = {
        {Kind::neutral, false, false, 0.14},     {Kind::neutral, false, true, 0.18},
        {Kind::neutral, true, false, 0.22},      {Kind::neutral, true, true, 0.26},
        {Kind::destructive, false, false, 0.92}, {Kind::destructive, false, true, 0.96},
        {Kind::destructive, true, false, 1.0},   {Kind::destructive, true, true, 1.0},
        {Kind::accent, false, false, 0.82},      {Kind::accent, false, true, 0.86},
        {Kind::accent, true, false, 0.90},       {Kind::accent, true, true, 0.94},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << c.pressed << c.hovered);
        const GlassButtonStyle style{c.kind, GlassButtonStyle::Size::large,
                                     GlassButtonStyle::Shape::roundedRectangle, false};
        // The third flag means enabled and the fourth asks for the solid look; both stay fixed
        // here so only pressing and hovering vary.
        const auto body = style.body({c.pressed, c.hovered, true, false});
        // Alpha kept in 8 bits moves in steps of 1/255 and can be off by about 0.002 after
        // rounding, hence a tolerance of 0.003.
        EXPECT_NEAR(body.top.alphaF(), c.opacity, 0.003);
        EXPECT_NEAR(body.bottom.alphaF(), c.opacity, 0.003);
        EXPECT_EQ(body.glow.has_value(), c.kind != Kind::neutral);
    }
}

TEST(GlassButtonStyle, DisabledAndSolidLooks)
{
    const GlassButtonStyle destructive{GlassButtonStyle::Kind::destructive};
    const auto disabled = destructive.body({false, true, false, false});
    EXPECT_NEAR(disabled.top.alphaF(), 0.92, 0.003) << "no hover boost while disabled";
    EXPECT_DOUBLE_EQ(disabled.saturation, 0.3);
    // The glow stays present but fully transparent, so a disabled coloured button still has a
    // value to read here.
    EXPECT_EQ(disabled.glow->alpha(), 0);
    // The gap between red and green stands in for saturation: pulling a colour towards grey brings
    // its channels together.
    EXPECT_LT(std::abs(disabled.top.red() - disabled.top.green()),
              std::abs(GlassColor::destructive.red() - GlassColor::destructive.green()))
        << "desaturated";
    EXPECT_NEAR(destructive.labelColor(false).alphaF(), 0.45, 0.003);

    const GlassButtonStyle neutral{};
    // The solid neutral body is the same panel colour whether pressed or not, even with hover on.
    for (const bool pressed : {false, true}) {
        const auto solid = neutral.body({pressed, true, true, true});
        EXPECT_EQ(solid.top, GlassColor::solidPanel);
    }
    // The resting destructive opacity of 0.92 has to rise to 1.0, since a solid body lets nothing
    // show through.
    const auto solidDestructive = destructive.body({false, false, true, true});
    EXPECT_DOUBLE_EQ(solidDestructive.top.alphaF(), 1.0);
    EXPECT_EQ(neutral.rim(), GlassColor::rim(0.32, 0.06));
    EXPECT_EQ(destructive.rim(), GlassColor::rim(0.45, 0.10));
}

TEST(GlassButtonStyle, MetricsBySize)
{
    const auto large = GlassButtonStyle::metrics(GlassButtonStyle::Size::large);
    const auto small = GlassButtonStyle::metrics(GlassButtonStyle::Size::small);
    EXPECT_EQ(large.height, 44);
    EXPECT_EQ(large.horizontalPadding, 18);
    EXPECT_EQ(large.cornerRadius, 14);
    EXPECT_EQ(small.height, 32);
    EXPECT_EQ(small.horizontalPadding, 12);
    EXPECT_EQ(small.cornerRadius, 10);
}

TEST(GlassSwitchStyle, SizesTracksAndKnobTravel)
{
    const GlassSwitchStyle regular{false};
    const GlassSwitchStyle compact{true};
    EXPECT_EQ(regular.size(), QSizeF(46, 28));
    EXPECT_EQ(regular.knobDiameter(), 24);
    EXPECT_EQ(compact.size(), QSizeF(38, 22));
    EXPECT_EQ(compact.knobDiameter(), 18);
    // The knob keeps a gap of 2 at both ends. At position 1 its left edge is therefore 46 - 2 - 24
    // = 20 in the regular size and 38 - 2 - 18 = 18 in the compact one.
    EXPECT_EQ(regular.knobX(0), 2);
    EXPECT_EQ(regular.knobX(1), 46 - 2 - 24);
    EXPECT_EQ(compact.knobX(1), 38 - 2 - 18);

    const auto on = GlassSwitchStyle::track(true);
    const auto off = GlassSwitchStyle::track(false);
    EXPECT_EQ(on.top, GlassColor::toggle);
    EXPECT_NEAR(on.bottom.alphaF(), 0.85, 0.003);
    EXPECT_EQ(on.rim, GlassColor::rim(0.35, 0.05));
    EXPECT_EQ(off.top, whiteAt(0.18));
    EXPECT_EQ(off.rim, GlassColor::rim(0.25, 0.05));
}

TEST(GlassSlider, PointerPositionsSnapAndStayInRange)
{
    // Fractions outside 0 to 1 stop at the ends, and results snap to multiples of the step counted
    // from zero, not from the lower bound: 0.0 in 5...100 with step 10 gives 10. The range wins
    // over the step, so the top of 0...95 with step 10 is 95. Steps of zero or less act as 1, and
    // NaN yields the lower bound.
    const struct
    {
        double fraction;
        qint64 lower, upper, step, expected;
    } cases[] = {
        {0.0, 0, 100, 1, 0},
        {1.0, 0, 100, 1, 100},
        {0.5, 0, 100, 1, 50},
        {-0.4, 0, 100, 1, 0},
        {1.7, 0, 100, 1, 100},
        {1.0, 0, 95, 10, 95},
        {0.23, 0, 100, 5, 25},
        {0.0, 5, 100, 10, 10},
        {1.0, 5, 100, 10, 100},
        {0.7, 40, 40, 1, 40},
        {0.5, 0, 40, 0, 20},
        {0.5, 0, 40, -3, 20},
        {std::numeric_limits<double>::quiet_NaN(), 3, 9, 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fraction << " in " << c.lower << "..." << c.upper << " step " << c.step);
        EXPECT_EQ(GlassSliderMath::valueFor(c.fraction, c.lower, c.upper, c.step), c.expected);
    }
}

TEST(GlassSlider, AccessibleWritesAreRoundedSnappedAndClamped)
{
    // Values arrive here in the slider's own units rather than as a fraction. Halves round up, as
    // 42.5 becomes 43, and values beyond 0...50 stop at the nearer bound.
    const struct
    {
        double value;
        qint64 expected;
    } cases[] = {{42.5, 43}, {-12.0, 0}, {512.0, 50}, {17.0, 17}};
    for (const auto &c : cases)
        EXPECT_EQ(GlassSliderMath::valueForReal(c.value, 0, 50, 1), c.expected) << c.value;
    // 23 / 5 is 4.6, which rounds to 5 steps and so to 25.
    EXPECT_EQ(GlassSliderMath::valueForReal(23, 0, 50, 5), 25);
    EXPECT_EQ(GlassSliderMath::valueForReal(23, 0, 50, 0), 23) << "step 0 counts as 1";
}

TEST(GlassSlider, DrawingGeometry)
{
    // An empty slider still shows a fill 4 wide.
    EXPECT_EQ(GlassSliderMath::fillWidth(0, 160), 4);
    EXPECT_EQ(GlassSliderMath::fillWidth(0.5, 160), 80);
    EXPECT_EQ(GlassSliderMath::knobX(0, 160, 12), 0);
    // At half way the fill ends at 80, and a knob 12 wide is centred on that edge when its left
    // side is at 74. At the ends the whole knob stays on the track, so the largest position is the
    // track width less the knob: 160 - 14 = 146.
    EXPECT_EQ(GlassSliderMath::knobX(0.5, 160, 12), 74);
    EXPECT_EQ(GlassSliderMath::knobX(1, 160, 14), 146);
    EXPECT_EQ(GlassSliderMath::knobX(1.6, 160, 12), 148)
        << "a value above the range keeps the knob on the track";
    // Dividing by the real span would be a division by zero here.
    EXPECT_EQ(GlassSliderMath::fraction(40, 40, 40), 0) << "equal bounds use span 1";
}

TEST(GlassPickerLayout, IdealWidthAndSharedWidth)
{
    const QList<double> widths{60, 50, 70};
    // Segment widths, two gaps of 2 between three segments and an inset of 3 on both sides: 190 in
    // total.
    EXPECT_DOUBLE_EQ(GlassPickerLayout::idealWidth(widths), 180 + 2 * 2 + 2 * 3);
    // Without sharing, the available 400 is ignored and segments keep their own widths. Each one
    // starts at the previous right edge plus the gap: 3 + 60 + 2 = 65, then 65 + 50 + 2 = 117.
    const QList<QRectF> natural = GlassPickerLayout::segmentRects(widths, 400, false);
    ASSERT_EQ(natural.size(), 3);
    EXPECT_EQ(natural[0], QRectF(3, 3, 60, 26));
    EXPECT_EQ(natural[1], QRectF(65, 3, 50, 26));
    EXPECT_EQ(natural[2], QRectF(117, 3, 70, 26));

    const QList<QRectF> shared = GlassPickerLayout::segmentRects(widths, 400, true);
    // The 210 left over is split equally, not in proportion to width, so each segment gains 70 and
    // becomes 130, 120 and 140 wide. The last one then ends at 397, keeping the inset of 3.
    const double extra = (400.0 - 190.0) / 3.0;
    EXPECT_DOUBLE_EQ(shared[0].width(), 60 + extra);
    EXPECT_DOUBLE_EQ(shared[2].right(), 400 - 3);
    EXPECT_DOUBLE_EQ(shared[1].left() - shared[0].right(), 2);

    const GlassSegment titled{0, QStringLiteral("Linia"), std::nullopt};
    const GlassSegment withSymbol{0, QStringLiteral("Linia"), QStringLiteral("chart.bar")};
    // Subtracting the two widths cancels the text, so the result doesn't depend on the font: a
    // symbol adds 12 and its spacing 6.
    EXPECT_DOUBLE_EQ(GlassPickerLayout::naturalWidth(withSymbol) -
                         GlassPickerLayout::naturalWidth(titled),
                     12 + 6);
}

TEST(GlassBadges, FillsBordersAndIconBadgeGeometry)
{
    using Tone = GlassBadge::Tone;
    EXPECT_EQ(GlassBadge::fill(Tone::neutral), whiteAt(0.14));
    EXPECT_EQ(GlassBadge::fill(Tone::accent), withOpacity(GlassColor::accent, 0.55));
    EXPECT_EQ(GlassBadge::fill(Tone::success), withOpacity(GlassColor::success, 0.30));
    EXPECT_EQ(GlassBadge::fill(Tone::warning), withOpacity(GlassColor::warning, 0.50));
    EXPECT_EQ(GlassBadge::fill(Tone::danger), withOpacity(GlassColor::destructive, 0.55));
    EXPECT_EQ(GlassBadge::solidBorder(Tone::success), withOpacity(GlassColor::success, 0.6));
    EXPECT_EQ(GlassBadge::solidBorder(Tone::danger), std::nullopt) << "danger keeps the white rim";

    // Both measures scale with the badge: the radius is 0.32 of the size and the symbol 0.46, so
    // 40 gives 12.8 and 18.4.
    const struct
    {
        double size, radius, symbol;
    } cases[] = {{28, 8.96, 12.88}, {40, 12.8, 18.4}, {32, 10.24, 14.72}};
    for (const auto &c : cases) {
        EXPECT_NEAR(GlassIconBadge::cornerRadius(c.size), c.radius, 1e-9);
        EXPECT_NEAR(GlassIconBadge::symbolSize(c.size), c.symbol, 1e-9);
    }
}

TEST(ToolRules, IconButtonAndPressLooks)
{
    EXPECT_EQ(ToolIconButton::look(true, false), (ToolIconButton::Look{0.85, 0.14}));
    EXPECT_EQ(ToolIconButton::look(true, true), (ToolIconButton::Look{0.98, 0.22}));
    // With the first flag off the second has no effect: the second value stays at its resting 0.14
    // instead of rising to 0.22.
    EXPECT_EQ(ToolIconButton::look(false, true), (ToolIconButton::Look{0.4, 0.14}));
    // The symbol is 0.42 of the button size.
    EXPECT_NEAR(ToolIconButton::symbolSize(28), 11.76, 1e-9);
    EXPECT_NEAR(ToolIconButton::symbolSize(30), 12.6, 1e-9);
    EXPECT_EQ(ToolPressStyle::scale(true, false), 0.94);
    // The second flag cancels the shrinking. Opacity takes no such flag, so a press still shows as
    // 0.85.
    EXPECT_EQ(ToolPressStyle::scale(true, true), 1.0);
    EXPECT_EQ(ToolPressStyle::opacity(true), 0.85);
    EXPECT_EQ(ToolPressStyle::opacity(false), 1.0);
}

TEST(ToolRules, StatusLineLookByTone)
{
    using Tone = InlineStatus::Tone;
    // Neutral uses the secondary text colour twice. The other tones put their own colour first and
    // keep textPrimary second.
    EXPECT_EQ(ToolStatusLine::look(Tone::neutral),
              (ToolStatusLine::Look{QStringLiteral("info.circle"), GlassColor::textSecondary,
                                    GlassColor::textSecondary}));
    EXPECT_EQ(ToolStatusLine::look(Tone::success),
              (ToolStatusLine::Look{QStringLiteral("checkmark.circle.fill"), GlassColor::success,
                                    GlassColor::textPrimary}));
    EXPECT_EQ(ToolStatusLine::look(Tone::error),
              (ToolStatusLine::Look{QStringLiteral("exclamationmark.triangle.fill"),
                                    GlassColor::destructive, GlassColor::textPrimary}));
}

TEST(ToolProgressMath, SweepPositionOverTime)
{
    const double w = 200;
    // One sweep lasts 1.6 seconds. The bar is 0.35 of the track wide and travels 1.35 track
    // widths, from fully before the start to fully past the end: with w = 200, from -70 to 200.
    // The last row is two whole periods plus a quarter, so it lands at 67.5 - 70 = -2.5.
    const struct
    {
        double seconds;
        double offset;
    } cases[] = {
        {0.0, -0.35 * w},                 // just outside the leading end
        {0.8, 1.35 * w * 0.5 - 0.35 * w}, // half a period: leading edge at 0.325 W
        {1.6, -0.35 * w},                 // the next sweep starts over
        {3.2 + 0.4, 1.35 * w * 0.25 - 0.35 * w},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_NEAR(ToolProgressMath::sweepOffset(w, ToolProgressMath::phase(c.seconds)), c.offset,
                    1e-6);
    }
    EXPECT_NEAR(ToolProgressMath::sweepOffset(w, 0.5), 0.325 * w, 1e-9);
    // Near the end of a period the bar has left on the trailing side.
    EXPECT_GT(ToolProgressMath::sweepOffset(w, ToolProgressMath::phase(1.5999)), w * 0.99);
    // Milliseconds must survive the conversion, or the animation would move in whole seconds.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0, 1, 600), QTimeZone::utc());
    EXPECT_NEAR(ToolProgressMath::referenceSeconds(reference), 1.6, 1e-9);
}

TEST(ToolProgressMath, DeterminateFillAndAccessibleValue)
{
    // The fill never gets narrower than the given minimum of 6, which also covers negative and NaN
    // values, and never wider than the track of 300.
    const struct
    {
        double value;
        double width;
    } cases[] = {{0, 6},     {-1, 6},  {std::numeric_limits<double>::quiet_NaN(), 6},
                 {0.5, 150}, {1, 300}, {1.5, 300}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ToolProgressMath::fillWidth(c.value, 300, 6), c.width) << c.value;
    // A fixed locale keeps the percent format independent of the machine running the test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(ToolProgressMath::accessibleValue(0.42, english), QStringLiteral("42%"));
    // The spoken value isn't capped, unlike the fill: 1.5 draws a full track but reads 150%.
    EXPECT_EQ(ToolProgressMath::accessibleValue(1.5, english), QStringLiteral("150%"));
    EXPECT_EQ(ToolProgressMath::accessibleValue(std::nullopt, english), QString());
}

// Every symbol an AI mode can carry draws an icon of its own, never the
// question mark of an unmapped name: the built-in modes', the imported
// prompt's and each choice of the mode editor.
TEST(GlassSymbolsTest, EveryAIModeSymbolHasItsOwnIcon)
{
    QStringList symbols{QStringLiteral("person.crop.circle")};
    for (const AIMode &mode : BuiltInAIModes::all())
        symbols.append(mode.symbol);
    // The editor's choices are written out by hand, so a new one is covered only once it is added
    // to this list.
    for (const char *choice :
         {"sparkles", "wand.and.stars", "globe", "character.bubble", "list.bullet.indent",
          "checklist", "envelope", "text.bubble", "doc.text", "pencil.line", "text.quote",
          "lightbulb", "briefcase", "person.2", "calendar", "bubble.left.and.bubble.right"})
        symbols.append(QString::fromLatin1(choice));
    // Comparing against this file catches a symbol that is reported as known but resolves to the
    // question mark.
    const QString fallback =
        GlassSymbols::iconFile(QString::fromLatin1(GlassSymbols::fallbackSymbol));
    for (const QString &symbol : std::as_const(symbols)) {
        SCOPED_TRACE(symbol.toStdString());
        EXPECT_TRUE(GlassSymbols::hasIcon(symbol));
        EXPECT_NE(GlassSymbols::iconFile(symbol), fallback);
        const QImage drawn = GlassSymbols::pixmap(symbol, 24, Qt::white).toImage();
        // Counts pixels more than half opaque, so faint edges alone can't pass for a drawing.
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                inked += qAlpha(drawn.pixel(x, y)) > 128;
        EXPECT_GT(inked, 20) << "drawn, not blank";
    }
}

// A medium symbol is the regular drawing with its edges moved outward: it
// covers everything the regular one does, more of it, and nothing farther
// than a pixel from it (grown, not blurred or shifted).
TEST(GlassSymbolsTest, MediumWeightGrowsTheDrawingOutward)
{
    using GlassSymbols::Weight;
    for (const char *symbol : {"chart.bar.xaxis", "person.2.wave.2", "note.text",
                               "clock.arrow.circlepath", "doc.badge.plus", "cpu"}) {
        for (const double dpr : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << symbol << " @" << dpr);
            const QString name = QString::fromLatin1(symbol);
            const QImage regular =
                GlassSymbols::pixmap(name, 15, Qt::white, dpr, Weight::regular).toImage();
            const QImage medium =
                GlassSymbols::pixmap(name, 15, Qt::white, dpr, Weight::medium).toImage();
            // Must stop the test on a mismatch, as the loops below use the regular image's bounds
            // to read both.
            ASSERT_EQ(regular.size(), medium.size());
            // Looks for any regular ink in the 3 by 3 block around a pixel. Neighbours outside the
            // image are skipped, so border pixels can be checked too. Distance is in device
            // pixels, so the allowance isn't widened at a ratio of 2.
            const auto near = [&](int x, int y) {
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (regular.rect().contains(x + dx, y + dy) &&
                            qAlpha(regular.pixel(x + dx, y + dy)) > 0)
                            return true;
                return false;
            };
            // Ink is the sum of alpha, so a partly covered edge pixel counts in proportion and
            // growth of less than a pixel still shows.
            double regularInk = 0;
            double mediumInk = 0;
            int lost = 0;
            int stray = 0;
            for (int y = 0; y < regular.height(); ++y) {
                for (int x = 0; x < regular.width(); ++x) {
                    const int a = qAlpha(regular.pixel(x, y));
                    const int b = qAlpha(medium.pixel(x, y));
                    regularInk += a;
                    mediumInk += b;
                    // Allows 8 levels of alpha for differences in edge smoothing: with a regular
                    // alpha of 200, a medium alpha of 192 passes and 191 counts as lost.
                    lost += b + 8 < a;
                    stray += b > 0 && !near(x, y);
                }
            }
            // With 10000 units of regular ink, medium has to fall between 10800 and 16000.
            EXPECT_GT(mediumInk, regularInk * 1.08) << "heavier";
            EXPECT_LT(mediumInk, regularInk * 1.6) << "medium, not bold";
            EXPECT_EQ(lost, 0) << "covers the regular drawing";
            EXPECT_EQ(stray, 0) << "no farther than a pixel from it";
        }
    }
}

} // namespace
