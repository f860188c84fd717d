/*
 * Shows a time stamp as a button whose colour and play mark fade in under the pointer. Enter and
 * leave events go through setHovered(), which gives the spring a new target; every change of the
 * spring asks for a repaint, and paintEvent() turns its value into the colour and the mark's
 * opacity. stampFont() and stampText() are static so that stamps which cannot be clicked look the
 * same.
 */
#include "UI/Meetings/MeetingStampButton.h"

#include "Meetings/MeetingTime.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QPainter>

namespace {

constexpr double symbolSize = 7;
constexpr double spacing = 3;

// Blends each channel, alpha included, in a straight line: from 0.4 to 1.0 at t 0.5 gives 0.7. It
// does not limit t, so the caller keeps it within 0 to 1.
QColor mix(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

MeetingStampButton::MeetingStampButton(const QString &stamp, QWidget *parent)
    : QAbstractButton(parent)
    , m_hover(new SpringValue(0, kitSpring, this))
{
    setText(stamp);
    setCursor(Qt::PointingHandCursor);
    // Reachable with the Tab key, while a mouse click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setToolTip(tr("Odtwórz od tej chwili"));
    setAccessibleName(tr("Odtwórz od %1").arg(stamp));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_hover, &SpringValue::changed, this, qOverload<>(&QWidget::update));
}

QFont MeetingStampButton::stampFont()
{
    // Digits of equal width keep the stamps of different rows aligned.
    return GlassFont::tabularDigits(GlassFont::ui(12, QFont::Medium));
}

QString MeetingStampButton::stampText(double seconds)
{
    return u'[' + MeetingTime::clock(seconds) + u']';
}

QSize MeetingStampButton::sizeHint() const
{
    const QFontMetricsF metrics(stampFont());
    // The mark's room is counted whether or not it is drawn: text 41.2 px wide gives 41.2 + 3 + 7,
    // rounded up to 52.
    return QSize(qCeil(metrics.horizontalAdvance(text()) + spacing + symbolSize),
                 qCeil(metrics.height()));
}

void MeetingStampButton::setHovered(bool hovered)
{
    // A repeated state must not set the spring's target again.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hover->setTarget(hovered ? 1 : 0);
}

void MeetingStampButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void MeetingStampButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void MeetingStampButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A spring can swing past its target, and a value outside 0 to 1 would give wrong colours and
    // opacity.
    const double hover = std::clamp(m_hover->value(), 0.0, 1.0);
    const QColor color = mix(GlassColor::textTertiary, GlassColor::highlight, hover);
    const QFontMetricsF metrics(stampFont());
    painter.setFont(stampFont());
    painter.setPen(color);
    const QRectF textRect(0, 0, metrics.horizontalAdvance(text()), height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text());
    // Near zero the mark would be invisible, so drawing it is skipped.
    if (hover > 0.01) {
        painter.setOpacity(hover);
        const QRectF box(textRect.right() + spacing, (height() - symbolSize) / 2, symbolSize,
                         symbolSize);
        GlassSymbols::paint(painter, QStringLiteral("play.fill"), box, symbolSize, color);
    }
}
