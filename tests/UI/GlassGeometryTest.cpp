#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassCard.h"
#include "UI/Glass/GlassChrome.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassStatTile.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Glass/PopupPlacement.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A host window of a fixed size with one vertical layout.
struct Host
{
    explicit Host(QSize size = {600, 400})
    {
        window.resize(size);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        environment = GlassEnvironment::install(&window);
    }
    void settle()
    {
        window.show();
        layout->activate();
        QCoreApplication::processEvents();
    }
    QWidget window;
    QVBoxLayout *layout;
    GlassEnvironment *environment;
};

// The widget alone on a transparent canvas (no window background).
QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pixel(QWidget &widget, QPoint at)
{
    return render(widget).pixelColor(at);
}

TEST(GlassBadgeGeometry, IdealSizeWithAndWithoutSymbol)
{
    const GlassBadge plain(QStringLiteral("Szybki wybór"), std::nullopt, GlassBadge::Tone::neutral);
    const GlassBadge symbol(QStringLiteral("Szybki wybór"), QStringLiteral("checkmark"),
                            GlassBadge::Tone::success);
    const double text = QFontMetricsF(GlassFont::ui(11, QFont::DemiBold))
                            .horizontalAdvance(QStringLiteral("Szybki wybór"));
    EXPECT_EQ(plain.sizeHint(), QSize(int(std::ceil(20 + std::ceil(text))), 22));
    EXPECT_EQ(symbol.sizeHint().width() - plain.sizeHint().width(), 15);

    Host host;
    auto *row = new QHBoxLayout;
    auto *shortBadge =
        new GlassBadge(QStringLiteral("Nowy"), std::nullopt, GlassBadge::Tone::accent);
    auto *longBadge =
        new GlassBadge(QStringLiteral("Pobieranie 42%"), std::nullopt, GlassBadge::Tone::warning);
    row->addWidget(shortBadge);
    row->addWidget(longBadge);
    host.layout->addLayout(row);
    host.settle();
    EXPECT_EQ(shortBadge->size(), shortBadge->sizeHint()) << "badges never stretch";
    EXPECT_EQ(longBadge->size(), longBadge->sizeHint());
}

TEST(GlassRowGeometry, TextStartsAfterTheIconColumn)
{
    const struct
    {
        std::optional<QString> symbol;
        bool badge;
        int textX;
    } cases[] = {{std::nullopt, false, 4},
                 {QStringLiteral("mic"), false, 4 + 28 + 12},
                 {QStringLiteral("mic"), true, 4 + 32 + 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.textX);
        Host host;
        auto *row = new GlassRow(QStringLiteral("Mikrofon"), std::nullopt, c.symbol, c.badge);
        host.layout->addWidget(row);
        host.layout->addStretch(1);
        host.settle();
        EXPECT_EQ(row->titleLabel()->mapTo(row, QPoint(0, 0)).x(), c.textX);
        EXPECT_EQ(row->height(), 46);
    }
}

// A wide control beside a subtitle goes under the texts where it would
// squeeze them into a narrow column, and back beside them when there is room.
TEST(GlassRowGeometry, AWideControlGoesUnderTheTextsItWouldSqueeze)
{
    const QString subtitle = QStringLiteral(
        "Ciemny i Jasny to ruchomy gradient w kolorach marki, a Gradient to spokojne niebo.");
    const struct
    {
        int width;
        bool below;
    } cases[] = {{520, true}, {900, false}, {520, true}};
    Host host({520, 600});
    auto *control = new QWidget;
    control->setFixedSize(360, 30);
    auto *row =
        new GlassRow(QStringLiteral("Tło okna"), subtitle, QStringLiteral("mic"), false, control);
    host.layout->addWidget(row);
    host.layout->addStretch(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        host.window.resize(c.width, 600);
        host.settle();
        EXPECT_EQ(row->isTrailingBelow(), c.below);
        const GlassLabel *label = row->subtitleLabel();
        const QRect text(label->mapTo(row, QPoint(0, 0)), label->size());
        const QRect trailing(control->mapTo(row, QPoint(0, 0)), control->size());
        EXPECT_GE(label->width(), c.below ? GlassRow::leastTextWidth : 0);
        EXPECT_FALSE(text.intersects(trailing));
        EXPECT_EQ(trailing.top() > text.bottom(), c.below);
        EXPECT_LE(trailing.right(), row->width());
    }
}

TEST(GlassRowGeometry, LongSubtitleGrowsTheRowAndIsNotCut)
{
    Host host({320, 600});
    const QString subtitle = QStringLiteral(
        "Ten opis jest na tyle długi, że musi zawinąć się na kilka linii i nadal ma być widoczny "
        "w całości, bez ucinania na końcu ani w środku.");
    auto *row = new GlassRow(QStringLiteral("Tytuł"), subtitle, std::nullopt, false);
    host.layout->addWidget(row);
    host.layout->addStretch(1);
    host.settle();
    EXPECT_GT(row->height(), 46);
    const GlassLabel *label = row->subtitleLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->visibleLines(label->width()).size(), 3);
    EXPECT_EQ(label->visibleLines(label->width()).join(QLatin1Char(' ')).simplified(),
              subtitle.simplified());
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}

// Measures are kept per label and shared between labels of the same text:
// each label still shows what its own face, line limit, cut and width and
// its current text say, whatever was measured before it.
TEST(GlassLabelMeasures, EachLabelWrapsByItsOwnFaceLimitCutAndText)
{
    const QString text = QStringLiteral(
        "Zażółć gęślą jaźń, a potem jeszcze raz to samo zdanie, żeby na pewno zawinęło się "
        "w kilka linii przy wąskiej kolumnie.");
    const QFont regular = GlassFont::face(QStringLiteral("Inter-Regular"), 14);
    const QFont large = GlassFont::face(QStringLiteral("Inter-Regular"), 20);
    struct Case
    {
        const char *name;
        QFont font;
        int maxLines;
        Qt::TextElideMode cut;
        int width;
    };
    const Case cases[] = {
        {"unlimited", regular, 0, Qt::ElideRight, 180},
        {"larger face", large, 0, Qt::ElideRight, 180},
        {"two lines cut at the end", regular, 2, Qt::ElideRight, 180},
        {"two lines cut in the middle", regular, 2, Qt::ElideMiddle, 180},
        {"wider", regular, 0, Qt::ElideRight, 320},
    };
    // All measured first, in turn; then each shows its own lines.
    std::vector<std::unique_ptr<GlassLabel>> labels;
    for (const Case &c : cases) {
        auto label = std::make_unique<GlassLabel>(text, c.font, Qt::white);
        label->setWrapping(c.maxLines, c.cut);
        label->heightForWidth(c.width);
        labels.push_back(std::move(label));
    }
    QList<QStringList> seen;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        const QStringList lines = labels[i]->visibleLines(c.width);
        seen.append(lines);
        QFontMetricsF metrics(c.font);
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), c.width + 1) << c.name;
        if (c.maxLines > 0) {
            EXPECT_EQ(lines.size(), c.maxLines) << c.name;
            EXPECT_TRUE(lines.join(QString()).contains(QChar(0x2026))) << c.name;
        } else {
            EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), text.simplified()) << c.name;
        }
        EXPECT_EQ(labels[i]->heightForWidth(c.width),
                  int(std::ceil(double(lines.size()) * std::ceil(metrics.height()))))
            << c.name;
    }
    for (qsizetype i = 0; i < seen.size(); ++i)
        for (qsizetype j = i + 1; j < seen.size(); ++j)
            EXPECT_NE(seen[i], seen[j]) << cases[i].name << " / " << cases[j].name;

    // A new text is measured anew, at a width measured before too.
    GlassLabel &first = *labels.front();
    const int before = first.heightForWidth(180);
    first.setText(QStringLiteral("Krótko."));
    EXPECT_EQ(first.visibleLines(180), QStringList{QStringLiteral("Krótko.")});
    EXPECT_LT(first.heightForWidth(180), before);
    EXPECT_EQ(first.sizeHint().width(),
              int(std::ceil(QFontMetricsF(regular).horizontalAdvance(QStringLiteral("Krótko.")))) +
                  1);
}

// In Polish a one-letter word (a, i, o, u, w, z) never ends a line: it goes
// down with the word after it. English lines fall where they fall.
TEST(GlassLabelWrapping, APolishOneLetterWordStaysWithTheNextWord)
{
    const QString text = QStringLiteral(
        "Biblioteka nie została otwarta, a w tej sesji nie ma jeszcze dyktowań. Zapisz coś i "
        "wróć tu z nową notatką o spotkaniu u klienta.");
    static const QStringList oneLetter{"a", "i", "o", "u", "w", "z"};
    const auto endsOnOneLetter = [](const QStringList &lines) {
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (oneLetter.contains(lines[i].section(QLatin1Char(' '), -1).toLower()))
                return true;
        }
        return false;
    };
    const QFont font = GlassFont::face(QStringLiteral("Inter-Regular"), 13);
    const QLocale before;
    for (const QLocale::Language language : {QLocale::Polish, QLocale::English}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        QLocale::setDefault(QLocale(language));
        GlassLabel label(text, font, Qt::white);
        label.setWrapping();
        int ending = 0;
        for (int width = 120; width <= 420; width += 3) {
            const QStringList lines = label.visibleLines(width);
            ending += endsOnOneLetter(lines);
            EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), text) << width;
            for (const QString &line : lines)
                EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), width + 1) << width;
        }
        if (language == QLocale::Polish)
            EXPECT_EQ(ending, 0);
        else
            EXPECT_GT(ending, 0) << "the text never put such a word at a line's end";
    }
    QLocale::setDefault(before);
}

TEST(GlassRowGeometry, SeparatorInset)
{
    for (const int inset : {0, 44}) {
        GlassRowSeparator separator(inset);
        separator.resize(200, 1);
        const QImage image = render(separator);
        EXPECT_EQ(separator.height(), 1);
        if (inset > 0) {
            EXPECT_EQ(image.pixelColor(inset - 1, 0).alpha(), 0);
        }
        EXPECT_NEAR(image.pixelColor(inset, 0).alphaF(), 0.12, 0.01);
        EXPECT_NEAR(image.pixelColor(199, 0).alphaF(), 0.12, 0.01);
    }
}

TEST(GlassContainers, SpanTheOfferedWidthAndPlaceRows)
{
    Host host({600, 500});
    auto *panel = new GlassPanel({22, 28, std::nullopt, Qt::AlignHCenter, 14});
    auto *centred =
        new GlassBadge(QStringLiteral("Środek"), std::nullopt, GlassBadge::Tone::neutral);
    panel->addRow(centred);
    auto *card = new GlassCard({GlassCard::Style::raised, 16, 18, 10});
    auto *leading = new GlassBadge(QStringLiteral("Lewo"), std::nullopt, GlassBadge::Tone::neutral);
    card->addRow(leading);
    host.layout->addWidget(panel);
    host.layout->addWidget(card);
    host.layout->addStretch(1);
    host.settle();
    EXPECT_EQ(panel->width(), 600);
    EXPECT_EQ(card->width(), 600);
    EXPECT_NEAR(centred->geometry().center().x(), 300, 1);
    EXPECT_EQ(leading->x(), 16);
    EXPECT_EQ(card->height(), 16 + 22 + 16) << "the height follows the content";
}

TEST(GlassHeaderGeometry, SymbolColumnOnlyWithSymbol)
{
    Host host({300, 100});
    auto *plain = new GlassSectionHeader(QStringLiteral("Pola"), std::nullopt);
    auto *trailing = new GlassBadge(QStringLiteral("Nowy"), std::nullopt, GlassBadge::Tone::accent);
    auto *withSymbol = new GlassSectionHeader(
        QStringLiteral("Bardzo długi tytuł sekcji, który na pewno się nie zmieści"),
        QStringLiteral("doc.text"), trailing);
    host.layout->addWidget(plain);
    host.layout->addWidget(withSymbol);
    host.settle();
    EXPECT_EQ(plain->symbolView(), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain)->role(), QAccessible::Heading)
        << plain->metaObject()->className();
    EXPECT_EQ(plain->titleLabel()->x(), 0);
    EXPECT_EQ(withSymbol->symbolView()->width(), 22);
    EXPECT_EQ(withSymbol->titleLabel()->x(), 32);
    EXPECT_GE(trailing->x() - withSymbol->titleLabel()->geometry().right() - 1, 8);
    const QString shown =
        withSymbol->titleLabel()->visibleLines(withSymbol->titleLabel()->width()).first();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << "truncated on its single line";
}

TEST(GlassStatTileGeometry, FigureShrinksToSixtyPercentBeforeCutting)
{
    GlassStatTile tile(QStringLiteral("Nagrany czas"), QStringLiteral("1:07:32"),
                       QStringLiteral("clock"), PevrinColor::brandOrange, GlassSurfaceKind::card);
    const GlassLabel *value = tile.valueLabel();
    const double natural = QFontMetricsF(value->font()).horizontalAdvance(value->text());
    EXPECT_EQ(value->fittedFont(int(natural) + 2).pixelSize(), 30);
    EXPECT_LT(value->fittedFont(int(natural * 0.8)).pixelSize(), 30);
    EXPECT_EQ(value->fittedFont(10).pixelSize(), 18);
    EXPECT_EQ(tile.captionLabel()->font().pixelSize(), 12);
}

TEST(GlassControlsGeometry, PickerSwitchAndButtonSizes)
{
    Host host({600, 300});
    auto *fixed = new GlassSegmentedPicker(
        {{0, QStringLiteral("Dzień"), std::nullopt}, {1, QStringLiteral("7 dni"), std::nullopt}}, 1,
        false);
    auto *filling =
        new GlassSegmentedPicker({{0, QStringLiteral("Słupki"), QStringLiteral("chart.bar")},
                                  {1, QStringLiteral("Linia"), std::nullopt}},
                                 0, true);
    auto *regular = new GlassSwitch({false});
    auto *compact = new GlassSwitch({true});
    auto *small = new GlassButton(
        QStringLiteral("Usuń"), {GlassButtonStyle::Kind::destructive, GlassButtonStyle::Size::small,
                                 GlassButtonStyle::Shape::capsule, false});
    auto *wide = new GlassButton(QStringLiteral("Dalej"),
                                 {GlassButtonStyle::Kind::accent, GlassButtonStyle::Size::large,
                                  GlassButtonStyle::Shape::roundedRectangle, true});
    for (QWidget *w :
         std::initializer_list<QWidget *>{fixed, filling, regular, compact, small, wide})
        host.layout->addWidget(w, 0, w == filling || w == wide ? Qt::Alignment() : Qt::AlignLeft);
    host.settle();
    const double ideal =
        GlassPickerLayout::idealWidth({GlassPickerLayout::naturalWidth(fixed->segments()[0]),
                                       GlassPickerLayout::naturalWidth(fixed->segments()[1])});
    EXPECT_EQ(fixed->width(), int(std::ceil(ideal)));
    EXPECT_EQ(fixed->height(), 32);
    EXPECT_EQ(filling->width(), 600);
    EXPECT_EQ(regular->size(), QSize(46, 28));
    EXPECT_EQ(compact->size(), QSize(38, 22));
    EXPECT_EQ(small->height(), 32);
    EXPECT_EQ(wide->height(), 44);
    EXPECT_EQ(wide->width(), 600);
    EXPECT_FALSE(fixed->pillRect().has_value() && fixed->pillRect()->width() <= 0);
}

TEST(GlassSurfacePainting, SolidFillsWithReduceTransparency)
{
    Host host({300, 200});
    host.environment->overrideReduceTransparency(true);
    auto *panel = new GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, 14});
    panel->setFixedHeight(120);
    host.layout->addWidget(panel);
    host.layout->addStretch(1);
    host.settle();
    EXPECT_EQ(pixel(*panel, {150, 60}), GlassColor::solidPanel);
    host.environment->overrideReduceTransparency(false);
    EXPECT_NE(pixel(*panel, {150, 60}), GlassColor::solidPanel)
        << "the environment change repaints";
    EXPECT_EQ(pixel(*panel, {1, 1}).alpha(), 0) << "the continuous corner leaves the corner clear";
}

// A shadowed label keeps its blurred shadow between paints; whatever it is
// drawn from changing paints the shadow anew, as a new label would.
TEST(GlassLabelPainting, TheShadowFollowsTheTextSizeAndShadow)
{
    const QFont font = GlassFont::ui(14, QFont::Medium);
    const auto painted = [](GlassLabel &label) {
        QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        label.render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    };
    const auto fresh = [&](const QString &text, QSize size, double opacity) {
        GlassLabel label(text, font, Qt::white);
        label.setShadow(opacity, 6, 2);
        label.resize(size);
        return painted(label);
    };
    GlassLabel label(QStringLiteral("Zapisano"), font, Qt::white);
    label.setShadow(0.5, 6, 2);
    label.resize(160, 30);
    const QImage first = painted(label);
    EXPECT_EQ(painted(label), first) << "the kept shadow paints as the first";
    EXPECT_EQ(first, fresh(QStringLiteral("Zapisano"), {160, 30}, 0.5));

    label.setText(QStringLiteral("Skopiowano"));
    EXPECT_EQ(painted(label), fresh(QStringLiteral("Skopiowano"), {160, 30}, 0.5));
    label.resize(200, 40);
    EXPECT_EQ(painted(label), fresh(QStringLiteral("Skopiowano"), {200, 40}, 0.5));
    label.setShadow(0.9, 6, 2);
    EXPECT_EQ(painted(label), fresh(QStringLiteral("Skopiowano"), {200, 40}, 0.9));
}

TEST(GlassSwitchPainting, KnobSideAndDisabledOpacity)
{
    Host host({100, 100});
    host.environment->overrideReduceMotion(true);
    auto *toggle = new GlassSwitch({false});
    host.layout->addWidget(toggle, 0, Qt::AlignLeft | Qt::AlignTop);
    host.settle();
    const QPoint leftKnob(14, 14);
    const QPoint rightKnob(32, 14);
    // The white knob is opaque; the off track is white at 0.18.
    EXPECT_EQ(pixel(*toggle, leftKnob).alpha(), 255);
    EXPECT_NEAR(pixel(*toggle, rightKnob).alphaF(), 0.18, 0.03);
    toggle->setChecked(true);
    EXPECT_EQ(pixel(*toggle, rightKnob), QColor(Qt::white));
    const QColor track = pixel(*toggle, leftKnob);
    EXPECT_EQ(track.rgb(), GlassColor::toggle.rgb()) << "the on track is the toggle colour";
    toggle->setEnabled(false);
    EXPECT_NEAR(pixel(*toggle, rightKnob).alphaF(), 0.45, 0.02);
}

} // namespace

namespace {

// Inside a kit window the stock scroll bars and menus take the kit's look:
// a thin bar, a dark menu with the kit's text colour, whatever the desktop
// style draws elsewhere.
TEST(GlassChromeTest, AWindowsScrollBarsAndMenusWearTheKitsLook)
{
    QWidget plain;
    QWidget window;
    GlassChrome::apply(window);
    for (QWidget *holder : {&plain, &window}) {
        auto *area = new QScrollArea(holder);
        auto *content = new QWidget;
        content->resize(200, 2000);
        area->setWidget(content);
        area->setGeometry(0, 0, 300, 300);
        holder->resize(300, 300);
        holder->show();
    }
    QCoreApplication::processEvents();
    const QScrollBar *stockBar = plain.findChild<QScrollArea *>()->verticalScrollBar();
    const QScrollBar *bar = window.findChild<QScrollArea *>()->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->width(), GlassChrome::scrollBarWidth);
    EXPECT_NE(stockBar->width(), GlassChrome::scrollBarWidth) << "the rule, not the style, sets it";

    QMenu menu(window.findChild<QScrollArea *>()->widget());
    menu.addAction(QStringLiteral("Jeden"));
    menu.ensurePolished();
    EXPECT_EQ(menu.palette().color(QPalette::Window).rgba(), GlassColor::solidPanel.rgba());
    EXPECT_EQ(menu.palette().color(QPalette::WindowText).rgba(), GlassColor::textPrimary.rgba());
    QMenu stockMenu(&plain);
    stockMenu.ensurePolished();
    EXPECT_NE(stockMenu.palette().color(QPalette::Window).rgba(), GlassColor::solidPanel.rgba());
}

} // namespace

// A popup opens against its control by its window alone.
TEST(PopupPlacement, OpensUnderItsControlInsideTheWindow)
{
    const QRect window(100, 100, 600, 400); // right 699, bottom 499
    const QSize menu(200, 120);
    const struct
    {
        const char *name;
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {"under it, left edges lined up", {200, 150, 100, 30}, {200, 184}},
        {"by the right edge: right edges lined up", {560, 150, 100, 30}, {460, 184}},
        {"wider than the room left of the right edge, held inside the left",
         {110, 150, 40, 30},
         {110, 184}},
        {"by the bottom: above it", {200, 420, 100, 30}, {200, 296}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PopupPlacement::against(c.anchor, menu, window), c.expected);
    }
    // Too tall for either side: under it, where there is more room.
    EXPECT_EQ(PopupPlacement::against({200, 250, 100, 30}, {200, 300}, window), QPoint(200, 284));
    // A popup wider than the window starts at its left edge.
    EXPECT_EQ(PopupPlacement::against({560, 150, 100, 30}, {700, 100}, window).x(), 100);
}
