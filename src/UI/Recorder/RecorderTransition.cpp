#include "UI/Recorder/RecorderTransition.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

bool RecorderPose::isAtRest() const
{
    return opacity >= 0.999 && std::abs(scale - 1) < 0.0001;
}

RecorderTransitionEffect::RecorderTransitionEffect(QPointF anchor, QObject *parent)
    : QGraphicsEffect(parent)
    , m_anchor(anchor)
{
    setEnabled(false);
}

void RecorderTransitionEffect::setPose(const RecorderPose &pose)
{
    if (pose == m_pose)
        return;
    m_pose = pose;
    setEnabled(!pose.isAtRest());
    update();
}

QRectF RecorderTransitionEffect::boundingRectFor(const QRectF &rect) const
{
    // A spring may carry the scale a little past 1.
    return rect.adjusted(-4, -4, 4, 4);
}

void RecorderTransitionEffect::draw(QPainter *painter)
{
    if (m_pose.isGone())
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * std::clamp(m_pose.opacity, 0.0, 1.0));
    painter->translate(m_anchor);
    painter->scale(m_pose.scale, m_pose.scale);
    painter->translate(-m_anchor);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
