#pragma once

#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassSurface.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

// Blurs the alpha of `image` (Format_Alpha8) in place with a Gaussian of
// `sigma` pixels (three box passes).
void blurAlpha(QImage &image, double sigma);

struct GlassShadowImage
{
    QImage image;
    // Where the image's top-left corner goes, relative to the shape's.
    QPointF offset;
};

// The shadow of a shape of `size`, blurred whole (the slow way, which the
// cache saves for small shapes).
GlassShadowImage blurShadow(const QSizeF &size, const GlassShape &shape,
                            const GlassShadowSpec &shadow);

// Shadows are blurred once per size, shape and shadow and then reused. A
// large one is put together from a small one's corners, stretching the band
// between them where the shadow no longer changes along the edge: a page of
// cards in new sizes costs no blur per card.
class GlassShadowCache
{
public:
    static GlassShadowCache &shared();

    GlassShadowImage image(const QSizeF &size, const GlassShape &shape,
                           const GlassShadowSpec &shadow);
    // The same with the shape's own area cleared: the part that shows
    // around a translucent surface, drawn without a clip.
    GlassShadowImage outside(const QSizeF &size, const GlassShape &shape,
                             const GlassShadowSpec &shadow);
    // How many shadows were blurred.
    // Paints `outside` for a shape in `rect`, leaving out the cleared middle
    // of a large one rather than blending it pixel by pixel.
    void paintOutside(QPainter &painter, const QRectF &rect, const GlassShape &shape,
                      const GlassShadowSpec &shadow);
    int renders() const { return m_renders; }

private:
    // From the cache, or made and kept there.
    GlassShadowImage kept(const QSizeF &size, const GlassShape &shape,
                          const GlassShadowSpec &shadow, bool cleared);
    GlassShadowImage made(const QSizeF &size, const GlassShape &shape,
                          const GlassShadowSpec &shadow, bool cleared);

    QCache<QString, GlassShadowImage> m_cache{64};
    int m_renders = 0;
};

// Paints a widget's shadow (or glow) outside the widget's own bounds and
// outside any layout: a transparent widget placed in the nearest ancestor
// that has room for the shadow (or paints glass itself), stacked just below
// the branch that holds the widget.
class GlassShadowCaster : public QWidget
{
public:
    using SpecSource = std::function<GlassShadowSpec()>;
    using ShapeSource = std::function<GlassShape()>;

    GlassShadowCaster(QWidget *target, SpecSource shadowSpec, ShapeSource shape);

    // The widget whose shadow this is.
    QWidget *target() const { return m_surface; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    // Whether this is the widget right below `above` among its siblings.
    bool isRightUnder(const QWidget *above) const;
    QRectF margins() const;
    QWidget *chooseHost() const;
    void watchPath(QWidget *host);

    QList<QPointer<QWidget>> m_watched;
    QPointer<QWidget> m_branch;
    bool m_pathChanged = false;

    QPointer<QWidget> m_surface;
    SpecSource m_shadowSpec;
    ShapeSource m_shape;
};
