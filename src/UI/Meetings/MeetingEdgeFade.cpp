/*
 * Masks a widget's painting with a vertical gradient that is transparent at both ends and opaque
 * between. The object is a child of the region it fades and filters that region's events, so a
 * resize recomputes the mask.
 */
#include "UI/Meetings/MeetingEdgeFade.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QWidget>

MeetingEdgeFade::MeetingEdgeFade(QWidget *region)
    : QObject(region)
    , m_region(region)
{
    region->installEventFilter(this);
    refresh();
}

MeetingEdgeFade *MeetingEdgeFade::apply(QWidget *region)
{
    return new MeetingEdgeFade(region);
}

bool MeetingEdgeFade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_region && event->type() == QEvent::Resize)
        refresh();
    return QObject::eventFilter(watched, event);
}

void MeetingEdgeFade::refresh()
{
    const double height = std::max(1, m_region->height());
    // Below 28 px the two fades would nearly meet, so the effect is removed, which also deletes
    // it; a later resize makes a new one.
    if (height < top + bottom + 2) {
        m_region->setGraphicsEffect(nullptr);
        return;
    }
    QLinearGradient mask(0, 0, 0, height);
    mask.setColorAt(0, Qt::transparent);
    mask.setColorAt(top / height, Qt::black);
    mask.setColorAt(1 - bottom / height, Qt::black);
    mask.setColorAt(1, Qt::transparent);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_region->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_region);
        effect->setOpacity(1);
        m_region->setGraphicsEffect(effect);
    }
    effect->setOpacityMask(mask);
}
