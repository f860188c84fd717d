/*
 * Tests the list of modes and the parts it is made of: the texts, the limit stepper, the symbol
 * grid, the rows and the panel. The small parts are checked with tables of values and by recording
 * the signals they send. The panel tests run on a settings suite of their own that notes the order
 * of its change signals, so they can check what was written, how often and in which order. Menu
 * items and confirmation buttons are found by their Polish titles.
 */
#include "UI/Main/Modes/AIModeDeadlineStepper.h"
#include "UI/Main/Modes/AIModeRow.h"
#include "UI/Main/Modes/AIModeSymbols.h"
#include "UI/Main/Modes/AIModeTexts.h"
#include "UI/Main/Modes/AIModesPanel.h"

#include "App/Base/AppLanguage.h"
#include "App/Settings/AppSettings.h"
#include "Enhancement/AIModeList.h"
#include "Enhancement/BuiltInAIModes.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Fixed locales keep the expected texts the same on any machine: Polish writes 2,5 where English
// writes 2.5.
const QLocale polish(QLocale::Polish, QLocale::Poland);
const QLocale english(QLocale::English, QLocale::UnitedStates);
// NaN compares false with any bound, so a clamp made of comparisons can let it through; the tables
// below give it rows of its own.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A clean-up mode with the given limit stored as it is, even when it is out of range or not a
// number.
AIMode withLimit(double seconds)
{
    AIMode mode = BuiltInAIModes::cleanup();
    mode.deadlineSeconds = seconds;
    return mode;
}

TEST(AIModeTexts, LimitLabelClampsAndWritesTheLocaleNumber)
{
    struct Case
    {
        double seconds;
        const char *pl;
        const char *en;
    };
    // Limits are held to 1 to 20 s and shown with at most one decimal. 7.25 has an exact binary
    // value, so it is a true tie and it rounds up to 7.3. 19.96 rounds to 20.0 and loses its
    // decimal. A limit that is not a number reads as 3 s.
    const Case cases[] = {
        {3, "limit 3 s", "limit 3 s"},        {2.5, "limit 2,5 s", "limit 2.5 s"},
        {4.0, "limit 4 s", "limit 4 s"},      {0.5, "limit 1 s", "limit 1 s"},
        {0, "limit 1 s", "limit 1 s"},        {45, "limit 20 s", "limit 20 s"},
        {25, "limit 20 s", "limit 20 s"},     {notANumber, "limit 3 s", "limit 3 s"},
        {7.25, "limit 7,3 s", "limit 7.3 s"}, {19.96, "limit 20 s", "limit 20 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(AIModeTexts::limitLabel(withLimit(c.seconds), polish), QString::fromUtf8(c.pl));
        EXPECT_EQ(AIModeTexts::limitLabel(withLimit(c.seconds), english), QString::fromUtf8(c.en));
    }
    // The seconds label does not clamp.
    EXPECT_EQ(AIModeTexts::secondsLabel(1.5, polish), QStringLiteral("1,5 s"));
    // 0.4 and 25 lie outside the range that limitLabel keeps to, yet appear here as given.
    EXPECT_EQ(AIModeTexts::secondsLabel(0.4, english), QStringLiteral("0.4 s"));
    EXPECT_EQ(AIModeTexts::secondsLabel(25, polish), QStringLiteral("25 s"));
}

// The lookup returns the untouched shipped mode, whatever the user has edited, and finds nothing
// for a missing or unknown key.
TEST(AIModeTexts, ShippedVersionIsFoundByTheKeyOnly)
{
    AIMode edited = BuiltInAIModes::email();
    edited.name = QStringLiteral("Mój e-mail");
    edited.prompt = QStringLiteral("inny");
    ASSERT_TRUE(AIModeTexts::shippedVersion(edited));
    EXPECT_EQ(*AIModeTexts::shippedVersion(edited), BuiltInAIModes::email());

    AIMode copy = BuiltInAIModes::email();
    // The id is still the built-in one, so a lookup by id would wrongly find a match here.
    copy.builtInKey.reset();
    EXPECT_FALSE(AIModeTexts::shippedVersion(copy));
    EXPECT_FALSE(AIModeTexts::shippedVersion(BuiltInAIModes::newUserMode()));
    AIMode unknown = BuiltInAIModes::email();
    unknown.builtInKey = QStringLiteral("poem");
    EXPECT_FALSE(AIModeTexts::shippedVersion(unknown));
}

TEST(AIModeTexts, KindBadgeOnlyWhenTheNameSaysSomethingElse)
{
    AIMode mode = BuiltInAIModes::cleanup();
    // Case and the spaces or tabs around the name do not matter when it is compared with the title
    // of its kind.
    for (const char *name : {"Czyszczenie", "czyszczenie ", "  CZYSZCZENIE\t"}) {
        mode.name = QString::fromUtf8(name);
        EXPECT_FALSE(AIModeTexts::showsKindBadge(mode, polish)) << name;
    }
    // A newline is not trimmed, unlike a space or a tab, so "Czyszczenie\n" counts as a different
    // name.
    for (const char *name : {"Mój prompt", "Czyszczenie\n", "Czyszczenie 2"}) {
        mode.name = QString::fromUtf8(name);
        EXPECT_TRUE(AIModeTexts::showsKindBadge(mode, polish)) << name;
    }
    // The same name now gets a badge, because it is compared with the title of the mode's own
    // kind, which has become rewrite.
    mode.name = QStringLiteral("Czyszczenie");
    mode.kind = AIModeKind::rewrite;
    EXPECT_TRUE(AIModeTexts::showsKindBadge(mode, polish));
}

TEST(AIModeDeadlineStepper, StepsAreWholeSecondsWithinTheRange)
{
    struct Case
    {
        double stored;
        double minus;
        double plus;
        bool minusEnabled;
        bool plusEnabled;
    };
    // A step lands on a whole second with halves going up: 2.5 gives 2 going down and 4 going up.
    // Results stay within 1 to 20, so 25 steps to 20 in both directions and 0.4 to 1. A button is
    // disabled when the stored value is at or past its end; NaN is past neither, so both stay
    // enabled and give 1 and 2.
    const Case cases[] = {
        {1, 1, 2, false, true},         {20, 19, 20, true, false}, {2.5, 2, 4, true, true},
        {1.5, 1, 3, true, true},        {0.4, 1, 1, false, true},  {25, 20, 20, true, false},
        {notANumber, 1, 2, true, true}, {6, 5, 7, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // The static function and the buttons are checked from the same row, so the two cannot
        // drift apart unnoticed.
        EXPECT_DOUBLE_EQ(AIModeDeadlineStepper::stepped(c.stored, -1), c.minus);
        EXPECT_DOUBLE_EQ(AIModeDeadlineStepper::stepped(c.stored, +1), c.plus);
        AIModeDeadlineStepper stepper(c.stored);
        EXPECT_EQ(stepper.minusButton()->isEnabled(), c.minusEnabled);
        EXPECT_EQ(stepper.plusButton()->isEnabled(), c.plusEnabled);
    }
}

TEST(AIModeDeadlineStepper, ButtonsAndKeysWriteTheValue)
{
    AIModeDeadlineStepper stepper(2.5);
    EXPECT_EQ(stepper.valueLabel()->text(),
              AIModeTexts::secondsLabel(2.5, AppLocale::current())); // as stored until a step
    QList<double> written;
    // Records the values in the order they are announced, which shows that each step is written
    // once.
    QObject::connect(&stepper, &AIModeDeadlineStepper::secondsWritten,
                     [&](double s) { written.append(s); });
    // The click takes 2.5 to 4, and the Down key then takes 4 to 3, so keys and buttons share one
    // value.
    QTest::mouseClick(stepper.plusButton(), Qt::LeftButton);
    QTest::keyClick(&stepper, Qt::Key_Down);
    EXPECT_EQ(written, (QList<double>{4, 3}));
    // At the upper end the Up key changes nothing and the plus button is disabled.
    stepper.setSeconds(20);
    QTest::keyClick(&stepper, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(stepper.seconds(), 20);
    EXPECT_FALSE(stepper.plusButton()->isEnabled());
}

// Checks the accessible interface: one spin box with a name, a value, a range and two actions,
// whose changes pass through the same signal as the buttons.
TEST(AIModeDeadlineStepper, IsOneAdjustableValueToAssistiveTechnologies)
{
    AIModeDeadlineStepper stepper(6);
    QList<double> written;
    QObject::connect(&stepper, &AIModeDeadlineStepper::secondsWritten,
                     [&](double s) { written.append(s); });
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&stepper);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::SpinBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Limit czasu"));
    EXPECT_EQ(accessible->text(QAccessible::Value),
              AIModeTexts::secondsLabel(6, AppLocale::current()));
    EXPECT_EQ(accessible->childCount(), 0) << "the buttons are the stepper's own";
    QAccessibleValueInterface *value = accessible->valueInterface();
    // The interface pointer is null when a widget does not offer values, so the test stops here
    // before using it.
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 6);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 1);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 20);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);

    // The steps run in order on one stepper that starts at 6, so each expected value builds on the
    // one before. Setting a value moves one second towards it and does not jump there: 15 takes 6
    // to 7, and 0 takes 7 back to 6.
    const struct
    {
        const char *what;
        std::function<void()> adjust;
        double expected;
    } steps[] = {
        {"increase", [&] { actions->doAction(QAccessibleActionInterface::increaseAction()); }, 7},
        {"decrease", [&] { actions->doAction(QAccessibleActionInterface::decreaseAction()); }, 6},
        {"value set higher", [&] { value->setCurrentValue(15.0); }, 7}, // one step, as a button
        {"value set lower", [&] { value->setCurrentValue(0.0); }, 6},
        {"same value", [&] { value->setCurrentValue(6.0); }, 6},
        {"another action", [&] { actions->doAction(QAccessibleActionInterface::pressAction()); },
         6},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.adjust();
        EXPECT_DOUBLE_EQ(stepper.seconds(), step.expected);
        // The spoken text is read again after each step, so it must follow the value and not keep
        // the first one.
        EXPECT_EQ(accessible->text(QAccessible::Value),
                  AIModeTexts::secondsLabel(step.expected, AppLocale::current()));
    }
    // Six adjustments give four writes: setting the value it already has and an action that is not
    // an adjustment announce nothing.
    EXPECT_EQ(written, (QList<double>{7, 6, 7, 6}));

    // At the ends an adjustment leaves the value where it is.
    stepper.setSeconds(20);
    // The buttons are disabled at the ends, but an assistive tool can still ask for the action, so
    // the limit has to hold here too.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(stepper.seconds(), 20);
    stepper.setSeconds(1);
    actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_DOUBLE_EQ(stepper.seconds(), 1);
}

TEST(AIModeSymbols, OptionsLabelsAndTheGrid)
{
    // The rest of the test relies on the size of this table: 16 symbols, and 17 when an unlisted
    // one is added.
    const QStringList table = AIModeSymbols::table();
    ASSERT_EQ(table.size(), 16);
    // A symbol already in the table, or none at all, leaves the list as it is. Another symbol is
    // put in front, so a mode that has it still sees its choice.
    EXPECT_EQ(AIModeSymbols::options(QStringLiteral("globe")), table);
    EXPECT_EQ(AIModeSymbols::options(QString()), table);
    const QStringList withOld = AIModeSymbols::options(QStringLiteral("person.crop.circle"));
    ASSERT_EQ(withOld.size(), 17);
    EXPECT_EQ(withOld.first(), QStringLiteral("person.crop.circle"));
    EXPECT_EQ(withOld.mid(1), table);

    EXPECT_EQ(AIModeSymbols::label(QStringLiteral("globe")), QStringLiteral("Globus"));
    // Symbol names are case-sensitive, so "Globe" is unknown and gets the general label, as the
    // unlisted symbol below does.
    EXPECT_EQ(AIModeSymbols::label(QStringLiteral("Globe")), QStringLiteral("Ikona"));
    EXPECT_EQ(AIModeSymbols::label(QStringLiteral("person.crop.circle")), QStringLiteral("Ikona"));

    AIModeSymbolGrid grid(QStringLiteral("person.crop.circle"), 8);
    // The grid puts the unlisted symbol in the first cell and selects it.
    QList<AIModeSymbolCell *> cells = grid.cells();
    ASSERT_EQ(cells.size(), 17);
    EXPECT_TRUE(cells.first()->isSelected());
    EXPECT_EQ(cells.first()->toolTip(), QStringLiteral("Ikona"));
    // Counts over the whole grid, so a second selected cell would fail the test as well.
    EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](auto *c) { return c->isSelected(); }),
              1);
    QStringList written;
    QObject::connect(&grid, &AIModeSymbolGrid::selectionWritten,
                     [&](const QString &s) { written.append(s); });
    // "globe" is at index 2 of the table, and the extra symbol in front moves it to 3.
    cells.at(3)->click(); // "globe", after the old symbol
    QCoreApplication::processEvents();
    EXPECT_EQ(written, QStringList{QStringLiteral("globe")});
    // The cells are asked for again, because the list shrinks from 17 to 16 and pointers taken
    // before the click may no longer belong to the grid. "globe" is then back at index 2.
    cells = grid.cells();
    ASSERT_EQ(cells.size(), 16); // the old symbol is no longer offered
    EXPECT_TRUE(cells.at(2)->isSelected());

    // With no symbol chosen, no extra cell is added and no cell is selected.
    AIModeSymbolGrid empty(QString(), 8);
    EXPECT_EQ(empty.cells().size(), 16);
    for (AIModeSymbolCell *cell : empty.cells())
        EXPECT_FALSE(cell->isSelected());
}

// A settings suite of its own, with the order of what it writes.
struct Settings
{
    // The signals are connected after the settings are built, so the record holds just the changes
    // made later. The callbacks hold this object's address, so it must not be moved.
    Settings()
        : defaults(std::make_shared<UserDefaults>(
              QStringLiteral("modes-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128))))
        , settings(defaults)
    {
        QObject::connect(&settings, &AppSettings::aiModesChanged,
                         [this] { writes.append(QStringLiteral("ai.modes")); });
        QObject::connect(&settings, &AppSettings::aiActiveModeIDChanged,
                         [this] { writes.append(QStringLiteral("ai.activeModeID")); });
        QObject::connect(&settings, &AppSettings::aiEnabledChanged,
                         [this] { writes.append(QStringLiteral("ai.enabled")); });
    }
    // The ids in their stored order, so tests can compare places in the list as well as its
    // contents.
    QList<QUuid> ids() const
    {
        QList<QUuid> list;
        for (const AIMode &mode : settings.aiModes())
            list.append(mode.id);
        return list;
    }
    // Declared before the settings, which are built from it; members are initialized in this
    // order.
    std::shared_ptr<UserDefaults> defaults;
    AppSettings settings;
    // One entry for each change signal, in order of arrival. Tests clear it before the step they
    // want to look at.
    QStringList writes;
};

// Adds a modes panel on top of the settings. As a base class, the settings are built before the
// panel that uses them and destroyed after it.
struct Panel : Settings
{
    Panel()
        : panel(AIModesServices{settings, ModeTester{}})
    {
        panel.resize(640, 900);
    }
    // Asks the panel anew each time, because a change to the list may replace the rows. The index
    // must exist.
    AIModeRow *row(int index) const { return panel.rows().at(index); }
    // Runs the menu item of the row, as a click would.
    void choose(int rowIndex, const QString &title)
    {
        for (const AIModeRow::MenuItem &item : row(rowIndex)->menuItems()) {
            if (item.title == title) {
                // A failed ASSERT or FAIL in a helper ends only the helper: the failure is
                // recorded, but the calling test goes on.
                ASSERT_TRUE(item.enabled) << title.toStdString();
                item.action();
                // Leaves right after the action, which may have changed the list and the rows
                // being walked.
                return;
            }
        }
        FAIL() << "no item " << title.toStdString();
    }
    void press(ConfirmSheet *sheet, const QString &title)
    {
        // The sheet pointer is null when no question is open, and this reports it before the
        // buttons are touched.
        ASSERT_NE(sheet, nullptr);
        for (GlassButton *button : {sheet->cancelButton(), sheet->destructiveButton()}) {
            if (button->text() == title) {
                button->click();
                // Lets the work that follows the answer run before the test reads the settings or
                // the rows.
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no button " << title.toStdString();
    }
    AIModesPanel panel;
};

// Starts with AI switched off and expects one click on a row to choose its mode and switch AI on,
// in that order.
TEST(AIModesPanel, ActivatingWritesTheModeBeforeTheSwitch)
{
    Panel p;
    ASSERT_FALSE(p.settings.aiEnabled());
    EXPECT_TRUE(p.panel.aiOffHint()->isVisibleTo(&p.panel));
    // While AI is off, no row is marked as active and each menu begins by offering to use the
    // mode.
    for (AIModeRow *row : p.panel.rows()) {
        EXPECT_FALSE(row->flags().isActive);
        EXPECT_EQ(row->menuItems().first().title, QStringLiteral("Używaj tego trybu"));
    }
    const QUuid third = p.row(2)->mode().id;
    p.row(2)->activateButton()->click();
    // The id is written before the switch, so whoever reacts to AI being enabled already finds the
    // right mode.
    EXPECT_EQ(p.writes,
              (QStringList{QStringLiteral("ai.activeModeID"), QStringLiteral("ai.enabled")}));
    EXPECT_TRUE(p.settings.aiEnabled());
    EXPECT_EQ(p.settings.aiActiveModeID(), third);
    EXPECT_FALSE(p.panel.aiOffHint()->isVisibleTo(&p.panel));
    // Kept in a variable so that begin and end come from the same list; two calls to rows could
    // return two separate lists.
    const QList<AIModeRow *> rows = p.panel.rows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](auto *r) { return r->flags().isActive; }),
              1);
    EXPECT_TRUE(p.row(2)->flags().isActive);
    EXPECT_EQ(p.row(2)->markSymbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_NE(p.row(2)->menuItems().first().title, QStringLiteral("Używaj tego trybu"));
}

TEST(AIModesPanel, MenuItemsFollowThePlaceInTheList)
{
    Panel p;
    // Collects the titles that can be chosen now. Separators and disabled items are left out, so a
    // missing title may still be in the menu.
    const auto enabled = [&](int index) {
        QStringList on;
        for (const AIModeRow::MenuItem &item : p.row(index)->menuItems()) {
            if (!item.isSeparator() && item.enabled)
                on.append(item.title);
        }
        return on;
    };
    // The first row cannot move up and the last cannot move down; the row at index 1 stands for
    // those that may be deleted.
    const int last = p.panel.rows().size() - 1;
    EXPECT_FALSE(enabled(0).contains(QStringLiteral("Przesuń wyżej")));
    EXPECT_TRUE(enabled(0).contains(QStringLiteral("Przesuń niżej")));
    EXPECT_TRUE(enabled(last).contains(QStringLiteral("Przesuń wyżej")));
    EXPECT_FALSE(enabled(last).contains(QStringLiteral("Przesuń niżej")));
    EXPECT_TRUE(enabled(1).contains(QStringLiteral("Usuń")));

    // The only mode: no move, no delete.
    p.settings.setAiModes({BuiltInAIModes::tasks()});
    // The list was changed through the settings, not the panel, so this also shows that the panel
    // follows outside changes.
    ASSERT_EQ(p.panel.rows().size(), 1);
    // Compared as a whole list, so the order of the three remaining items matters too.
    EXPECT_EQ(enabled(0), (QStringList{QStringLiteral("Używaj tego trybu"),
                                       QStringLiteral("Edytuj"), QStringLiteral("Duplikuj")}));
}

TEST(AIModesPanel, EveryOperationWritesTheListOnce)
{
    Panel p;
    const QList<QUuid> before = p.ids();
    // Moves the mode at index 1 to index 2 in one write, where removing and inserting it
    // separately would announce two.
    p.choose(1, QStringLiteral("Przesuń niżej"));
    EXPECT_EQ(p.writes, QStringList{QStringLiteral("ai.modes")});
    EXPECT_EQ(p.ids().at(2), before.at(1));
    EXPECT_EQ(p.row(2)->mode().id, before.at(1)); // the rows follow

    p.writes.clear();
    // The moved mode at index 2 is copied, and its copy lands directly behind it at index 3.
    p.choose(2, QStringLiteral("Duplikuj"));
    EXPECT_EQ(p.writes, QStringList{QStringLiteral("ai.modes")});
    const QList<AIMode> modes = p.settings.aiModes();
    EXPECT_EQ(modes.at(3).name, modes.at(2).name + QStringLiteral(" (kopia)"));
    // Without the key the copy is the user's own mode, so it has no shipped version to return to.
    EXPECT_FALSE(modes.at(3).builtInKey);
    // The editor opens on the stored copy, as an existing mode.
    ASSERT_NE(p.panel.editor(), nullptr);
    // Compared with the mode read back from the settings, so the editor must have been given the
    // copy as it was stored.
    EXPECT_EQ(p.panel.editorRequest()->mode, modes.at(3));
    EXPECT_FALSE(p.panel.editorRequest()->isNew);
    p.panel.editor()->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.settings.aiModes().size(), modes.size()); // cancelling keeps the copy

    p.writes.clear();
    // All the shipped modes are still in the list at this point, and confirming still gives
    // exactly one write.
    p.panel.askToRestore();
    p.press(p.panel.restoreConfirmation(), QStringLiteral("Przywróć"));
    EXPECT_EQ(p.writes, QStringList{QStringLiteral("ai.modes")});
}

TEST(AIModesPanel, AddingThenCancellingChangesNothing)
{
    Panel p;
    // The encoded list is compared, so a change to any encoded field of any mode would show, not
    // just one in the number of modes.
    const QByteArray stored = AIModeCoding::encodeList(p.settings.aiModes());
    p.panel.addButton()->click();
    ASSERT_NE(p.panel.editor(), nullptr);
    EXPECT_TRUE(p.panel.editorRequest()->isNew);
    EXPECT_EQ(p.panel.editorRequest()->mode.name, QStringLiteral("Nowy tryb"));
    p.panel.editor()->reject();
    QCoreApplication::processEvents();
    EXPECT_EQ(p.panel.editor(), nullptr);
    // No signal at all may be sent: the new mode exists only in the editor until it is saved.
    EXPECT_TRUE(p.writes.isEmpty());
    EXPECT_EQ(AIModeCoding::encodeList(p.settings.aiModes()), stored);

    // Saving appends a fresh mode with a clamped limit; the active one stays.
    const QUuid active = p.settings.activeMode().id;
    // save is called directly, without the editor, to test what it does with the mode it receives.
    AIMode added = BuiltInAIModes::newUserMode();
    added.deadlineSeconds = 40;
    p.panel.save(added, true);
    const AIMode last = p.settings.aiModes().constLast();
    // The stored mode gets an id of its own, not the one passed in, and its limit of 40 s is cut
    // to 20.
    EXPECT_NE(last.id, added.id);
    EXPECT_DOUBLE_EQ(last.deadlineSeconds, 20);
    EXPECT_EQ(p.settings.activeMode().id, active);
    EXPECT_EQ(p.writes, QStringList{QStringLiteral("ai.modes")});
}

// Deletes the active clean-up mode, checks which mode takes over, restores the shipped modes, and
// then cancels the deletion of a user's mode.
TEST(AIModesPanel, DeletingTheActiveModeMovesItAndRestoreBringsItBack)
{
    Panel p;
    // With AI off no row counts as active, so it is switched on before the active mode is deleted.
    p.settings.setAiEnabled(true);
    const QList<QUuid> shipped = p.ids();
    ASSERT_EQ(p.settings.activeMode().id, BuiltInAIModes::cleanupID());
    p.choose(0, QStringLiteral("Usuń"));
    ConfirmSheet *box = p.panel.deleteConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->message(),
              QStringLiteral("Tryb wbudowany wróci po kliknięciu Przywróć domyślne tryby."));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Usunąć tryb „Czyszczenie”?"));
    // Choosing the menu item only opens the question; the list is still complete here.
    EXPECT_EQ(p.settings.aiModes().size(), shipped.size()); // nothing before the answer
    p.press(box, QStringLiteral("Usuń"));
    EXPECT_EQ(p.settings.aiModes().size(), shipped.size() - 1);
    EXPECT_EQ(p.settings.aiActiveModeID(), shipped.at(1)); // no other clean-up mode: the first
    // Losing the active mode does not switch AI off, because another mode takes its place.
    EXPECT_TRUE(p.settings.aiEnabled());
    EXPECT_TRUE(p.row(0)->flags().isActive);

    p.panel.askToRestore();
    p.press(p.panel.restoreConfirmation(), QStringLiteral("Przywróć"));
    QList<QUuid> restored = p.ids();
    EXPECT_EQ(restored.constLast(), BuiltInAIModes::cleanupID()); // back at the end
    // The restored mode returns at the end and not in its first place, so both lists are sorted
    // and only their contents compared.
    std::sort(restored.begin(), restored.end());
    QList<QUuid> expected = shipped;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(restored, expected);

    // A user's own mode asks with the plain message.
    p.panel.save(BuiltInAIModes::newUserMode(), true);
    // A saved new mode goes to the end of the list, so the last row is the user's own.
    p.choose(p.panel.rows().size() - 1, QStringLiteral("Usuń"));
    EXPECT_EQ(p.panel.deleteConfirmation()->message(), QStringLiteral("Tego nie da się cofnąć."));
    p.press(p.panel.deleteConfirmation(), QStringLiteral("Anuluj"));
    // The shipped modes plus the one just added: cancelling removes nothing.
    EXPECT_EQ(p.settings.aiModes().size(), shipped.size() + 1);
}

TEST(AIModeRow, LooksFollowTheFlags)
{
    AIMode mode = BuiltInAIModes::cleanup();
    // The first flag says whether the mode is active. It is the only one that differs between the
    // two states in this test.
    AIModeRow row(mode, {false, true, true, true}, {});
    EXPECT_EQ(row.markSymbol(), QString());
    EXPECT_EQ(row.activateButton()->toolTip(), QStringLiteral("Kliknij, aby używać tego trybu"));
    EXPECT_EQ(row.kindBadge(), nullptr); // the name is the kind's title
    EXPECT_EQ(row.limitLabel()->text(), QStringLiteral("limit 3 s"));
    // Hovering is imitated by sending the enter event straight to the row, so no window or real
    // pointer is needed. An inactive row shows its empty circle only from then on.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&row, &enter);
    EXPECT_EQ(row.markSymbol(), QStringLiteral("circle"));

    mode.name = QStringLiteral("Mój prompt");
    // The same row is updated in place and no leave event is sent, so it still counts as hovered;
    // the mark for the active mode wins over the circle.
    row.setState(mode, {true, true, true, true}, {});
    EXPECT_EQ(row.markSymbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(row.activateButton()->toolTip(),
              QStringLiteral("Ten tryb jest używany przy dyktowaniu"));
    // The new name no longer matches the title of the kind, so the badge that was missing before
    // now exists.
    ASSERT_NE(row.kindBadge(), nullptr);
    EXPECT_EQ(row.nameLabel()->font().weight(), QFont::DemiBold);
}

} // namespace
