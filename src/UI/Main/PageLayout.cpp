/*
 * Layout helpers for pages: an inset frame, a search for the topmost visible content, the height
 * for a list above a detail view, and the removal of a widget. firstShown() walks the widget tree
 * through findFirstShown(), which asks showsItself() whether to stop at a widget or look inside
 * it. Nothing is kept between calls.
 */
#include "UI/Main/PageLayout.h"

#include "UI/Glass/GlassLabel.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace PageLayout {

QWidget *inset(QWidget *child, int left, int right, int bottom)
{
    // The frame has no parent yet and belongs to the caller until a layout or parent takes it;
    // `child` becomes the frame's.
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(left, 0, right, bottom);
    column->addWidget(child);
    return frame;
}

namespace {

bool hasShownChild(const QWidget &widget)
{
    const auto children = widget.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.cbegin(), children.cend(),
                       [](const QWidget *child) { return child->isVisible(); });
}

// A holder shows nothing of its own; a glass surface does, whatever it holds.
bool showsItself(const QWidget &widget)
{
    if (qobject_cast<const QScrollBar *>(&widget))
        return false;
    if (widget.inherits("GlassSurfaceWidget"))
        return true;
    if (const auto *label = qobject_cast<const GlassLabel *>(&widget))
        return !label->text().trimmed().isEmpty();
    const QMetaObject *type = widget.metaObject();
    // The exact type is compared, so a subclass of QWidget or QFrame is not ruled out here. It
    // counts as content when it has no visible child, like a button that paints itself.
    if (type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject)
        return false;
    return !hasShownChild(widget);
}

// The least top, under `clipTop`, of what `widget`'s children show, in
// `page`, as they stand before any view inside the page is scrolled
// (`scrolled` is how far the views around `widget` are); children that
// start at or below the best found are not looked into.
void findFirstShown(const QWidget &widget, const QWidget &page, int clipTop, int scrolled,
                    FirstShown &best)
{
    if (const auto *view = qobject_cast<const QAbstractScrollArea *>(&widget))
        scrolled += view->verticalScrollBar()->value();
    for (const QObject *object : widget.children()) {
        const auto *child = qobject_cast<const QWidget *>(object);
        if (!child || child->isWindow() || !child->isVisible() || child->height() <= 0)
            continue;
        const int top = child->mapTo(&page, QPoint(0, 0)).y() + scrolled;
        const int shownTop = std::max(top, clipTop);
        // A child that starts at -10 under a clip of 0 counts from 0 if it is 12 high, and is
        // skipped if it is 8 high. On a tie the first one found stays.
        if (shownTop >= best.top || top + child->height() <= clipTop)
            continue;
        if (showsItself(*child))
            best = {shownTop, child};
        else
            findFirstShown(*child, page, shownTop, scrolled, best);
    }
}

} // namespace

FirstShown firstShown(const QWidget &page, int limit)
{
    // Starting from the limit lets the same comparison reject whatever begins at or below it.
    FirstShown best{limit, nullptr};
    findFirstShown(page, page, 0, 0, best);
    return best;
}

int listHeightOverDetail(QSize area, const QBoxLayout &columns, const QWidget &detail, int least,
                         int most)
{
    const QMargins margins = columns.contentsMargins();
    // The width matters because wrapped text needs more height when it is narrower.
    const int width = area.width() - margins.left() - margins.right();
    const QLayout *layout = detail.layout();
    int needed = detail.minimumSizeHint().height();
    if (layout)
        needed = layout->hasHeightForWidth() ? layout->minimumHeightForWidth(width)
                                             : layout->minimumSize().height();
    needed = std::max(needed, detail.minimumHeight());
    // With a height of 600, margins of 10 and 10, spacing of 8 and a detail that needs 300, the
    // room is 272; a `most` of 240 then cuts it to 240.
    const int room = area.height() - margins.top() - margins.bottom() - columns.spacing() - needed;
    // std::clamp needs its lower bound not to exceed the upper, so a `least` of 120 with a `most`
    // of 80 gives 80.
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
