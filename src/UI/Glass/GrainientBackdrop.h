#pragma once

#include "UI/Glass/BackdropPainting.h"
#include "UI/Glass/GlassTokens.h"

#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>

class BackdropActivity;
class QOpenGLShaderProgram;

// The 144-byte constant block handed to the gradient shader every frame.
struct GrainientUniforms
{
    std::array<float, 36> values{};

    // The block as the shader reads it (little endian).
    std::array<std::byte, 144> bytes() const;
    bool operator==(const GrainientUniforms &) const = default;
};

// The animation clock of one gradient backdrop: advances only on frames
// drawn while animating, by at most 0.1 s per frame, from 12 s.
struct GrainientClock
{
    double elapsed = 12.0;
    std::optional<double> lastFrame;

    void frame(double now, bool animating);
};

namespace GrainientRenderer {

GrainientUniforms uniforms(const GlassTokens::Grainient::Palette &palette, const QSizeF &size,
                           float time);
// Pixels drawn for a view of `points`: at most 1.5 pixels per point (1.5
// when the view is in no window), rounded, at least 1 by 1.
QSize drawableSize(const QSizeF &points, std::optional<double> backingScale);
// Whether a GL context with the gradient shader can be made here; decided
// once per process and logged once when it cannot.
bool isAvailable();
// Compiles and links the gradient program for the current context.
bool buildProgramForView(QOpenGLShaderProgram &program, bool gles);

} // namespace GrainientRenderer

// The still three-colour diagonal gradient shown where no GL exists.
class GrainientFallback : public QWidget, public BackdropPainting
{
    Q_OBJECT

public:
    explicit GrainientFallback(const GlassTokens::Grainient::Palette &palette,
                               QWidget *parent = nullptr);
    void setPalette(const GlassTokens::Grainient::Palette &palette);
    void paintBackdrop(QPainter &painter) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GlassTokens::Grainient::Palette m_palette;
};

class GrainientGLView;

// The animated grainy gradient of the velmora styles, with a flat black
// scrim on top; the still gradient when GL is unavailable. It draws a frame
// every BackdropMotion::driftInterval while its activity animates, and the
// frozen picture otherwise.
class GrainientBackdrop : public QWidget
{
    Q_OBJECT

public:
    GrainientBackdrop(const GlassTokens::Grainient::Palette &palette, double scrim,
                      QWidget *parent = nullptr);
    ~GrainientBackdrop() override;

    const GlassTokens::Grainient::Palette &palette() const { return m_palette; }
    void setPalette(const GlassTokens::Grainient::Palette &palette);
    double scrim() const { return m_scrim; }
    void setScrim(double scrim);
    bool isLive() const { return m_live != nullptr; }
    // How often the live view draws; none while it draws still or is not live.
    std::optional<std::chrono::milliseconds> frameInterval() const;
    BackdropActivity *activity() const { return m_activity; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    GlassTokens::Grainient::Palette m_palette;
    double m_scrim;
    BackdropActivity *m_activity;
    GrainientGLView *m_live = nullptr;
    GrainientFallback *m_still = nullptr;
    QWidget *m_scrimLayer;
};
