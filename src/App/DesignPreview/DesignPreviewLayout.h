#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// What a screen shows badly at its size: a kit label whose text is cut (an
// ellipsis where the whole text does not fit, wrapped lines taller than
// the label), a label, control or text field cut off by what holds it or
// by the window's edge or placed wholly past it (a scrolling view cuts at its top and bottom on
// purpose, never at its sides, and what holds it inside the view never
// cuts), two of them laid out over each other, a line cut in half by its
// view's top, an empty band taller than `emptyBandLimit` between what a
// page shows, a dialog standing as a window of its own rather than a sheet
// inside its window, a dialog with the system's buttons rather than the
// kit's, a wrapped text squeezed into a column narrower than
// `narrowColumnLimit`, a dialog's list with more than `emptyListLimit`
// empty under its rows, a text field under a bar placed over it or past
// where its view scrolls, a dialog whose first text area shows fewer
// than `leastFieldLines` when it opens, a menu opened more than
// `menuGapLimit` from its button, a sheet more than `sheetCentreLimit`
// from its window's centre, a scroll bar that scrolls less than
// 1/`idleScrollRatio` of its page, a wrapped text whose last line holds one
// word alone, narrower than 1/`loneWordShare` of the text, and a page that
// starts other than the main view's spacing under the banners or stands
// past their column's sides. One line per fault, naming the texts.
namespace DesignPreviewLayout {

constexpr int emptyBandLimit = 48;
constexpr int narrowColumnLimit = 160;
constexpr int emptyListLimit = 120;
constexpr int leastFieldLines = 2;
constexpr int menuGapLimit = 8;
constexpr int sheetCentreLimit = 2;
constexpr int idleScrollRatio = 50;
constexpr int loneWordShare = 3;

QStringList faults(const QList<QWidget *> &windows);

// What the meetings page lets its user work with: the list's rows and the
// detail's text lines wholly in view (0 where it shows neither).
struct InView
{
    int rows = 0;
    int lines = 0;
};
InView meetingsInView(const QList<QWidget *> &windows);

// The empty band under what a screen shows last: below a page's last card
// to the bottom of its view, or below a card shown alone to the bottom of
// its window. A page may end short on purpose; the screens whose layout
// fills its view are held to `emptyBandLimit` by their tests.
struct BandBelow
{
    int height = 0;
    // Out of the view's or the window's height.
    int of = 0;
    QString under;
};
QList<BandBelow> bandsBelow(const QList<QWidget *> &windows);

} // namespace DesignPreviewLayout
