/*
 * Checks how a glass surface is composed and how its shadow is made, painted and kept in place.
 * The first tests compare the layers, rim and shadow that look() gives for each kind with tables
 * of expected values. The image tests draw a shadow in two ways and compare alpha pixel by pixel,
 * one way serving as the reference. They share one process-wide shadow cache, so they count
 * renders as a difference from a starting value. The last tests put real widgets into a window and
 * check that the shadow widget follows its target's place and visibility.
 */
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassShadow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

namespace {

using Kind = GlassSurfaceKind;
using Type = GlassLayer::Type;

GlassLayer fill(const QColor &c)
{
    return {Type::fill, c};
}
// The colour is asked from GlassSurface, so the table checks where the material layer stands and
// not which colour it has.
GlassLayer material()
{
    return {Type::material, GlassSurface::materialColor()};
}

// One row: the inputs to look() and the layers it must return. The lists are compared element by
// element, so the order of layers counts as much as their colours.
struct LookCase
{
    const char *name;
    GlassSurfaceInputs inputs;
    QList<GlassLayer> layers;
};

TEST(GlassSurface, LayersPerKindTintTransparencyAndTone)
{
    const QColor red(200, 40, 40);
    // Its alpha of 128/255 is about 0.502, so the scaled tint is expected at 0.25 × 0.502, about
    // 0.125.
    const QColor halfBlue(0, 0, 255, 128);
    // The second number is the smoke in percent: 20 gives an abyss layer at 0.2, 50 one at 0.5,
    // and 0 leaves the layer out altogether.
    const WindowTone standard{10, 20};
    const WindowTone clearSmoke{10, 0};
    const WindowTone darkest{10, 50};
    // Inputs are kind, tint, shadow, reduce transparency and tone. Without the fourth, a tint is
    // laid at 0.25 on panel and clear, at 0.18 on card and raised, and at its own opacity on a
    // control, while a track drops it. With it, a single solid colour replaces material, white and
    // smoke, and a tint goes over it at 0.35, on a track too.
    const LookCase cases[] = {
        {"panel",
         {Kind::panel, std::nullopt, true, false, standard},
         {material(), fill(whiteAt(0.12)), fill(withOpacity(PevrinColor::abyss, 0.2))}},
        {"panel without smoke",
         {Kind::panel, std::nullopt, true, false, clearSmoke},
         {material(), fill(whiteAt(0.12))}},
        {"clear, darkest smoke, tinted",
         {Kind::clear, red, false, false, darkest},
         {material(), fill(whiteAt(0.06)), fill(withOpacity(PevrinColor::abyss, 0.5)),
          fill(withOpacity(red, 0.25))}},
        {"translucent tint is scaled",
         {Kind::panel, halfBlue, false, false, clearSmoke},
         {material(), fill(whiteAt(0.12)), fill(withOpacity(halfBlue, 0.25 * halfBlue.alphaF()))}},
        {"card", {Kind::card, std::nullopt, true, false, darkest}, {fill(whiteAt(0.08))}},
        {"card tinted",
         {Kind::card, red, false, false, standard},
         {fill(whiteAt(0.08)), fill(withOpacity(red, 0.18))}},
        {"raised tinted",
         {Kind::raised, red, false, false, standard},
         {fill(whiteAt(0.12)), fill(withOpacity(red, 0.18))}},
        {"control tinted keeps the tint's own opacity",
         {Kind::control, red, false, false, standard},
         {fill(whiteAt(0.14)), fill(red)}},
        {"track ignores tint",
         {Kind::track, red, false, false, standard},
         {fill(blackAt(0.06)), fill(whiteAt(0.06))}},
        {"solid panel",
         {Kind::panel, std::nullopt, true, true, darkest},
         {fill(GlassColor::solidPanel)}},
        {"solid clear tinted",
         {Kind::clear, red, false, true, standard},
         {fill(GlassColor::solidPanel), fill(withOpacity(red, 0.35))}},
        {"solid card",
         {Kind::card, std::nullopt, false, true, standard},
         {fill(GlassColor::solidCard)}},
        {"solid raised",
         {Kind::raised, std::nullopt, false, true, standard},
         {fill(GlassColor::solidPanel)}},
        {"solid control",
         {Kind::control, std::nullopt, false, true, standard},
         {fill(GlassColor::solidPanel)}},
        {"solid track shows its tint",
         {Kind::track, red, false, true, standard},
         {fill(GlassColor::solidCard), fill(withOpacity(red, 0.35))}},
    };
    for (const LookCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GlassSurface::look(c.inputs).layers, c.layers);
    }
}

TEST(GlassSurface, RimAndShadowPerKind)
{
    // Radius and offset are checked even where the opacity is 0, so a card still has to report 30
    // and 14. The raised shadow has 0.6 of the panel's opacity and radius: 0.168 of 0.28 and 18 of
    // 30.
    const struct
    {
        Kind kind;
        RimGradient rim;
        double shadowOpacity;
        double radius;
        double offset;
    } cases[] = {
        {Kind::panel, {0.62, 0.14}, 0.28, 30, 14}, {Kind::clear, {0.62, 0.14}, 0.28, 30, 14},
        {Kind::card, {0.22, 0.05}, 0, 30, 14},     {Kind::raised, {0.62, 0.14}, 0.168, 18, 8},
        {Kind::control, {0.32, 0.06}, 0, 30, 14},  {Kind::track, {0.06, 0.16}, 0, 30, 14},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        for (const bool reduce : {false, true}) {
            const GlassLook withShadow =
                GlassSurface::look({c.kind, std::nullopt, true, reduce, {}});
            EXPECT_EQ(withShadow.rim, c.rim) << "the rim stays with reduce transparency";
            // One step of 8-bit alpha is about 0.0039, so 0.003 lets rounding through but not a
            // neighbouring opacity step.
            EXPECT_NEAR(withShadow.shadow.color.alphaF(), c.shadowOpacity, 0.003);
            EXPECT_EQ(withShadow.shadow.radius, c.radius);
            EXPECT_EQ(withShadow.shadow.offsetY, c.offset);
            const GlassLook without = GlassSurface::look({c.kind, std::nullopt, false, reduce, {}});
            EXPECT_FALSE(without.shadow.isVisible());
        }
    }
}

TEST(GlassShape, ContinuousCornersStayInsideTheBounds)
{
    const QRectF rect(0, 0, 200, 100);
    const QPainterPath path = GlassShape::roundedRectangle(28).path(rect);
    // The hundredth of a pixel allows for rounding in the curve; boundingRect() measures the
    // curves themselves, not their control points.
    EXPECT_TRUE(rect.adjusted(-0.01, -0.01, 0.01, 0.01).contains(path.boundingRect()));
    EXPECT_TRUE(path.contains(QPointF(100, 50)));
    EXPECT_TRUE(path.contains(QPointF(100, 0.5)));
    EXPECT_FALSE(path.contains(QPointF(1, 1))) << "the corner is cut";
    // The smoothed corner cuts deeper than a circular arc of the same radius.
    QPainterPath arc;
    // An arc of radius 28 crosses the corner's diagonal at 28 × (1 − 1/√2), about 8.2 from both
    // edges. The probe at 8.8 is therefore just inside the arc and still outside the smoothed
    // corner.
    arc.addRoundedRect(rect, 28, 28);
    const QPointF nearCorner(8.8, 8.8); // the arc passes at 8.2, the smoothed corner at 9.3
    EXPECT_TRUE(arc.contains(nearCorner));
    EXPECT_FALSE(path.contains(nearCorner));

    // A capsule takes half the shorter side, 30 / 2 = 15. A radius of 40 does not fit the same
    // rectangle and is held to that 15.
    EXPECT_DOUBLE_EQ(GlassShape::capsule().effectiveRadius(QRectF(0, 0, 90, 30)), 15);
    EXPECT_DOUBLE_EQ(GlassShape::roundedRectangle(40).effectiveRadius(QRectF(0, 0, 90, 30)), 15);
}

TEST(GlassShadow, BlurredOncePerSizeAndSpec)
{
    GlassShadowCache &cache = GlassShadowCache::shared();
    const GlassShadowSpec shadowSpec{blackAt(0.28), 30, 14};
    // Other tests in the process may have used the cache already, so only the growth from here
    // means anything.
    const int before = cache.renders();
    const GlassShadowImage first =
        cache.image(QSizeF(173, 91), GlassShape::roundedRectangle(28), shadowSpec);
    cache.image(QSizeF(173, 91), GlassShape::roundedRectangle(28), shadowSpec);
    EXPECT_EQ(cache.renders(), before + 1);
    // One pixel more in width costs a second blur at this size, unlike the large shadows of the
    // next test, which share one.
    cache.image(QSizeF(174, 91), GlassShape::roundedRectangle(28), shadowSpec);
    EXPECT_EQ(cache.renders(), before + 2);

    // The shadow is darkest under the shape's middle and fades out at its margin.
    const QImage &image = first.image;
    // The offset leads from the shape's top left corner to the image's. It is negative because the
    // blur spreads past the left edge.
    EXPECT_LT(first.offset.x(), 0);
    EXPECT_GT(first.offset.y(), first.offset.x()) << "pushed down by the offset";
    const QPoint middle(image.width() / 2, image.height() / 2);
    // Unblurred, an opacity of 0.28 would give an alpha of about 71; the blur may thin the middle,
    // but not below 50.
    EXPECT_GT(qAlpha(image.pixel(middle)), 50);
    EXPECT_LT(qAlpha(image.pixel(1, 1)), 3);
}

// A large shadow is stretched from a small one's corners and looks as the
// same shadow blurred whole would; a longer one of those corners costs no
// blur of its own.
TEST(GlassShadow, StretchedFromASmallOneAsIfBlurredWhole)
{
    const struct
    {
        const char *what;
        GlassShape shape;
        QSizeF size;
        GlassShadowSpec shadow;
        // Same shape and shadow, with only the straight stretches longer. The capsule keeps its
        // height of 44, because its corner radius of 22 follows from it; another height would mean
        // other corners.
        QSizeF longer;
    } cases[] = {
        {"wide card",
         GlassShape::roundedRectangle(20),
         {760, 120},
         {blackAt(0.28), 30, 14},
         {801, 120}},
        {"tall panel",
         GlassShape::roundedRectangle(28),
         {300, 900},
         {blackAt(0.4), 24, 8},
         {300, 957}},
        {"both ways",
         GlassShape::roundedRectangle(16),
         {640, 480},
         {blackAt(0.3), 12, 4},
         {677, 503}},
        {"capsule", GlassShape::capsule(), {520, 44}, {blackAt(0.18), 4, 2}, {611, 44}},
        {"raised",
         GlassShape::roundedRectangle(12),
         {400, 300},
         {blackAt(0.3), 10, -6},
         {433, 300}},
    };
    GlassShadowCache &cache = GlassShadowCache::shared();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int before = cache.renders();
        const GlassShadowImage stretched = cache.image(c.size, c.shape, c.shadow);
        cache.image(c.longer, c.shape, c.shadow);
        cache.outside(c.longer, c.shape, c.shadow);
        // Three requests, for the size, for the longer size and for the longer one's outside, may
        // cost one blur together.
        EXPECT_EQ(cache.renders(), before + 1);

        // The reference, blurred at full size without going through the cache. It is made after
        // the count is checked, so it cannot disturb it.
        const GlassShadowImage whole = blurShadow(c.size, c.shape, c.shadow);
        // Must stop the test on failure, since the loops below read both images with the
        // coordinates of one.
        ASSERT_EQ(stretched.image.size(), whole.image.size());
        EXPECT_EQ(stretched.offset, whole.offset);
        int worst = 0;
        QPoint worstAt;
        int shadowed = 0;
        for (int y = 0; y < whole.image.height(); ++y) {
            for (int x = 0; x < whole.image.width(); ++x) {
                const int alpha = qAlpha(whole.image.pixel(x, y));
                const int off = std::abs(qAlpha(stretched.image.pixel(x, y)) - alpha);
                if (off > worst)
                    std::tie(worst, worstAt) = std::pair(off, QPoint(x, y));
                shadowed += alpha > 10;
            }
        }
        EXPECT_LE(worst, 3) << "at " << worstAt.x() << "," << worstAt.y() << " of "
                            << whole.image.width() << "x" << whole.image.height();
        // Two empty images would agree perfectly, so more pixels than one full row must be visibly
        // shadowed.
        EXPECT_GT(shadowed, whole.image.width());
    }
}

// The shadow shows around a translucent surface, never under it, as a clip
// of the shape would leave it.
TEST(GlassShadow, PaintedAroundTheShapeAsAClipWouldLeaveIt)
{
    const struct
    {
        const char *what;
        GlassShape shape;
        QRectF rect;
    } cases[] = {{"tall panel", GlassShape::roundedRectangle(20), QRectF(60, 50, 300, 420)},
                 {"capsule", GlassShape::capsule(), QRectF(70, 200, 260, 40)},
                 {"circle", GlassShape::circle(), QRectF(150, 150, 90, 90)}};
    const GlassShadowSpec shadow{blackAt(0.4), 24, 8};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts fully transparent, so the alpha of a pixel is the shadow's alone.
        const auto canvas = [] {
            QImage image(420, 560, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        };
        QImage painted = canvas();
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter painter(&painted);
            GlassSurface::paintShadow(painter, c.rect, c.shape, shadow);
        }
        QImage clipped = canvas();
        {
            QPainter painter(&clipped);
            const GlassShadowImage image =
                GlassShadowCache::shared().image(c.rect.size(), c.shape, shadow);
            // The reference: the full shadow image drawn through a clip made of the whole canvas
            // minus the shape.
            QPainterPath outside;
            outside.addRect(QRectF(clipped.rect()));
            painter.setClipPath(outside.subtracted(c.shape.path(c.rect)));
            painter.drawImage(c.rect.topLeft() + image.offset, image.image);
        }
        // The two pixels on either side of the outline are left out, since edge smoothing may
        // differ between painting and clipping there. Inside that band the alpha must be exactly
        // 0, outside it must match the clipped image.
        const QPainterPath inner = c.shape.path(c.rect.adjusted(2, 2, -2, -2));
        const QPainterPath outer = c.shape.path(c.rect.adjusted(-2, -2, 2, 2));
        int shadowed = 0;
        // Every third pixel each way gives 140 × 187 samples, about a ninth of the canvas, which
        // keeps the costly path tests few.
        for (int y = 0; y < painted.height(); y += 3) {
            for (int x = 0; x < painted.width(); x += 3) {
                // The pixel's centre, which is the point that stands for it in the path tests.
                const QPointF point(x + 0.5, y + 0.5);
                const int alpha = qAlpha(painted.pixel(x, y));
                if (inner.contains(point)) {
                    ASSERT_EQ(alpha, 0) << x << "," << y;
                } else if (!outer.contains(point)) {
                    ASSERT_NEAR(alpha, qAlpha(clipped.pixel(x, y)), 2) << x << "," << y;
                    shadowed += alpha > 10;
                }
            }
        }
        EXPECT_GT(shadowed, 20);
    }
}

// A large shadow painted in pieces looks as the same shadow drawn as one
// image, at every scale a screen may have: no seam where the pieces meet.
TEST(GlassShadow, PaintedInPiecesWithoutSeamsAtAnyScale)
{
    const GlassShape shape = GlassShape::roundedRectangle(20);
    const QRectF rect(30, 40, 500, 300);
    const GlassShadowSpec shadow{blackAt(0.4), 24, 8};
    GlassShadowCache &cache = GlassShadowCache::shared();
    for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        // Runs one way of painting on a canvas enlarged by the scale, so both ways work in the
        // same unscaled coordinates.
        const auto painted = [scale](const std::function<void(QPainter &)> &paint) {
            QImage image(QSize(620, 440) * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // At 1.25 the left edge at 30 falls on 37.5, between two pixels. Borders between
            // pieces can land there too, where a gap or a doubled line would show.
            painter.scale(scale, scale);
            paint(painter);
            return image;
        };
        const QImage pieces =
            painted([&](QPainter &painter) { cache.paintOutside(painter, rect, shape, shadow); });
        const QImage whole = painted([&](QPainter &painter) {
            const GlassShadowImage image = cache.outside(rect.size(), shape, shadow);
            painter.drawImage(rect.topLeft() + image.offset, image.image);
        });
        int worst = 0;
        QPoint worstAt;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                // A seam shows as a line of pixels lighter or darker than in the single image, so
                // each pixel is compared and the worst one reported with its place.
                const int off = std::abs(qAlpha(pieces.pixel(x, y)) - qAlpha(whole.pixel(x, y)));
                if (off > worst)
                    std::tie(worst, worstAt) = std::pair(off, QPoint(x, y));
            }
        }
        EXPECT_LE(worst, 3) << "at " << worstAt.x() << "," << worstAt.y();
    }
}

TEST(GlassShadow, FollowsItsWidgetIntoALayoutElsewhere)
{
    QWidget window;
    window.resize(400, 300);
    auto *first = new QWidget(&window);
    first->setGeometry(0, 0, 400, 100);
    auto *second = new QWidget(&window);
    second->setGeometry(0, 120, 400, 180);
    // Made under one parent, as a button is before a layout takes it.
    auto *target = new QWidget(first);
    // The QPointer shows whether the caster survives its target's move to another parent.
    const QPointer<QWidget> caster = new GlassShadowCaster(
        target,
        [] {
            return GlassShadowSpec{blackAt(0.3), 12, 4};
        },
        [] { return GlassShape::roundedRectangle(8); });
    // Filled by it, so the shadow stays hosted by the window, as before.
    auto *row = new QHBoxLayout(second);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(target);
    window.show();
    // Lets the show and the layout take effect; only then does the target have its final place and
    // size to measure.
    QApplication::processEvents();

    ASSERT_TRUE(caster);
    // Both rectangles are mapped to the window, since target and caster need not have the same
    // parent.
    const QRect shown(target->mapTo(&window, QPoint()), target->size());
    const QRect shadow(caster->mapTo(&window, QPoint()), caster->size());
    EXPECT_TRUE(caster->isVisible());
    EXPECT_TRUE(shadow.contains(shown)) << "around the widget where it stands now";
    // Hides the target's parent and not the target, so the shadow has to react to an ancestor.
    second->hide();
    QApplication::processEvents();
    EXPECT_FALSE(caster->isVisibleTo(&window));
}

TEST(GlassShadow, StaysHiddenUnderABranchHiddenBeforeItWasShown)
{
    QWidget window;
    window.resize(400, 300);
    auto *branch = new QWidget(&window);
    branch->setGeometry(0, 0, 400, 300);
    auto *target = new QWidget(branch);
    target->setGeometry(100, 100, 100, 40);
    const QPointer<QWidget> caster = new GlassShadowCaster(
        target,
        [] {
            return GlassShadowSpec{blackAt(0.3), 12, 4};
        },
        [] { return GlassShape::roundedRectangle(8); });
    // An explicit hide() before the window is shown keeps the branch hidden when the window
    // appears, so the target is never on screen at first.
    branch->hide();
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(caster);
    // Asks relative to the window, so a hidden widget anywhere between the caster and the window
    // counts, as does the caster's own state.
    EXPECT_FALSE(caster->isVisibleTo(&window));
    // The shadow must appear with the branch, although nobody calls show() on the target or the
    // caster.
    branch->show();
    QApplication::processEvents();
    EXPECT_TRUE(caster->isVisibleTo(&window));
}

} // namespace
