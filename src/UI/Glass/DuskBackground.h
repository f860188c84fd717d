#pragma once

#include "App/Settings/WindowBackgroundStyle.h"
#include "UI/Glass/BackdropPainting.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Glass/WindowBackdropRole.h"

#include <QPointer>
#include <QWidget>

#include <optional>

// The one backdrop the style, tone, role and accessibility wishes select.
struct BackdropChoice
{
    enum class Kind { solidNight, aurora, duskPhoto, grainient };

    Kind kind = Kind::grainient;
    double scrim = 0;
    // The gradient's palette (grainient only).
    std::optional<GlassTokens::Grainient::Palette> palette;

    bool operator==(const BackdropChoice &) const = default;

    static BackdropChoice choose(std::optional<WindowBackgroundStyle> style, WindowTone tone,
                                 WindowBackdropRole role, bool reduceTransparency);
    // The scrim before clamping: (backgroundDim - 10) / 100 plus the base.
    static double baseScrim(WindowBackgroundStyle style, WindowBackdropRole role);
};

// Draws the selected backdrop behind a window's content and switches it
// when the environment changes. Hidden from assistive technologies.
class DuskBackground : public QWidget, public BackdropPainting
{
    Q_OBJECT

public:
    DuskBackground(WindowBackdropRole role, bool vignette, QWidget *parent = nullptr);

    BackdropChoice choice() const { return m_choice; }
    QWidget *backdrop() const { return m_backdrop; }
    // Re-reads the environment (also done on every environment change).
    void refresh();
    // The solid night (the other backdrops are children that paint themselves).
    void paintBackdrop(QPainter &painter) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild();

    WindowBackdropRole m_role;
    bool m_vignette;
    BackdropChoice m_choice;
    bool m_built = false;
    QPointer<QWidget> m_backdrop;
};
