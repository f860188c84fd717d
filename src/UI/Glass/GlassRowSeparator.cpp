/*
 * Fills a line one unit high from the inset to the right edge, and lets mouse events through to
 * what lies beneath.
 */
#include "UI/Glass/GlassRowSeparator.h"

#include "UI/Glass/GlassTokens.h"

#include <QPainter>

GlassRowSeparator::GlassRowSeparator(double inset, QWidget *parent)
    : QWidget(parent)
    , m_inset(inset)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlassRowSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An inset beyond the width gives an empty rectangle.
    painter.fillRect(QRectF(m_inset, 0, std::max(0.0, width() - m_inset), 1),
                     GlassColor::separator);
}
