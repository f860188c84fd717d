/*
 * Puts the tool widgets into small real windows and checks what a user would meet: positions,
 * sizes, clicks, hover, wrapping and accessibility text. Most tests create a widget, add it to the
 * column of a Window, show that window and only then measure, because geometry is final only after
 * the layout has run. Expected coordinates are worked out from the window size, so the size passed
 * to Window is part of each expectation. Time and reduced motion are driven by the test through an
 * injected clock and the window's GlassEnvironment, and effects that may take a moment are polled
 * with waitUntil.
 */
#include "UI/Glass/GlassBadge.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolChip.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolNoticePanel.h"
#include "UI/Main/Tools/ToolPage.h"
#include "UI/Main/Tools/ToolProgressTrack.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Main/Tools/ToolTextArea.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A top-level window with one vertical column and its own glass environment. Widgets a test adds
// to the column become children of the window, which deletes them, so tests create them with new
// and never free them.
struct Window
{
    explicit Window(QSize size = {500, 400})
    {
        window.resize(size);
        layout = new QVBoxLayout(&window);
        // Without margins a widget starts at x 0 and can fill the whole window width, which lets
        // tests compute positions straight from the window size.
        layout->setContentsMargins(0, 0, 0, 0);
        environment = GlassEnvironment::install(&window);
    }
    // Call it after the widgets are added. With stretch, the spare height goes below them and they
    // keep their own height; pages pass false so that they fill the window.
    void show(bool stretch = true)
    {
        if (stretch)
            layout->addStretch(1);
        window.show();
        // Forces the layout now and delivers the pending events, so that the caller can read sizes
        // on the next line.
        layout->activate();
        QCoreApplication::processEvents();
    }
    QWidget window;
    QVBoxLayout *layout;
    GlassEnvironment *environment;
};

TEST(ToolPageLayout, HeaderOnlyWithSubtitleOrAccessory)
{
    Window bare;
    auto *none = new ToolPage(std::nullopt, nullptr);
    bare.layout->addWidget(none);
    bare.show(false);
    // With neither subtitle nor accessory no header is built at all, so the scroll area begins at
    // the very top.
    EXPECT_EQ(none->header(), nullptr);
    EXPECT_EQ(none->scrollArea()->y(), 0);

    Window accessorised;
    auto *accessory =
        new GlassBadge(QStringLiteral("Zaawansowane"), std::nullopt, GlassBadge::Tone::neutral);
    auto *page = new ToolPage(std::nullopt, accessory);
    accessorised.layout->addWidget(page);
    accessorised.show(false);
    ASSERT_NE(page->header(), nullptr);
    EXPECT_GE(page->header()->height(), 36);
    // Maps the accessory's right edge into the page: the default window is 500 wide and the side
    // margin is 22, so the edge lands at 478.
    EXPECT_EQ(accessory->mapTo(page, QPoint(accessory->width(), 0)).x(), 500 - 22)
        << "the accessory sits at the trailing end of the column";
}

// A section taller than the window makes the page scroll: the bar takes
// its width from the margin, and the column stays under the header.
TEST(ToolPageLayout, ColumnIsCentredAndAtMost960Wide)
{
    // In a 1200 wide window the 960 cap applies and the rest is split: (1200 - 960) / 2 = 120. In
    // an 800 wide one only the margins count: 800 - 2 * 22 = 756. Both widths run with a short and
    // a tall section, so the numbers must not move when the scroll bar appears.
    const struct
    {
        int width;
        int sectionHeight;
        int columnX;
        int columnWidth;
    } cases[] = {
        {1200, 50, 120, 960},
        {1200, 900, 120, 960},
        {800, 50, 22, 756},
        {800, 900, 22, 756},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.sectionHeight));
        Window w({c.width, 500});
        auto *page =
            new ToolPage(QStringLiteral("Opis strony, który zawija się, gdy jest długi."), nullptr);
        auto *section = new QWidget;
        section->setMinimumHeight(c.sectionHeight);
        page->addSection(section);
        w.layout->addWidget(page);
        w.show(false);
        QCoreApplication::processEvents();
        const QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        // A 900 high section overflows the 500 high window and a 50 high one does not. This is an
        // assertion that stops the test, as the checks below depend on which case it is.
        ASSERT_EQ(bar->isVisible(), c.sectionHeight > 500);
        const QPoint origin = section->mapTo(page, QPoint(0, 0));
        EXPECT_EQ(origin.x(), c.columnX);
        EXPECT_EQ(section->width(), c.columnWidth);
        EXPECT_EQ(page->subtitleLabel()->mapTo(page, QPoint(0, 0)).x(), c.columnX)
            << "the header lines up with the sections";
        // Measured inside the scrolled content, so the height of the header does not enter into
        // it.
        EXPECT_EQ(section->mapTo(page->scrollArea()->widget(), QPoint(0, 0)).y(), 16);
        if (bar->isVisible()) {
            // At a width of 800 the column ends at 22 + 756 = 778, so the bar has to start there
            // or further right.
            EXPECT_LE(section->mapTo(page, QPoint(section->width(), 0)).x(),
                      bar->mapTo(page, QPoint(0, 0)).x())
                << "the bar stands beside the column, not over it";
        }
    }
}

TEST(ToolSearchFieldBehaviour, ClearButtonFollowsTheText)
{
    Window w;
    auto *field = new ToolSearchField(QStringLiteral("Szukaj w notatkach"));
    w.layout->addWidget(field);
    w.show();
    EXPECT_EQ(field->height(), 38);
    EXPECT_FALSE(field->clearButton()->isVisible());
    EXPECT_EQ(field->field()->placeholderText(), QStringLiteral("Szukaj w notatkach"));
    QSignalSpy changed(field, &ToolSearchField::textChanged);
    QTest::keyClicks(field->field(), QStringLiteral("k"));
    EXPECT_TRUE(field->clearButton()->isVisible());
    EXPECT_EQ(field->clearButton()->toolTip(), QStringLiteral("Wyczyść wyszukiwanie"));
    EXPECT_EQ(field->clearButton()->accessibleName(), QStringLiteral("Wyczyść wyszukiwanie"));
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(field->clearButton()->isVisible());
    // One change for the typed letter and one for the click that emptied the field.
    EXPECT_EQ(changed.count(), 2);
}

TEST(ToolTextAreaBehaviour, HeightStaysWithinItsBounds)
{
    // One window height below the minimum of 170, one between the bounds and one above the maximum
    // of 280. The area has stretch 1, so only its own maximum keeps it from filling the 600.
    for (const int available : {60, 200, 600}) {
        SCOPED_TRACE(available);
        Window w({400, available});
        auto *area = new ToolTextArea(170, 280, QStringLiteral("Polecenie trybu"));
        w.layout->addWidget(area, 1);
        w.show(false);
        EXPECT_GE(area->height(), 170);
        EXPECT_LE(area->height(), 280);
    }
    ToolTextArea area(100, 120, QStringLiteral("Polecenie"));
    area.setText(QStringLiteral("pierwsza\ndruga"));
    EXPECT_EQ(area.text(), QStringLiteral("pierwsza\ndruga"));
    // The first half asks what the font requests, the second what the system actually matched;
    // either is enough, since installed fonts differ between machines.
    EXPECT_TRUE(area.editor()->font().fixedPitch() ||
                QFontInfo(area.editor()->font()).fixedPitch());
}

TEST(ToolIconButtonBehaviour, DisabledButtonDoesNotAct)
{
    Window w;
    auto *button = new ToolIconButton(QStringLiteral("trash"), QStringLiteral("Usuń regułę"), 28);
    w.layout->addWidget(button, 0, Qt::AlignLeft);
    w.show();
    EXPECT_EQ(button->size(), QSize(28, 28));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Usuń regułę"));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(14, 14));
    EXPECT_EQ(clicked.count(), 1);
    // This point is 13 left of and 13 above the centre, about 18.4 away, while the circle's radius
    // is 14. It is inside the widget's square and still must not click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1) << "the corner outside the circle is no hit";
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(14, 14));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ToolChipBehaviour, HoverLightsTheRemoveButtonAndOnlyItRemoves)
{
    Window w;
    auto *chip = new ToolChip(QStringLiteral("spotkanie"));
    w.layout->addWidget(chip, 0, Qt::AlignLeft);
    w.show();
    EXPECT_EQ(chip->height(), 30);
    EXPECT_EQ(chip->removeButton()->toolTip(), QStringLiteral("Usuń spotkanie"));
    QSignalSpy removed(chip, &ToolChip::removeRequested);
    // A click on the chip's text must leave the chip alone; only the button asks for removal.
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->label()->geometry().center());
    EXPECT_EQ(removed.count(), 0);
    QTest::mouseClick(chip->removeButton(), Qt::LeftButton);
    EXPECT_EQ(removed.count(), 1);

    // Hover is sent as an event, so the test does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(chip, &enter);
    EXPECT_TRUE(chip->isHovered());
    // Only the button's own painting goes onto a transparent image, so the alpha read near its
    // left edge comes from the circle and not from a background. Polled, as the light need not be
    // there in the first frame.
    EXPECT_TRUE(TestSupport::waitUntil([&] {
        QImage image(chip->removeButton()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        chip->removeButton()->render(&image, {}, {}, QWidget::DrawChildren);
        return image.pixelColor(1, 8).alphaF() > 0.2; // the circle at 0.22
    }));

    // Needs no window: the size is set by hand, too narrow for the text, and the visible line must
    // end in an ellipsis.
    ToolChip longChip(
        QStringLiteral("bardzo długie wyrażenie, które nie zmieści się w jednej linii"));
    longChip.resize(120, 30);
    EXPECT_TRUE(
        longChip.label()->visibleLines(longChip.label()->width()).first().endsWith(QChar(0x2026)));
}

TEST(ToolNoticePanelBehaviour, ActionsAreSmallCapsulesInOneRow)
{
    Window w;
    auto *panel = new ToolNoticePanel(QStringLiteral("Nie można odczytać słownika"),
                                      QStringLiteral("Plik słownika jest uszkodzony."),
                                      QStringLiteral("exclamationmark.triangle"));
    int retries = 0;
    GlassButton *retry = panel->addAction(QStringLiteral("Spróbuj ponownie"), [&] { ++retries; });
    // An action with an empty callback: clicking it below must be harmless and must not count as a
    // retry.
    GlassButton *other = panel->addAction(QStringLiteral("Otwórz folder"), {});
    w.layout->addWidget(panel);
    w.show();
    EXPECT_EQ(retry->style().size, GlassButtonStyle::Size::small);
    EXPECT_EQ(retry->style().shape, GlassButtonStyle::Shape::capsule);
    EXPECT_EQ(retry->y(), other->y());
    // QRect::right() is the last pixel inside, hence the extra 1. A button at 0 with width 100 has
    // right 99, and a neighbour at 108 gives 108 - 99 - 1 = 8.
    EXPECT_EQ(other->x() - retry->geometry().right() - 1, 8);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(panel->tint()->rgb(), GlassColor::warning.rgb());
}

TEST(ToolStatusViews, StatusLineToneAndWrapping)
{
    // Narrow on purpose, so that both texts have to wrap; a height above 20 then stands for more
    // than one line.
    Window w({200, 300});
    auto *line = new ToolStatusLine(
        QStringLiteral("Nie udało się zapisać słownika na dysku, spróbuj ponownie."),
        InlineStatus::Tone::error);
    auto *caption = new ToolCaption(
        QStringLiteral("Krótki opis pod kontrolką, który zawija się na kilka linii."));
    w.layout->addWidget(line);
    w.layout->addWidget(caption);
    w.show();
    EXPECT_EQ(line->symbol()->systemImage(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(line->label()->color(), GlassColor::textPrimary);
    EXPECT_GT(line->label()->height(), 20) << "wraps onto several lines";
    EXPECT_LE(line->symbol()->y(), line->label()->y() + 4) << "the icon stays on the first line";
    EXPECT_GT(caption->height(), 20);
    // The same widget takes a new status, and both icon and text colour must follow the tone.
    line->setStatus(QStringLiteral("Gotowe"), InlineStatus::Tone::neutral);
    EXPECT_EQ(line->symbol()->systemImage(), QStringLiteral("info.circle"));
    EXPECT_EQ(line->label()->color(), GlassColor::textSecondary);
}

TEST(ToolProgressTrackBehaviour, SweepFromTheClockStillBarAndFill)
{
    Window w({300, 100});
    auto *track = new ToolProgressTrack(std::nullopt, 4);
    QDateTime now(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // The clock reads the local variable by reference, so moving it forward moves the sweep
    // without waiting.
    track->setClock([&] { return now; });
    w.layout->addWidget(track);
    w.show();
    EXPECT_TRUE(track->isSweeping());
    // The sweeping bar is 0.35 of the track, 105 of 300, and starts just outside the left end at
    // -105.
    EXPECT_DOUBLE_EQ(track->barRect().x(), -0.35 * 300);
    now = now.addMSecs(800);
    // Halfway between -0.35 and 1.0 is 0.325, so after 800 ms the bar stands at 97.5, in the
    // middle of the track.
    EXPECT_NEAR(track->barRect().x(), 0.325 * 300, 1e-6);
    EXPECT_EQ(track->accessibleValueText(), QString());

    w.environment->overrideReduceMotion(true);
    EXPECT_FALSE(track->isSweeping());
    // Under reduced motion the bar keeps its width of 105 but rests at the left end.
    EXPECT_EQ(track->barRect(), QRectF(0, 0, 0.35 * 300, 4));

    w.environment->overrideReduceMotion(false);
    // Any value, even zero, ends the sweep and turns the track into a fill.
    track->setValue(0.0);
    EXPECT_FALSE(track->isSweeping());
    EXPECT_EQ(track->barRect().width(), 4) << "a circle as wide as the track is high";
    // A value above 1 fills the track, while the spoken text still reports 150. The width is
    // polled because it need not jump there at once.
    track->setValue(1.5);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return track->barRect().width() >= 299.9; }));
    EXPECT_FALSE(track->accessibleValueText().isEmpty());
    EXPECT_TRUE(track->accessibleValueText().startsWith(QStringLiteral("150")));
}

} // namespace
