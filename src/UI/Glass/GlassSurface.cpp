/*
 * Decides how a glass surface looks and paints it. look() turns the kind, tint, shadow flag,
 * transparency setting and window tone into layers, a rim and a shadow, and the paint functions
 * draw from that result. GlassSurfaceWidget spreads the drawing over three widgets: itself for the
 * background, an overlay child for the rim and a caster for the shadow. The widget stores no look:
 * background and rim ask currentLook() at each paint and the caster is handed callbacks, so a
 * setter has only to store its value and call refresh().
 */
#include "UI/Glass/GlassSurface.h"

#include "UI/Glass/GlassBandedFill.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassShadow.h"

#include <QChildEvent>
#include <QPainter>

namespace GlassSurface {
namespace {

RimGradient rimFor(GlassSurfaceKind kind)
{
    switch (kind) {
    case GlassSurfaceKind::panel:
    case GlassSurfaceKind::clear:
    case GlassSurfaceKind::raised:
        return GlassColor::rim(0.62, 0.14);
    case GlassSurfaceKind::card:
        return GlassColor::rim(0.22, 0.05);
    case GlassSurfaceKind::control:
        return GlassColor::rim(0.32, 0.06);
    // A track has its pair reversed: the weaker value comes first, where the other kinds put the
    // stronger one.
    case GlassSurfaceKind::track:
        return GlassColor::rim(0.06, 0.16);
    }
    return {};
}

// Card, control and track keep opacity 0, so their shadow stays invisible even with the flag set.
// A raised surface with the flag gets black at 0.168, radius 18 and offset 8; without it the sizes
// stay and the alpha is 0, which isVisible() reports as nothing to draw.
GlassShadowSpec shadowFor(GlassSurfaceKind kind, bool shadow)
{
    double opacity = 0;
    switch (kind) {
    case GlassSurfaceKind::panel:
    case GlassSurfaceKind::clear:
        opacity = 0.28;
        break;
    case GlassSurfaceKind::raised:
        opacity = 0.168;
        break;
    default:
        break;
    }
    const bool tight = kind == GlassSurfaceKind::raised;
    return {blackAt(shadow ? opacity : 0), tight ? 18.0 : 30.0, tight ? 8.0 : 14.0};
}

GlassLayer fill(const QColor &color)
{
    return {GlassLayer::Type::fill, color};
}

QList<GlassLayer> solidLayers(const GlassSurfaceInputs &in)
{
    const bool cardColour = in.kind == GlassSurfaceKind::card || in.kind == GlassSurfaceKind::track;
    QList<GlassLayer> layers{fill(cardColour ? GlassColor::solidCard : GlassColor::solidPanel)};
    if (in.tint)
        layers << fill(scaledOpacity(*in.tint, 0.35));
    return layers;
}

// The list runs back to front. A tint is scaled by 0.25 on panel and clear and by 0.18 on card and
// raised, keeps its own opacity on a control and is ignored on a track.
QList<GlassLayer> translucentLayers(const GlassSurfaceInputs &in)
{
    switch (in.kind) {
    case GlassSurfaceKind::panel:
    case GlassSurfaceKind::clear: {
        const double veil = in.kind == GlassSurfaceKind::panel ? 0.12 : 0.06;
        QList<GlassLayer> layers{{GlassLayer::Type::material, materialColor()},
                                 fill(whiteAt(veil))};
        // The smoke is a percentage: 40 adds a layer at opacity 0.4, and 0 adds none.
        if (in.tone.panelSmoke > 0)
            layers << fill(withOpacity(PevrinColor::abyss, in.tone.panelSmoke / 100.0));
        if (in.tint)
            layers << fill(scaledOpacity(*in.tint, 0.25));
        return layers;
    }
    case GlassSurfaceKind::card:
    case GlassSurfaceKind::raised: {
        QList<GlassLayer> layers{fill(whiteAt(in.kind == GlassSurfaceKind::card ? 0.08 : 0.12))};
        if (in.tint)
            layers << fill(scaledOpacity(*in.tint, 0.18));
        return layers;
    }
    case GlassSurfaceKind::control: {
        QList<GlassLayer> layers{fill(whiteAt(0.14))};
        if (in.tint)
            layers << fill(*in.tint);
        return layers;
    }
    case GlassSurfaceKind::track:
        return {fill(blackAt(0.06)), fill(whiteAt(0.06))};
    }
    return {};
}

// `top` painted over `bottom`, as one colour.
QColor over(const QColor &top, const QColor &bottom)
{
    // White at 0.12 over the 0.34 material gives 0.12 + 0.34 * 0.88, about 0.42. The channels are
    // weighted by those two shares and divided by their sum, hence the early exit when it is zero.
    const double a = top.alphaF() + bottom.alphaF() * (1 - top.alphaF());
    if (a <= 0)
        return Qt::transparent;
    const auto mix = [&](double t, double b) {
        return (t * top.alphaF() + b * bottom.alphaF() * (1 - top.alphaF())) / a;
    };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())),
                            float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())), float(a));
}

} // namespace

QColor materialColor()
{
    return withOpacity(QColor(0x0B, 0x1C, 0x20), 0.34);
}

GlassLook look(const GlassSurfaceInputs &inputs)
{
    return {inputs.reduceTransparency ? solidLayers(inputs) : translucentLayers(inputs),
            rimFor(inputs.kind), shadowFor(inputs.kind, inputs.shadow)};
}

void paintBackground(QPainter &painter, const QRectF &rect, const GlassShape &shape,
                     const GlassLook &look)
{
    if (look.layers.isEmpty())
        return;
    // Layers painted over one another in one shape are one colour: a single
    // fill costs the same whatever the number of layers.
    QColor color = Qt::transparent;
    for (const GlassLayer &layer : look.layers)
        color = over(layer.color, color);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    GlassBandedFill::fillShape(painter, rect, shape, color);
    painter.restore();
}

void paintRim(QPainter &painter, const QRectF &rect, const GlassShape &shape,
              const RimGradient &rim, double lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QBrush(rim.gradient(rect)), lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the path moves in by half the width: a width of 1 then
    // covers the outermost unit of the shape and does not spill over the edge of the rect.
    painter.drawPath(shape.insetPath(rect, lineWidth / 2.0));
    painter.restore();
}

void paintShadow(QPainter &painter, const QRectF &rect, const GlassShape &shape,
                 const GlassShadowSpec &shadow)
{
    if (!shadow.isVisible() || rect.isEmpty())
        return;
    // Clear inside the shape already: drawn whole, without a clip.
    GlassShadowCache::shared().paintOutside(painter, rect, shape, shadow);
}

// Below full opacity the callback draws on a separate image and inherits only the render hints, so
// it must set its own pen, brush and font. Whatever it draws outside `size`, counted from the
// origin, is lost.
void paintWithOpacity(QPainter &painter, const QSize &size, double opacity,
                      const std::function<void(QPainter &)> &paint)
{
    if (opacity >= 1.0) {
        paint(painter);
        return;
    }
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer(size * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        // The block ends this painter before the image is drawn below.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        paint(layerPainter);
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

} // namespace GlassSurface

// ---------------------------------------------------------------------------

class GlassRimOverlay : public QWidget
{
public:
    explicit GlassRimOverlay(GlassSurfaceWidget *surface)
        : QWidget(surface)
        , m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        GlassSurface::paintRim(painter, rect(), m_surface->m_shape, m_surface->currentLook().rim);
    }

private:
    GlassSurfaceWidget *m_surface;
};

GlassSurfaceWidget::GlassSurfaceWidget(GlassSurfaceKind kind, GlassShape shape,
                                       std::optional<QColor> tint, bool shadow, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_shape(shape)
    , m_tint(tint)
    , m_shadow(shadow)
{
    m_rim = new GlassRimOverlay(this);
    setAttribute(Qt::WA_TranslucentBackground);
    syncShadowCaster();
}

GlassSurfaceWidget::~GlassSurfaceWidget()
{
    // The pointer is null if the caster has already been destroyed.
    if (m_caster)
        m_caster->deleteLater();
}

void GlassSurfaceWidget::setKind(GlassSurfaceKind kind)
{
    m_kind = kind;
    refresh();
}

void GlassSurfaceWidget::setShape(GlassShape shape)
{
    m_shape = shape;
    refresh();
}

void GlassSurfaceWidget::setTint(std::optional<QColor> tint)
{
    m_tint = tint;
    refresh();
}

void GlassSurfaceWidget::setShadow(bool shadow)
{
    m_shadow = shadow;
    refresh();
}

GlassLook GlassSurfaceWidget::currentLook() const
{
    const GlassEnvironment &environment = GlassEnvironment::of(this);
    return GlassSurface::look(
        {m_kind, m_tint, m_shadow, environment.reduceTransparency(), environment.windowTone()});
}

void GlassSurfaceWidget::refresh()
{
    update();
    m_rim->update();
    // This may remove or replace the caster, so the caster is updated only afterwards.
    syncShadowCaster();
    if (m_caster)
        m_caster->update();
}

void GlassSurfaceWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackdrop(painter);
}

void GlassSurfaceWidget::paintBackdrop(QPainter &painter)
{
    GlassSurface::paintBackground(painter, rect(), m_shape, currentLook());
}

void GlassSurfaceWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so its size has to follow the surface here.
    m_rim->setGeometry(rect());
    m_rim->raise();
}

// The overlay's own construction sends this event while m_rim is still null, hence the test. A
// child may be only partly built when it is reported as added, so nothing beyond its pointer and
// widget type is used.
void GlassSurfaceWidget::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // The rim stays above every child added later.
    if (event->added() && m_rim && event->child() != m_rim && event->child()->isWidgetType())
        m_rim->raise();
}

bool GlassSurfaceWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        syncShadowCaster();
    return QWidget::event(event);
}

// Brings the caster in line with the flag and the parent, and may be called at any time. Without a
// flag or parent there is no caster; with the same parent the present one stays; a new parent gets
// a new one. A surface built with a shadow but no parent thus gets its caster on the later
// ParentChange.
void GlassSurfaceWidget::syncShadowCaster()
{
    const bool wanted = m_shadow && parentWidget();
    if (!wanted) {
        if (m_caster)
            m_caster->deleteLater();
        m_caster = nullptr;
        return;
    }
    if (m_caster && m_casterParent == parentWidget())
        return;
    m_casterParent = parentWidget();
    if (m_caster)
        m_caster->deleteLater();
    // The callbacks read the surface when called, so a new shape or tint needs no new caster.
    m_caster = new GlassShadowCaster(
        this, [this] { return currentLook().shadow; }, [this] { return m_shape; });
}
