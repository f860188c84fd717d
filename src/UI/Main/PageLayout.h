#pragma once

#include <QBoxLayout>
#include <QWidget>

// Small layout moves the pages' rows share.
namespace PageLayout {

// `child` in a frame of its own with the given margins (a row's text inset).
QWidget *inset(QWidget *child, int left, int right = 0, int bottom = 0);

// The height of a list stacked above `detail` in `columns`, a top-to-bottom
// box of `area` size: what the detail needs at that width (its wrapped
// lines and the least room of its rows) leaves, between `least` and `most`.
int listHeightOverDetail(QSize area, const QBoxLayout &columns, const QWidget &detail, int least,
                         int most);

// The first thing `page` shows (a text, a control, a glass surface) and how
// far down it starts, as far as what holds it lets it show; `limit` and no
// widget when nothing shows above it.
struct FirstShown
{
    int top;
    const QWidget *widget;
};
FirstShown firstShown(const QWidget &page, int limit);

// Takes `widget` out of `layout` and off the screen now and deletes it
// later: it may be in the middle of its own button's click.
void retire(QLayout *layout, QWidget *widget);

// Puts `fresh` where `current` stands in `layout` (at `index` while there is
// none) and makes it current. The old widget goes later: it may be in the
// middle of its own button's click.
template<typename Widget>
void replace(QBoxLayout *layout, Widget *&current, Widget *fresh, int index = 0)
{
    if (current) {
        // The layout hands back the old widget's item: ours to delete.
        delete layout->replaceWidget(current, fresh);
        current->hide();
        current->deleteLater();
    } else {
        layout->insertWidget(index, fresh);
    }
    current = fresh;
}

} // namespace PageLayout
