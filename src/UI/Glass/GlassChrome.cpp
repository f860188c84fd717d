/*
 * Gives scroll bars and menus inside marked windows a style sheet of their own. apply() marks a
 * window, installs one application-wide event filter on the first call and dresses the widgets
 * already there. The filter later catches pieces as they are polished or shown and climbs their
 * parents to look for the mark. Both paths end in dress(), which leaves a widget that already has
 * a sheet alone.
 */
#include "UI/Glass/GlassChrome.h"

#include "UI/Glass/GlassTokens.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QWidget>

namespace GlassChrome {

namespace {

constexpr char windowMark[] = "velmoraGlassChrome";

QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

bool insideKitWindow(const QWidget &widget)
{
    // parentWidget() also leads from a pop-up menu, which is a window of its own, to the widget it
    // was created under, so menus find the mark too.
    for (const QWidget *up = &widget; up; up = up->parentWidget()) {
        if (up->property(windowMark).toBool())
            return true;
    }
    return false;
}

// A scroll bar or menu without rules of its own takes the kit's.
void dress(QWidget &widget)
{
    // This also ends a second visit early: once Polish has dressed a widget, Show finds a sheet
    // and stops here.
    if (!widget.styleSheet().isEmpty())
        return;
    if (qobject_cast<QScrollBar *>(&widget))
        widget.setStyleSheet(scrollBarSheet());
    else if (qobject_cast<QMenu *>(&widget))
        widget.setStyleSheet(menuSheet());
}

// Dresses the pieces of kit windows before they are drawn: when they are
// polished, or shown (one polished before it was put into a kit window).
class Dresser : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the application and sees events meant for other objects, so the
        // unrelated types leave first.
        if (event->type() != QEvent::Polish && event->type() != QEvent::Show)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && (qobject_cast<QScrollBar *>(widget) || qobject_cast<QMenu *>(widget)) &&
            insideKitWindow(*widget))
            dress(*widget);
        // False lets the event travel on to the widget.
        return false;
    }
};

} // namespace

QString scrollBarSheet()
{
    // With a width of 8, the 1px margin leaves a handle 6 thick, and the radius 8 / 2 - 1 = 3
    // rounds its ends into half circles.
    return QStringLiteral(
               "QScrollBar:vertical { width: %1px; background: transparent; margin: 2px 0; }"
               "QScrollBar:horizontal { height: %1px; background: transparent; margin: 0 2px; }"
               "QScrollBar::handle { background: %2; border-radius: %3px; margin: 1px; }"
               "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %4; }"
               "QScrollBar::handle:vertical { min-height: 28px; }"
               "QScrollBar::handle:horizontal { min-width: 28px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(QString::number(scrollBarWidth), rgba(whiteAt(0.22)),
             QString::number(scrollBarWidth / 2 - 1), rgba(whiteAt(0.40)));
}

QString menuSheet()
{
    QColor selected = GlassColor::accent;
    selected.setAlphaF(0.28F);
    return QStringLiteral(
               "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
               " padding: 4px; }"
               "QMenu::item { padding: 5px 18px 5px 10px; border-radius: 5px; }"
               "QMenu::item:selected { background: %4; }"
               "QMenu::item:disabled { color: %5; }"
               "QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
        .arg(rgba(GlassColor::solidPanel), rgba(GlassColor::textPrimary), rgba(whiteAt(0.14)),
             rgba(selected), rgba(GlassColor::textTertiary));
}

void apply(QWidget &window)
{
    window.setProperty(windowMark, true);
    // The static initialiser runs once, so later windows share one filter. qApp must exist by then
    // and owns the filter.
    static Dresser *const dresser = [] {
        auto *installed = new Dresser(qApp);
        qApp->installEventFilter(installed);
        return installed;
    }();
    Q_UNUSED(dresser);
    // What it already holds was polished before the mark.
    for (QWidget *widget : window.findChildren<QWidget *>())
        dress(*widget);
}

} // namespace GlassChrome
