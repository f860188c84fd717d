/*
 * Supplies what the animated backdrops share: scrim and vignette drawing, an easing curve and a
 * watcher for the conditions that animation depends on. BackdropActivity filters the events of its
 * view and of the view's window, and forwards environment changes as its own signal. The signal
 * carries no state: a listener asks the getters again, and they read the live widgets and
 * environment unless an override is set.
 */
#include "UI/Glass/BackdropSupport.h"

#include "UI/Glass/BackdropMotion.h"
#include "UI/Glass/GlassEnvironment.h"

#include <QEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace BackdropSupport {

Vignette vignette(const QSizeF &size, double opacity)
{
    // A 1200 x 800 area gives radii 280 and 960. Its corners lie about 721 from the centre, so
    // they reach roughly 65% of `opacity`; half a diagonal is never more than 0.71 of the longer
    // side, so full opacity falls outside the area.
    return {std::min(size.width(), size.height()) * 0.35,
            std::max(size.width(), size.height()) * 0.8, opacity};
}

void paintScrim(QPainter &painter, const QRectF &rect, const QList<ScrimStop> &stops,
                const QColor &color)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    for (const ScrimStop &stop : stops) {
        QColor c = color;
        // Replaces the alpha the colour came with; only its red, green and blue count.
        c.setAlphaF(float(std::clamp(stop.opacity, 0.0, 1.0)));
        gradient.setColorAt(stop.location, c);
    }
    painter.fillRect(rect, gradient);
}

void paintVignette(QPainter &painter, const QRectF &rect, const Vignette &v)
{
    // Also keeps an empty area, whose end radius is 0, from dividing by zero below.
    if (v.endRadius <= 0 || v.opacity <= 0)
        return;
    QRadialGradient gradient(rect.center(), v.endRadius);
    gradient.setColorAt(std::clamp(v.startRadius / v.endRadius, 0.0, 1.0), Qt::transparent);
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, float(std::clamp(v.opacity, 0.0, 1.0))));
    gradient.setSpread(QGradient::PadSpread);
    painter.fillRect(rect, gradient);
}

double easeInOut(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Solve x(s) = t for the bezier's parameter, then return y(s).
    auto bezier = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // Newton's method from s = t, a close first guess as the curve's x stays near the diagonal.
    // The slope lies between 0.87 and 1.26, so eight steps are ample. For t = 0.5 the guess is
    // already exact and the result is 0.5.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double x = bezier(0.42, 0.58, s) - t;
        const double u = 1 - s;
        const double dx = 3 * u * u * 0.42 + 6 * u * s * (0.58 - 0.42) + 3 * s * s * (1 - 0.58);
        if (std::abs(dx) < 1e-9)
            break;
        s = std::clamp(s - x / dx, 0.0, 1.0);
    }
    return bezier(0.0, 1.0, s);
}

} // namespace BackdropSupport

BackdropActivity::BackdropActivity(QWidget *view)
    : QObject(view)
    , m_view(view)
{
    view->installEventFilter(this);
    attach();
}

void BackdropActivity::attach()
{
    QWidget *window = m_view->window();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // A view that is its own window is already filtered by the constructor.
    if (m_window && m_window != m_view)
        m_window->installEventFilter(this);
    connect(&GlassEnvironment::of(m_view), &GlassEnvironment::changed, this,
            &BackdropActivity::changed, Qt::UniqueConnection);
}

bool BackdropActivity::isKey() const
{
    if (m_keyOverride)
        return *m_keyOverride;
    return m_window && m_window->isActiveWindow();
}

bool BackdropActivity::isOnScreen() const
{
    if (!m_view->isVisible() || !m_window)
        return false;
    if (m_window->isMinimized())
        return false;
    const QWindow *handle = m_window->windowHandle();
    // A window without a native handle yet is judged by the widget's state alone.
    return !handle || handle->visibility() != QWindow::Hidden;
}

bool BackdropActivity::reduceMotion() const
{
    return GlassEnvironment::of(m_view).reduceMotion();
}

bool BackdropActivity::rendersInSoftware() const
{
    return m_softwareOverride.value_or(BackdropMotion::rendersInSoftware());
}

void BackdropActivity::overrideKey(std::optional<bool> key)
{
    m_keyOverride = key;
    Q_EMIT changed();
}

void BackdropActivity::overrideSoftwareRenderer(std::optional<bool> software)
{
    m_softwareOverride = software;
    Q_EMIT changed();
}

bool BackdropActivity::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        if (watched == m_view)
            attach();
        Q_EMIT changed();
        break;
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowStateChange:
        Q_EMIT changed();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
