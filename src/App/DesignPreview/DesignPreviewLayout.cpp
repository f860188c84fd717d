/*
 * Measures the widgets of open windows and reports layout faults as lines of text, the empty band
 * under a page, and how many meeting rows and transcript lines are in sight. For each window,
 * faults first runs the checks on the window as a whole, then a pass over its widgets that also
 * collects the labels and controls, and last compares those in pairs for overlap. Most checks turn
 * geometry into window coordinates and clip it with visibleArea, so that rectangles from different
 * parents can be compared. The checks keep no state between calls and append to the caller's list.
 * They read sizes as they stand, so the windows must be shown and laid out before.
 */
#include "App/DesignPreview/DesignPreviewLayout.h"

#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Main/MainBanners.h"
#include "UI/Main/MainView.h"
#include "UI/Main/ScrollLines.h"
#include "UI/Main/SheetPlacement.h"

#include "UI/Meetings/MeetingDetailView.h"
#include "UI/Meetings/MeetingListView.h"
#include "UI/Meetings/MeetingsView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegion>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace DesignPreviewLayout {

namespace {

// One entry of the overlap pass in faults. The widget is not owned, and the entries live no longer
// than the look at one window.
struct Shown
{
    const QWidget *widget; // a label, a control or a text field
    QRect area;            // in the window, as far as it can be seen
};

// simplified() folds line breaks and runs of spaces, which keeps a fault on one line even when the
// text has several.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text.simplified() + QLatin1Char('"');
}

// Names a widget by what a reader of the report can find on screen: its text first, then a field's
// placeholder or a button's accessible name. Other widgets go by accessible name, and by class
// name when that is empty.
QString nameOf(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const GlassLabel *>(&widget))
        return quoted(label->text());
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return quoted(label->text());
    if (const auto *field = qobject_cast<const QLineEdit *>(&widget))
        return quoted(field->text().isEmpty() ? field->placeholderText() : field->text());
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget))
        return quoted(button->text().isEmpty() ? button->accessibleName() : button->text());
    return quoted(widget.accessibleName().isEmpty()
                      ? QString::fromLatin1(widget.metaObject()->className())
                      : widget.accessibleName());
}

// The nearest scrolling view holding `widget` inside the window.
const QAbstractScrollArea *scrollingView(const QWidget &widget, const QWidget &window)
{
    // The walk starts at the parent, so a text area, itself a scrolling view, is not taken for the
    // view that holds it.
    for (const QWidget *up = widget.parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (const auto *view = qobject_cast<const QAbstractScrollArea *>(up))
            return view;
    }
    return nullptr;
}

// The part of `widget` its ancestors below `top` let show, in `top`.
QRect heldArea(const QWidget &widget, const QWidget &top)
{
    // Cuts the widget's rectangle by each ancestor in turn. The rectangle of `top` itself is left
    // out, which cutInsideView relies on: content that is merely scrolled past the viewport's edge
    // keeps its full size here.
    QRect area(widget.mapTo(&top, QPoint(0, 0)), widget.size());
    for (const QWidget *up = widget.parentWidget(); up && up != &top; up = up->parentWidget())
        area &= QRect(up->mapTo(&top, QPoint(0, 0)), up->size());
    return area;
}

// The part of `widget` its ancestors and the window let show, in the window.
QRect visibleArea(const QWidget &widget, const QWidget &window)
{
    // Adds the window's own edges, which heldArea leaves out. The result is empty for a widget
    // scrolled out of sight.
    return heldArea(widget, window) & window.rect();
}

// Whether what holds `widget` inside a scrolling view cuts it: a layout
// squeezed below what it needs, not the view's scrolling.
bool cutInsideView(const QWidget &widget, const QAbstractScrollArea &view)
{
    const QWidget &viewport = *view.viewport();
    // A view's scroll bars lie outside its viewport, and mapTo needs an ancestor to map to.
    if (!viewport.isAncestorOf(&widget))
        return false;
    // A 20 px label in a holder squeezed to 14 px is held to 14 px and counts as cut. The same
    // label in a tall enough holder, scrolled half out of the view, still measures 20 px and does
    // not.
    return heldArea(widget, viewport) !=
           QRect(widget.mapTo(&viewport, QPoint(0, 0)), widget.size());
}

// A view that scrolls up and down cuts its content at the top and bottom
// on purpose, never at the sides: what it cannot scroll to sideways is lost.
bool cutSideways(const QRect &whole, const QAbstractScrollArea &view, const QWidget &window)
{
    // A bar that may show and has a range can bring the rest into sight, so nothing is lost
    // sideways.
    if (view.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        view.horizontalScrollBar()->maximum() > 0)
        return false;
    const QWidget *viewport = view.viewport();
    const QRect shown(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
    // Takes the uncut rectangle, since one already clipped to the view could not reach past its
    // sides.
    return whole.left() < shown.left() || whole.right() > shown.right();
}

// Looks for two ways to lose text: words missing from the lines the label draws at its width, and
// lines that need more height than the label has. The first one found is returned, so a label
// gives at most one such fault.
std::optional<QString> cutText(const GlassLabel &label)
{
    // Lines break at spaces and after a slash or a dash: compare without them.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString text = label.text().simplified();
    const QString drawn = label.visibleLines(label.width()).join(QLatin1Char(' ')).simplified();
    if (QString(drawn).remove(space) != QString(text).remove(space))
        return QStringLiteral("cut: %1 shows as %2").arg(quoted(text), quoted(drawn));
    // One pixel over is let pass as rounding: a label 40 px high that needs 41 is fine, one that
    // needs 42 is reported.
    if (label.hasHeightForWidth() && label.heightForWidth(label.width()) > label.height() + 1)
        return QStringLiteral("cut: %1 needs %2 px of height, has %3")
            .arg(quoted(text))
            .arg(label.heightForWidth(label.width()))
            .arg(label.height());
    return std::nullopt;
}

QString cutOff(const QWidget &widget, QSize shows, QSize whole)
{
    return QStringLiteral("cut off: %1 shows %2x%3 of %4x%5")
        .arg(nameOf(widget))
        .arg(shows.width())
        .arg(shows.height())
        .arg(whole.width())
        .arg(whole.height());
}

// Searches nested layouts but does not look inside the widgets they place. The widget asked for
// must therefore be a direct child of the layout's parent, which is why laidOutTogether passes the
// holding children.
bool holds(const QLayout &layout, const QWidget *widget)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem *item = layout.itemAt(i);
        if (item->widget() == widget || (item->layout() && holds(*item->layout(), widget)))
            return true;
    }
    return false;
}

// The nearest parent `a` and `b` share, and its children that hold each.
struct SharedParent
{
    const QWidget *parent;
    const QWidget *holdingA;
    const QWidget *holdingB;
};

// Climbs from `a` to the first ancestor that also holds `b`, then climbs from `b` to the child
// just below it. Neither widget may hold the other: callers check this first, as the inner climb
// counts on meeting `up` above `b`. Widgets with no common ancestor give nullopt.
std::optional<SharedParent> sharedParent(const QWidget &a, const QWidget &b)
{
    const QWidget *aboveA = &a;
    // `aboveA` trails one step behind `up`, so when the shared parent is found it is already the
    // child on the side of `a`.
    for (const QWidget *up = a.parentWidget(); up; aboveA = up, up = up->parentWidget()) {
        if (!up->isAncestorOf(&b))
            continue;
        const QWidget *aboveB = &b;
        while (aboveB->parentWidget() != up)
            aboveB = aboveB->parentWidget();
        return SharedParent{up, aboveA, aboveB};
    }
    return std::nullopt;
}

// Whether `a` and `b` lie in one layout: a widget its parent places by hand
// (a sheet, a popover) covers what is below it on purpose.
bool laidOutTogether(const QWidget &a, const QWidget &b)
{
    // Two labels in different cards of one column count as laid out together, because the cards
    // that hold them lie in the column's layout. If either side was placed by hand, holds does not
    // find it and the answer is no.
    const std::optional<SharedParent> shared = sharedParent(a, b);
    const QLayout *layout = shared ? shared->parent->layout() : nullptr;
    return layout && holds(*layout, shared->holdingA) && holds(*layout, shared->holdingB);
}

// The viewport as it stands, not clipped by what holds the view; meetingsInView cuts it with
// visibleArea for that reason.
QRect viewportArea(const QAbstractScrollArea &view, const QWidget &window)
{
    return {view.viewport()->mapTo(&window, QPoint(0, 0)), view.viewport()->size()};
}

// The lines of `text` (at `whole` in the window) that lie wholly in `shown`.
int linesWithin(const QWidget &text, const QRect &whole, const QRect &shown)
{
    // Lines are taken as equally high. A 60 px text of 3 lines at 100 has lines at 100, 120 and
    // 140; in a view from 110 to 159 the first is cut and the other two count.
    const int lines = ScrollLines::lineCount(text);
    const double height = double(whole.height()) / lines;
    int inside = 0;
    for (int line = 0; line < lines; ++line) {
        const double top = whole.top() + line * height;
        // bottom() is the last row of pixels, one less than the edge, so + 2 allows one pixel of
        // rounding below just as - 1 does above.
        inside += top >= shown.top() - 1 && top + height <= shown.bottom() + 2;
    }
    // Text wholly to the left or right of the view counts no lines, whatever its height.
    return whole.left() <= shown.right() && whole.right() >= shown.left() ? inside : 0;
}

// A view may end between two lines at its top, never through one.
std::optional<QString> cutAtTop(const QWidget &text, const QRect &whole, const QRect &shown)
{
    // Only a text that crosses the view's top edge can have a line cut there. One that starts at
    // or below the edge, ends above it or lies off to the side is left alone.
    if (whole.top() >= shown.top() || whole.bottom() < shown.top() ||
        whole.right() < shown.left() || whole.left() > shown.right())
        return std::nullopt;
    const double height = double(whole.height()) / ScrollLines::lineCount(text);
    // How far the view's top reaches into the line it meets. A text at 80 with 20 px lines under a
    // top at 110 gives 30 mod 20 = 10, a line cut in half; under a top at 120 it gives 0, a clean
    // break.
    const double into = std::fmod(shown.top() - whole.top(), height);
    // Two pixels at either end of a line are taken as the gap between lines.
    if (into <= 2 || into >= height - 2)
        return std::nullopt;
    return QStringLiteral("cut at the top: %1 shows %2 of a %3 px line under its view's top")
        .arg(nameOf(text))
        .arg(int(height - into))
        .arg(int(height));
}

// Empty for everything but the two kinds of label, so callers that test for text pass over buttons
// and fields.
QString textOf(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const GlassLabel *>(&widget))
        return label->text();
    if (const auto *label = qobject_cast<const QLabel *>(&widget))
        return label->text();
    return {};
}

// What a page shows: the kit's surfaces and whatever holds nothing shown,
// but not a plain holder. A band may run through a widget that only holds.
bool isShownContent(const QWidget &widget, const QWidget &window)
{
    // Compares the exact class, not the base: a QLabel is a QFrame too, and a test by inheritance
    // would drop it along with the plain holders.
    const QMetaObject *type = widget.metaObject();
    if (type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject ||
        type == &QStackedWidget::staticMetaObject || qobject_cast<const QScrollBar *>(&widget))
        return false;
    // A surface counts even when it holds shown children, since it paints an area of its own.
    if (widget.inherits("GlassSurfaceWidget"))
        return true;
    // Direct children are enough: a widget deeper down can only be visible to the window if the
    // child above it is.
    const QList<QWidget *> children = widget.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return std::none_of(children.cbegin(), children.cend(),
                        [&](const QWidget *child) { return child->isVisibleTo(&window); });
}

// The bands of `region` (a page of a stack) with
// nothing shown across its width, from its top down to the last it shows.
void addEmptyBands(const QWidget &region, const QWidget &window, QStringList &found)
{
    // Sweeps down the region: the shown content becomes spans sorted by their top, and `reached`
    // is the first row not yet covered. A gap between it and the next span is an empty band. The
    // gap under the last span is not reported here; bandBelow measures it.
    const QRect area = visibleArea(region, window);
    if (area.isEmpty())
        return;
    struct Span
    {
        int top;
        int bottom;
        const QWidget *widget;
    };
    QList<Span> spans;
    for (const QWidget *widget : region.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window) || !isShownContent(*widget, window))
            continue;
        // Clipped to the region, so that content scrolled out of sight cannot fill a band.
        const QRect shown = visibleArea(*widget, window) & area;
        if (!shown.isEmpty())
            spans.append({shown.top(), shown.bottom(), widget});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span &a, const Span &b) { return a.top < b.top; });
    int reached = area.top();
    for (const Span &span : std::as_const(spans)) {
        // After a span from 100 to 139, `reached` is 140; a next span at 300 leaves a band of 160
        // px, reported if that exceeds emptyBandLimit.
        if (span.top - reached > emptyBandLimit)
            found.append(QStringLiteral("empty band: %1 px above %2")
                             .arg(span.top - reached)
                             .arg(nameOf(*span.widget)));
        // The maximum keeps a short widget beside a tall one from pulling the covered part back
        // up.
        reached = std::max(reached, span.bottom + 1);
    }
}

// The band under the last of `region`'s content that shows, to the bottom
// of what of `region` shows.
std::optional<BandBelow> bandBelow(const QWidget &region, const QWidget &window)
{
    // Finds the lowest row that content reaches and measures from there. An area from 0 to 599
    // whose content ends at row 449 gives a band of 600 - 450 = 150 px out of 600.
    const QRect area = visibleArea(region, window);
    if (area.isEmpty())
        return std::nullopt;
    const QWidget *last = nullptr;
    int reached = area.top();
    for (const QWidget *widget : region.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window) || !isShownContent(*widget, window))
            continue;
        const QRect shown = visibleArea(*widget, window) & area;
        if (!shown.isEmpty() && shown.bottom() + 1 > reached) {
            reached = shown.bottom() + 1;
            last = widget;
        }
    }
    // A region with nothing shown has no last widget to name, so it gives no band, not one of full
    // height.
    if (!last)
        return std::nullopt;
    return BandBelow{area.bottom() + 1 - reached, area.height(), nameOf(*last)};
}

void addPagesEmptyBands(const QWidget &window, QStringList &found)
{
    for (const auto *stack : window.findChildren<QStackedWidget *>()) {
        // findChildren also descends into dialogs that belong to the window; their stacks are left
        // to the look at the dialog itself. Only the current page of a stack is measured.
        if (stack->window() == &window && stack->isVisibleTo(&window) && stack->currentWidget())
            addEmptyBands(*stack->currentWidget(), window, found);
    }
}

// A dialog is a sheet inside the window it belongs to, with the kit's buttons.
void addDialogFaults(const QWidget &dialog, QStringList &found)
{
    const QString title = quoted(dialog.windowTitle());
    const QWidget *owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    // Both geometries are those of top-level windows and so in screen coordinates, which makes
    // them comparable without mapping.
    const bool inside = owner && owner->geometry().contains(dialog.geometry());
    if (!(dialog.windowFlags() & Qt::FramelessWindowHint) || !inside)
        found.append(QStringLiteral("window: %1 stands as a window of its own, not a sheet "
                                    "inside its window")
                         .arg(title));
    const auto buttons = dialog.findChildren<QPushButton *>();
    const bool systemButtons =
        !dialog.findChildren<QDialogButtonBox *>().isEmpty() ||
        std::any_of(buttons.cbegin(), buttons.cend(), [](const QPushButton *button) {
            // An exact match on QPushButton: a subclass is taken as the kit's own button and
            // passes.
            return button->metaObject() == &QPushButton::staticMetaObject;
        });
    if (systemButtons)
        found.append(QStringLiteral("system look: %1 shows the system's buttons").arg(title));
    // The kit's sheet: rounded, over its window dimmed while it waits.
    if (!(dialog.windowFlags() & Qt::FramelessWindowHint) || !owner)
        return;
    // A widget's mask is empty until one is set, and without one the window keeps its square
    // shape.
    if (dialog.mask().isEmpty())
        found.append(
            QStringLiteral("bare: %1 shows square corners, not the kit's sheet").arg(title));
    // The dimming layer is looked up by name among the owner's direct children. It has to be
    // visible and match the owner's rectangle exactly; one left at an old size after a resize is
    // reported too.
    const auto *scrim = owner->findChild<const QWidget *>(QLatin1String(SheetPlacement::scrimName),
                                                          Qt::FindDirectChildrenOnly);
    if (!scrim || !scrim->isVisible() || scrim->geometry() != owner->rect())
        found.append(QStringLiteral("undimmed: %1 leaves its window as it was").arg(title));
}

// A dialog's list ends with its rows, unless it scrolls.
void addEmptyLists(const QWidget &dialog, QStringList &found)
{
    for (const QAbstractItemView *view : dialog.findChildren<QAbstractItemView *>()) {
        const QAbstractItemModel *model = view->model();
        // With no scroll range the rows start at the viewport's top and all fit, so the lowest
        // row's bottom can be set against the viewport's height.
        if (!view->isVisibleTo(&dialog) || !model || view->verticalScrollBar()->maximum() > 0)
            continue;
        int bottom = 0;
        int rows = 0;
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QRect at = view->visualRect(model->index(row, 0, view->rootIndex()));
            // A hidden row has an invalid rectangle and takes no room, so it neither moves the
            // bottom nor counts.
            if (at.isValid()) {
                bottom = std::max(bottom, at.bottom() + 1);
                ++rows;
            }
        }
        // Four rows of 40 px in a 300 px viewport end at 160 and leave 140. A list without rows
        // leaves its whole height.
        const int empty = view->viewport()->height() - bottom;
        if (empty > emptyListLimit)
            found.append(QStringLiteral("tall: %1 leaves %2 px empty under its %3 rows")
                             .arg(quoted(dialog.windowTitle()))
                             .arg(empty)
                             .arg(rows));
    }
}

std::optional<QString> narrowColumn(const GlassLabel &label)
{
    const qsizetype lines = label.visibleLines(label.width()).size();
    // Only a label that wraps can be too narrow in this sense, and two lines are accepted at
    // whatever width.
    if (!label.hasHeightForWidth() || lines < 3 || label.width() >= narrowColumnLimit)
        return std::nullopt;
    return QStringLiteral("narrow: %1 wraps into %2 lines of %3 px")
        .arg(quoted(label.text()))
        .arg(lines)
        .arg(label.width());
}

// The three classes have no closer shared base than QWidget. The two text areas are scrolling
// views as well, while a line edit is not, which addFieldBelowFold makes use of.
bool isField(const QWidget &widget)
{
    return qobject_cast<const QLineEdit *>(&widget) ||
           qobject_cast<const QPlainTextEdit *>(&widget) ||
           qobject_cast<const QTextEdit *>(&widget);
}

// Below their nearest shared parent: what holds `a`, what holds `b`, and
// whether `b` is painted over `a`.
std::optional<bool> paintedOver(const QWidget &a, const QWidget &b)
{
    // Qt paints siblings in the order of the child list, later ones on top, and raise() moves a
    // widget to the end of it. Comparing the positions of the two holding children therefore tells
    // which side covers the other.
    const std::optional<SharedParent> shared = sharedParent(a, b);
    if (!shared)
        return std::nullopt;
    const QObjectList &children = shared->parent->children();
    return children.indexOf(shared->holdingB) > children.indexOf(shared->holdingA);
}

// Counts the widget itself when it is a button; hidden buttons inside it do not make it a bar.
bool holdsButton(const QWidget &widget, const QWidget &window)
{
    if (qobject_cast<const QAbstractButton *>(&widget))
        return true;
    const auto buttons = widget.findChildren<QAbstractButton *>();
    return std::any_of(buttons.cbegin(), buttons.cend(),
                       [&](const QAbstractButton *button) { return button->isVisibleTo(&window); });
}

// A footer or a bar placed over a text field hides what is typed there.
void addCoveredField(const QWidget &field, const QRect &area, const QWidget &window,
                     QStringList &found)
{
    // Looks at the children of every ancestor up to the window: first what lies beside the field,
    // then what lies beside its holders. That finds a footer placed several levels above the
    // field.
    for (const QWidget *up = field.parentWidget(); up; up = up->parentWidget()) {
        for (const QObject *child : up->children()) {
            const auto *bar = qobject_cast<const QWidget *>(child);
            // The test for holding the field comes before laidOutTogether and paintedOver, because
            // both go through sharedParent, which must not be given a widget that holds the other.
            // It also skips the branch the field itself is in.
            if (!bar || bar->isWindow() || bar->isAncestorOf(&field) ||
                !bar->isVisibleTo(&window) || laidOutTogether(field, *bar) ||
                !paintedOver(field, *bar).value_or(false) || !holdsButton(*bar, window))
                continue;
            // Only what shows of both counts, and it must be more than a pixel each way, so edges
            // that merely touch are not a cover.
            const QRect both = area & visibleArea(*bar, window);
            if (both.width() > 1 && both.height() > 1)
                found.append(QStringLiteral("covered: %1 lies under a bar holding %2")
                                 .arg(nameOf(field), nameOf(*bar)));
        }
        // Stops after the window's own children have been looked at, so what lies above the window
        // is not searched.
        if (up == &window)
            break;
    }
}

// A field in a scrolling view is one the view can scroll wholly into sight.
void addFieldOutOfReach(const QWidget &field, const QAbstractScrollArea &view, QStringList &found)
{
    const QWidget &viewport = *view.viewport();
    if (!viewport.isAncestorOf(&field))
        return;
    // The mapped position already has the scrolling taken off; adding the bar's value back gives
    // the field's place in the content, the same however far the view is scrolled now.
    const int top = field.mapTo(&viewport, QPoint(0, 0)).y() + view.verticalScrollBar()->value();
    // Where the field's top stands at full scroll. A field at 900 in a view 400 px high with a
    // range of 400 still stands at 500 and is out of reach; with a range of 600 it stands at 300,
    // and at 80 px high it ends at 380, in sight.
    const int furthest = top - view.verticalScrollBar()->maximum();
    // A field higher than the viewport can never show whole, so only its top has to come into
    // sight.
    if (furthest >= viewport.height() ||
        (field.height() <= viewport.height() && furthest + field.height() > viewport.height() + 1))
        found.append(
            QStringLiteral("out of reach: %1 lies past where its view scrolls").arg(nameOf(field)));
}

// A dialog's first text area, its main text, shows some lines when it opens.
void addFieldBelowFold(const QWidget &dialog, QStringList &found)
{
    // Searching among scrolling views leaves line edits out and finds text areas only; the first
    // visible one in the child order is taken as the main one.
    const auto areas = dialog.findChildren<QAbstractScrollArea *>();
    const auto text = std::find_if(areas.cbegin(), areas.cend(), [&](const QWidget *area) {
        return isField(*area) && area->isVisibleTo(&dialog);
    });
    if (text == areas.cend())
        return;
    // Scrolled, it shows what the user went to.
    if (const QAbstractScrollArea *view = scrollingView(**text, dialog);
        view && view->verticalScrollBar()->value() > 0)
        return;
    const QWidget &viewport = *(*text)->viewport();
    // Whole lines only: 50 px of visible viewport at 17 px a line counts as 2.
    const int lines = visibleArea(viewport, dialog).height() / viewport.fontMetrics().lineSpacing();
    if (lines < leastFieldLines)
        found.append(QStringLiteral("below the fold: %1 shows %2 lines of %3 when it opens")
                         .arg(quoted(dialog.windowTitle()))
                         .arg(lines)
                         .arg(nameOf(**text)));
}

// A menu opens against the button it belongs to: under it, or above it
// where the screen has no room below; and within the button's window.
void addDetachedMenu(const QMenu &menu, QStringList &found)
{
    // Menus with another parent, or none, have no button to be measured against and are passed
    // over.
    const auto *button = qobject_cast<const QAbstractButton *>(menu.parentWidget());
    if (!button || !button->isVisible())
        return;
    // Menu, button and window are all compared in screen coordinates, since a menu is a window of
    // its own.
    const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
    const QRect opened = menu.geometry();
    const QWidget &window = *button->window();
    const QRect inside(window.mapToGlobal(QPoint(0, 0)), window.size());
    // The larger of the two overshoots, negative while the menu lies within the window. A menu
    // ending at 1010 in a window ending at 999 is 11 px past the right edge.
    const int past = std::max(opened.right() - inside.right(), inside.left() - opened.left());
    if (past > 0)
        found.append(QStringLiteral("past the edge: the menu of %1 runs %2 px past its "
                                    "window's %3 edge")
                         .arg(nameOf(*button))
                         .arg(past)
                         .arg(opened.right() > inside.right() ? QStringLiteral("right")
                                                              : QStringLiteral("left")));
    // One of the two distances is small when the menu sits against the button. With a button from
    // 100 to 129 and a menu from 134 to 333, `below` is 4 and `above` is -234, so the gap is 4.
    const int below = opened.top() - (at.bottom() + 1);
    const int above = at.top() - (opened.bottom() + 1);
    // The vertical gap means something only if the two share some columns; otherwise the report
    // gives the sideways distance between their centres.
    const bool beside = opened.left() <= at.right() && opened.right() >= at.left();
    const int gap = std::min(std::abs(below), std::abs(above));
    if (!beside || gap > menuGapLimit)
        found.append(QStringLiteral("detached: the menu of %1 opens %2 px from it")
                         .arg(nameOf(*button))
                         .arg(beside ? gap : std::abs(opened.center().x() - at.center().x())));
}

// A sheet stands in the middle of the window it belongs to.
void addOffCentreSheet(const QWidget &dialog, QStringList &found)
{
    const QWidget *owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (!owner || !(dialog.windowFlags() & Qt::FramelessWindowHint))
        return;
    // Positive values mean right of and below the centre. Both rectangles are in screen
    // coordinates.
    const QPoint off = dialog.geometry().center() - owner->geometry().center();
    if (std::abs(off.x()) > sheetCentreLimit || std::abs(off.y()) > sheetCentreLimit)
        found.append(QStringLiteral("off-centre: %1 stands %2 px across and %3 px down from "
                                    "its window's centre")
                         .arg(quoted(dialog.windowTitle()))
                         .arg(off.x())
                         .arg(off.y()));
}

// A scroll bar that shows is one that scrolls: a handle filling its track
// offers nothing to move.
void addIdleScrollBars(const QWidget &window, QStringList &found)
{
    for (const QScrollBar *bar : window.findChildren<QScrollBar *>()) {
        if (bar->window() != &window || !bar->isVisibleTo(&window) ||
            visibleArea(*bar, window).isEmpty())
            continue;
        // Weighs the bar's range against one page. A range of 0 counts as idle with whatever page
        // there is, and a few pixels do too as long as idleScrollRatio times them stays below the
        // page.
        if ((bar->maximum() - bar->minimum()) * idleScrollRatio < bar->pageStep()) {
            // A QAbstractScrollArea keeps its bars in a small container widget, so the view is two
            // parents up. A bar that stands alone is named itself.
            const QWidget *view =
                bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr;
            found.append(QStringLiteral("idle scroll bar: %1 shows a bar that scrolls %2 px")
                             .arg(view ? nameOf(*view) : nameOf(*bar))
                             .arg(bar->maximum() - bar->minimum()));
        }
    }
}

// A wrapped text whose last line holds one short word alone, where a word
// of the line above could join it.
std::optional<QString> loneLastWord(const GlassLabel &label)
{
    // Judged by the lines as drawn at the present width, so the same text can pass at another
    // window size.
    const QStringList lines = label.visibleLines(label.width());
    if (!label.hasHeightForWidth() || lines.size() < 2)
        return std::nullopt;
    const auto oneWord = [](const QString &line) {
        return !line.trimmed().isEmpty() && !line.trimmed().contains(QLatin1Char(' '));
    };
    // The word's width is measured in the label's font, so a long last word that fills enough of
    // the line is accepted. The line above must hold at least two words, or it would have none to
    // spare.
    const double last = QFontMetricsF(label.font()).horizontalAdvance(lines.back());
    if (!oneWord(lines.back()) || oneWord(lines[lines.size() - 2]) ||
        last * loneWordShare >= label.width())
        return std::nullopt;
    return QStringLiteral("lone word: %1 ends with %2 on a line of its own")
        .arg(quoted(label.text()), quoted(lines.back()));
}

// The top of what `page` shows first, in the window.
std::optional<int> firstShownTop(const QWidget &page, const QWidget &window)
{
    // Uses the clipped area, so content scrolled up past its view counts from the view's edge and
    // not from above it. Nothing shown gives nullopt, and the spacing is then not judged.
    std::optional<int> top;
    for (const QWidget *widget : page.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window) || !isShownContent(*widget, window))
            continue;
        const QRect shown = visibleArea(*widget, window);
        if (!shown.isEmpty())
            top = std::min(top.value_or(shown.top()), shown.top());
    }
    return top;
}

// The left and right ends of what `page` shows, in window coordinates.
std::optional<std::pair<int, int>> shownSides(const QWidget &page, const QWidget &window)
{
    std::optional<std::pair<int, int>> sides;
    for (const QWidget *widget : page.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window) || !isShownContent(*widget, window))
            continue;
        const QRect shown = visibleArea(*widget, window);
        if (shown.isEmpty())
            continue;
        // The first widget sets both ends and later ones can only widen them; starting from zeros
        // would pull the left end to the window's edge.
        sides = sides ? std::pair{std::min(sides->first, shown.left()),
                                  std::max(sides->second, shown.right())}
                      : std::pair{shown.left(), shown.right()};
    }
    return sides;
}

// Under the banners, every page starts the same space down and keeps to
// the banners' column.
void addBannerSpacing(const QWidget &window, QStringList &found)
{
    for (const MainView *view : window.findChildren<MainView *>()) {
        const QWidget *page = view->page();
        const MainBanners *banners = view->banners();
        // Without banners there is no space to judge, and while they animate the positions are
        // passing ones that would give false faults.
        if (!page || !banners || banners->banners().isEmpty() || !page->isVisibleTo(&window) ||
            view->isBannerAnimating())
            continue;
        const QRect column(banners->mapTo(&window, QPoint(0, 0)), banners->size());
        // One past the last row, so the difference to the page's top is the number of free pixels:
        // banners ending at row 99 and a page starting at 112 are 12 px apart. The match must be
        // exact.
        const int bottom = column.bottom() + 1;
        const std::optional<int> top = firstShownTop(*page, window);
        if (top && *top - bottom != MainView::spacingUnderBanners)
            found.append(QStringLiteral("banner spacing: the page starts %1 px under the "
                                        "banners, not %2")
                             .arg(*top - bottom)
                             .arg(MainView::spacingUnderBanners));
        const auto sides = shownSides(*page, window);
        // A page narrower than the banners passes; only reaching out past either side is a fault.
        if (sides && (sides->first < column.left() || sides->second > column.right()))
            found.append(QStringLiteral("banner column: the page spans %1 to %2 px, the "
                                        "banners %3 to %4")
                             .arg(sides->first)
                             .arg(sides->second)
                             .arg(column.left())
                             .arg(column.right()));
    }
}

} // namespace

// The faults come out window by window in the given order, and an empty list means that none of
// the checks found anything. Null and hidden windows are skipped. A menu or a dialog gets its own
// checks first and then the common ones.
QStringList faults(const QList<QWidget *> &windows)
{
    QStringList found;
    for (QWidget *window : windows) {
        if (!window || !window->isVisible())
            continue;
        if (const auto *menu = qobject_cast<const QMenu *>(window))
            addDetachedMenu(*menu, found);
        if (qobject_cast<const QDialog *>(window)) {
            addDialogFaults(*window, found);
            addOffCentreSheet(*window, found);
            addEmptyLists(*window, found);
            addFieldBelowFold(*window, found);
        }
        addPagesEmptyBands(*window, found);
        addIdleScrollBars(*window, found);
        addBannerSpacing(*window, found);
        QList<Shown> shown;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            // A sheet's own widgets are looked at in the sheet, where they stand.
            if (widget->window() != window || !widget->isVisibleTo(window) ||
                widget->width() <= 0 || widget->height() <= 0)
                continue;
            // Runs before the filter for labels and controls below, so a plain QLabel has its top
            // line checked as well.
            if (const QAbstractScrollArea *view = scrollingView(*widget, *window);
                view && !textOf(*widget).trimmed().isEmpty()) {
                const QRect whole(widget->mapTo(window, QPoint(0, 0)), widget->size());
                if (const auto cut = cutAtTop(*widget, whole, viewportArea(*view, *window)))
                    found.append(*cut);
            }
            // Like the check for reach after it, this comes before the filter, which would drop
            // the larger text areas.
            if (isField(*widget) && !visibleArea(*widget, *window).isEmpty())
                addCoveredField(*widget, visibleArea(*widget, *window), *window, found);
            if (const QAbstractScrollArea *view = scrollingView(*widget, *window);
                view && isField(*widget))
                addFieldOutOfReach(*widget, *view, found);
            const auto *label = qobject_cast<const GlassLabel *>(widget);
            const bool control = qobject_cast<const QAbstractButton *>(widget) ||
                                 qobject_cast<const GlassSegmentedPicker *>(widget) ||
                                 qobject_cast<const QLineEdit *>(widget);
            if (!label && !control)
                continue;
            if (label && label->text().trimmed().isEmpty())
                continue;
            const QRect area = visibleArea(*widget, *window);
            const QRect whole(widget->mapTo(window, QPoint(0, 0)), widget->size());
            const QAbstractScrollArea *view = scrollingView(*widget, *window);
            // Whether the view has lost part of the widget to the side, as opposed to having it
            // scrolled up or down out of sight.
            const bool sideways = view && cutSideways(whole, *view, *window);
            // In a view, a widget out of sight is normally just scrolled away and is passed over.
            // One lost sideways goes on to be reported, even when nothing of it shows.
            if (area.isEmpty() && !sideways) {
                // Placed wholly past its window's edges, it shows nothing.
                if (!view && !window->rect().intersects(whole))
                    found.append(QStringLiteral("off the window: %1 stands at %2,%3, outside "
                                                "its %4x%5 window")
                                     .arg(nameOf(*widget))
                                     .arg(whole.x())
                                     .arg(whole.y())
                                     .arg(window->width())
                                     .arg(window->height()));
                continue;
            }
            // Outside a view a difference is a cut. Inside one only a sideways loss is, and
            // otherwise cutInsideView looks for a squeezed holder. A 200x30 button with no view
            // that shows 150x30 is reported with both sizes.
            if (area != whole && (!view || sideways))
                found.append(cutOff(*widget, area.size(), whole.size()));
            else if (view && cutInsideView(*widget, *view))
                found.append(
                    cutOff(*widget, heldArea(*widget, *view->viewport()).size(), whole.size()) +
                    QStringLiteral(" in its view"));
            // Kept with its visible area, so parts that are scrolled or clipped away cannot
            // overlap anything in the pass below.
            shown.append({widget, area});
            if (label) {
                if (const auto cut = cutText(*label))
                    found.append(*cut);
                if (const auto narrow = narrowColumn(*label))
                    found.append(*narrow);
                if (const auto lone = loneLastWord(*label))
                    found.append(*lone);
            }
        }
        // Each pair is compared once. Widgets inside one another overlap by nature, and that test
        // must come before laidOutTogether, which relies on sharedParent. An overlap of one pixel
        // is let pass.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                const Shown &a = shown[i];
                const Shown &b = shown[j];
                if (a.widget->isAncestorOf(b.widget) || b.widget->isAncestorOf(a.widget) ||
                    !laidOutTogether(*a.widget, *b.widget))
                    continue;
                const QRect both = a.area & b.area;
                if (both.width() > 1 && both.height() > 1)
                    found.append(QStringLiteral("overlap: %1 and %2")
                                     .arg(nameOf(*a.widget), nameOf(*b.widget)));
            }
        }
    }
    return found;
}

// Measures ordinary windows only, at most one band for each, and leaves the judgement to the
// caller. Menus and dialogs are left out.
QList<BandBelow> bandsBelow(const QList<QWidget *> &windows)
{
    QList<BandBelow> bands;
    for (const QWidget *window : windows) {
        if (!window || !window->isVisible() || qobject_cast<const QMenu *>(window) ||
            qobject_cast<const QDialog *>(window))
            continue;
        // The main window's page, below the banners and beside the sidebar.
        if (const auto *main = window->findChild<MainView *>()) {
            // A window with a main view ends here even if its page is hidden or shows nothing; it
            // must not go on to be measured as a card.
            if (const QWidget *page = main->page(); page && page->isVisibleTo(window))
                if (const auto band = bandBelow(*page, *window))
                    bands.append(*band);
            continue;
        }
        // A window of one card: below the card, over the window's backdrop.
        const auto *dressing = window->findChild<DuskWindowModifier *>();
        if (dressing && dressing->content())
            if (const auto band = bandBelow(*dressing->content(), *window))
                bands.append(*band);
    }
    return bands;
}

// Adds up over all windows that show the meetings page; with none, the counts stay as InView
// starts them.
InView meetingsInView(const QList<QWidget *> &windows)
{
    InView seen;
    for (QWidget *window : windows) {
        const auto *page = window ? window->findChild<MeetingsView *>() : nullptr;
        if (!page || !page->isVisibleTo(window))
            continue;
        if (const MeetingListView *list = page->list(); list->isVisibleTo(window)) {
            // The viewport gives the part inside the scroll bars, visibleArea what the holders and
            // the window leave of the list. A row has to lie within both.
            const QRect shown = viewportArea(*list, *window) & visibleArea(*list, *window);
            for (const QAbstractButton *row : list->rowButtons()) {
                const QRect whole(row->mapTo(window, QPoint(0, 0)), row->size());
                // The condition adds 0 or 1, so a row cut at the edge by even one pixel is not
                // counted.
                seen.rows += row->isVisibleTo(window) && shown.contains(whole);
            }
        }
        // The pane may hold something other than a meeting's details. The cast then gives null and
        // the lines are skipped, while the rows counted above stay.
        const auto *detail = qobject_cast<const MeetingDetailView *>(page->detailPane());
        const QScrollArea *region = detail ? detail->scrollRegion() : nullptr;
        if (!region || !region->isVisibleTo(window))
            continue;
        const QRect shown = viewportArea(*region, *window) & visibleArea(*region, *window);
        // The transcript's own lines, not the bar over them.
        const QWidget *bar =
            region->widget()->findChild<QWidget *>(QStringLiteral("transcriptBar"));
        // Labels are counted by the lines that lie wholly in sight, so a long paragraph that is
        // half scrolled out still adds the lines that show. Without a bar no text is left out.
        for (const QWidget *text : region->widget()->findChildren<QWidget *>()) {
            if (text->isVisibleTo(window) && !textOf(*text).trimmed().isEmpty() &&
                !(bar && bar->isAncestorOf(text)))
                seen.lines += linesWithin(
                    *text, QRect(text->mapTo(window, QPoint(0, 0)), text->size()), shown);
        }
    }
    return seen;
}

} // namespace DesignPreviewLayout
