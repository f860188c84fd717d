#include "UI/Main/MainColumn.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>

MainColumnFrame::MainColumnFrame(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(sidePadding, 0, sidePadding, 0);
    row->setSpacing(0);
    content->setParent(this);
    content->setMaximumWidth(maximumColumnWidth);
    row->addStretch(0);
    row->addWidget(content, 1);
    row->addStretch(0);
}

namespace {

class EdgeFade : public QObject
{
public:
    explicit EdgeFade(QWidget *viewport)
        : QObject(viewport)
        , m_effect(new QGraphicsOpacityEffect)
    {
        viewport->setGraphicsEffect(m_effect);
        viewport->installEventFilter(this);
        refresh(viewport->height());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            refresh(static_cast<QWidget *>(watched)->height());
        return false;
    }

private:
    void refresh(int height)
    {
        if (height <= 0)
            return;
        QLinearGradient mask(0, 0, 0, height);
        const double top = std::min(0.5, 14.0 / height);
        const double bottom = std::max(0.5, 1.0 - 24.0 / height);
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(top, Qt::black);
        mask.setColorAt(bottom, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        m_effect->setOpacity(1);
        m_effect->setOpacityMask(mask);
    }

    QGraphicsOpacityEffect *m_effect;
};

} // namespace

void applyMainEdgeFade(QAbstractScrollArea *area)
{
    new EdgeFade(area->viewport());
}
