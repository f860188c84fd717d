#pragma once

#include "UI/Glass/GlassShape.h"
#include "UI/Glass/GlassTokens.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

class SpringValue;
class GlassShadowCaster;

// The kit's push-button look: what a caller chooses per button.
struct GlassButtonStyle
{
    enum class Kind { neutral, destructive, accent };
    enum class Size { large, small };
    enum class Shape { roundedRectangle, capsule };

    Kind kind = Kind::neutral;
    Size size = Size::large;
    Shape shape = Shape::roundedRectangle;
    bool fillsWidth = false;

    bool operator==(const GlassButtonStyle &) const = default;

    // The small capsule of a row's action.
    static GlassButtonStyle smallCapsule(Kind kind)
    {
        return {kind, Size::small, Shape::capsule, false};
    }

    struct Metrics
    {
        double height;
        double horizontalPadding;
        double cornerRadius;
    };
    static Metrics metrics(Size size);

    struct State
    {
        bool pressed = false;
        bool hovered = false;
        bool enabled = true;
        bool reduceTransparency = false;
    };

    // The body: a vertical gradient (top and bottom equal for a flat fill),
    // the glow (coloured kinds only) and the saturation.
    struct Body
    {
        QColor top;
        QColor bottom;
        std::optional<QColor> glow;
        double saturation = 1;
        bool operator==(const Body &) const = default;
    };
    static double boost(const State &state);
    Body body(const State &state) const;
    RimGradient rim() const;
    GlassShape outline() const;
    QColor labelColor(bool enabled) const { return whiteAt(enabled ? 0.97 : 0.45); }
};

// A push button drawn in a GlassButtonStyle: a text with an optional
// leading symbol.
class GlassButton : public QAbstractButton
{
    Q_OBJECT

public:
    GlassButton(const QString &title, GlassButtonStyle style, QWidget *parent = nullptr);
    GlassButton(const QString &title, const QString &systemImage, GlassButtonStyle style,
                QWidget *parent = nullptr);

    GlassButtonStyle style() const { return m_style; }
    QString systemImage() const { return m_systemImage; }
    void setSystemImage(const QString &systemImage);
    // The symbol in its own colour (the label's while disabled); none: the label's.
    void setSymbolColor(std::optional<QColor> color);
    std::optional<QColor> symbolColor() const { return m_symbolColor; }
    // The symbol's size and its gap to the title (14 and 10 by default).
    void setSymbolMetrics(double size, double gap);
    double symbolSize() const { return m_symbolSize; }
    double symbolGap() const { return m_symbolGap; }
    bool isHovered() const { return m_hovered; }
    double pressScale() const;
    GlassButtonStyle::State currentState() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void pressedChanged();

    GlassButtonStyle m_style;
    QString m_systemImage;
    std::optional<QColor> m_symbolColor;
    double m_symbolSize = 14;
    double m_symbolGap = 10;
    bool m_hovered = false;
    SpringValue *m_scale;
    GlassShadowCaster *m_glow = nullptr;
};
