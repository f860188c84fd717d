// The layout check of the design preview: what it finds on a made-up
// screen, and that the pages show nothing cut or overlapping at the main
// window's smallest size, in Polish and in English.
#include "App/DesignPreview/DesignPreviewLayout.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/SheetPlacement.h"

#include "DesignPreviewLayoutChecks.h"
#include "DesignPreviewShots.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using DesignPreviewShots::PreviewHome;
using DesignPreviewShots::Shot;

// Every label gets the same font and colour, so the cases differ only in text, place and size. The
// parent owns it; placing it is left to the caller.
GlassLabel *label(const QString &text, QWidget *parent)
{
    return new GlassLabel(text, GlassFont::ui(13, QFont::Normal), GlassColor::textPrimary, parent);
}

// A view placed in `parent` at `geometry`, over a content of `size`.
struct Scrolled
{
    QScrollArea *view;
    // Owned by the view once setWidget() has taken it.
    QWidget *content;
};

// A QScrollArea does not resize its widget unless told to, so the content keeps `size`, and
// whatever exceeds the view becomes its scroll range.
Scrolled scrolled(QWidget *parent, const QRect &geometry, const QSize &size)
{
    auto *view = new QScrollArea(parent);
    view->setGeometry(geometry);
    auto *content = new QWidget;
    content->resize(size);
    view->setWidget(content);
    return {view, content};
}

// The field holds no text of its own; the placeholder is the name the fault lines call it by.
QLineEdit *searchField(QWidget *parent, const QRect &geometry)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Szukaj"));
    field->setGeometry(geometry);
    return field;
}

TEST(DesignPreviewLayoutTest, FindsCutTextsCutOffControlsAndOverlaps)
{
    // A screen to build and the faults it must give, in the order the check lists them. An empty
    // list means the screen must come out without a fault.
    struct Case
    {
        const char *name;
        // Fills a 200x200 window that is not shown yet. An ASSERT in here leaves only this
        // function, and the case goes on.
        std::function<void(QWidget &window)> build;
        QStringList expected; // the start of each fault line
    };
    const QString longText = QStringLiteral("Przypominaj przed spotkaniem z linkiem do rozmowy");
    const Case cases[] = {
        {"fits",
         [&](QWidget &window) {
             // The layout gives the wrapped label the height its lines need, so neither text loses
             // anything.
             auto *column = new QVBoxLayout(&window);
             column->addWidget(label(QStringLiteral("Krótko"), &window));
             GlassLabel *wrapped = label(longText, &window);
             wrapped->setWrapping();
             column->addWidget(wrapped);
         },
         {}},
        {"elided",
         [&](QWidget &window) {
             // Without setWrapping() the text has one line to fit in, and 80 px are too few for
             // it.
             GlassLabel *one = label(longText, &window);
             one->setGeometry(0, 0, 80, 20);
         },
         {"cut: \"" + longText + "\" shows as"}},
        {"wrapped but too short",
         [&](QWidget &window) {
             GlassLabel *wrapped = label(longText, &window);
             wrapped->setWrapping();
             // One line high and 90 px wide, so the label breaks two rules at once: its lines need
             // more height, and the column is too narrow for so long a text.
             wrapped->setGeometry(0, 0, 90, 16);
         },
         {"cut: \"" + longText + "\" needs", "narrow: \"" + longText + "\" wraps into"}},
        {"cut off by its holder",
         [&](QWidget &window) {
             auto *holder = new QWidget(&window);
             // A child widget is clipped to its parent, so the holder's 10 px leave half of the 20
             // px label.
             holder->setGeometry(0, 0, 200, 10);
             label(QStringLiteral("Tło"), holder)->setGeometry(0, 0, 100, 20);
         },
         {"cut off: \"Tło\" shows 100x10 of 100x20"}},
        {"past the window's edge",
         [&](QWidget &window) {
             // From 150 to 250 across in a window 200 px wide, which leaves 50 px in view.
             label(QStringLiteral("Usuń"), &window)->setGeometry(150, 0, 100, 20);
         },
         {"cut off: \"Usuń\" shows 50x20 of 100x20"}},
        {"placed wholly past the window's edge",
         [&](QWidget &window) {
             // Past both the right and the bottom edge. With no part in view the fault gives the
             // position instead of the size that shows.
             label(QStringLiteral("Szukaj aplikacji"), &window)->setGeometry(260, 240, 100, 20);
         },
         {"off the window: \"Szukaj aplikacji\" stands at 260,240"}},
        {"wider than the view that scrolls only up and down",
         [&](QWidget &window) {
             // The content is larger than its view both ways, but with the horizontal bar switched
             // off only the height can be scrolled. "Na dole" crosses the bottom edge at 200 and
             // can be brought up, so it is no fault. "Z prawej", from 150 to 250, and "Poza", from
             // 300 on, cannot be brought in.
             const auto [view, content] = scrolled(&window, {0, 0, 200, 200}, {400, 600});
             view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             label(QStringLiteral("Na dole"), content)->setGeometry(0, 190, 100, 20);
             label(QStringLiteral("Z prawej"), content)->setGeometry(150, 0, 100, 20);
             label(QStringLiteral("Poza"), content)->setGeometry(300, 40, 80, 20);
         },
         {"cut off: \"Z prawej\"", "cut off: \"Poza\" shows 0x0"}},
        {"squeezed by what holds it inside a view",
         [&](QWidget &window) {
             // Scrolling helps against the view's edge but not against a holder inside it.
             // "Przewinięty" is cut at 200 by the view alone and passes; "Ściśnięty" keeps 10 of
             // its 20 px wherever the view stands.
             const auto [view, content] = scrolled(&window, {0, 0, 200, 200}, {200, 600});
             auto *holder = new QWidget(content);
             holder->setGeometry(0, 100, 200, 10);
             label(QStringLiteral("Ściśnięty"), holder)->setGeometry(0, 0, 100, 20);
             label(QStringLiteral("Przewinięty"), content)->setGeometry(0, 190, 100, 20);
         },
         {"cut off: \"Ściśnięty\" shows 100x10 of 100x20 in its view"}},
        {"wider than a view that scrolls sideways",
         [&](QWidget &window) {
             // The label starts 100 px past the view's right edge, but here the horizontal bar
             // keeps its default policy and can reach it.
             const auto [view, content] = scrolled(&window, {0, 0, 200, 200}, {400, 150});
             label(QStringLiteral("Z prawej"), content)->setGeometry(300, 0, 100, 20);
         },
         {}},
        {"overlapping in one layout",
         [&](QWidget &window) {
             auto *column = new QVBoxLayout(&window);
             column->setSpacing(0);
             auto *a = label(QStringLiteral("Lista"), &window);
             auto *b = label(QStringLiteral("Edytor"), &window);
             column->addWidget(a);
             column->addWidget(b);
             window.resize(200, 200);
             // The layout is settled before the label is moved, since a pass still pending would
             // put it back in its place.
             column->activate();
             // Half a label's height below the top of "Lista", so the two share the lower half of
             // "Lista".
             b->move(a->pos() + QPoint(0, a->height() / 2));
         },
         {"overlap: \"Lista\" and \"Edytor\""}},
        {"a field under a button of the row around its column",
         [&](QWidget &window) {
             // The field sits in a column nested in the row and the button in the row itself, so
             // the two have no layout item in common below the row. The overlap must be found all
             // the same.
             auto *row = new QHBoxLayout(&window);
             auto *column = new QVBoxLayout;
             auto *field = new QLineEdit(&window);
             field->setPlaceholderText(QStringLiteral("Szukaj"));
             column->addWidget(field);
             row->addLayout(column);
             auto *button = new QPushButton(QStringLiteral("Zapytaj"), &window);
             row->addWidget(button);
             window.resize(200, 200);
             row->activate();
             // Starts halfway along the field, on the same top edge.
             button->move(field->pos() + QPoint(field->width() / 2, 0));
         },
         {"overlap: \"Szukaj\" and \"Zapytaj\""}},
        {"a line cut in half by its view's top",
         [&](QWidget &window) {
             const auto [view, content] = scrolled(&window, {0, 0, 200, 200}, {200, 600});
             label(QStringLiteral("Pierwsza"), content)->setGeometry(0, 40, 100, 20);
             label(QStringLiteral("Druga"), content)->setGeometry(0, 60, 100, 20);
             // At 50 the view's top edge runs through "Pierwsza", which spans 40 to 60, and leaves
             // 10 px of it. "Druga" begins at 60 and is whole.
             view->verticalScrollBar()->setValue(50);
         },
         {"cut at the top: \"Pierwsza\" shows 10 of a 20 px line"}},
        {"a view that ends between two lines",
         [&](QWidget &window) {
             const auto [view, content] = scrolled(&window, {0, 0, 200, 200}, {200, 600});
             GlassLabel *lines = label(longText, content);
             lines->setWrapping();
             lines->setGeometry(0, 40, 180, lines->heightForWidth(180));
             const int count = int(lines->visibleLines(180).size());
             // Scrolled past the label's top at 40 by the height of one line, so the edge falls
             // between the first line and the second. The label is partly hidden, but no line is
             // cut, and that is allowed.
             view->verticalScrollBar()->setValue(40 + lines->height() / count);
         },
         {}},
        {"an empty band in a page",
         [&](QWidget &window) {
             // The cases about bands place their labels in a page of a stacked widget. Gaps as
             // large in the plain windows of other cases, such as the field 150 px down under a
             // footer, are not reported as bands.
             auto *pages = new QStackedWidget(&window);
             pages->setGeometry(0, 0, 200, 200);
             auto *page = new QWidget;
             pages->addWidget(page);
             label(QStringLiteral("Nagłówek"), page)->setGeometry(0, 0, 100, 20);
             // The header ends at 20 and this label starts at 90, which makes the 70 px. "Blisko"
             // follows 10 px after it and adds no fault.
             label(QStringLiteral("Daleko"), page)->setGeometry(0, 90, 100, 20);
             label(QStringLiteral("Blisko"), page)->setGeometry(0, 120, 100, 20);
         },
         {"empty band: 70 px above \"Daleko\""}},
        {"a page that starts low",
         [&](QWidget &window) {
             auto *pages = new QStackedWidget(&window);
             pages->setGeometry(0, 0, 200, 200);
             auto *page = new QWidget;
             pages->addWidget(page);
             // Nothing stands above the label, so the band is counted from the top of the page.
             label(QStringLiteral("Nisko"), page)->setGeometry(0, 60, 100, 20);
         },
         {"empty band: 60 px above \"Nisko\""}},
        {"a band inside a widget that only holds",
         [&](QWidget &window) {
             auto *pages = new QStackedWidget(&window);
             pages->setGeometry(0, 0, 200, 200);
             auto *page = new QWidget;
             pages->addWidget(page);
             auto *holder = new QScrollArea(page); // a class of its own, painting nothing
             // The holder covers the whole page, yet it must not count as something shown: the 100
             // px above the label are still empty to the eye. Without its frame it paints nothing
             // that would break the band.
             holder->setGeometry(0, 0, 200, 200);
             holder->setFrameShape(QFrame::NoFrame);
             label(QStringLiteral("Karta"), holder)->setGeometry(0, 100, 100, 20);
         },
         {"empty band: 100 px above \"Karta\""}},
        {"bands within the limit and below the last row",
         [&](QWidget &window) {
             auto *pages = new QStackedWidget(&window);
             pages->setGeometry(0, 0, 200, 200);
             auto *page = new QWidget;
             pages->addWidget(page);
             // 40 px above this label and 40 px between it and the next, from 60 to 100, both
             // pass, while the 60 px of the page that starts low do not. The 80 px left under the
             // last label are no fault here either.
             label(QStringLiteral("Tytuł"), page)->setGeometry(0, 40, 100, 20);
             label(QStringLiteral("Wiersz"), page)->setGeometry(0, 100, 100, 20);
         },
         {}},
        {"a wrapped text in a narrow column",
         [&](QWidget &window) {
             GlassLabel *squeezed = label(longText, &window);
             squeezed->setWrapping();
             // The height is the one the label asks for at this width, so nothing is cut and only
             // the narrow column is left to report.
             squeezed->setGeometry(0, 0, 110, squeezed->heightForWidth(110));
         },
         {"narrow: \"" + longText + "\" wraps into"}},
        {"a field under a footer placed over its view",
         [&](QWidget &window) {
             // The content is 190 px high in a 200 px view, so there is no scrolling that could
             // bring the field out from under the footer.
             const auto [view, content] = scrolled(&window, {0, 0, 200, 200}, {180, 190});
             searchField(content, {0, 150, 150, 30});
             auto *footer = new QWidget(&window);
             // Made after the view and therefore stacked above it. It starts at 140 and the field
             // lies from 150 to 180, wholly beneath it.
             footer->setGeometry(0, 140, 200, 60);
             (new QPushButton(QStringLiteral("Zapisz"), footer))->setGeometry(120, 10, 70, 30);
         },
         {"covered: \"Szukaj\" lies under a bar holding"}},
        {"a field with the footer laid out below its view",
         [&](QWidget &window) {
             auto *column = new QVBoxLayout(&window);
             auto *view = new QScrollArea;
             auto *content = new QWidget;
             content->resize(150, 400);
             // The field starts 300 px down, beyond the bottom of the view, but the view ends
             // where the button begins. Scrolling brings the field up with nothing lying over it.
             searchField(content, {0, 300, 150, 30});
             view->setWidget(content);
             column->addWidget(view, 1);
             column->addWidget(new QPushButton(QStringLiteral("Zapisz")));
         },
         {}},
        {"a field past where its view scrolls",
         [&](QWidget &window) {
             const auto [view, content] = scrolled(&window, {0, 0, 200, 200}, {180, 300});
             // The content ends at 300, so no scroll position ever shows a field placed at 400.
             searchField(content, {0, 400, 150, 30});
         },
         {"out of reach: \"Szukaj\" lies past where its view scrolls"}},
        {"a text balanced over its lines",
         [&](QWidget &window) {
             // Wide enough for all but the last word: line by line, "są." would
             // stand alone.
             GlassLabel *wrapped =
                 label(QStringLiteral("Velmora pisze nazwy tak, jak są."), &window);
             wrapped->setWrapping();
             // The text without its last word, plus 2 px to spare for rounding, so "są." is the
             // word that does not fit on the first line.
             const int width =
                 int(QFontMetricsF(wrapped->font())
                         .horizontalAdvance(QStringLiteral("Velmora pisze nazwy tak, jak"))) +
                 2;
             // These keep the case to its subject: a width under the limit could bring a fault for
             // a narrow column, and one of 200 or more would reach the window's edge. The line
             // count below confirms that the text really wraps.
             ASSERT_GE(width, DesignPreviewLayout::narrowColumnLimit);
             ASSERT_LT(width, 200);
             wrapped->setGeometry(0, 0, width, wrapped->heightForWidth(width));
             ASSERT_EQ(wrapped->visibleLines(width).size(), 2);
         },
         {}},
        {"a short word alone that no balance keeps company",
         [&](QWidget &window) {
             // Brought down, "Za" leaves a line wider than the one "tak" would join.
             GlassLabel *wrapped = label(QStringLiteral("Za przeciwwskazaniami tak"), &window);
             wrapped->setWrapping();
             // Wide enough for the first two words but not for the third, which is left on a line
             // by itself.
             const int width =
                 int(QFontMetricsF(wrapped->font())
                         .horizontalAdvance(QStringLiteral("Za przeciwwskazaniami"))) +
                 2;
             wrapped->setGeometry(0, 0, width, wrapped->heightForWidth(width));
         },
         {"lone word: \"Za przeciwwskazaniami tak\" ends with \"tak\""}},
        {"a placed sheet covers on purpose",
         [&](QWidget &window) {
             // Only the label belongs to the column. The sheet lies over it from outside the
             // layout, which sets it apart from the labels of one layout that overlap.
             auto *column = new QVBoxLayout(&window);
             column->addWidget(label(QStringLiteral("Pod spodem"), &window));
             auto *sheet = new QWidget(&window); // placed by hand, not laid out
             sheet->setGeometry(0, 0, 200, 60);
             label(QStringLiteral("Arkusz"), sheet)->setGeometry(0, 0, 200, 60);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case; it deletes the widgets built into it when the turn ends.
        QWidget window;
        window.resize(200, 200);
        c.build(window);
        window.show();
        // Showing the window leaves events queued, layout passes among them, and the geometry is
        // only worth measuring once they have run.
        QCoreApplication::processEvents();
        const QStringList found = DesignPreviewLayout::faults({&window});
        // The counts must agree before the loop, which uses the index of a found line on the
        // expected list. Being an ASSERT, a mismatch ends the test and the cases after it do not
        // run.
        ASSERT_EQ(found.size(), c.expected.size()) << found.join('\n').toStdString();
        // Only the start of each line is compared, as the rest can hold measurements that depend
        // on the font.
        for (qsizetype i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i].startsWith(c.expected[i])) << found[i].toStdString();
    }
}

// A dialog shows as a frameless sheet inside its window, with the kit's
// buttons.
TEST(DesignPreviewLayoutTest, FindsDialogsThatAreNotTheKitsSheets)
{
    struct Case
    {
        const char *name;
        // Returns a dialog whose window is already on screen; the test itself shows it afterwards.
        std::function<QDialog *(QWidget &window)> open;
        QStringList expected;
    };
    // In the middle of the window of the cases below.
    const auto centred = [](int width, int height) {
        // In screen coordinates, since a dialog is a window of its own. QRect counts its last
        // pixel, so the centre of 100,100 400x400 is 299,299, and a 200x150 sheet comes to stand
        // at 200,225.
        QRect at(0, 0, width, height);
        at.moveCenter(QRect(100, 100, 400, 400).center());
        return at;
    };
    // Rounded as the kit's sheets are.
    const auto rounded = [](QWidget &sheet, QSize size) {
        // Any mask that leaves the corners out will do. It takes the size as an argument and must
        // be set again if the sheet changes size.
        sheet.setMask(QRegion(QRect(QPoint(0, 0), size), QRegion::Ellipse));
    };
    // Sets up everything a case does not want to get wrong: a title for the fault lines to quote,
    // the geometry and the mask. A case then spoils just the one thing it is about.
    const auto dialog = [&](QWidget &window, Qt::WindowFlags flags, QRect at) {
        auto *sheet = new QDialog(&window, flags);
        sheet->setWindowTitle(QStringLiteral("Arkusz"));
        sheet->setGeometry(at);
        rounded(*sheet, at.size());
        return sheet;
    };
    const Case cases[] = {
        {"a sheet inside its window",
         [&](QWidget &window) {
             return dialog(window, Qt::Dialog | Qt::FramelessWindowHint, centred(200, 150));
         },
         {}},
        {"a framed window of its own",
         [&](QWidget &window) { return dialog(window, Qt::Dialog, centred(200, 150)); },
         {"window: \"Arkusz\""}},
        {"a sheet over its window's edge",
         [&](QWidget &window) {
             // It starts at 60, above the window's top at 100. That also takes it away from the
             // centre, hence two faults.
             return dialog(window, Qt::Dialog | Qt::FramelessWindowHint, {120, 60, 200, 150});
         },
         {"window: \"Arkusz\"", "off-centre: \"Arkusz\""}},
        {"a sheet inside its window but off its centre",
         [&](QWidget &window) {
             // Within the window on all sides, so only the centre is missed: the right place is
             // 200,225, and 110 - 200 gives -90, 180 - 225 gives -45.
             return dialog(window, Qt::Dialog | Qt::FramelessWindowHint, {110, 180, 200, 150});
         },
         {"off-centre: \"Arkusz\" stands -90 px across and -45 px down"}},
        {"a list far taller than its rows",
         [&](QWidget &window) {
             QDialog *sheet =
                 dialog(window, Qt::Dialog | Qt::FramelessWindowHint, centred(200, 250));
             auto *list = new QListWidget(sheet);
             // Two rows in a list 250 px high leave most of the sheet empty.
             list->addItems({QStringLiteral("Vim"), QStringLiteral("Kate")});
             list->setGeometry(0, 0, 200, 250);
             return sheet;
         },
         {"tall: \"Arkusz\" leaves"}},
        {"a list that scrolls",
         [&](QWidget &window) {
             QDialog *sheet =
                 dialog(window, Qt::Dialog | Qt::FramelessWindowHint, centred(200, 250));
             auto *list = new QListWidget(sheet);
             // Forty rows need more than the 250 px, so the same list at the same height has no
             // room to spare.
             for (int row = 0; row < 40; ++row)
                 list->addItem(QString::number(row));
             list->setGeometry(0, 0, 200, 250);
             return sheet;
         },
         {}},
        {"a sheet's widgets where the sheet stands",
         [&](QWidget &window) {
             QDialog *sheet =
                 dialog(window, Qt::Dialog | Qt::FramelessWindowHint, centred(200, 150));
             // From 120 to 140 in a sheet 150 px high, so the label is whole. The empty space
             // above it is no fault in a sheet like this.
             label(QStringLiteral("Na dole"), sheet)->setGeometry(0, 120, 100, 20);
             return sheet;
         },
         {}},
        {"a text area below the fold",
         [&](QWidget &window) {
             QDialog *sheet =
                 dialog(window, Qt::Dialog | Qt::FramelessWindowHint, centred(200, 150));
             // The view is 150 px high and still at its top, while the text area begins at 400.
             // The user would see none of it on opening the sheet.
             const auto [view, content] = scrolled(sheet, {0, 0, 200, 150}, {180, 600});
             (new QPlainTextEdit(content))->setGeometry(0, 400, 180, 120);
             return sheet;
         },
         {"below the fold: \"Arkusz\" shows 0 lines"}},
        {"a text area the user scrolled past",
         [&](QWidget &window) {
             QDialog *sheet =
                 dialog(window, Qt::Dialog | Qt::FramelessWindowHint, centred(200, 150));
             const auto [view, content] = scrolled(sheet, {0, 0, 200, 150}, {180, 600});
             (new QPlainTextEdit(content))->setGeometry(0, 20, 180, 120);
             // The text area spans 20 to 140 and is as much out of sight as in the case before,
             // but here the view has been scrolled, so the place it stopped at is not held against
             // the sheet.
             view->verticalScrollBar()->setValue(400);
             return sheet;
         },
         {}},
        {"a text area in sight",
         [&](QWidget &window) {
             QDialog *sheet =
                 dialog(window, Qt::Dialog | Qt::FramelessWindowHint, centred(200, 150));
             (new QPlainTextEdit(sheet))->setGeometry(0, 20, 200, 120);
             return sheet;
         },
         {}},
        {"the system's message box",
         [&](QWidget &window) {
             auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Arkusz"),
                                         QStringLiteral("Usunąć?"), QMessageBox::Cancel, &window);
             box->setWindowFlag(Qt::FramelessWindowHint);
             // The size has to be final before the next two steps, because both the centred
             // position and the mask are worked out from it. With the frame gone and the corners
             // rounded, the look of the box is the only fault left.
             box->adjustSize();
             box->move(window.geometry().center() - box->rect().center());
             rounded(*box, box->size());
             return box;
         },
         {"system look: \"Arkusz\""}},
        {"a sheet with square corners",
         [&](QWidget &window) {
             QDialog *sheet =
                 dialog(window, Qt::Dialog | Qt::FramelessWindowHint, centred(200, 150));
             // Takes back the mask the helper set, leaving a sheet that is right in all other
             // ways.
             sheet->clearMask();
             return sheet;
         },
         {"bare: \"Arkusz\""}},
        {"a sheet over its window left as it was",
         [&](QWidget &window) {
             // Removes the scrim the test put over the window before this function ran, so the
             // sheet opens over an undimmed window.
             delete window.findChild<QWidget *>(QLatin1String(SheetPlacement::scrimName));
             return dialog(window, Qt::Dialog | Qt::FramelessWindowHint, centred(200, 150));
         },
         {"undimmed: \"Arkusz\""}},
        {"the kit's confirmation",
         [&](QWidget &window) {
             // The test's own scrim goes first, so the case passes only if the confirmation dims
             // the window by itself.
             delete window.findChild<QWidget *>(QLatin1String(SheetPlacement::scrimName));
             return confirmDestructive(&window, QStringLiteral("Usunąć?"),
                                       QStringLiteral("Nie da się tego cofnąć."),
                                       QStringLiteral("Usuń"), [] {});
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        // The same square that centred() works from; the two have to change together.
        window.setGeometry(100, 100, 400, 400);
        // Dimmed, as the kit's sheets leave it.
        auto *scrim = new QWidget(&window);
        // The scrim is known by its object name, which the cases that delete it look up as well.
        scrim->setObjectName(QLatin1String(SheetPlacement::scrimName));
        scrim->setGeometry(window.rect());
        window.show();
        QDialog *opened = c.open(window);
        opened->show();
        QCoreApplication::processEvents();
        // The dialog is passed beside its window because it is a top-level widget too.
        const QStringList found = DesignPreviewLayout::faults({&window, opened});
        ASSERT_EQ(found.size(), c.expected.size()) << found.join('\n').toStdString();
        for (qsizetype i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i].startsWith(c.expected[i])) << found[i].toStdString();
    }
}

// A menu opens against its button, under it or above it, inside its window.
TEST(DesignPreviewLayoutTest, FindsMenusOpenedAwayFromTheirButton)
{
    struct Case
    {
        const char *name;
        std::function<QPoint(const QRect &button, const QSize &menu)> at; // the menu's top left
        QStringList expected;
        // Measured inside the window. The default leaves the menu room on both sides; 470 puts the
        // button's right edge at 590 of 600.
        int buttonLeft = 300;
    };
    // QRect's bottom is its last row of pixels, one less than top plus height. A menu 70 below
    // bottomLeft() is therefore 69 px clear of the button, the number in the fault, and one 5
    // below it is 4 px clear.
    const Case cases[] = {
        {"under its button",
         [](const QRect &button, const QSize &) { return button.bottomLeft() + QPoint(0, 5); },
         {}},
        {"above its button",
         [](const QRect &button, const QSize &menu) {
             // The menu's height is taken off as well, so its lower edge ends 3 px above the
             // button.
             return button.topLeft() - QPoint(0, menu.height() + 3);
         },
         {}},
        {"well below its button",
         [](const QRect &button, const QSize &) { return button.bottomLeft() + QPoint(0, 70); },
         {"detached: the menu of \"Eksportuj\" opens 69 px from it"}},
        {"beside its button",
         [](const QRect &button, const QSize &menu) {
             // Level with the button's lower edge but 40 px to the left of it, so the distance
             // sideways must count as well as the one downwards.
             return button.bottomLeft() + QPoint(-menu.width() - 40, 1);
         },
         {"detached: the menu of \"Eksportuj\""}},
        {"under a button by the window's right edge",
         [](const QRect &button, const QSize &) { return button.bottomLeft() + QPoint(0, 5); },
         {"past the edge: the menu of \"Eksportuj\" runs"},
         470},
        {"lined up with the right edge of that button",
         [](const QRect &button, const QSize &menu) {
             // The added 1 makes up for QRect's right edge being its last column: the menu and the
             // button then end on the same pixel, inside the window.
             return button.bottomRight() + QPoint(1 - menu.width(), 5);
         },
         {},
         470},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setGeometry(100, 100, 600, 500);
        auto *button = new QPushButton(QStringLiteral("Eksportuj"), &window);
        button->setGeometry(c.buttonLeft, 200, 120, 30);
        // Being the button's child is all that ties the menu to it here; the button is never given
        // the menu through setMenu().
        auto *menu = new QMenu(button);
        menu->addAction(QStringLiteral("Kopiuj jako Markdown"));
        menu->addAction(QStringLiteral("Zapisz jako JSON..."));
        window.show();
        QCoreApplication::processEvents();
        // popup() takes a screen position, so the button's rectangle is translated first, and only
        // after the window has settled in its place.
        const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
        // The size hint stands in for the menu's size, which is not settled before it is shown.
        // popup() returns at once, where exec() would wait for a choice.
        menu->popup(c.at(at, menu->sizeHint()));
        QCoreApplication::processEvents();
        const QStringList found = DesignPreviewLayout::faults({&window, menu});
        // The faults are read while the menu is open. It is closed before the ASSERT, which may
        // leave the test.
        menu->hide();
        ASSERT_EQ(found.size(), c.expected.size()) << found.join('\n').toStdString();
        for (qsizetype i = 0; i < found.size(); ++i)
            EXPECT_TRUE(found[i].startsWith(c.expected[i])) << found[i].toStdString();
    }
}

// The pages the smallest window was seen to break.
bool isCheckedPage(const Shot &shot)
{
    static const QStringList pages{"pulpit",  "notatki",  "ustawienia", "modele",
                                   "slownik", "historia", "spotkania"};
    // Compared by the page's prefix, so all the states of a listed page are checked, unlike the
    // lists below that name single shots.
    return pages.contains(DesignPreviewShots::prefix(shot));
}

// The meetings page's states a user works in, with the least of the
// detail's text lines in view (or six of the list's rows).
constexpr int leastRowsInView = 6;
int leastLinesInView(const Shot &shot)
{
    static const QStringList states{"spotkania", "spotkania-transkrypt", "spotkania-notatki-ai",
                                    "spotkania-odtwarzacz"};
    // 0 stands for no minimum, and the caller then skips the count.
    return states.contains(shot.name) ? 8 : 0;
}

using DesignPreviewLayoutChecks::expectNoFaults;

TEST(DesignPreviewLayoutShotsTest, NothingIsCutOrOverlapsInTheSmallestWindow)
{
    const QList<Shot> shots = DesignPreviewShots::selected();
    ASSERT_FALSE(shots.isEmpty());
    for (const Shot &shot : shots) {
        // A shot that sets its own size is left out, as this test asks for 920x640.
        if (!isCheckedPage(shot) ||
            shot.variables().contains(QStringLiteral("VELMORA_PREVIEW_SIZE")))
            continue;
        for (const char *language : {"pl", "en"}) {
            SCOPED_TRACE(shot.name.toStdString() + " " + language);
            const QList<QByteArray> inView =
                expectNoFaults(shot, language, QStringLiteral("920x640")).inView;
            // Guards the indexes below: the second field is the number of rows in view, the third
            // the number of text lines.
            ASSERT_EQ(inView.size(), 3);
            if (const int least = leastLinesInView(shot); least > 0) {
                // Either count is enough: 6 rows with no line pass, 5 rows with 7 lines fail. A
                // field that is not a number reads as 0.
                EXPECT_TRUE(inView[1].toInt() >= leastRowsInView || inView[2].toInt() >= least)
                    << "rows " << inView[1].toStdString() << ", lines " << inView[2].toStdString();
            }
        }
    }
}

// The states a larger window was seen to break: a menu, a sheet, the note
// editor's and the dashboard's scroll bars, a scrolling page beside its banner.
TEST(DesignPreviewLayoutShotsTest, NothingIsCutOrOverlapsInALargerWindow)
{
    static const QStringList states{
        "notatki",       "spotkania-eksport", "spotkania-biblioteka",
        "historia-usun", "pulpit-banery",     "plik-kolejka-baza-tymczasowa"};
    // Unlike the test above, a selection with none of these states is accepted, since the names
    // belong to several pages.
    for (const Shot &shot : DesignPreviewShots::selected()) {
        if (!states.contains(shot.name))
            continue;
        for (const char *language : {"pl", "en"}) {
            SCOPED_TRACE(shot.name.toStdString() + " " + language);
            expectNoFaults(shot, language, QStringLiteral("1280x860"));
        }
    }
}

// The states whose popups, sheets and page heights the two platforms were
// seen to differ on, or to leave an empty band under: at both sizes and in
// both languages, offscreen (their X11 twin is design_preview_layout_x11_tests).
TEST(DesignPreviewLayoutShotsTest, PopupsSheetsAndPageHeightsHoldAtBothSizes)
{
    DesignPreviewLayoutChecks::expectPlacedAndFilled(QStringLiteral("offscreen"));
}

} // namespace
