/*
 * Drives interface motion from spring values that report each step through a signal. A box
 * multiplies its content's natural height, plus a temporary offset, by a fraction from 0 to 1, and
 * each step asks the parent layout for a new height. Layout requests from the content lead back to
 * the same calculation. The cross-fade instead paints a stored picture at falling opacity and
 * deletes itself at the end.
 */
#include "UI/Glass/GlassMotionHelpers.h"

#include "UI/Glass/GlassEnvironment.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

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

GlassSpringBox::GlassSpringBox(SpringParameters spring, QWidget *parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
    , m_fraction(new GlassSpring(this, 1, spring))
    , m_offset(new GlassSpring(this, 0, spring))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Layout requests sent to the content itself are seen only through this filter; event()
    // handles those sent to the box.
    m_content->installEventFilter(this);
    const auto step = [this] {
        updateGeometry();
        if (m_gone && m_fraction->value() <= 0 && !m_fraction->isMoving()) {
            m_left = true;
            // The callback is taken out of m_gone before it runs, so later steps cannot run it
            // twice. m_left is set first to keep isLeaving() true once m_gone is empty.
            std::exchange(m_gone, {})();
        }
    };
    connect(m_fraction, &GlassSpring::changed, this, step);
    connect(m_offset, &GlassSpring::changed, this, step);
}

int GlassSpringBox::naturalHeight(int width) const
{
    const int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                      : m_content->sizeHint().height();
    return std::max({height, m_content->minimumSizeHint().height(), m_content->minimumHeight()});
}

int GlassSpringBox::shownHeight(int width) const
{
    const double height = m_fraction->value() * (naturalHeight(width) + m_offset->value());
    // The small subtraction stops rounding noise from adding a pixel: 40.0000001 gives 40, while
    // 40.2 still gives 41. A spring that swings below zero is held at 0.
    return std::max(0, int(std::ceil(height - 1e-6)));
}

bool GlassSpringBox::isMoving() const
{
    return m_fraction->isMoving() || m_offset->isMoving();
}

QSize GlassSpringBox::sizeHint() const
{
    const int width = m_content->sizeHint().width();
    // Before the box has a width, the content's preferred width stands in for measuring the
    // height.
    return {width, shownHeight(this->width() > 0 ? this->width() : width)};
}

QSize GlassSpringBox::minimumSizeHint() const
{
    return {m_content->minimumSizeHint().width(), sizeHint().height()};
}

void GlassSpringBox::springNextChange()
{
    if (m_springNext)
        return;
    m_springNext = true;
    // Once this round of events is done, whether or not the change asks
    // for a new layout; a later change jumps again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A layout request may already have used up the flag, in which case nothing is left to
            // do.
            if (m_springNext)
                contentChanged();
        },
        Qt::QueuedConnection);
}

void GlassSpringBox::appear()
{
    m_fraction->jumpTo(0);
    // This springs only while the box is visible and motion is allowed; otherwise it jumps
    // straight to 1.
    m_fraction->setTarget(1);
}

void GlassSpringBox::disappear(std::function<void()> gone)
{
    if (isLeaving())
        return;
    m_content->setEnabled(false);
    m_gone = std::move(gone);
    m_fraction->setTarget(0);
    // A spring already at rest at 0 sends nothing.
    if (m_gone && m_fraction->value() <= 0 && !m_fraction->isMoving()) {
        m_left = true;
        std::exchange(m_gone, {})();
    }
}

bool GlassSpringBox::event(QEvent *event)
{
    // The content's hints changed (its layout asks its parent).
    if (event->type() == QEvent::LayoutRequest)
        contentChanged();
    return QWidget::event(event);
}

bool GlassSpringBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        contentChanged();
    return QWidget::eventFilter(watched, event);
}

void GlassSpringBox::contentChanged()
{
    // The flag is cleared even when the fraction is 0, which also guards the division below.
    if (std::exchange(m_springNext, false) && m_fraction->value() > 0) {
        // From the height on screen now to the new one.
        const double shown = height() / m_fraction->value();
        // The offset makes up the difference between old and new heights. With the fraction at 1,
        // a box 40 high whose content now needs 64 starts at -24, so it still shows 40 and then
        // grows to 64 as the offset returns to 0.
        const double start = shown - naturalHeight(width());
        if (std::abs(start) >= 0.5) {
            m_offset->jumpTo(start);
            m_offset->setTarget(0);
        }
    }
    placeContent();
    updateGeometry();
}

void GlassSpringBox::resizeEvent(QResizeEvent *)
{
    placeContent();
}

void GlassSpringBox::placeContent()
{
    m_content->setGeometry(0, 0, width(), naturalHeight(width()));
}

GlassCrossFade *GlassCrossFade::begin(QWidget *host, double seconds)
{
    if (!host)
        return nullptr;
    // The running fade goes first: the new picture is of the host alone.
    delete host->findChild<GlassCrossFade *>(QString(), Qt::FindDirectChildrenOnly);
    // Written as a negated comparison, the last test also turns away a NaN duration.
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
        // Deletion is deferred because this runs inside a signal from m_opacity, a member that
        // would be destroyed along with the widget.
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
