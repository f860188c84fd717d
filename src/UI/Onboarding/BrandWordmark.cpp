/*
 * Draws the product name as text in a box of fixed size, measuring the font at the nominal height
 * and then scaling it to fit.
 */
#include "UI/Onboarding/BrandWordmark.h"

#include "UI/Glass/GlassTokens.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

BrandWordmark::BrandWordmark(double height, QWidget *parent)
    : QWidget(parent)
    , m_height(height)
{
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Velmora"));
}

QSize BrandWordmark::sizeHint() const
{
    // Rounded up so that the box is not smaller than asked: a height of 20 gives 76.516, so 77 by
    // 20.
    return {int(std::ceil(m_height * aspectRatio)), int(std::ceil(m_height))};
}

void BrandWordmark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QString name = QStringLiteral("Velmora");
    QFont font = GlassFont::face(QStringLiteral("Manrope-ExtraBold"), m_height);
    // Fitted: the word fills the box's width or height, whichever binds first.
    const QFontMetricsF metrics(font);
    const double scale = std::min(width() / metrics.horizontalAdvance(name),
                                  height() / (metrics.ascent() + metrics.descent() * 0.4));
    // Rounding down keeps the text inside the fitted size, and the lower bound is there because a
    // pixel size must be above zero.
    font.setPixelSize(std::max(1, int(std::floor(m_height * scale))));
    painter.setFont(font);
    painter.setPen(GlassColor::textPrimary);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, name);
}
