#include "UI/Meetings/MeetingMenuLabel.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double padding = 12;
constexpr double spacing = 8;
constexpr double menuSymbolSize = 14;
constexpr double menuChevronSize = 9;

QFont menuLabelFont()
{
    return GlassFont::ui(14, QFont::Medium);
}

} // namespace

MeetingMenuLabel::MeetingMenuLabel(const QString &title, const QString &systemImage,
                                   QWidget *parent)
    : QPushButton(title, parent)
    , m_systemImage(systemImage)
    , m_fill(new SpringValue(look(true, false).fillOpacity, SpringParameters{0.22, 0.7}, this))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(title);
    connect(m_fill, &SpringValue::changed, this, qOverload<>(&QWidget::update));
}

MeetingMenuLabel::Look MeetingMenuLabel::look(bool enabled, bool hovered)
{
    return {enabled ? 0.97 : 0.55, enabled && hovered ? 0.18 : 0.14};
}

QSize MeetingMenuLabel::sizeHint() const
{
    const QFontMetricsF metrics(menuLabelFont());
    const double width = padding + menuSymbolSize + spacing + metrics.horizontalAdvance(text()) +
                         spacing + menuChevronSize + padding;
    return {int(std::ceil(width)), labelHeight};
}

QSize MeetingMenuLabel::minimumSizeHint() const
{
    // The title may be cut to one elided line, never wrapped.
    return {int(padding * 2 + menuSymbolSize + menuChevronSize + spacing * 2 + 24), labelHeight};
}

void MeetingMenuLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const GlassShape capsule = GlassShape::capsule();
    const QPainterPath path = capsule.path(bounds);
    painter.fillPath(path, whiteAt(m_fill->value()));
    GlassSurface::paintRim(painter, bounds, capsule, GlassColor::rim(0.32, 0.06));

    const QColor foreground = whiteAt(look(isEnabled(), m_hovered).foregroundOpacity);
    const double mid = labelHeight / 2.0;
    double x = padding;
    GlassSymbols::paint(painter, m_systemImage,
                        QRectF(x, mid - menuSymbolSize / 2, menuSymbolSize, menuSymbolSize),
                        menuSymbolSize, foreground);
    x += menuSymbolSize + spacing;
    const double chevronX = width() - padding - menuChevronSize;
    const QFont font = menuLabelFont();
    painter.setFont(font);
    painter.setPen(foreground);
    const double textWidth = std::max(0.0, chevronX - spacing - x);
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textWidth);
    painter.drawText(QRectF(x, 0, textWidth, labelHeight), Qt::AlignLeft | Qt::AlignVCenter, shown);
    GlassSymbols::paint(
        painter, QStringLiteral("chevron.down"),
        QRectF(chevronX, mid - menuChevronSize / 2, menuChevronSize, menuChevronSize),
        menuChevronSize, whiteAt(0.7));
}

void MeetingMenuLabel::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    setHovered(true);
}

void MeetingMenuLabel::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    setHovered(false);
}

bool MeetingMenuLabel::hitButton(const QPoint &pos) const
{
    return GlassShape::capsule().path(QRectF(rect())).contains(pos);
}

void MeetingMenuLabel::setHovered(bool hovered)
{
    m_hovered = hovered;
    m_fill->setTarget(look(isEnabled(), hovered).fillOpacity);
    update();
}
