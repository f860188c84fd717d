#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

class QPainter;

// Symbol names of the designs mapped onto the symbolic icons of the
// installed icon theme (Adwaita), tinted when drawn. A name without an icon
// of its own draws the fallback symbol.
namespace GlassSymbols {

inline constexpr const char *fallbackSymbol = "questionmark.circle";

// The theme icon that stands for a symbol name, or nothing when unmapped.
QString themeIconName(const QString &symbol);
// The SVG file drawn for a symbol (the fallback's when it has none).
QString iconFile(const QString &symbol);
bool hasIcon(const QString &symbol);

// The icons are drawn at one weight; a heavier one widens every edge of
// the drawing outward, as a font's heavier cut thickens its strokes.
enum class Weight { regular, medium };

// How far `weight` moves each edge outward, in points, at `pointSize`.
double outlineGrowth(Weight weight, double pointSize);

// `pointSize` is the symbol's font size: the glyph box is that tall.
void paint(QPainter &painter, const QString &symbol, const QRectF &box, double pointSize,
           const QColor &color, Weight weight = Weight::regular);
QPixmap pixmap(const QString &symbol, double pointSize, const QColor &color, double dpr = 1.0,
               Weight weight = Weight::regular);

} // namespace GlassSymbols
