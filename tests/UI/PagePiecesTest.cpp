/*
 * Checks the layout, menu, label and strip pieces that the app's pages are built from, some as
 * plain calculations and some as live widgets. The calculations go first to last through
 * FlowLayout::arrange, the Polish count text and the transcript jump, and compare returned values.
 * The widget tests build a parent window, feed the piece its data, then send clicks, hover or
 * wheel events and read back its state. Small builders in between make sizes, boxes, modes and
 * notes. Callbacks append to lists, so a test can check which item was reported and in what order.
 */
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Main/FlowLayout.h"
#include "UI/Main/History/HistoryReprocessMenu.h"
#include "UI/Meetings/MeetingParticipantsLabel.h"
#include "UI/Meetings/MeetingTranscriptJump.h"
#include "UI/Notes/NoteMatchesStrip.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QList<QSize> widths(std::initializer_list<int> values, int height = 30)
{
    QList<QSize> sizes;
    for (int width : values)
        sizes.append(QSize(width, height));
    return sizes;
}

// One row of the table below. A width of -1 stands for no limit, and origins are listed in the
// order of the items. The name becomes part of the test's name, so it must be unique and made of
// letters, digits and underscores.
struct ArrangeCase
{
    const char *name;
    int width;
    QList<QSize> items;
    QSize size;
    QList<QPoint> origins;
};

class FlowArrangement : public testing::TestWithParam<ArrangeCase>
{};

// The 8 is the gap both between neighbours on a line and between lines. arrange works on bare
// sizes, so these cases need no widgets.
TEST_P(FlowArrangement, PlacesLikeWordsInAParagraph)
{
    const ArrangeCase &c = GetParam();
    const FlowLayout::Arrangement result = FlowLayout::arrange(c.width, c.items, 8);
    EXPECT_EQ(result.size, c.size);
    EXPECT_EQ(result.origins, c.origins);
}

// With a finite width the result reports that width, even when an item is wider or the list is
// empty; without a limit it reports the line's own length, 50 + 8 + 20 + 8 + 30 = 116. The next
// line starts below the tallest item of the one before: 30 + 8 + 30 = 68 fits in 70, the third
// item wraps to y = 40 + 8 = 48, and the height is 48 + 10 = 58. At width 0 each item still gets a
// line: 3 * 20 + 2 * 8 = 76.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowArrangement,
    testing::Values(ArrangeCase{"empty_finite", 200, {}, {200, 0}, {}},
                    ArrangeCase{"empty_unlimited", -1, {}, {0, 0}, {}},
                    ArrangeCase{
                        "wider_than_the_line_stays", 100, widths({150}), {100, 30}, {{0, 0}}},
                    // 58 + 50 = 108 does not pass 108: the second still fits.
                    ArrangeCase{"exact_fit_then_wrap",
                                108,
                                widths({50, 50, 50}),
                                {108, 68},
                                {{0, 0}, {58, 0}, {0, 38}}},
                    ArrangeCase{"unlimited_is_one_line",
                                -1,
                                widths({50, 20, 30}),
                                {116, 30},
                                {{0, 0}, {58, 0}, {86, 0}}},
                    ArrangeCase{"zero_width_is_a_line_each",
                                0,
                                widths({10, 10, 10}, 20),
                                {0, 76},
                                {{0, 0}, {0, 28}, {0, 56}}},
                    ArrangeCase{"next_line_below_the_tallest",
                                70,
                                {QSize(30, 10), QSize(30, 40), QSize(30, 10)},
                                {70, 58},
                                {{0, 0}, {38, 0}, {0, 48}}}),
    [](const testing::TestParamInfo<ArrangeCase> &info) { return std::string(info.param.name); });

// A fixed size gives the layout no room to stretch or shrink the box, so expected geometries
// follow from the sizes alone. The parent owns the box.
QWidget *fixedBox(QSize size, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedSize(size);
    return box;
}

// The height promised for a width has to match what setGeometry then does with it, or a page would
// reserve too much or too little room.
TEST(FlowLayoutWidget, SizingAndPlacementAgreeAndHiddenItemsTakeNoRoom)
{
    QWidget host;
    auto *flow = new FlowLayout(8, &host);
    QList<QWidget *> boxes;
    for (int width : {50, 50, 50})
        boxes.append(fixedBox({width, 30}, &host));
    for (QWidget *box : boxes)
        flow->addWidget(box);

    EXPECT_TRUE(flow->hasHeightForWidth());
    // Two boxes fill 50 + 8 + 50 = 108, so the third takes a second line: 30 + 8 + 30 = 68. All
    // three need 3 * 50 + 2 * 8 = 166, which fits in 200 and is also the size hint.
    EXPECT_EQ(flow->heightForWidth(108), 68);
    EXPECT_EQ(flow->heightForWidth(200), 30);
    EXPECT_EQ(flow->sizeHint(), QSize(166, 30));

    // The rectangle starts away from zero to show that its corner is added to each origin: the
    // second box lands at 10 + 58 = 68, the third at 20 + 38 = 58.
    flow->setGeometry(QRect(10, 20, 108, 68));
    EXPECT_EQ(boxes[0]->geometry(), QRect(10, 20, 50, 30));
    EXPECT_EQ(boxes[1]->geometry(), QRect(68, 20, 50, 30));
    EXPECT_EQ(boxes[2]->geometry(), QRect(10, 58, 50, 30));

    // A hidden box gives up its gap as well as its width, so the third box moves to x = 58 on the
    // first line. invalidate() comes before measuring so that no size remembered from three boxes
    // is used.
    boxes[1]->hide();
    flow->invalidate();
    EXPECT_EQ(flow->heightForWidth(108), 30);
    flow->setGeometry(QRect(0, 0, 108, 30));
    EXPECT_EQ(boxes[2]->geometry(), QRect(58, 0, 50, 30));
}

// takeAt hands the item to the caller, who must delete it. Deleting a widget's layout item leaves
// the widget itself alone, so the box still belongs to the host. Past the end takeAt gives null,
// which is what loops that empty a layout stop on.
TEST(FlowLayoutWidget, OwnsAndReleasesItsItems)
{
    QWidget host;
    auto *flow = new FlowLayout(8, &host);
    auto *box = fixedBox({10, 10}, &host);
    flow->addWidget(box);
    ASSERT_EQ(flow->count(), 1);
    QLayoutItem *item = flow->takeAt(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->widget(), box);
    delete item;
    EXPECT_EQ(flow->count(), 0);
    EXPECT_EQ(flow->takeAt(0), nullptr);
}

// Each call makes a fresh id, so two modes with the same name can still be told apart.
AIMode mode(const QString &name, const QString &symbol = QStringLiteral("sparkles"))
{
    AIMode result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.symbol = symbol;
    return result;
}

// A shown window holding one menu, which starts without modes. The callback keeps a pointer to
// this struct, so picks land in `picked` for as long as the struct lives.
struct MenuWindow
{
    MenuWindow()
    {
        environment = GlassEnvironment::install(&window);
        auto *layout = new QVBoxLayout(&window);
        // The parameter hides the member of the same name, hence the explicit `this->`.
        menu = new HistoryReprocessMenu(
            QStringLiteral("Przetwórz przez AI"), QStringLiteral("Przetwórz oryginał"),
            [this](const AIMode &picked) { this->picked.append(picked); }, &window);
        layout->addWidget(menu);
        window.show();
    }
    QWidget window;
    GlassEnvironment *environment;
    HistoryReprocessMenu *menu;
    QList<AIMode> picked;
};

TEST(HistoryReprocessMenu, ListsEveryModeInOrderAndReportsTheOnePicked)
{
    MenuWindow w;
    // Equal names are separate modes; each item reports its own.
    const QList<AIMode> modes{mode(QStringLiteral("Formalny")), mode(QStringLiteral("Formalny")),
                              mode(QStringLiteral("E-mail"), QStringLiteral("envelope"))};
    w.menu->setModes(modes);
    EXPECT_TRUE(w.menu->isEnabled());
    const QList<QAction *> actions = w.menu->menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->text(), modes[i].name);
        EXPECT_EQ(actions[i]->data().toUuid(), modes[i].id);
    }
    // Triggered against the list order and between equal names, so a lookup by name, or one that
    // always reports the first match, would fail here.
    actions[1]->trigger();
    actions[0]->trigger();
    ASSERT_EQ(w.picked.size(), 2);
    EXPECT_EQ(w.picked[0].id, modes[1].id);
    EXPECT_EQ(w.picked[1].id, modes[0].id);
    EXPECT_EQ(w.menu->toolTip(), QStringLiteral("Przetwórz oryginał"));
    EXPECT_EQ(w.menu->height(), 32);
}

// Two conditions must hold for the menu to open: it has modes and nothing is being processed. The
// face is drawn at 0.97 when usable and 0.55 when not.
TEST(HistoryReprocessMenu, CannotOpenWithoutModesOrWhileProcessing)
{
    MenuWindow w;
    EXPECT_FALSE(w.menu->isEnabled()) << "no modes to offer";
    w.menu->setModes({mode(QStringLiteral("Formalny"))});
    EXPECT_DOUBLE_EQ(w.menu->faceOpacity(), 0.97);

    w.menu->setProcessing(true);
    EXPECT_FALSE(w.menu->isEnabled());
    EXPECT_DOUBLE_EQ(w.menu->faceOpacity(), 0.55);
    EXPECT_DOUBLE_EQ(w.menu->fillOpacity(), 0.14);
    QTest::mouseClick(w.menu, Qt::LeftButton);
    EXPECT_FALSE(w.menu->menu()->isVisible());

    w.menu->setProcessing(false);
    EXPECT_TRUE(w.menu->isEnabled());
    // A disabled enclosing view dims an idle menu as well.
    w.window.setEnabled(false);
    // Qt counts a widget as disabled while its parent is, so the menu dims without any call of its
    // own and recovers with the window.
    EXPECT_DOUBLE_EQ(w.menu->faceOpacity(), 0.55);
    w.window.setEnabled(true);
    EXPECT_DOUBLE_EQ(w.menu->faceOpacity(), 0.97);
}

// The fill moves between about 0.14 at rest and 0.18 under the pointer. It may take time to get
// there, so the test polls against bounds just short of each end instead of comparing at once.
TEST(HistoryReprocessMenu, HoverLiftsTheFillOnlyWhenItCanOpen)
{
    MenuWindow w;
    w.menu->setModes({mode(QStringLiteral("Formalny"))});
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(w.menu, &enter);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return w.menu->fillOpacity() > 0.179; }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w.menu, &leave);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return w.menu->fillOpacity() < 0.141; }));

    w.menu->setProcessing(true);
    QCoreApplication::sendEvent(w.menu, &enter);
    // Waiting for a condition cannot show that nothing happens, so a fixed pause gives a wrongly
    // started lift time to show.
    QTest::qWait(100);
    EXPECT_DOUBLE_EQ(w.menu->fillOpacity(), 0.14);
}

// Only exactly 1 takes "osoba". Numbers ending in 2 to 4 take "osoby", except those ending in 12
// to 14, and the rest take "osób". So 22 and 122 give "osoby", while 21 and 112 give "osób".
TEST(MeetingParticipantsLabel, PolishCountForms)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 osób"},      {1, "1 osoba"},    {2, "2 osoby"},    {4, "4 osoby"},
        {5, "5 osób"},      {11, "11 osób"},   {12, "12 osób"},   {13, "13 osób"},
        {14, "14 osób"},    {21, "21 osób"},   {22, "22 osoby"},  {24, "24 osoby"},
        {104, "104 osoby"}, {112, "112 osób"}, {122, "122 osoby"}};
    for (const auto &[count, expected] : cases)
        EXPECT_EQ(MeetingParticipantsLabel::countText(count), QString::fromUtf8(expected)) << count;
}

// Entries are counted as given: the repeated name and the empty one both count, making 4, and the
// empty one leaves the trailing ", " in the tooltip.
TEST(MeetingParticipantsLabel, NamesInTheGivenOrderAsTooltipAndAccessibleName)
{
    MeetingParticipantsLabel label(
        {QStringLiteral("Ola"), QStringLiteral("Adam"), QStringLiteral("Ola"), QString()});
    EXPECT_EQ(label.text(), QStringLiteral("4 osoby"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("Uczestnicy: Ola, Adam, Ola, "));
    EXPECT_EQ(label.accessibleName(), label.toolTip());
    label.setParticipants({});
    EXPECT_EQ(label.text(), QStringLiteral("0 osób"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("Uczestnicy: "));
}

// Two requests for the same place compare unequal, so asking again for a segment can be noticed as
// a change though both ids are the same.
TEST(MeetingTranscriptJump, EveryRequestIsNewEvenForTheSameSegment)
{
    const QUuid meeting = QUuid::createUuid();
    const QUuid segment = QUuid::createUuid();
    const auto first = MeetingTranscriptJump::make(meeting, segment);
    const auto second = MeetingTranscriptJump::make(meeting, segment);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.meetingID, second.meetingID);
    EXPECT_EQ(first.segmentID, second.segmentID);
}

// The audio file name is what marks a note as a voice note; the strip picks the chip's icon by it.
NoteRecord note(const QString &title, bool voice)
{
    NoteRecord record;
    record.title = title;
    if (voice)
        record.audioFileName = QStringLiteral("voice.m4a");
    return record;
}

TEST(NoteMatchesStrip, AChipPerNoteInOrderThatOpensItsNote)
{
    QWidget window;
    GlassEnvironment::install(&window);
    QList<QUuid> opened;
    auto *strip = new NoteMatchesStrip([&](QUuid id) { opened.append(id); }, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(strip);
    // One voice note, one without a title, and one whose title is far too long for a chip.
    const QList<NoteRecord> notes{note(QStringLiteral("Plan"), true), note(QString(), false),
                                  note(QString(300, QLatin1Char('x')), false)};
    strip->setNotes(notes);
    window.resize(400, 60);
    window.show();

    const QList<GlassButton *> chips = strip->chips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[0]->systemImage(), QStringLiteral("waveform"));
    EXPECT_EQ(chips[1]->systemImage(), QStringLiteral("note.text"));
    EXPECT_EQ(chips[0]->text(), QStringLiteral("Plan"));
    EXPECT_FALSE(chips[1]->text().isEmpty()) << "an untitled note shows its fallback title";
    EXPECT_TRUE(chips[2]->text().endsWith(QChar(0x2026)));
    // The measurement holds only if this is the face and size the chip draws with. The limit
    // covers the shortened title with its ellipsis.
    const QFontMetricsF chipFont(GlassFont::face(QStringLiteral("Inter-Medium"), 14));
    EXPECT_LE(chipFont.horizontalAdvance(chips[2]->text()), NoteMatchesStrip::maximumTitleWidth);
    EXPECT_EQ(chips[2]->toolTip(), QStringLiteral("Otwórz notatkę"));

    chips[2]->click();
    chips[0]->click();
    EXPECT_EQ(opened, (QList<QUuid>{notes[2].id, notes[0].id}));

    // A new list replaces the chips instead of adding to them, so they are fetched again here.
    strip->setNotes({notes[1]});
    ASSERT_EQ(strip->chips().size(), 1);
    EXPECT_EQ(strip->chips()[0]->systemImage(), QStringLiteral("note.text"));
}

// More chips than the strip is wide: the row fades out where chips hide,
// and a wheel turned over it brings them in, sideways; none hides without
// a fade, and nothing stands past the strip's own edge.
TEST(NoteMatchesStrip, HiddenChipsFadeAndTheWheelBringsThemIn)
{
    QWidget window;
    GlassEnvironment::install(&window);
    auto *strip = new NoteMatchesStrip({}, &window);
    auto *layout = new QVBoxLayout(&window);
    // Without margins the strip gets the window's full width, so the resizes below set directly
    // how much of the row is visible.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip);
    QList<NoteRecord> notes;
    for (int i = 0; i < 6; ++i)
        notes.append(note(QStringLiteral("Notatka o budżecie %1").arg(i), i % 2 == 0));
    strip->setNotes(notes);
    window.resize(480, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The scroll range is known only once the pending layout work has run.
    QApplication::processEvents();

    QScrollArea *scroll = strip->scrollArea();
    QScrollBar *bar = scroll->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the chips are wider than the strip";
    EXPECT_LE(scroll->geometry().right(), strip->width());
    EXPECT_FALSE(strip->fadesStart());
    EXPECT_TRUE(strip->fadesEnd());
    EXPECT_NE(scroll->graphicsEffect(), nullptr);

    const QPoint at = scroll->viewport()->rect().center();
    // One notch of an ordinary mouse wheel: a vertical angle of -120 and no pixel distance. The
    // strip has to turn it into sideways movement.
    QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0) << "a wheel turned down moves the chips along";
    EXPECT_TRUE(strip->fadesStart());
    // At the far end chips are hidden only before the start, so just that side fades.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(strip->fadesStart());
    EXPECT_FALSE(strip->fadesEnd());

    // Wide enough for all: no fade at all.
    window.resize(2400, 60);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(strip->fadesStart() || strip->fadesEnd());
    // The effect is removed, not merely left without a visible fade, once the whole row fits.
    EXPECT_EQ(scroll->graphicsEffect(), nullptr);
}

} // namespace
