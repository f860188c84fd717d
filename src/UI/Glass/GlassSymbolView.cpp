/*
 * Holds a symbol's name, size and colour and leaves the drawing to GlassSymbols::paint() at each
 * repaint; the setters only request one, since neither value affects the size hint.
 */
#include "UI/Glass/GlassSymbolView.h"

#include "UI/Glass/GlassSymbols.h"

#include <QPainter>

#include <cmath>

GlassSymbolView::GlassSymbolView(const QString &systemImage, double pointSize, const QColor &color,
                                 QWidget *parent)
    : QWidget(parent)
    , m_systemImage(systemImage)
    , m_pointSize(pointSize)
    , m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GlassSymbolView::setSystemImage(const QString &systemImage)
{
    m_systemImage = systemImage;
    update();
}

void GlassSymbolView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize GlassSymbolView::sizeHint() const
{
    const int side = int(std::ceil(m_pointSize));
    return {side, side};
}

void GlassSymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The symbol's image is a whole number of pixels wide, so a fractional scale can resize it
    // slightly when drawn.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    GlassSymbols::paint(painter, m_systemImage, rect(), m_pointSize, m_color);
}
