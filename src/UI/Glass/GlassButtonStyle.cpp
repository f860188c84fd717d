/*
 * Computes a button's colours from its style and momentary state, and paints the button with them.
 * The style half is pure calculation: state goes in, fill, glow, rim and outline come out. The
 * widget half gathers that state afresh for each paint and each glow query, so hover, press and
 * enabled changes need only a refresh. Pressing also retargets a spring whose every step repaints
 * the button at a new scale; the scale affects painting alone, not layout or hit testing.
 */
#include "UI/Glass/GlassButtonStyle.h"

#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassShadow.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbols.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QFont labelFont(GlassButtonStyle::Size size)
{
    // Small buttons take the medium weight of the same face and size.
    return GlassFont::face(size == GlassButtonStyle::Size::small ? QStringLiteral("Inter-Medium")
                                                                 : QStringLiteral("Inter-SemiBold"),
                           14);
}

QColor desaturated(const QColor &color, double saturation)
{
    // Grey is the colour's weighted brightness, and each channel moves towards it. Pure red at
    // saturation 0.3 has grey 0.299 and becomes about (0.51, 0.21, 0.21); saturation 1 leaves a
    // colour as it was.
    const double grey = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    auto mix = [&](double channel) { return grey + (channel - grey) * saturation; };
    QColor result = QColor::fromRgbF(float(mix(color.redF())), float(mix(color.greenF())),
                                     float(mix(color.blueF())));
    // `fromRgbF` without an alpha argument gives an opaque colour, so the opacity is carried over
    // separately.
    result.setAlphaF(color.alphaF());
    return result;
}

} // namespace

GlassButtonStyle::Metrics GlassButtonStyle::metrics(Size size)
{
    if (size == Size::small)
        return {32, 12, 10};
    return {44, 18, 14};
}

double GlassButtonStyle::boost(const State &state)
{
    // The two add up: a hovered, pressed, enabled button gains 0.12.
    return (state.pressed ? 0.08 : 0.0) + (state.hovered && state.enabled ? 0.04 : 0.0);
}

GlassButtonStyle::Body GlassButtonStyle::body(const State &state) const
{
    const double extra = boost(state);
    // Neutral buttons have no glow, and their fill is the same whether enabled or not. With
    // reduced transparency the solid panel colour also ignores the hover and press boost.
    if (kind == Kind::neutral) {
        const QColor fill =
            state.reduceTransparency ? GlassColor::solidPanel : whiteAt(0.14 + extra);
        return {fill, fill, std::nullopt, 1};
    }
    const bool destructive = kind == Kind::destructive;
    const QColor top = destructive ? GlassColor::destructive : GlassColor::accent;
    const QColor bottom = destructive ? GlassColor::destructiveDeep : GlassColor::accentDeep;
    const double base = state.reduceTransparency ? 1.0 : (destructive ? 0.92 : 0.82);
    // The cap matters for destructive buttons: 0.92 + 0.12 would pass 1, while the accent reaches
    // only 0.94.
    const double opacity = std::min(1.0, base + extra);
    const double saturation = state.enabled ? 1.0 : 0.3;
    return {desaturated(withOpacity(top, opacity), saturation),
            desaturated(withOpacity(bottom, opacity), saturation),
            withOpacity(top, state.enabled ? 0.55 : 0.0), saturation};
}

RimGradient GlassButtonStyle::rim() const
{
    return kind == Kind::neutral ? GlassColor::rim(0.32, 0.06) : GlassColor::rim(0.45, 0.10);
}

GlassShape GlassButtonStyle::outline() const
{
    if (shape == Shape::capsule)
        return GlassShape::capsule();
    return GlassShape::roundedRectangle(metrics(size).cornerRadius);
}

GlassButton::GlassButton(const QString &title, GlassButtonStyle style, QWidget *parent)
    : GlassButton(title, QString(), style, parent)
{}

GlassButton::GlassButton(const QString &title, const QString &systemImage, GlassButtonStyle style,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_systemImage(systemImage)
    , m_scale(new SpringValue(1.0, kitSpring, this))
{
    setText(title);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(style.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
    // The spring is a child of the button, so the connection and the value end with it.
    connect(m_scale, &SpringValue::changed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, &GlassButton::pressedChanged);
    connect(this, &QAbstractButton::released, this, &GlassButton::pressedChanged);
    // Without a parent at construction, or for a neutral style, `m_glow` is not created here;
    // later uses must test it. The callbacks read the button when called, so they follow its
    // current state and style.
    if (style.kind != GlassButtonStyle::Kind::neutral && parent) {
        m_glow = new GlassShadowCaster(
            this,
            [this] {
                const auto body = m_style.body(currentState());
                return GlassShadowSpec{body.glow.value_or(QColor(Qt::transparent)), 16, 4};
            },
            [this] { return m_style.outline(); });
    }
}

GlassButtonStyle::State GlassButton::currentState() const
{
    // Positional initialisation: the values must stay in the order of the fields of `State`.
    return {isDown(), m_hovered, isEnabled(), GlassEnvironment::of(this).reduceTransparency()};
}

double GlassButton::pressScale() const
{
    return m_scale->value();
}

void GlassButton::pressedChanged()
{
    const bool reduceMotion = GlassEnvironment::of(this).reduceMotion();
    // With reduced motion the target is 1 and is reached at once, which also ends a press
    // animation still running.
    m_scale->setTarget(isDown() && !reduceMotion ? 0.97 : 1.0, !reduceMotion);
    update();
}

QSize GlassButton::sizeHint() const
{
    const auto metrics = GlassButtonStyle::metrics(m_style.size);
    double width = QFontMetricsF(labelFont(m_style.size)).horizontalAdvance(text());
    if (!m_systemImage.isEmpty())
        width += m_symbolSize + m_symbolGap;
    return {int(std::ceil(width + 2 * metrics.horizontalPadding)), int(metrics.height)};
}

QSize GlassButton::minimumSizeHint() const
{
    const auto metrics = GlassButtonStyle::metrics(m_style.size);
    // Leaves 12 units between the paddings, far less than most titles need; `paintEvent` then
    // shortens the text with an ellipsis.
    return {int(2 * metrics.horizontalPadding + 12), int(metrics.height)};
}

void GlassButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GlassButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GlassButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The glow's colour depends on the enabled state, so its caster has to be refreshed along with
    // the button.
    if (event->type() == QEvent::EnabledChange && m_glow)
        m_glow->update();
}

bool GlassButton::hitButton(const QPoint &pos) const
{
    // Tests the outline at full size, so clicks in the cut-off corners miss, and the shrinking of
    // a pressed button cannot move its edge out from under the pointer.
    return m_style.outline().path(rect()).contains(pos);
}

void GlassButton::setSymbolMetrics(double size, double gap)
{
    m_symbolSize = size;
    m_symbolGap = gap;
    updateGeometry();
    update();
}

void GlassButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const double scale = m_scale->value();
    // Moving the centre to the origin and back makes the scaling symmetric: at 0.97 a 200-wide
    // button is drawn 194 wide, 3 in from either side.
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    const GlassShape shape = m_style.outline();
    const auto body = m_style.body(currentState());
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, body.top);
    gradient.setColorAt(1, body.bottom);
    painter.fillPath(shape.path(bounds), gradient);

    // The rim is centred on the edge here, as the button's outline stroke.
    QPen pen(QBrush(m_style.rim().gradient(bounds)), 1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    // Half a unit of inset keeps the whole stroke within the widget.
    painter.drawPath(shape.path(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));

    const auto metrics = GlassButtonStyle::metrics(m_style.size);
    const QColor foreground = m_style.labelColor(isEnabled());
    const QFont font = labelFont(m_style.size);
    const QRectF content =
        bounds.adjusted(metrics.horizontalPadding, 0, -metrics.horizontalPadding, 0);
    const bool hasIcon = !m_systemImage.isEmpty();
    const double iconPart = hasIcon ? m_symbolSize + m_symbolGap : 0;
    // The symbol keeps its full space and only the title shrinks. The lower bound stops a very
    // narrow button from passing a negative width.
    const QString title = QFontMetricsF(font).elidedText(text(), Qt::ElideRight,
                                                         std::max(0.0, content.width() - iconPart));
    const double textWidth = QFontMetricsF(font).horizontalAdvance(title);
    // Symbol and title are centred as one group. With content from 18 to 118, a symbol part of 24
    // and text of 40, x is 68 - 32 = 36, leaving 18 free on both sides.
    double x = content.center().x() - (iconPart + textWidth) / 2.0;
    if (hasIcon) {
        // A custom symbol colour applies only while enabled; a disabled button's symbol takes the
        // label colour and dims with it.
        GlassSymbols::paint(painter, m_systemImage,
                            QRectF(x, bounds.top(), m_symbolSize, bounds.height()), m_symbolSize,
                            m_symbolColor && isEnabled() ? *m_symbolColor : foreground);
        x += iconPart;
    }
    painter.setFont(font);
    painter.setPen(foreground);
    // The extra unit absorbs rounding, as the rectangle is otherwise exactly as wide as the text.
    painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(GlassColor::highlight, 0.6), 1.5));
        // `drawPath` fills with the current brush, so it is cleared to draw the focus ring as a
        // line only.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape.path(bounds.adjusted(1.5, 1.5, -1.5, -1.5)));
    }
}

void GlassButton::setSymbolColor(std::optional<QColor> color)
{
    // Colour does not affect the size, so a repaint is enough here.
    m_symbolColor = color;
    update();
}

void GlassButton::setSystemImage(const QString &systemImage)
{
    if (systemImage == m_systemImage)
        return;
    m_systemImage = systemImage;
    // Going between no symbol and some symbol changes `sizeHint` by the symbol's size and gap, so
    // the layout must ask again.
    updateGeometry();
    update();
}
