// Where the program's scrolls stop: between two lines of the texts at the
// view's top, never through one.
#include "UI/Main/ScrollLines.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTokens.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 240 by 200 scroll area over content 1000 pixels tall, so there is range to scroll through. The
// two labels are children of the content, which the view owns once setWidget() has run, so the raw
// pointers hold as long as the struct lives.
struct LinesView
{
    LinesView()
    {
        view.resize(240, 200);
        auto *content = new QWidget;
        content->resize(240, 1000);
        // One line at 100, three wrapped lines from 200.
        one = new GlassLabel(QStringLiteral("Jedna linia"), GlassFont::ui(13, QFont::Normal),
                             GlassColor::textPrimary, content);
        one->setGeometry(0, 100, 200, 20);
        three = new GlassLabel(
            QStringLiteral("Trzy linie tekstu, który zawija się w wąskiej kolumnie widoku"),
            GlassFont::ui(13, QFont::Normal), GlassColor::textPrimary, content);
        three->setWrapping();
        // The height is asked for the same 150 pixels that lineHeight() passes to visibleLines(),
        // so that dividing one by the other gives a line's height.
        three->setGeometry(0, 200, 150, three->heightForWidth(150));
        view.setWidget(content);
        view.show();
        // The scroll bar's range must be settled before a test reads its maximum.
        QCoreApplication::processEvents();
    }
    // This works only for a label without extra spacing, where the lines share the height evenly.
    int lineHeight() const { return three->height() / int(three->visibleLines(150).size()); }

    QScrollArea view;
    GlassLabel *one;
    GlassLabel *three;
};

TEST(ScrollLines, AStopMovesUpToTheStartOfTheLineItCuts)
{
    LinesView lines;
    ASSERT_GE(lines.three->visibleLines(150).size(), 2);
    const int line = lines.lineHeight();
    // With a line of 16 pixels, the wrapped case asks for 200 + 16 + 8 = 224 and must get 216, the
    // second line's start. A stop that cuts nothing comes back unchanged, and one past the range
    // comes back as the bar's maximum.
    const struct
    {
        const char *name;
        int value;
        int expected;
    } cases[] = {
        {"between texts", 50, 50},
        {"through a single line", 110, 100},
        {"at a line's start", 100, 100},
        {"within two pixels of a line's start", 101, 101},
        {"through a wrapped text's second line", 200 + line + line / 2, 200 + line},
        {"past the end of the range", 5000, lines.view.verticalScrollBar()->maximum()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScrollLines::topBetweenLines(lines.view, c.value), c.expected);
    }
}

// Lines spaced apart start a step of the font's height and the spacing
// apart, however many come before.
TEST(ScrollLines, AStopFarDownASpacedTextFallsOnTheLinesStart)
{
    LinesView lines;
    const QFont font = GlassFont::ui(12, QFont::Normal);
    auto *caption = new GlassLabel(
        QStringLiteral("Podpis pod narzędziem, który w wąskiej kolumnie zawija się na wiele "
                       "linii, aż do dwunastej i dalej, bo jest naprawdę bardzo długi i pełen "
                       "słów, które nie mieszczą się obok siebie"),
        font, GlassColor::textPrimary, lines.view.widget());
    caption->setWrapping();
    caption->setLineSpacing(2);
    caption->setGeometry(0, 400, 90, caption->heightForWidth(90));
    // A child added to a parent that is already visible stays hidden until it is shown.
    caption->show();
    const int count = int(caption->visibleLines(90).size());
    // Enough lines that the ninth is neither the first nor the last, and that a rounding error in
    // each step would add up to a visible miss.
    ASSERT_GE(count, 10);
    const int step = int(std::ceil(QFontMetricsF(font).height())) + 2;
    // Eight steps lie above the ninth line. With a step of 18 it starts at 400 + 144 = 544, and a
    // stop at 553 has to move back there.
    const int ninth = 400 + 8 * step;
    EXPECT_EQ(ScrollLines::topBetweenLines(lines.view, ninth + step / 2), ninth);
}

TEST(ScrollLines, TheEndIsShownFromALinesStart)
{
    LinesView lines;
    // The end cuts the wrapped text's first line.
    const int max = 200 + lines.lineHeight() / 2;
    // The bar's maximum is the content's height less the viewport's, so this height makes the end
    // of the range exactly max.
    lines.view.widget()->resize(240, max + lines.view.viewport()->height());
    QCoreApplication::processEvents();
    ASSERT_EQ(lines.view.verticalScrollBar()->maximum(), max);
    ScrollLines::showEnd(lines.view);
    EXPECT_EQ(lines.view.verticalScrollBar()->value(), 200);
}

} // namespace
