/*
 * Renders a small set of still sky images, either as a bent mesh of blended colours or as soft
 * glows over a gradient. AuroraFrames::render prepares an image for each phase and
 * AuroraSky::paint picks the painter. Both painters depend only on size and phase, and a phase of
 * 1 gives the same picture as 0. The mesh path moves 16 control points, blends 16 colours,
 * interpolates both together over a fine grid and fills flat quads. The shared frames are built on
 * first use and then only read.
 */
#include "UI/Glass/AuroraFrames.h"

#include "UI/Glass/GlassTokens.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double twoPi = 2.0 * std::numbers::pi;

// The channels are clamped because spline interpolation can overshoot 0...1. The opacity is not,
// so callers must pass it within range.
QColor toQColor(const AuroraColor &c, double opacity = 1.0)
{
    return QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                            float(std::clamp(c.b, 0.0, 1.0)), float(opacity));
}

AuroraColor lerp(const AuroraColor &a, const AuroraColor &b, double t)
{
    return {a.r + t * (b.r - a.r), a.g + t * (b.g - a.g), a.b + t * (b.b - a.b)};
}

// Catmull-Rom weights for a point at t between p1 and p2.
std::array<double, 4> splineWeights(double t)
{
    // The weights add up to 1 for every t. At t = 0 they are 0, 1, 0, 0, so the surface passes
    // through its control points; at 0.5 they are -0.0625, 0.5625, 0.5625, -0.0625, and the
    // negative ones cause the overshoot.
    const double t2 = t * t, t3 = t2 * t;
    return {(-t3 + 2 * t2 - t) / 2, (3 * t3 - 5 * t2 + 2) / 2, (-3 * t3 + 4 * t2 + t) / 2,
            (t3 - t2) / 2};
}

// One smooth surface value over the 4 x 4 grid at (u, v) in 0...1.
template<typename T, typename Get>
T sampleGrid(double u, double v, Get get, T zero)
{
    // Four points make three cells per side: u = 0.5 becomes 1.5, which is the middle of cell 1
    // and draws on columns 0 to 3.
    const double gu = u * 3.0, gv = v * 3.0;
    // Capped at the last cell, so u = 1 falls in cell 2 at t = 1, exactly on the last column, and
    // not in a cell 3 that does not exist.
    const int cu = std::min(2, int(gu)), cv = std::min(2, int(gv));
    const auto wu = splineWeights(gu - cu);
    const auto wv = splineWeights(gv - cv);
    T sum = zero;
    for (int j = 0; j < 4; ++j) {
        // Beyond the border the outermost point is repeated: in cell 0 the row before the first is
        // row 0 again.
        const int row = std::clamp(cv - 1 + j, 0, 3);
        for (int i = 0; i < 4; ++i) {
            const int col = std::clamp(cu - 1 + i, 0, 3);
            sum = sum + get(row * 4 + col) * (wu[size_t(i)] * wv[size_t(j)]);
        }
    }
    return sum;
}

// Position and colour travel in one value, so a single pass of sampleGrid bends the surface and
// blends its colours with the same weights.
struct Vec
{
    double x = 0, y = 0, r = 0, g = 0, b = 0;
    Vec operator+(const Vec &o) const { return {x + o.x, y + o.y, r + o.r, g + o.g, b + o.b}; }
    Vec operator*(double k) const { return {x * k, y * k, r * k, g * k, b * k}; }
};

} // namespace

// For example, dim(indigo, 0.5) has a red of 39 out of 255, halfway between night's 20 and
// indigo's 58.
AuroraColor AuroraPalette::dim(AuroraColor color, double amount)
{
    // Weighted form: exact at both ends (amount 1 gives the colour itself).
    auto mix = [amount](double n, double c) { return (1 - amount) * n + amount * c; };
    return {mix(night.r, color.r), mix(night.g, color.g), mix(night.b, color.b)};
}

namespace AuroraMesh {

// Sixteen colours in the row-major order of points(), top row first, so entry 5 belongs to the
// second point of the second row. Built on the first call; the reference stays valid afterwards.
const std::array<AuroraColor, 16> &skyA()
{
    using namespace AuroraPalette;
    static const std::array<AuroraColor, 16> colours{night,
                                                     duskNavy,
                                                     night,
                                                     night,
                                                     duskNavy,
                                                     dim(indigo, 0.85),
                                                     dim(violet, 0.6),
                                                     night,
                                                     dim(indigo, 0.5),
                                                     dim(orchid, 0.55),
                                                     dim(indigo, 0.7),
                                                     dim(rose, 0.6),
                                                     night,
                                                     dim(rose, 0.65),
                                                     dim(peach, 0.62),
                                                     dim(orchid, 0.45)};
    return colours;
}

// Must keep the order of skyA, since colors() blends the two entry by entry.
const std::array<AuroraColor, 16> &skyB()
{
    using namespace AuroraPalette;
    static const std::array<AuroraColor, 16> colours{night,
                                                     night,
                                                     duskNavy,
                                                     night,
                                                     dim(indigo, 0.6),
                                                     dim(violet, 0.6),
                                                     dim(indigo, 0.8),
                                                     duskNavy,
                                                     dim(rose, 0.6),
                                                     dim(indigo, 0.6),
                                                     dim(orchid, 0.6),
                                                     dim(indigo, 0.45),
                                                     dim(horizonGlow, 0.55),
                                                     dim(orchid, 0.5),
                                                     dim(rose, 0.6),
                                                     night};
    return colours;
}

// Corners match no branch and stay put, and border points slide only along their own edge, which
// keeps the outline of the control grid rectangular. Inner points move both ways, but by so little
// that neighbours never swap: the inner columns stay within 0.22...0.44 and 0.56...0.78. The index
// k shifts each point's swing so they do not move together.
std::array<std::array<float, 2>, 16> points(double phase)
{
    const double phi = twoPi * phase;
    std::array<std::array<float, 2>, 16> result{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int k = 4 * r + c;
            double x = c / 3.0, y = r / 3.0;
            const bool edgeRow = r == 0 || r == 3, edgeCol = c == 0 || c == 3;
            if (edgeRow && !edgeCol) {
                x += 0.07 * std::sin(phi + 1.3 * k);
            } else if (edgeCol && !edgeRow) {
                y += 0.07 * std::cos(phi + 0.9 * k);
            } else if (!edgeRow && !edgeCol) {
                x += 0.11 * std::sin(phi + 1.7 * k);
                y += 0.09 * std::cos(2 * phi + 1.1 * k);
            }
            result[size_t(k)] = {float(x), float(y)};
        }
    }
    return result;
}

std::array<AuroraColor, 16> colors(double phase)
{
    std::array<AuroraColor, 16> result{};
    for (size_t i = 0; i < 16; ++i) {
        // Runs between 0 (all skyA) and 1 (all skyB). Entry 0 is halfway at phase 0 and fully skyB
        // at phase 0.25; the others follow with a shift of 0.55 radians per index.
        const double t = 0.5 + 0.5 * std::sin(twoPi * phase + 0.55 * double(i));
        result[i] = lerp(skyA()[i], skyB()[i], t);
    }
    return result;
}

void paint(QPainter &painter, const QSizeF &size, double phase)
{
    // The surface is sampled on a fine grid and drawn as small quads; the
    // frames are scaled up with smoothing afterwards, hiding the facets.
    const auto pts = points(phase);
    const auto cols = colors(phase);
    auto get = [&](int k) {
        return Vec{pts[size_t(k)][0], pts[size_t(k)][1], cols[size_t(k)].r, cols[size_t(k)].g,
                   cols[size_t(k)].b};
    };
    // 72 cells a side need 73 x 73 samples. They are all computed before drawing, so neighbouring
    // quads share identical corners.
    constexpr int cells = 72;
    std::vector<Vec> grid(size_t((cells + 1) * (cells + 1)));
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            grid[size_t(j * (cells + 1) + i)] =
                sampleGrid(double(i) / cells, double(j) / cells, get, Vec{});
    painter.save();
    // Smoothed edges would let the background show through between the quads. The hint is undone
    // by the restore at the end.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const Vec &a = grid[size_t(j * (cells + 1) + i)];
            const Vec &b = grid[size_t(j * (cells + 1) + i + 1)];
            const Vec &c = grid[size_t((j + 1) * (cells + 1) + i + 1)];
            const Vec &d = grid[size_t((j + 1) * (cells + 1) + i)];
            // The average gives both the quad's centre and its one flat colour.
            const Vec mid = (a + b + c + d) * 0.25;
            painter.setBrush(toQColor({mid.r, mid.g, mid.b}));
            // Slightly grown so neighbouring quads leave no seams.
            const QPointF centre(mid.x * size.width(), mid.y * size.height());
            // Pushes a corner 8 % further from the centre: one 10 pixels away ends up 10.8 away.
            auto grow = [&](const Vec &v) {
                const QPointF p(v.x * size.width(), v.y * size.height());
                return p + (p - centre) * 0.08;
            };
            // The corners go round the quad, top left, top right, bottom right, bottom left;
            // another order would make the polygon cross itself.
            const QPointF quad[4] = {grow(a), grow(b), grow(c), grow(d)};
            painter.drawConvexPolygon(quad, 4);
        }
    }
    painter.restore();
}

} // namespace AuroraMesh

namespace AuroraGlows {

// Centres and drifts are fractions of the view, sizes fractions of its longer side. Turns must be
// whole numbers for phase 1 to meet phase 0. Later entries are painted over earlier ones.
const QList<Glow> &glows()
{
    using namespace AuroraPalette;
    static const QList<Glow> list{
        {indigo, 0.85, {0.25, 0.35}, {0.12, 0.08}, 1.1, 1.0, 0.0},
        {violet, 0.45, {0.75, 0.45}, {0.1, 0.1}, 0.9, 1.0, 2.1},
        {rose, 0.38, {0.3, 0.95}, {0.14, 0.05}, 0.9, 1.0, 4.2},
        {peach, 0.3, {0.8, 1.0}, {0.1, 0.05}, 0.8, 2.0, 1.0},
    };
    return list;
}

// For the first glow at phase 0 the sine is 0 and the cosine 1, so in a 480 x 320 view its centre
// is at (120, 137.6): 0.25 of the width and 0.35 + 0.08 of the height.
QPointF center(const Glow &glow, const QSizeF &size, double phase)
{
    const double theta = twoPi * phase * glow.turns + glow.offset;
    return {size.width() * (glow.center.x() + glow.drift.width() * std::sin(theta)),
            size.height() * (glow.center.y() + glow.drift.height() * std::cos(theta))};
}

void paint(QPainter &painter, const QSizeF &size, double phase)
{
    painter.save();
    // The glows reach well past the view: the first one is 528 across in a 480 x 320 frame.
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, toQColor(AuroraPalette::night));
    sky.setColorAt(1, toQColor(AuroraPalette::duskNavy));
    painter.fillRect(QRectF(QPointF(0, 0), size), sky);
    painter.setPen(Qt::NoPen);
    const double longer = std::max(size.width(), size.height());
    for (const Glow &glow : glows()) {
        const double diameter = longer * glow.size;
        const QPointF c = center(glow, size, phase);
        QRadialGradient light(c, diameter / 2);
        light.setColorAt(0, toQColor(glow.color, glow.opacity));
        // The light fades to nothing exactly at the rim of the ellipse drawn below, so no edge
        // shows.
        light.setColorAt(1, toQColor(glow.color, 0));
        painter.setBrush(light);
        painter.drawEllipse(c, diameter / 2, diameter / 2);
    }
    painter.restore();
}

} // namespace AuroraGlows

void AuroraSky::paint(QPainter &painter, const QSizeF &size, double phase, bool fallback)
{
    if (fallback)
        AuroraGlows::paint(painter, size, phase);
    else
        AuroraMesh::paint(painter, size, phase);
}

AuroraFrames AuroraFrames::render(const QList<double> &phases, bool fallback)
{
    AuroraFrames frames;
    for (const double phase : phases) {
        QImage image(frameSize, QImage::Format_RGB32);
        // An image that could not be allocated is skipped, so the list can be shorter than the
        // phases, or even empty; readers must go by its size.
        if (image.isNull())
            continue;
        // A new QImage holds undefined pixels, so it gets a base colour before painting.
        image.fill(toQColor(AuroraPalette::night));
        QPainter painter(&image);
        AuroraSky::paint(painter, QSizeF(frameSize), phase, fallback);
        // Painting has to be finished before the image goes into the list, which shares its pixel
        // data.
        painter.end();
        frames.m_images << image;
    }
    return frames;
}

const AuroraFrames &AuroraFrames::shared()
{
    // Rendered on the first call only, and the choice of fallback is fixed at that moment for the
    // life of the process.
    static const AuroraFrames frames = render(phases, GlassTokens::forcesFallback());
    return frames;
}
