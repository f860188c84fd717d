#pragma once

#include "UI/DesignSystem.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QList>
#include <QRectF>
#include <QString>

#include <cstdint>

// A colour token at another opacity, the way users derive shades from tokens.
QColor withOpacity(const QColor &color, double opacity);
// A colour's own opacity multiplied by `factor` (for caller-given tints,
// which may already be translucent).
QColor scaledOpacity(const QColor &color, double factor);
inline QColor whiteAt(double opacity)
{
    return withOpacity(Qt::white, opacity);
}
inline QColor blackAt(double opacity)
{
    return withOpacity(Qt::black, opacity);
}

// The vertical rim gradient of every glass edge: bright at the top, darkest at
// mid height, brightening again towards the bottom.
struct RimGradient
{
    double top = 0;
    double bottom = 0;

    // The opacities of the three evenly spaced stops, top to bottom.
    QList<double> stopOpacities() const { return {top, bottom, 1.6 * bottom}; }
    QLinearGradient gradient(const QRectF &bounds) const;

    bool operator==(const RimGradient &) const = default;
};

// Semantic colour tokens.
namespace GlassColor {

inline const QColor textPrimary = whiteAt(0.95);
inline const QColor textSecondary = whiteAt(0.70);
inline const QColor textTertiary = whiteAt(0.50);
inline const QColor icon = whiteAt(0.88);
inline const QColor separator = whiteAt(0.12);
inline const QColor toggle = PevrinColor::tide;
inline const QColor accent = PevrinColor::tide;
inline const QColor accentDeep = PevrinColor::petrol;
inline const QColor destructive = PevrinColor::record;
inline const QColor destructiveDeep{0xE0, 0x5E, 0x62};
inline const QColor success{0x4C, 0xD6, 0x8A};
inline const QColor warning{0xF2, 0xC4, 0x8D};
inline const QColor highlight = PevrinColor::glacier;
inline const QColor speakerMe = PevrinColor::tide;
inline const QList<QColor> speakerTints{PevrinColor::glacier, PevrinColor::fog,
                                        QColor(0x6F, 0xC7, 0xBE), PevrinColor::salt};
inline const QColor solidPanel{0x1C, 0x3A, 0x40};
inline const QColor solidCard{0x16, 0x31, 0x36};
inline const QColor night = PevrinColor::abyss;

inline RimGradient rim(double top, double bottom)
{
    return {top, bottom};
}

} // namespace GlassColor

// The kit's two typefaces at fixed pixel sizes (one point is one pixel).
namespace GlassFont {

// The named face a request resolves to ("Manrope-Bold", "Inter-Medium", ...).
QString displayFaceName(QFont::Weight weight);
QString uiFaceName(QFont::Weight weight);

QFont display(double size, QFont::Weight weight);
QFont ui(double size, QFont::Weight weight);

// The font of a face name, e.g. face("Inter-SemiBold", 14).
QFont face(const QString &faceName, double size);

// The same font in the kit's face whose digits are all of one width
// (durations, counters, figures that change in place); the font unchanged
// when that face is not registered.
QFont tabularDigits(QFont font);

// Registers the six faces from the installed font packages and their
// tabular-digit faces written at build time. Safe to call more than once;
// returns the faces that could not be found.
QStringList registerFaces();

} // namespace GlassFont

namespace GlassTokens {

// VELMORA_GLASS_FALLBACK set to exactly "1", read once per process.
bool forcesFallback();
// The rule behind forcesFallback, for an environment value (or none).
bool fallbackRequested(const std::optional<QString> &value);

namespace Grainient {

struct Palette
{
    std::uint32_t color1 = 0;
    std::uint32_t color2 = 0;
    std::uint32_t color3 = 0;
    double contrast = 1;
    double gamma = 1;
    double colorBalance = 0;

    bool operator==(const Palette &) const = default;
};

inline const Palette dark{0x10272C, 0x214A52, 0x9FE6DC, 1.5, 1.0, 0.0};
inline const Palette light{0xB7CCCB, 0x214A52, 0x9FE6DC, 1.15, 1.05, 0.0};

// A packed 0xRRGGBB value as an opaque colour.
QColor color(std::uint32_t packed);

} // namespace Grainient

} // namespace GlassTokens
