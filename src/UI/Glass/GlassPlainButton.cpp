/*
 * Paints a symbol, an optional disc behind it and a focus ring, while QAbstractButton supplies the
 * clicking and keyboard handling. Each setter only stores its value and schedules a repaint, since
 * the frame fixed at construction means no change can affect the layout.
 */
#include "UI/Glass/GlassPlainButton.h"

#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QPainter>

GlassPlainButton::GlassPlainButton(const QString &systemImage, double pointSize,
                                   const QColor &color, QSize frame, QWidget *parent)
    : QAbstractButton(parent)
    , m_systemImage(systemImage)
    , m_pointSize(pointSize)
    , m_color(color)
    , m_frame(frame)
{
    setFixedSize(frame);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab but not by clicking, so a mouse press doesn't leave the focus ring behind.
    setFocusPolicy(Qt::TabFocus);
}

void GlassPlainButton::setSystemImage(const QString &systemImage)
{
    m_systemImage = systemImage;
    update();
}

void GlassPlainButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void GlassPlainButton::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void GlassPlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_background.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawEllipse(QRectF(rect()));
    }
    GlassSymbols::paint(painter, m_systemImage, rect(), m_pointSize, m_color);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(GlassColor::highlight, 0.7), 1.2));
        // Inset by 1 so that the outer half of the 1.2-wide pen, 0.6, stays inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}
