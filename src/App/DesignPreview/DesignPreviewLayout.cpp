#include "App/DesignPreview/DesignPreviewLayout.h"

#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassSegmentedPicker.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLayout>
#include <QLineEdit>
#include <QRegion>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWidget>

#include <optional>

namespace DesignPreviewLayout {

namespace {

struct Shown
{
    const QWidget *widget; // a label, a control or a text field
    QRect area;            // in the window, as far as it can be seen
};

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text.simplified() + QLatin1Char('"');
}

QString nameOf(const QWidget &widget)
{
    if (const auto *label = qobject_cast<const GlassLabel *>(&widget))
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
    for (const QWidget *up = widget.parentWidget(); up && up != &window; up = up->parentWidget()) {
        if (const auto *view = qobject_cast<const QAbstractScrollArea *>(up))
            return view;
    }
    return nullptr;
}

// The part of `widget` its ancestors below `top` let show, in `top`.
QRect heldArea(const QWidget &widget, const QWidget &top)
{
    QRect area(widget.mapTo(&top, QPoint(0, 0)), widget.size());
    for (const QWidget *up = widget.parentWidget(); up && up != &top; up = up->parentWidget())
        area &= QRect(up->mapTo(&top, QPoint(0, 0)), up->size());
    return area;
}

// The part of `widget` its ancestors and the window let show, in the window.
QRect visibleArea(const QWidget &widget, const QWidget &window)
{
    return heldArea(widget, window) & window.rect();
}

// Whether what holds `widget` inside a scrolling view cuts it: a layout
// squeezed below what it needs, not the view's scrolling.
bool cutInsideView(const QWidget &widget, const QAbstractScrollArea &view)
{
    const QWidget &viewport = *view.viewport();
    if (!viewport.isAncestorOf(&widget))
        return false;
    return heldArea(widget, viewport) !=
           QRect(widget.mapTo(&viewport, QPoint(0, 0)), widget.size());
}

// A view that scrolls up and down cuts its content at the top and bottom
// on purpose, never at the sides: what it cannot scroll to sideways is lost.
bool cutSideways(const QRect &whole, const QAbstractScrollArea &view, const QWidget &window)
{
    if (view.horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        view.horizontalScrollBar()->maximum() > 0)
        return false;
    const QWidget *viewport = view.viewport();
    const QRect shown(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
    return whole.left() < shown.left() || whole.right() > shown.right();
}

std::optional<QString> cutText(const GlassLabel &label)
{
    // Lines break at spaces and after a slash or a dash: compare without them.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString text = label.text().simplified();
    const QString drawn = label.visibleLines(label.width()).join(QLatin1Char(' ')).simplified();
    if (QString(drawn).remove(space) != QString(text).remove(space))
        return QStringLiteral("cut: %1 shows as %2").arg(quoted(text), quoted(drawn));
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

bool holds(const QLayout &layout, const QWidget *widget)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem *item = layout.itemAt(i);
        if (item->widget() == widget || (item->layout() && holds(*item->layout(), widget)))
            return true;
    }
    return false;
}

// Whether `a` and `b` lie in one layout: a widget its parent places by hand
// (a sheet, a popover) covers what is below it on purpose.
bool laidOutTogether(const QWidget &a, const QWidget &b)
{
    const QWidget *aboveA = &a;
    for (const QWidget *up = a.parentWidget(); up; aboveA = up, up = up->parentWidget()) {
        if (!up->isAncestorOf(&b))
            continue;
        const QWidget *aboveB = &b;
        while (aboveB->parentWidget() != up)
            aboveB = aboveB->parentWidget();
        const QLayout *layout = up->layout();
        return layout && holds(*layout, aboveA) && holds(*layout, aboveB);
    }
    return false;
}

} // namespace

QStringList faults(const QList<QWidget *> &windows)
{
    QStringList found;
    for (QWidget *window : windows) {
        if (!window || !window->isVisible())
            continue;
        QList<Shown> shown;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(window) || widget->width() <= 0 || widget->height() <= 0)
                continue;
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
            const bool sideways = view && cutSideways(whole, *view, *window);
            if (area.isEmpty() && !sideways)
                continue;
            if (area != whole && (!view || sideways))
                found.append(cutOff(*widget, area.size(), whole.size()));
            else if (view && cutInsideView(*widget, *view))
                found.append(
                    cutOff(*widget, heldArea(*widget, *view->viewport()).size(), whole.size()) +
                    QStringLiteral(" in its view"));
            shown.append({widget, area});
            if (label) {
                if (const auto cut = cutText(*label))
                    found.append(*cut);
            }
        }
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

} // namespace DesignPreviewLayout
