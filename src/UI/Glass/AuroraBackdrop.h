#pragma once

#include "UI/Glass/BackdropPainting.h"
#include "UI/Glass/BackdropSupport.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

class AuroraFrames;

// The aurora sky: three still frames cross-fading, drifting and breathing,
// under a scrim and an optional vignette. Paused while the window is not
// active, still (the first frame) with reduce motion or a software renderer.
class AuroraBackdrop : public QWidget, public BackdropPainting
{
    Q_OBJECT

public:
    enum class State { still, running, paused };

    struct LayerState
    {
        double opacity = 0;
        QPointF offset;
        double scale = 1;
    };

    static QList<ScrimStop> scrimStops(double scrim);
    static double vignetteOpacity(double scrim) { return scrim * 0.9; }
    // Layer `index` at `seconds` of animation time.
    static LayerState layerState(int index, double seconds);
    // The layers' frames: the view grown by 5 % of its longer side.
    static QRectF layerRect(const QSizeF &size);

    AuroraBackdrop(double scrim, bool vignette, QWidget *parent = nullptr);
    ~AuroraBackdrop() override;
    AuroraBackdrop(double scrim, bool vignette, const AuroraFrames &frames,
                   QWidget *parent = nullptr);

    double scrim() const { return m_scrim; }
    void setScrim(double scrim);
    State state() const { return m_state; }
    double animationTime() const;
    BackdropActivity *activity() const { return m_activity; }
    void paintBackdrop(QPainter &painter) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    double m_scrim;
    bool m_vignette;
    QList<QImage> m_images;
    QImage m_sky;
    BackdropActivity *m_activity;
    State m_state = State::still;
    bool m_applied = false;
    double m_frozen = 0;
    QElapsedTimer m_running;
    QTimer m_frames;
};
