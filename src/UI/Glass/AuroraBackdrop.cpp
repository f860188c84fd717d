/*
 * Paints a slowly moving sky by composing a few images at half size and laying a scrim, and if
 * asked a vignette, over them. Every layer's opacity, offset and scale is a pure function of one
 * animation clock, so the frame timer only asks for repaints and a late tick does not slow the
 * motion. sync alone moves the view between still, running and paused and keeps the clock in step,
 * while paintBackdrop just reads the state and the time.
 */
#include "UI/Glass/AuroraBackdrop.h"

#include "UI/Glass/AuroraFrames.h"
#include "UI/Glass/GlassTokens.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {
// In seconds; the drift and breathing periods are multiples of it.
constexpr double cycle = 30.0;

// Layer 0 is the opaque base. Layer 1 peaks at 9.9 s and is gone by 19.8 s, where layer 2 peaks
// before fading out at 30 s. Both start and end at 0, so the wrap shows no jump.
double fadeOpacity(int index, double seconds)
{
    if (index == 0)
        return 1;
    const double p = index == 1 ? 1 : 0;
    const double q = index == 1 ? 0 : 1;
    const double values[4] = {0, p, q, 0};
    const double keys[4] = {0, 0.33, 0.66, 1};
    const double u = std::fmod(seconds, cycle) / cycle;
    for (int k = 0; k < 3; ++k) {
        if (u <= keys[k + 1]) {
            const double local = (u - keys[k]) / (keys[k + 1] - keys[k]);
            const double e = BackdropSupport::easeInOut(local);
            return values[k] + (values[k + 1] - values[k]) * e;
        }
    }
    return 0;
}
} // namespace

// Only the top stop is capped: a scrim of 0.5 gives 0.8 (not 0.9), 0.5, 0.3 and 0.55 from top to
// bottom.
QList<ScrimStop> AuroraBackdrop::scrimStops(double s)
{
    return {{0.0, std::min(s * 1.8, 0.8)}, {0.22, s}, {0.6, s * 0.6}, {1.0, s * 1.1}};
}

AuroraBackdrop::LayerState AuroraBackdrop::layerState(int index, double seconds)
{
    // The index stretches each period, so the layers do not move in step: drifts take 39, 50.1 and
    // 61.2 s for layers 0, 1 and 2.
    const double a = index;
    LayerState state;
    state.opacity = fadeOpacity(index, seconds);
    // The drift traces its ellipse once per cycle.
    const double driftCycle = (1.3 + 0.37 * a) * cycle;
    const double theta =
        2.1 * a + 2 * std::numbers::pi * std::fmod(seconds, driftCycle) / driftCycle;
    state.offset = QPointF((30 + 10 * a) * std::cos(theta), (18 + 6 * a) * std::sin(theta));
    // Breathing goes up and back down, easing at both ends.
    const double half = (0.7 + 0.23 * a) * cycle;
    const double u = std::fmod(seconds, 2 * half);
    // A triangle from 0 to 1 and back; layer 0 rises for 21 s to a scale of 1.06 and falls for
    // another 21 s.
    const double rise = u < half ? u / half : 1 - (u - half) / half;
    state.scale = 1.0 + (0.06 + 0.02 * a) * BackdropSupport::easeInOut(rise);
    return state;
}

// The margin hides the drift: an 800 x 600 view grows by 40 on each side, more than layer 0's 30
// sideways.
QRectF AuroraBackdrop::layerRect(const QSizeF &size)
{
    const double grow = 0.05 * std::max(size.width(), size.height());
    return QRectF(QPointF(0, 0), size).adjusted(-grow, -grow, grow, grow);
}

AuroraBackdrop::AuroraBackdrop(double scrim, bool vignette, QWidget *parent)
    : AuroraBackdrop(scrim, vignette, AuroraFrames::shared(), parent)
{}

AuroraBackdrop::AuroraBackdrop(double scrim, bool vignette, const AuroraFrames &frames,
                               QWidget *parent)
    : QWidget(parent)
    , m_scrim(scrim)
    , m_vignette(vignette)
    , m_images(frames.images())
    , m_activity(new BackdropActivity(this))
{
    // Qt no longer clears the background, so paintBackdrop has to cover the whole rectangle, which
    // the scaled sky image does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The sky moves slowly; 30 frames a second are plenty and half the cost.
    m_frames.setInterval(33);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(m_activity, &BackdropActivity::changed, this, &AuroraBackdrop::sync);
    sync();
}

void AuroraBackdrop::setScrim(double scrim)
{
    m_scrim = scrim;
    update();
}

double AuroraBackdrop::animationTime() const
{
    if (m_state == State::running)
        return m_frozen + double(m_running.nsecsElapsed()) / 1e9;
    return m_frozen;
}

void AuroraBackdrop::sync()
{
    const bool still = m_activity->drawsStill();
    const bool animating = m_activity->isAnimating() && isVisible();
    State next = still ? State::still : (animating ? State::running : State::paused);
    // Has to come before m_state changes, because animationTime adds the current run only while
    // the state is running. A pause after 12 s thus resumes at 12 s.
    if (m_state == State::running && next != State::running)
        m_frozen = animationTime();
    if (!m_applied || (next == State::still) != (m_state == State::still)) {
        // Entering or leaving stillness starts the animations afresh.
        m_frozen = 0;
        m_applied = true;
    }
    // Restarted only on entering the running state; doing so on a repeated sync would drop the
    // time since the last start, which m_frozen does not hold yet.
    if (next == State::running && m_state != State::running)
        m_running.start();
    m_state = next;
    if (m_state == State::running && !m_images.isEmpty())
        m_frames.start();
    else
        m_frames.stop();
    update();
}

void AuroraBackdrop::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackdrop(painter);
}

void AuroraBackdrop::paintBackdrop(QPainter &painter)
{
    const QRectF bounds = rect();
    // The sky is soft: its layers are composed at half resolution and scaled
    // up once, which costs about half of composing them at full size.
    const QSize half((width() + 1) / 2, (height() + 1) / 2);
    if (m_sky.size() != half)
        m_sky = QImage(half, QImage::Format_RGB32);
    m_sky.fill(GlassColor::night);
    {
        QPainter sky(&m_sky);
        sky.setRenderHint(QPainter::SmoothPixmapTransform);
        // Lets the layers be drawn in widget coordinates on the smaller image. The lower bound of
        // 1 avoids dividing by zero in an empty view.
        sky.scale(double(half.width()) / std::max(1.0, bounds.width()),
                  double(half.height()) / std::max(1.0, bounds.height()));
        const double t = animationTime();
        const QRectF frame = layerRect(bounds.size());
        for (qsizetype i = 0; i < m_images.size(); ++i) {
            const LayerState layer = m_state == State::still
                                         ? LayerState{i == 0 ? 1.0 : 0.0, {}, 1.0}
                                         : layerState(int(i), t);
            if (layer.opacity < 0.002)
                continue;
            sky.save();
            sky.setOpacity(layer.opacity);
            // Moves the origin to the layer's centre and back, so that breathing scales about the
            // centre and not the corner.
            sky.translate(frame.center() + layer.offset);
            sky.scale(layer.scale, layer.scale);
            sky.translate(-frame.center());
            sky.drawImage(frame, m_images[i]);
            sky.restore();
        }
    }
    // The inner painter has ended with its block, so m_sky is finished before it is drawn from.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(bounds, m_sky);
    BackdropSupport::paintScrim(painter, bounds, scrimStops(m_scrim), Qt::black);
    if (m_vignette)
        BackdropSupport::paintVignette(
            painter, bounds, BackdropSupport::vignette(bounds.size(), vignetteOpacity(m_scrim)));
}

AuroraBackdrop::~AuroraBackdrop()
{
    // Hiding during destruction must not reach this half-destroyed view.
    m_activity->disconnect(this);
}
