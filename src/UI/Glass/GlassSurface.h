#pragma once

#include "App/Settings/WindowBackgroundStyle.h"
#include "UI/Glass/BackdropPainting.h"
#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassTokens.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

enum class GlassSurfaceKind { panel, clear, card, raised, control, track };

// One fill of a glass background, back to front. `material` stands for the
// translucent frosted base; Linux has no live blur behind a window, so it is
// painted as a dark translucent film (see the README).
struct GlassLayer
{
    enum class Type { material, fill };
    Type type = Type::fill;
    QColor color;

    bool operator==(const GlassLayer &) const = default;
};

struct GlassShadowSpec
{
    QColor color;
    double radius = 30;
    double offsetY = 14;

    bool isVisible() const { return color.alpha() > 0; }
    bool operator==(const GlassShadowSpec &) const = default;
};

// Everything a glass surface draws, decided before any painting.
struct GlassLook
{
    QList<GlassLayer> layers;
    RimGradient rim;
    GlassShadowSpec shadow;

    bool operator==(const GlassLook &) const = default;
};

struct GlassSurfaceInputs
{
    GlassSurfaceKind kind = GlassSurfaceKind::panel;
    std::optional<QColor> tint;
    bool shadow = false;
    bool reduceTransparency = false;
    WindowTone tone;
};

namespace GlassSurface {

// The colour of the frosted base where no live blur exists.
QColor materialColor();

GlassLook look(const GlassSurfaceInputs &inputs);

// Paints the background layers (without shadow) and the rim.
void paintBackground(QPainter &painter, const QRectF &rect, const GlassShape &shape,
                     const GlassLook &look);
void paintRim(QPainter &painter, const QRectF &rect, const GlassShape &shape,
              const RimGradient &rim, double lineWidth = 1.0);
// The drop shadow of a shape in `rect`, drawn around it (never inside it,
// so translucent glass is not darkened by its own shadow).
void paintShadow(QPainter &painter, const QRectF &rect, const GlassShape &shape,
                 const GlassShadowSpec &shadow);

// Runs `paint` so that its result is blended as one group at `opacity`
// (overlapping parts do not add up), as a disabled control is drawn.
void paintWithOpacity(QPainter &painter, const QSize &size, double opacity,
                      const std::function<void(QPainter &)> &paint);

} // namespace GlassSurface

class GlassShadowCaster;
class GlassRimOverlay;

// A widget standing on glass: paints the chosen kind behind its children,
// casts its shadow onto its parent and strokes its rim above its children,
// letting the pointer through.
class GlassSurfaceWidget : public QWidget, public BackdropPainting
{
    Q_OBJECT

public:
    explicit GlassSurfaceWidget(GlassSurfaceKind kind, GlassShape shape,
                                std::optional<QColor> tint = std::nullopt, bool shadow = false,
                                QWidget *parent = nullptr);
    ~GlassSurfaceWidget() override;

    GlassSurfaceKind kind() const { return m_kind; }
    void setKind(GlassSurfaceKind kind);
    const GlassShape &shape() const { return m_shape; }
    void setShape(GlassShape shape);
    std::optional<QColor> tint() const { return m_tint; }
    void setTint(std::optional<QColor> tint);
    bool hasShadow() const { return m_shadow; }
    void setShadow(bool shadow);

    // The look as the environment resolves it now.
    GlassLook currentLook() const;
    // The surface behind the children (without its rim and shadow).
    void paintBackdrop(QPainter &painter) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class GlassRimOverlay;
    friend class GlassShadowCaster;
    void refresh();
    void syncShadowCaster();

    GlassSurfaceKind m_kind;
    GlassShape m_shape;
    std::optional<QColor> m_tint;
    bool m_shadow;
    GlassRimOverlay *m_rim = nullptr;
    QPointer<GlassShadowCaster> m_caster;
    QPointer<QWidget> m_casterParent;
};
