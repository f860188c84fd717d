#include "UI/Main/PageLayout.h"

#include <QVBoxLayout>

namespace PageLayout {

QWidget *inset(QWidget *child, int left, int right, int bottom)
{
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(left, 0, right, bottom);
    column->addWidget(child);
    return frame;
}

void retire(QLayout *layout, QWidget *widget)
{
    if (!widget)
        return;
    if (layout)
        layout->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
}

} // namespace PageLayout
