#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>

#include <array>

class QPainter;

// A colour of the sky as three sRGB channels in 0...1, kept unrounded.
struct AuroraColor
{
    double r = 0;
    double g = 0;
    double b = 0;

    static constexpr AuroraColor bytes(double r, double g, double b)
    {
        return {r / 255.0, g / 255.0, b / 255.0};
    }
    bool operator==(const AuroraColor &) const = default;
};

namespace AuroraPalette {

inline constexpr AuroraColor night = AuroraColor::bytes(20, 22, 46);
inline constexpr AuroraColor duskNavy = AuroraColor::bytes(35, 40, 90);
inline constexpr AuroraColor indigo = AuroraColor::bytes(58, 57, 147);
inline constexpr AuroraColor violet = AuroraColor::bytes(111, 107, 216);
inline constexpr AuroraColor orchid = AuroraColor::bytes(162, 119, 204);
inline constexpr AuroraColor rose = AuroraColor::bytes(224, 132, 159);
inline constexpr AuroraColor peach = AuroraColor::bytes(245, 154, 100);
inline constexpr AuroraColor horizonGlow = AuroraColor::bytes(255, 180, 106);

// Keeps the fraction `amount` of `color` over the night sky.
AuroraColor dim(AuroraColor color, double amount);

} // namespace AuroraPalette

// The 4 x 4 mesh sky.
namespace AuroraMesh {

const std::array<AuroraColor, 16> &skyA();
const std::array<AuroraColor, 16> &skyB();
// Row-major points in unit coordinates, stored as 32-bit floats.
std::array<std::array<float, 2>, 16> points(double phase);
std::array<AuroraColor, 16> colors(double phase);
// Paints the mesh gradient for `phase` into `size`.
void paint(QPainter &painter, const QSizeF &size, double phase);

} // namespace AuroraMesh

// The fallback sky of soft glows.
namespace AuroraGlows {

struct Glow
{
    AuroraColor color;
    double opacity;
    QPointF center;
    QSizeF drift;
    double size;
    double turns;
    double offset;
};

const QList<Glow> &glows();
// Where a glow's centre is at `phase` in a view of `size`.
QPointF center(const Glow &glow, const QSizeF &size, double phase);
void paint(QPainter &painter, const QSizeF &size, double phase);

} // namespace AuroraGlows

namespace AuroraSky {
// The mesh, unless the glass fallback is forced (then the glows).
void paint(QPainter &painter, const QSizeF &size, double phase, bool fallback);
} // namespace AuroraSky

// The three still sky frames, painted once per process.
class AuroraFrames
{
public:
    static inline const QList<double> phases{0.18, 0.51, 0.84};
    static constexpr QSize frameSize{480, 320};

    static const AuroraFrames &shared();
    // Paints the frames for `phases` (the shared store uses `phases` above).
    static AuroraFrames render(const QList<double> &phases, bool fallback);

    const QList<QImage> &images() const { return m_images; }

private:
    QList<QImage> m_images;
};
