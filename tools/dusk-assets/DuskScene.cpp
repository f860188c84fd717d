/*
 * Paints one frame from back to front, each layer going over the ones before it. No state is kept
 * between frames: scatter comes from hashing an index, so stars, ridges and grain keep their
 * places, and `phase` alone moves things. It enters through sines that make whole turns per loop
 * or through a shift that wraps, and a new moving part has to do the same or the loop will jump.
 * Positions follow the frame size, while star radii and the sway on the water are in pixels.
 */
#include "DuskScene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace {

constexpr double tau = 2 * std::numbers::pi;
constexpr double horizon = 0.64;

// A fixed pseudo-random number in 0...1 for an index.
double hashed(int i)
{
    // Keeps the fraction of a strongly magnified sine. Subtracting the floor holds negative values
    // in range too: -2.3 gives 0.7, where truncation would give -0.3.
    const double x = std::sin(double(i) * 127.1 + 311.7) * 43758.5453;
    return x - std::floor(x);
}

void paintSky(QPainter &p, const QSizeF &s)
{
    QLinearGradient sky(0, 0, 0, s.height() * horizon);
    sky.setColorAt(0.00, QColor(0x0A, 0x18, 0x22));
    sky.setColorAt(0.35, QColor(0x14, 0x33, 0x3C));
    sky.setColorAt(0.62, QColor(0x2F, 0x5A, 0x60));
    sky.setColorAt(0.82, QColor(0x9C, 0x8A, 0x7C));
    sky.setColorAt(0.94, QColor(0xE3, 0xA0, 0x78));
    sky.setColorAt(1.00, QColor(0xF2, 0xC4, 0x8D));
    // The extra pixel keeps a fractional horizon from leaving a half-covered row; later layers are
    // painted over it.
    p.fillRect(QRectF(0, 0, s.width(), s.height() * horizon + 1), sky);

    // The 0.63 returns in paintLake(), where the light on the water has to lie below the sun, so
    // change both together.
    QRadialGradient sun(QPointF(s.width() * 0.63, s.height() * horizon), s.width() * 0.42);
    sun.setColorAt(0.0, QColor(255, 214, 160, 200));
    sun.setColorAt(0.12, QColor(250, 178, 120, 120));
    sun.setColorAt(0.45, QColor(220, 130, 110, 40));
    sun.setColorAt(1.0, QColor(220, 130, 110, 0));
    p.fillRect(QRectF(0, 0, s.width(), s.height() * horizon + 1), sun);
}

void paintStars(QPainter &p, const QSizeF &s, double phase)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 140; ++i) {
        const double x = hashed(i) * s.width();
        // The power crowds stars towards the top: in a frame 800 high, a hash of 0.5 lands about
        // 87 pixels down instead of 141. Index offsets of 1000 keep the series for the 140 stars
        // apart.
        const double y = std::pow(hashed(i + 1000), 1.7) * s.height() * horizon * 0.55;
        // The factor is 1, 2 or 3 whole turns per loop, so each star is back at its first
        // brightness at phase 1. A fractional factor would make it jump.
        const double twinkle = 0.5 + 0.5 * std::sin(tau * (phase * (1 + i % 3) + hashed(i + 2000)));
        const double fade = 1.0 - y / (s.height() * horizon * 0.55);
        const int alpha = int(40 + 150 * twinkle * fade);
        const double r = 0.5 + hashed(i + 3000) * 0.9;
        p.setBrush(QColor(230, 244, 240, alpha));
        p.drawEllipse(QPointF(x, y), r, r);
    }
}

void paintHaze(QPainter &p, const QSizeF &s, double phase)
{
    // Long soft bands drifting right; each wraps once per loop.
    for (int band = 0; band < 4; ++band) {
        const double y = s.height() * (0.30 + 0.07 * band);
        const double shift = std::fmod(phase + band * 0.27, 1.0) * s.width();
        // Two copies one width apart hide the wrap. Just before it the centres are near 1.5 and
        // 0.5 widths, just after it at 0.5 and -0.5; the outer one is then half a width off the
        // picture, beyond the glow's radius of 0.45.
        for (int copy = -1; copy <= 0; ++copy) {
            const double cx = shift + copy * s.width() + s.width() * 0.5;
            QRadialGradient glow(QPointF(cx, y), s.width() * 0.45);
            glow.setColorAt(0, QColor(242, 200, 170, 26 - band * 4));
            glow.setColorAt(1, QColor(242, 200, 170, 0));
            p.save();
            // Flattens the round glow about its own centre: at 960 wide, the radius of 432 becomes
            // about 52 vertically.
            p.translate(cx, y);
            p.scale(1.0, 0.12);
            p.translate(-cx, -y);
            p.fillRect(
                QRectF(cx - s.width() * 0.5, y - s.width() * 0.45, s.width(), s.width() * 0.9),
                glow);
            p.restore();
        }
    }
}

// Sums five sines, each weaker and finer than the last. `h` stays within about 1.87 either way, so
// the outline lies between 1.16 heights above `base` and 0.16 below it. The seed times ten gives
// each ridge its own five offsets. The path runs through both bottom corners, so its fill reaches
// the lower edge.
QPainterPath ridge(const QSizeF &s, double base, double height, int seed)
{
    QPainterPath path;
    path.moveTo(0, s.height());
    const int steps = 160;
    for (int i = 0; i <= steps; ++i) {
        const double u = double(i) / steps;
        double h = 0;
        double amplitude = 1, frequency = 1.3;
        for (int octave = 0; octave < 5; ++octave) {
            h += amplitude * std::sin(tau * (u * frequency + hashed(seed * 10 + octave)));
            amplitude *= 0.48;
            frequency *= 2.1;
        }
        path.lineTo(u * s.width(), s.height() * (base - height * (0.5 + 0.35 * h)));
    }
    path.lineTo(s.width(), s.height());
    path.closeSubpath();
    return path;
}

void paintRidges(QPainter &p, const QSizeF &s)
{
    const QColor colours[3] = {QColor(0x3E, 0x4E, 0x58), QColor(0x1F, 0x33, 0x3A),
                               QColor(0x0D, 0x1C, 0x21)};
    const double bases[3] = {horizon, horizon + 0.005, horizon + 0.01};
    const double heights[3] = {0.10, 0.14, 0.09};
    for (int i = 0; i < 3; ++i) {
        p.fillPath(ridge(s, bases[i], heights[i], i + 1), colours[i]);
    }
}

void paintLake(QPainter &p, const QSizeF &s, double phase)
{
    const double top = s.height() * (horizon + 0.012);
    QLinearGradient water(0, top, 0, s.height());
    water.setColorAt(0, QColor(0x8A, 0x72, 0x68));
    water.setColorAt(0.12, QColor(0x3A, 0x4C, 0x52));
    water.setColorAt(1, QColor(0x08, 0x14, 0x18));
    p.fillRect(QRectF(0, top, s.width(), s.height() - top), water);

    // The sun's path on the water, shimmering in place.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 46; ++i) {
        const double depth = double(i) / 46;
        // The power packs the streaks towards the horizon, as perspective would: half-way through
        // the count, a streak is about 38% of the way down.
        const double y = top + (s.height() - top) * std::pow(depth, 1.4);
        const double sway = std::sin(tau * (phase * 2 + hashed(i + 500))) * (4 + 10 * depth);
        const double width = s.width() * (0.02 + 0.12 * depth) * (0.6 + 0.4 * hashed(i + 700));
        const int alpha =
            int(150 * (1 - depth) * (0.6 + 0.4 * std::sin(tau * (phase + hashed(i)))));
        p.setBrush(QColor(250, 196, 140, std::max(0, alpha)));
        p.drawRoundedRect(QRectF(s.width() * 0.63 - width / 2 + sway, y, width, 1.2 + 2 * depth), 1,
                          1);
    }
}

void paintGrain(QPainter &p, const QSizeF &s)
{
    // A fixed film grain, the same on every frame.
    for (int i = 0; i < 5000; ++i) {
        const int shade = hashed(i + 9000) > 0.5 ? 255 : 0;
        p.fillRect(QRectF(hashed(i + 6000) * s.width(), hashed(i + 7000) * s.height(), 1, 1),
                   QColor(shade, shade, shade, 10));
    }
}

} // namespace

// Leaves the painter with antialiasing on, no pen and the last brush, so a caller that goes on
// drawing has to set its own.
void DuskScene::paint(QPainter &painter, const QSize &size, double phase)
{
    const QSizeF s(size);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSky(painter, s);
    paintStars(painter, s, phase);
    paintHaze(painter, s, phase);
    paintRidges(painter, s);
    // Must follow the ridges, whose fills run down to the bottom edge and would cover the water.
    paintLake(painter, s, phase);
    paintGrain(painter, s);
}
