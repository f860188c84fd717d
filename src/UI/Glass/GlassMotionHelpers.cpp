#include "UI/Glass/GlassMotionHelpers.h"

#include "UI/Glass/GlassEnvironment.h"

#include <QPainter>

bool glassAnimates(const QWidget *widget)
{
    return !GlassEnvironment::of(widget).reduceMotion();
}

GlassSpring::GlassSpring(QWidget *view, double initial, SpringParameters spring)
    : QObject(view)
    , m_view(view)
    , m_value(initial, spring)
{
    connect(&m_value, &SpringValue::changed, this, &GlassSpring::changed);
}

void GlassSpring::setTarget(double target)
{
    // A view not on screen has nothing to show moving.
    m_value.setTarget(target, m_view && m_view->isVisible() && glassAnimates(m_view));
}

void GlassSpring::jumpTo(double target)
{
    m_value.setTarget(target, false);
}

GlassCrossFade *GlassCrossFade::begin(QWidget *host, double seconds)
{
    if (!host)
        return nullptr;
    // The running fade goes first: the new picture is of the host alone.
    delete host->findChild<GlassCrossFade *>(QString(), Qt::FindDirectChildrenOnly);
    if (!glassAnimates(host) || !host->isVisible() || host->size().isEmpty() || !(seconds > 0))
        return nullptr;
    return new GlassCrossFade(host, host->grab(), seconds);
}

GlassCrossFade::GlassCrossFade(QWidget *host, QPixmap picture, double seconds)
    : QWidget(host)
    , m_picture(std::move(picture))
    , m_opacity(1)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    connect(&m_opacity, &SpringValue::changed, this, [this](double value) {
        update();
        if (value <= 0 && !m_opacity.isMoving())
            deleteLater();
    });
    m_opacity.animateTo(0, GlassMotion::timed(seconds, GlassCurve::easeInOut));
    raise();
    show();
}

void GlassCrossFade::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity.value());
    painter.drawPixmap(QPointF(0, 0), m_picture);
}
