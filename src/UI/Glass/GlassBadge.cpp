/*
 * Draws a fixed-size capsule label in layers: a tone-coloured fill, a border, then an optional
 * symbol and the title. `sizeHint` and `paintEvent` use the same font and metrics, so the measured
 * width matches what is drawn. Changing either one alone would clip or misplace the text.
 */
#include "UI/Glass/GlassBadge.h"

#include "UI/Glass/GlassBandedFill.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
QFont badgeFont()
{
    return GlassFont::ui(11, QFont::DemiBold);
}
} // namespace

QColor GlassBadge::fill(Tone tone)
{
    switch (tone) {
    case Tone::neutral:
        return whiteAt(0.14);
    case Tone::accent:
        return withOpacity(GlassColor::accent, 0.55);
    case Tone::success:
        return withOpacity(GlassColor::success, 0.30);
    case Tone::warning:
        return withOpacity(GlassColor::warning, 0.50);
    case Tone::danger:
        return withOpacity(GlassColor::destructive, 0.55);
    }
    return {};
}

std::optional<QColor> GlassBadge::solidBorder(Tone tone)
{
    if (tone == Tone::success)
        return withOpacity(GlassColor::success, 0.6);
    return std::nullopt;
}

GlassBadge::GlassBadge(const QString &title, std::optional<QString> systemImage, Tone tone,
                       QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_systemImage(std::move(systemImage))
    , m_tone(tone)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void GlassBadge::setTitle(const QString &title)
{
    // An unchanged title costs no layout pass or repaint.
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize GlassBadge::sizeHint() const
{
    // Text 40.3 wide counts as 41, so a badge without a symbol is 20 + 41 = 61 wide; a symbol adds
    // 10 + 5 for 76.
    double width = 2 * metrics.horizontalPadding +
                   std::ceil(QFontMetricsF(badgeFont()).horizontalAdvance(m_title));
    if (m_systemImage)
        width += metrics.symbolSize + metrics.spacing;
    return {int(std::ceil(width)), int(metrics.height)};
}

void GlassBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const GlassShape shape = GlassShape::capsule();
    GlassBandedFill::fillShape(painter, bounds, shape, fill(m_tone));
    // The path is inset by half the pen width, so the one-unit stroke stays inside the widget
    // instead of being cut at its edge.
    if (const auto border = solidBorder(m_tone)) {
        painter.setPen(QPen(*border, 1));
        painter.drawPath(shape.insetPath(bounds, 0.5));
    } else {
        GlassSurface::paintRim(painter, bounds, shape, GlassColor::rim(0.4, 0.08));
    }

    const QColor foreground = whiteAt(0.95);
    double x = metrics.horizontalPadding;
    if (m_systemImage) {
        GlassSymbols::paint(painter, *m_systemImage,
                            QRectF(x, 0, metrics.symbolSize, bounds.height()), metrics.symbolSize,
                            foreground);
        // Moves past exactly what `sizeHint` reserved for the symbol.
        x += metrics.symbolSize + metrics.spacing;
    }
    painter.setFont(badgeFont());
    painter.setPen(foreground);
    // The rectangle runs to the widget's right edge, through the padding, so rounding in the text
    // width cannot clip the last glyph.
    painter.drawText(QRectF(x, 0, bounds.width() - x, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_title);
}
