/*
 * Plays clicks, arrow steps and deletions against the selection model and compares the selected
 * set, the anchor, the start of a Shift run and the expanded entry. Entries are numbered from 1 in
 * display order, so expectations read as positions in the list. Rows are loaded before the first
 * input, because a move needs them to have somewhere to land. ClickCounter is tested by itself: it
 * turns press times and places into a click count.
 */
#include "UI/Main/History/HistorySelection.h"

#include <gtest/gtest.h>

namespace {

// Entries 1..n in display order; ids are made from the numbers.
class HistorySelectionTest : public ::testing::Test
{
protected:
    // Pads the number to twelve decimal digits as the last group of a fixed id, so 3 gives the
    // same id in each call and can be compared across helpers.
    static QUuid id(int n)
    {
        return QUuid::fromString(
            QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    }
    void load(int count)
    {
        QList<QUuid> rows;
        for (int n = 1; n <= count; ++n)
            rows.append(id(n));
        model.setRows(rows);
    }
    QSet<QUuid> entries(std::initializer_list<int> numbers)
    {
        QSet<QUuid> set;
        for (int n : numbers)
            set.insert(id(n));
        return set;
    }
    // Both ends are included: span(3, 5) is entries 3, 4 and 5.
    QSet<QUuid> span(int from, int to)
    {
        QSet<QUuid> set;
        for (int n = from; n <= to; ++n)
            set.insert(id(n));
        return set;
    }
    // The count is the position of this click in a series, so a double click is two calls, with 1
    // and then 2.
    void click(int n, Qt::KeyboardModifiers modifiers = {}, int count = 1)
    {
        model.click(id(n), modifiers, count);
    }

    HistorySelection model;
};

TEST_F(HistorySelectionTest, ArrowsWithoutAnAnchorStartAtTheEndsAndNeverWrap)
{
    load(4);
    // With no anchor a step down lands on the first entry. The step up after it has nowhere to go
    // and stays there without jumping to the last.
    EXPECT_EQ(model.move(1, false), id(1));
    EXPECT_EQ(model.selected(), entries({1}));
    EXPECT_EQ(model.move(-1, false), id(1));
    EXPECT_EQ(model.selected(), entries({1}));

    HistorySelection fresh;
    fresh.setRows(model.rows());
    EXPECT_EQ(fresh.move(-1, false), id(4));
    EXPECT_EQ(fresh.move(1, false), id(4));
    EXPECT_EQ(fresh.selected(), entries({4}));

    // A model without rows has nothing to move to and answers nullopt, even with Shift.
    HistorySelection none;
    EXPECT_EQ(none.move(1, true), std::nullopt);
    EXPECT_TRUE(none.selected().isEmpty());
}

TEST_F(HistorySelectionTest, ShiftDownRunsGrowAndShrinkFromTheirOrigin)
{
    load(8);
    click(3);
    model.move(1, true);
    model.move(1, true);
    EXPECT_EQ(model.selected(), span(3, 5));
    model.move(-1, true);
    EXPECT_EQ(model.selected(), span(3, 4));
    // A plain move ends the run.
    model.move(1, false);
    // The run 3 to 4 had its cursor at 4, so the plain step lands on 5 and drops the rest.
    EXPECT_EQ(model.selected(), entries({5}));
    EXPECT_EQ(model.shiftOrigin(), std::nullopt);
    // A new run starts at the cursor.
    model.move(-1, true);
    EXPECT_EQ(model.selected(), span(4, 5));
}

TEST_F(HistorySelectionTest, ShiftClickRangesReplaceAndKeepTheAnchor)
{
    load(8);
    click(2);
    click(6, Qt::ShiftModifier);
    EXPECT_EQ(model.selected(), span(2, 6));
    EXPECT_EQ(model.anchor(), id(2));
    // The range is drawn again from anchor 2, so 5 and 6 leave the selection and are not kept as
    // an addition.
    click(4, Qt::ShiftModifier);
    EXPECT_EQ(model.selected(), span(2, 4));
    // The Shift-arrow run starts again from the anchor, not the clicked entry.
    click(6, Qt::ShiftModifier);
    model.move(1, true);
    EXPECT_EQ(model.selected(), span(2, 3));

    // Without an anchor there is nothing to draw a range from: Shift click selects the one entry
    // and makes it the anchor.
    HistorySelection first;
    first.setRows(model.rows());
    first.click(id(5), Qt::ShiftModifier, 1);
    EXPECT_EQ(first.selected(), entries({5}));
    EXPECT_EQ(first.anchor(), id(5));
}

TEST_F(HistorySelectionTest, CtrlTogglesWithOrWithoutShift)
{
    load(6);
    click(1);
    click(3, Qt::ControlModifier);
    // Ctrl wins over Shift: entry 5 is toggled by itself and 4 stays out, where a range from 3
    // would have taken it in.
    click(5, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.selected(), entries({1, 3, 5}));
    click(3, Qt::ControlModifier);
    EXPECT_EQ(model.selected(), entries({1, 5}));
    // The anchor follows the last toggled entry even though that click deselected it.
    EXPECT_EQ(model.anchor(), id(3));
    // A Ctrl double click toggles twice and expands nothing.
    click(4, Qt::ControlModifier, 1);
    click(4, Qt::ControlModifier, 2);
    EXPECT_EQ(model.selected(), entries({1, 5}));
    EXPECT_EQ(model.expanded(), std::nullopt);
}

TEST_F(HistorySelectionTest, MultipleClicksSelectOneAndToggleItsExpansion)
{
    load(4);
    click(2);
    click(2, {}, 2);
    EXPECT_EQ(model.selected(), entries({2}));
    EXPECT_EQ(model.expanded(), id(2));
    // The third click of a triple click toggles again.
    click(2, {}, 3);
    EXPECT_EQ(model.expanded(), std::nullopt);
    EXPECT_EQ(model.selected(), entries({2}));
    // Expanding one collapses the other; the selection does not follow.
    model.toggleExpanded(id(3));
    model.toggleExpanded(id(4));
    EXPECT_EQ(model.expanded(), id(4));
    EXPECT_EQ(model.selected(), entries({2}));
}

TEST_F(HistorySelectionTest, KeysTakeOnlyWhatIsTheirs)
{
    load(3);
    // The result tells whether there was something to clear, so a caller can let the key through
    // when there was not.
    EXPECT_FALSE(model.clearIfAny());
    click(1);
    click(2, Qt::ControlModifier);
    // Refused with two entries selected, as it would be unclear which one to expand.
    EXPECT_FALSE(model.toggleSingleExpanded());
    EXPECT_EQ(model.expanded(), std::nullopt);
    model.selectAll();
    EXPECT_EQ(model.selected(), span(1, 3));
    const auto anchor = model.anchor();
    EXPECT_TRUE(model.clearIfAny());
    EXPECT_EQ(model.anchor(), anchor);
    click(3);
    EXPECT_TRUE(model.toggleSingleExpanded());
    EXPECT_EQ(model.expanded(), id(3));
}

TEST_F(HistorySelectionTest, ADeletedAnchorActsAsNoAnchor)
{
    load(5);
    click(3);
    model.forget({id(3)});
    model.setRows({id(1), id(2), id(4), id(5)});
    EXPECT_TRUE(model.selected().isEmpty());
    EXPECT_EQ(model.move(1, false), id(1));
    click(4);
    // Here the rows change without a call to forget, and the selected entry 4 is simply gone. The
    // step up then starts at the last row, as with no anchor.
    model.setRows({id(1), id(2), id(5)});
    EXPECT_EQ(model.move(-1, true), id(5));
    // Shift with an origin that is gone is a plain move.
    EXPECT_EQ(model.selected(), entries({5}));
}

TEST(ClickCounter, CountsWithinTheIntervalAndTheDragDistance)
{
    // 400 is the longest pause and 10 the allowed distance. Each press is measured from the one
    // before: 1650 is 350 after 1300 and counts as third, though it is 650 after the first. 2100
    // comes 450 later and starts again at 1, and so does 2200, which is in time but 22 to the
    // side.
    ClickCounter clicks(400, 10);
    EXPECT_EQ(clicks.press(1000, {5, 5}), 1);
    EXPECT_EQ(clicks.press(1300, {8, 9}), 2);
    EXPECT_EQ(clicks.press(1650, {8, 9}), 3);
    EXPECT_EQ(clicks.press(2100, {8, 9}), 1);
    EXPECT_EQ(clicks.press(2200, {30, 9}), 1);
}

} // namespace
