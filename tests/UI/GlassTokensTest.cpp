/*
 * Pins the design tokens to values written out by hand: colours, rim gradients, font faces,
 * tabular digits, the fallback switch and the background palettes. A token that changes fails here
 * until its expected value is changed with it. Most tests are plain tables walked by a loop, with
 * the row named in the trace. The two tests that build fonts first call registerFaces() and expect
 * an empty list back, so neither depends on the other having run.
 */
#include "UI/Glass/GlassTokens.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

TEST(GlassTokens, PaletteAndTokenValues)
{
    struct Case
    {
        const char *name;
        QColor color;
        QRgb rgb;
        double alpha;
    };
    // Rows named "is" tie an alias to its source by repeating the value: accent and brandViolet
    // both carry tide's 0x2F8F88, so a change to tide alone shows up in all three rows.
    const Case cases[] = {
        {"abyss", PevrinColor::abyss, 0x10272C, 1},
        {"petrol", PevrinColor::petrol, 0x214A52, 1},
        {"glacier", PevrinColor::glacier, 0x9FE6DC, 1},
        {"fog", PevrinColor::fog, 0xB7CCCB, 1},
        {"salt", PevrinColor::salt, 0xF2F7F4, 1},
        {"record", PevrinColor::record, 0xF27878, 1},
        {"tide", PevrinColor::tide, 0x2F8F88, 1},
        {"brandViolet is tide", PevrinColor::brandViolet, 0x2F8F88, 1},
        {"brandPink is fog", PevrinColor::brandPink, 0xB7CCCB, 1},
        {"brandOrange is glacier", PevrinColor::brandOrange, 0x9FE6DC, 1},
        {"accent is tide", GlassColor::accent, 0x2F8F88, 1},
        {"destructiveDeep", GlassColor::destructiveDeep, 0xE05E62, 1},
        {"success", GlassColor::success, 0x4CD68A, 1},
        {"warning", GlassColor::warning, 0xF2C48D, 1},
        {"solidPanel", GlassColor::solidPanel, 0x1C3A40, 1},
        {"solidCard", GlassColor::solidCard, 0x163136, 1},
        {"night is abyss", GlassColor::night, 0x10272C, 1},
        {"textPrimary", GlassColor::textPrimary, 0xFFFFFF, 0.95},
        {"textSecondary", GlassColor::textSecondary, 0xFFFFFF, 0.70},
        {"textTertiary", GlassColor::textTertiary, 0xFFFFFF, 0.50},
        {"icon", GlassColor::icon, 0xFFFFFF, 0.88},
        {"separator", GlassColor::separator, 0xFFFFFF, 0.12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // rgb() fills the top byte with an opaque alpha whatever the colour's own alpha is. The
        // mask drops it, and the real alpha is checked on the next line.
        EXPECT_EQ(c.color.rgb() & 0xFFFFFF, c.rgb);
        EXPECT_NEAR(c.color.alphaF(), c.alpha, 0.003);
    }
    // Must stop the test on failure, since the next line reads the third entry.
    ASSERT_EQ(GlassColor::speakerTints.size(), 4);
    EXPECT_EQ(GlassColor::speakerTints[2].rgb() & 0xFFFFFF, 0x6FC7BEu);
}

TEST(GlassTokens, RimGradientStops)
{
    const QList<double> stops = GlassColor::rim(0.45, 0.08).stopOpacities();
    ASSERT_EQ(stops.size(), 3);
    EXPECT_DOUBLE_EQ(stops[0], 0.45);
    EXPECT_DOUBLE_EQ(stops[1], 0.08);
    // The last stop is 1.6 times the second: 0.08 × 1.6 = 0.128 here, and 0.14 × 1.6 = 0.224 for
    // the gradient below.
    EXPECT_NEAR(stops[2], 0.128, 1e-12);

    // The gradient runs from the top centre to the bottom centre.
    const QLinearGradient gradient = GlassColor::rim(0.62, 0.14).gradient(QRectF(10, 20, 100, 40));
    EXPECT_EQ(gradient.start(), QPointF(60, 20));
    EXPECT_EQ(gradient.finalStop(), QPointF(60, 60));
    ASSERT_EQ(gradient.stops().size(), 3);
    EXPECT_DOUBLE_EQ(gradient.stops()[1].first, 0.5);
    EXPECT_NEAR(gradient.stops()[2].second.alphaF(), 0.224, 0.003);
}

TEST(GlassTokens, FaceChoiceByWeight)
{
    struct Case
    {
        QFont::Weight weight;
        const char *display;
        const char *ui;
    };
    // Display faces start at SemiBold, so anything lighter is raised to it, and Black falls back
    // to ExtraBold. UI faces end at SemiBold, so Bold and heavier are lowered to it, while weights
    // below Medium use Regular.
    const Case cases[] = {
        {QFont::Thin, "Manrope-SemiBold", "Inter-Regular"},
        {QFont::Light, "Manrope-SemiBold", "Inter-Regular"},
        {QFont::Normal, "Manrope-SemiBold", "Inter-Regular"},
        {QFont::Medium, "Manrope-SemiBold", "Inter-Medium"},
        {QFont::DemiBold, "Manrope-SemiBold", "Inter-SemiBold"},
        {QFont::Bold, "Manrope-Bold", "Inter-SemiBold"},
        {QFont::ExtraBold, "Manrope-ExtraBold", "Inter-SemiBold"},
        {QFont::Black, "Manrope-ExtraBold", "Inter-SemiBold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.weight));
        EXPECT_EQ(GlassFont::displayFaceName(c.weight), QLatin1String(c.display));
        EXPECT_EQ(GlassFont::uiFaceName(c.weight), QLatin1String(c.ui));
    }
}

TEST(GlassTokens, FontsKeepTheirPixelSizeAndFace)
{
    EXPECT_TRUE(GlassFont::registerFaces().isEmpty()) << "font packages missing";
    // The QFont getters return what was asked for, not what was matched on the system. The weight
    // shows that the request is already moved to an existing face: Black becomes ExtraBold.
    const QFont title = GlassFont::display(20, QFont::Black);
    EXPECT_EQ(title.family(), QStringLiteral("Manrope"));
    EXPECT_EQ(title.weight(), QFont::ExtraBold);
    // A font sized in points would return -1 here.
    EXPECT_EQ(title.pixelSize(), 20);
    const QFont label = GlassFont::ui(13, QFont::Bold);
    EXPECT_EQ(label.family(), QStringLiteral("Inter"));
    EXPECT_EQ(label.weight(), QFont::DemiBold) << "bold asks map to the semibold cut";
    EXPECT_EQ(label.pixelSize(), 13);
}

TEST(GlassTokens, TabularDigitsAreOfOneWidthInEveryFace)
{
    // Stops the test on failure, as widths measured on a substitute font would say nothing about
    // these faces.
    ASSERT_TRUE(GlassFont::registerFaces().isEmpty()) << "font packages or tabular faces missing";
    const struct
    {
        QFont font;
        const char *tabularFamily;
    } cases[] = {
        {GlassFont::ui(12, QFont::Normal), "Inter Tabular"},
        {GlassFont::ui(13, QFont::Medium), "Inter Tabular"},
        {GlassFont::ui(11, QFont::DemiBold), "Inter Tabular"},
        {GlassFont::display(22, QFont::DemiBold), "Manrope Tabular"},
        {GlassFont::display(96, QFont::ExtraBold), "Manrope Tabular"},
        {GlassFont::display(16, QFont::Bold), "Manrope Tabular"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.font.family().toStdString() + " " + std::to_string(int(c.font.weight())));
        // The plain faces set proportional digits: the check below can tell.
        const QFontMetricsF plain(c.font);
        EXPECT_NE(plain.horizontalAdvance(QStringLiteral("111")),
                  plain.horizontalAdvance(QStringLiteral("888")));

        // Only the family may change: weight and pixel size have to carry over, or a label would
        // alter its look when its digits become tabular.
        const QFont tabular = GlassFont::tabularDigits(c.font);
        EXPECT_EQ(tabular.family(), QLatin1String(c.tabularFamily));
        EXPECT_EQ(tabular.weight(), c.font.weight());
        EXPECT_EQ(tabular.pixelSize(), c.font.pixelSize());
        // QFontInfo reports the font actually matched, whereas family() above repeats the request
        // and would pass with the face absent.
        EXPECT_EQ(QFontInfo(tabular).family(), QLatin1String(c.tabularFamily))
            << "the generated face is the one drawn";
        const QFontMetricsF metrics(tabular);
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("111")),
                         metrics.horizontalAdvance(QStringLiteral("888")));
        // Both texts hold three digits and one colon, so equal widths mean a running time does not
        // shift as it counts.
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("0:58")),
                         metrics.horizontalAdvance(QStringLiteral("1:11")));
    }
    const QFont system(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(GlassFont::tabularDigits(system).family(), system.family())
        << "a face the kit has no tabular cut of stays as it is";
}

TEST(GlassTokens, FallbackSwitchAcceptsOnlyExactlyOne)
{
    // The comparison is with the exact text, neither trimmed nor read as a number: "01" and " 1"
    // are refused although both would parse as 1. An empty value and an absent one both mean no.
    const struct
    {
        std::optional<QString> value;
        bool expected;
    } cases[] = {{QStringLiteral("1"), true},
                 {QStringLiteral("0"), false},
                 {QStringLiteral("true"), false},
                 {QStringLiteral("01"), false},
                 {QStringLiteral(" 1"), false},
                 {QString(), false},
                 {std::nullopt, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(GlassTokens::fallbackRequested(c.value), c.expected);
    }
}

TEST(GlassTokens, GrainientPalettes)
{
    using GlassTokens::Grainient::Palette;
    EXPECT_EQ(GlassTokens::Grainient::dark.color1, 0x10272Cu);
    EXPECT_EQ(GlassTokens::Grainient::light.color1, 0xB7CCCBu);
    EXPECT_DOUBLE_EQ(GlassTokens::Grainient::light.contrast, 1.15);
    // A copy, so the change below leaves the shared palette alone.
    Palette balanced = GlassTokens::Grainient::dark;
    EXPECT_EQ(balanced, GlassTokens::Grainient::dark);
    // A difference of 0.01 in this one field must make the palettes unequal, so the comparison has
    // to include it.
    balanced.colorBalance = 0.01;
    EXPECT_NE(balanced, GlassTokens::Grainient::dark);
    // Read as red, green and blue bytes: 0x9F is 159, 0xE6 is 230 and 0xDC is 220, with an opaque
    // alpha.
    EXPECT_EQ(GlassTokens::Grainient::color(0x9FE6DC), QColor(159, 230, 220));
}

} // namespace
