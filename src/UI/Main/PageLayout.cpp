#include "UI/Main/PageLayout.h"

#include <QVBoxLayout>

#include <algorithm>

namespace PageLayout {

QWidget *inset(QWidget *child, int left, int right, int bottom)
{
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(left, 0, right, bottom);
    column->addWidget(child);
    return frame;
}

int listHeightOverDetail(QSize area, const QBoxLayout &columns, const QWidget &detail, int least,
                         int most)
{
    const QMargins margins = columns.contentsMargins();
    const int width = area.width() - margins.left() - margins.right();
    const QLayout *layout = detail.layout();
    int needed = detail.minimumSizeHint().height();
    if (layout)
        needed = layout->hasHeightForWidth() ? layout->minimumHeightForWidth(width)
                                             : layout->minimumSize().height();
    needed = std::max(needed, detail.minimumHeight());
    const int room = area.height() - margins.top() - margins.bottom() - columns.spacing() - needed;
    return std::clamp(room, std::min(least, most), most);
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
