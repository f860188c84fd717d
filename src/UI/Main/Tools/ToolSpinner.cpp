/*
 * Draws a faint ring with a brighter arc over it and turns the arc with a repeating timer. The
 * timer starts on show, unless motion is reduced at that moment, and stops on hide. The angle
 * survives hiding, so the arc resumes where it stood.
 */
#include "UI/Main/Tools/ToolSpinner.h"

#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassTokens.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

ToolSpinner::ToolSpinner(double diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Trwa"));
    m_frames.setInterval(16);
    connect(&m_frames, &QTimer::timeout, this, [this] {
        // Each tick adds 6 degrees, so a turn takes 60 ticks, about 0.96 s at 16 ms; 354 + 6 wraps
        // to 0.
        m_angle = std::fmod(m_angle + 6, 360);
        update();
    });
}

QSize ToolSpinner::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return {side, side};
}

void ToolSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!GlassEnvironment::of(this).reduceMotion())
        m_frames.start();
}

void ToolSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frames.stop();
}

void ToolSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its outline, so the circle gives up one pen width to stay inside the
    // widget: at diameter 14 the pen is 1.75 and the circle 12.25 wide, inset by 0.875.
    const double pen = std::max(1.5, m_diameter / 8);
    const double side = std::min<double>(width(), height()) - pen;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(QPen(whiteAt(0.18), pen));
    painter.drawEllipse(circle);
    painter.setPen(QPen(GlassColor::textPrimary, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles counter-clockwise in sixteenths of a degree.
    painter.drawArc(circle, int((90 - m_angle) * 16), -100 * 16);
}
