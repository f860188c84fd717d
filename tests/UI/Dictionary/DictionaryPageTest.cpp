/*
 * Drives the dictionary page through real widgets over real stores and checks both what the page
 * shows and what the stores then hold. Tests on the shared fixture seed the stores, call open() to
 * build a window around a fresh page, act on a panel, let queued events run and compare. Tests
 * that need a dictionary file of their own, unwritable or broken, use a self-contained page
 * instead. File dialogs, toasts, the file manager and application names are replaced by fakes, so
 * a test decides each answer beforehand. The expected texts are the Polish ones the user reads, so
 * rewording the interface means changing them here too.
 */
#include "Learning/LearningFixture.h"
#include "Support/TextCharacters.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/ConfirmAlert.h"
#include "UI/Main/Dictionary/DictionaryFileChooser.h"
#include "UI/Main/Dictionary/DictionaryView.h"
#include "UI/Main/Dictionary/LearnedPanel.h"
#include "UI/Main/Dictionary/ObservedPanel.h"
#include "UI/Main/Dictionary/PanelParts.h"
#include "UI/Main/Dictionary/RelativeDateText.h"
#include "UI/Main/Dictionary/ReplacementRow.h"
#include "UI/Main/Dictionary/ReplacementsPanel.h"
#include "UI/Main/Dictionary/StylePanel.h"
#include "UI/Main/Dictionary/VocabularyPanels.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolChip.h"
#include "UI/Main/Tools/ToolIconButton.h"
#include "UI/Main/Tools/ToolNoticePanel.h"
#include "UI/Main/Tools/ToolPage.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Main/Tools/ToolTextArea.h"

#include "../PressInScrolledPage.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Turns a UTF-8 literal with Polish letters into a QString. The parentheses matter: u8("x") calls
// this function, while u8"x" without them is the language's own prefixed literal.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Handed to the page and to ObservedPanel::reasonText. Two expected texts in the reason table
// spell the same keys out, so a change here has to be made there as well.
const QString shortcut = QStringLiteral("Ctrl+Alt+Super+P");

// Folds "no status" into an empty string. Comparing with QString() therefore passes both for a
// line without a status and for one whose text is empty.
QString statusText(const OptionalStatusLine *line)
{
    return line->status() ? line->status()->text : QString();
}

// Reads the words off the chips in the order the panel lists them, so a comparison checks order as
// well as content.
QStringList chipTexts(const WordListPanel *panel)
{
    QStringList texts;
    for (const ToolChip *chip : panel->chips())
        texts.append(chip->label()->text());
    return texts;
}

// Answers the page's file questions with whatever the test set.
class FakeChooser : public DictionaryFileChooser
{
public:
    // Answers without suspending. The value is read and not used up, so `next` keeps answering
    // until a test changes it; nullopt plays a cancelled dialog.
    QCoro::Task<std::optional<QString>> chooseImport(QWidget *) override { co_return next; }
    // Also keeps the file name the page suggested, since the path it returns comes from the test
    // and says nothing about that name.
    QCoro::Task<std::optional<QString>> chooseExport(QString proposedName, QWidget *) override
    {
        proposed = proposedName;
        co_return next;
    }
    std::optional<QString> next;
    QString proposed;
};

// Swallows each toast. Tests on the fixture look at the panels and the inline messages, so nothing
// here needs recording.
struct ToastsNowhere : ToastPresenting
{
    void showInfo(const QString &) override {}
    void showErrorMessage(const QString &) override {}
    void showAction(const QString &, const QString &, std::optional<double>,
                    std::function<void()>) override
    {}
};

// The page over the fixture's real dictionary and learning files.
struct DictionaryPageTest : LearningFixture
{
    // Builds a new window and page on each call. A second call in the same test deletes the
    // previous window and the page in it, so panel and row pointers must be fetched again
    // afterwards. The stores belong to the fixture and keep their content, which is why a rule
    // added before a loop is still there on its second pass.
    DictionaryView *open()
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        GlassEnvironment::install(window.get());
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        const PageContext context{settings, router, toastsNowhere, [](const QUrl &) {},
                                  [] {},    false};
        // Knows the name of a single application and answers nullopt for the rest, so tests get
        // both a named and an unknown application. The clock answers with the fixture's `now`,
        // which keeps relative dates such as "2 minuty temu" fixed however long the test runs.
        view =
            new DictionaryView(context, {dictionary, *engine, chooser, shortcut,
                                         [](const QString &id) -> std::optional<QString> {
                                             if (id == QStringLiteral("org.gnome.TextEditor"))
                                                 return QStringLiteral("Edytor tekstu");
                                             return std::nullopt;
                                         },
                                         [this] { return now; },
                                         [this](const QString &path) { revealed.append(path); }});
        column->addWidget(view);
        window->show();
        // Focus reaches a widget only in the active window, which a window
        // manager may make it a while after it shows.
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QCoreApplication::processEvents();
        return view;
    }
    // Replaces the whole text at once and sends no key events. The focus comes first so that a
    // following returnIn() acts on a field the user would really be in.
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->setText(text);
    }
    // Lets queued work run after the key, because the panels may rebuild their chips and rows
    // later than the key press itself.
    void returnIn(QWidget *widget)
    {
        QTest::keyClick(widget, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // Waits for a message to exist, not for a new one, so it tells something only about the first
    // transfer of a page. The assertion inside leaves this helper, not the test that called it.
    void waitForTransfer()
    {
        ASSERT_TRUE(TestSupport::waitUntil([this] { return view->transferMessage().has_value(); }));
    }
    // Writes straight to the store, past the page's form, and returns the rule with the id made
    // here, so a caller can compare it with a row's rule. Called while a page is open, it also
    // serves as a change from outside that the page has to follow.
    ReplacementRule addRule(QStringList triggers, const QString &replacement)
    {
        ReplacementRule rule{QUuid::createUuid(), std::move(triggers), replacement};
        EXPECT_EQ(dictionary.upsert(rule), std::nullopt);
        return rule;
    }
    // Dates the observation 120 seconds before `now`, which the page words as "2 minuty temu", and
    // gives it the one application id that open() can name. The texts are copied into QStrings, so
    // a caller may pass a pointer into a temporary.
    LearningObservation observation(const char *before, const char *after,
                                    LearningObservation::Outcome outcome,
                                    std::optional<LearningSkipReason> reason = {})
    {
        LearningObservation o;
        o.date = now.addSecs(-120);
        o.appBundleID = QStringLiteral("org.gnome.TextEditor");
        o.before = u8(before);
        o.after = u8(after);
        o.outcome = outcome;
        o.reason = reason;
        return o;
    }

    SelectedSection selection;
    // Built from `selection`, which therefore has to stay declared above it.
    MainRouter router{selection};
    ToastsNowhere toastsNowhere;
    std::shared_ptr<FakeChooser> chooser = std::make_shared<FakeChooser>();
    QStringList revealed;
    // Declared after the router, the toasts, the chooser and the list of revealed paths. Members
    // are destroyed in reverse order, so the page goes before the things it was given to use.
    std::unique_ptr<QWidget> window;
    // Not owned here: adding it to the column makes it a child of the window, which deletes it.
    DictionaryView *view = nullptr;
};

TEST_F(DictionaryPageTest, VocabularyAddsTheStoresWordsAndShowsItsRefusals)
{
    open();
    VocabularyPanel *panel = view->vocabularyPanel();
    ASSERT_NE(panel->emptyState(), nullptr);

    // The commas split this into five pieces. The blank ones fall away, the spaces around "Orzeł"
    // are trimmed, and "zefir" repeats "Zefir" in another case, so two chips are left, the first
    // spelling winning.
    type(panel->field(), u8("Zefir, zefir,  Orzeł ,,"));
    returnIn(panel->field());
    EXPECT_EQ(chipTexts(panel), (QStringList{u8("Zefir"), u8("Orzeł")}));
    EXPECT_EQ(panel->field()->text(), QString());
    EXPECT_EQ(panel->badge()->title(), QStringLiteral("2"));
    EXPECT_EQ(panel->emptyState(), nullptr);

    // One case for each refusal: a word known in another case, 61 characters against a limit of
    // 60, and nothing at all.
    const struct
    {
        QString typed;
        QString refusal;
    } refused[] = {
        {u8("zefir"), u8("„zefir” jest już w słowniku.")},
        {QString(61, QLatin1Char('a')), u8("Maksymalnie 60 znaków na słowo.")},
        {QString(), u8("Wpisz słowo lub frazę.")},
    };
    for (const auto &c : refused) {
        type(panel->field(), c.typed);
        if (c.typed.isEmpty())
            panel->field()->clear();
        returnIn(panel->field()); // Return adds even when the button is off
        EXPECT_EQ(statusText(panel->refusalLine()), c.refusal) << c.typed.toStdString();
        EXPECT_EQ(panel->field()->text(), c.typed) << "the typed text stays to be corrected";
    }
    // The last case left the field empty, which is what turns the button off.
    EXPECT_FALSE(panel->addButton()->isEnabled());
    panel->field()->setText(QStringLiteral("\n"));
    EXPECT_TRUE(panel->addButton()->isEnabled()) << "only spaces and tabs count as blank";

    // Raises the chip's signal directly instead of aiming a click at its small button. The first
    // chip is "Zefir", so "Orzeł" has to remain both on the page and in the store.
    Q_EMIT panel->chips().first()->removeRequested();
    QCoreApplication::processEvents();
    EXPECT_EQ(chipTexts(panel), QStringList{u8("Orzeł")});
    EXPECT_EQ(dictionary.data().vocabulary, QStringList{u8("Orzeł")});
}

TEST_F(DictionaryPageTest, FillersSplitTypedTextAndRestoreTheDefaults)
{
    open();
    FillersPanel *panel = view->fillersPanel();
    const QStringList defaults = DictionaryData::defaultFillerWords();
    // Stops the test if the default list changes length, before the checks below that compare
    // whole lists with it.
    ASSERT_EQ(defaults.size(), 10);
    EXPECT_FALSE(panel->restoreButton()->isEnabled());

    // Both words are defaults already once lowercased, so the stored list stays as it was. The
    // field is emptied all the same, because the text did hold words.
    type(panel->field(), QStringLiteral("HMM, Eee"));
    returnIn(panel->field());
    EXPECT_EQ(dictionary.data().fillerWords, defaults);
    EXPECT_EQ(panel->field()->text(), QString());

    type(panel->field(), QStringLiteral(" , ,"));
    returnIn(panel->field());
    EXPECT_EQ(panel->field()->text(), QStringLiteral(" , ,")) << "nothing to add changes nothing";

    // A new word is stored in lower case and appended, so "OK" ends up as "ok" after the ten
    // defaults. From then on the list differs from the defaults and restoring becomes possible.
    type(panel->field(), QStringLiteral("OK"));
    returnIn(panel->field());
    EXPECT_EQ(dictionary.data().fillerWords, defaults + QStringList{QStringLiteral("ok")});
    EXPECT_TRUE(panel->restoreButton()->isEnabled());

    // Removing a default as well as adding a word shows that restoring works both ways: it brings
    // "hmm" back in its old place and drops "ok".
    for (ToolChip *chip : panel->chips()) {
        if (chip->label()->text() == QStringLiteral("hmm"))
            Q_EMIT chip->removeRequested();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(dictionary.data().fillerWords.contains(QStringLiteral("hmm")));
    QTest::mouseClick(panel->restoreButton(), Qt::LeftButton);
    EXPECT_EQ(chipTexts(panel), defaults);
    EXPECT_FALSE(panel->restoreButton()->isEnabled());

    // Empties the list through the store, behind the page's back. An empty list is a state of its
    // own: the panel shows it as empty with a count of 0 and does not fall back to the defaults.
    dictionary.setFillers({});
    QCoreApplication::processEvents();
    EXPECT_NE(panel->emptyState(), nullptr);
    EXPECT_EQ(panel->badge()->title(), QStringLiteral("0"));
}

TEST_F(DictionaryPageTest, RulesAreAddedWithTheStoresMessages)
{
    const ReplacementRule jotSon = addRule({QStringLiteral("jot son")}, QStringLiteral("JSON"));
    open();
    ReplacementsPanel *panel = view->replacementsPanel();
    // With both fields blank the message about the heard words wins, so that side is checked
    // first. A replacement of spaces counts as missing. In the last case "Jot Son" clashes with
    // the stored "jot son" whatever the case, and the message quotes the spelling just typed.
    const struct
    {
        const char *heard;
        const char *written;
        const char *message;
    } cases[] = {
        {" , ,", "X", "Podaj przynajmniej jedno słowo do zamiany."},
        {"", "", "Podaj przynajmniej jedno słowo do zamiany."},
        {"zefir", "   ", "Podaj tekst zamiany."},
        {"abc, Jot Son", "Json", "„Jot Son” jest już używane w innej regule."},
    };
    for (const auto &c : cases) {
        panel->triggersField()->setText(u8(c.heard));
        panel->replacementField()->setText(u8(c.written));
        returnIn(panel->triggersField());
        EXPECT_EQ(statusText(panel->addErrorLine()), u8(c.message)) << c.heard;
        EXPECT_EQ(panel->triggersField()->text(), u8(c.heard));
    }
    // Still the one rule from the start: none of the refused attempts left anything in the store.
    EXPECT_EQ(dictionary.data().replacements.size(), 1);

    // Outer spaces are trimmed and "Dżej  Son", with its doubled inner space and other case,
    // counts as a repeat of "dżej son", which leaves two forms. "jot son2" is accepted beside the
    // stored "jot son" because whole forms are compared, not beginnings.
    panel->triggersField()->setText(u8("dżej son,  jot son2 , Dżej  Son"));
    panel->replacementField()->setText(QStringLiteral("  JSON  "));
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    EXPECT_EQ(statusText(panel->addErrorLine()), QString());
    ASSERT_EQ(panel->rows().size(), 2);
    EXPECT_EQ(panel->rows().last()->heardLabel()->text(), u8("dżej son, jot son2"));
    EXPECT_EQ(panel->rows().last()->targetLabel()->text(), QStringLiteral("JSON"));
    // The older rule keeps the first row, and the whole rule is compared, not just its text.
    EXPECT_EQ(panel->rows().first()->rule(), jotSon);
    EXPECT_EQ(panel->badge()->title(), QStringLiteral("2"));
    EXPECT_EQ(panel->triggersField()->text(), QString());
}

TEST_F(DictionaryPageTest, TheRuleReaderOpensByKeyboardAndByItsAccessibleAction)
{
    addRule({QStringLiteral("jot son")}, QStringLiteral("JSON"));
    open();
    ReplacementRow *row = view->replacementsPanel()->rows().first();
    QWidget *reader = row->reader();
    EXPECT_NE(reader->focusPolicy() & Qt::TabFocus, 0) << "Tab reaches the reader";
    EXPECT_EQ(reader->accessibleName(), QStringLiteral("jot son → JSON"));
    EXPECT_FALSE(row->editButton()->isVisible()) << "the pencil waits for the pointer or focus";

    // The focus on the reader brings the pencil, as the pointer does.
    reader->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->editButton()->isVisible());

    // Each way must open the same editor. An assertion that fails inside one of these lambdas
    // leaves just the lambda; the isEditing() assertion in the loop is what then ends the test.
    const struct
    {
        const char *what;
        std::function<void()> open;
    } ways[] = {
        {"Return", [&] { QTest::keyClick(reader, Qt::Key_Return); }},
        {"Space", [&] { QTest::keyClick(reader, Qt::Key_Space); }},
        {"accessible action",
         [&] {
             QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(reader);
             ASSERT_NE(accessible, nullptr);
             EXPECT_EQ(accessible->role(), QAccessible::Button);
             EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("jot son → JSON"));
             QAccessibleActionInterface *actions = accessible->actionInterface();
             ASSERT_NE(actions, nullptr);
             ASSERT_EQ(actions->actionNames(), QStringList{QStringLiteral("Edytuj regułę")});
             // Actions are addressed by name, so the string passed here has to be exactly the one
             // actionNames() reported.
             actions->doAction(QStringLiteral("Edytuj regułę"));
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        // The previous round ended in the reader view, so the reader needs the focus again before
        // the next key press.
        reader->setFocus(Qt::TabFocusReason);
        way.open();
        ASSERT_TRUE(row->isEditing());
        // The field may get the focus a little after the editor opens, hence a wait and not a
        // plain check.
        ASSERT_TRUE(TestSupport::waitUntil([row] { return row->triggersField()->hasFocus(); }));
        // Nothing was typed, so finishing just brings the reader back and the next way starts from
        // the same state.
        row->finish();
        EXPECT_FALSE(row->isEditing());
    }
}

TEST_F(DictionaryPageTest, ThePencilFadesInAndOutOrJumpsUnderReducedMotion)
{
    addRule({QStringLiteral("jot son")}, QStringLiteral("JSON"));
    // Manual mode leaves time to the test: animations move when advance() is called. The animator
    // is shared by the whole process, so the guard switches the mode back even when an assertion
    // ends the test early.
    GlassAnimator::shared().setManual(true);
    const auto manual = qScopeGuard([] { GlassAnimator::shared().setManual(false); });
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        open();
        GlassEnvironment::install(view)->overrideReduceMotion(reduceMotion);
        ReplacementRow *row = view->replacementsPanel()->rows().first();
        ToolIconButton *pencil = row->editButton();
        // Looks the effect up on each call, so it reads the current value. The cast is unchecked:
        // the pencil must carry a QGraphicsOpacityEffect whenever this runs.
        const auto opacity = [pencil] {
            return static_cast<QGraphicsOpacityEffect *>(pencil->graphicsEffect())->opacity();
        };
        // Taken while the pencil is still hidden. The same width after it has come and gone shows
        // that the row reserves its room, so the texts beside it do not shift.
        const int width = pencil->parentWidget()->sizeHint().width();
        row->reader()->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(pencil->isVisible());
        if (reduceMotion) {
            EXPECT_DOUBLE_EQ(opacity(), 1);
        } else {
            EXPECT_LT(opacity(), 1);
            // Steps of a sixtieth of a second, at most 200 of them, or about 3.3 seconds of
            // animation. The bound turns an animation that never settles into a failed check
            // instead of a hang.
            for (int i = 0; i < 200 && GlassAnimator::shared().isRunning(); ++i)
                GlassAnimator::shared().advance(1.0 / 60.0);
            EXPECT_DOUBLE_EQ(opacity(), 1);
        }
        // Takes the focus out of the row, which is the signal for the pencil to leave.
        view->replacementsPanel()->triggersField()->setFocus();
        QCoreApplication::processEvents();
        for (int i = 0; i < 200 && GlassAnimator::shared().isRunning(); ++i)
            GlassAnimator::shared().advance(1.0 / 60.0);
        EXPECT_FALSE(pencil->isVisible()) << "gone once faded out";
        EXPECT_EQ(pencil->parentWidget()->sizeHint().width(), width) << "its room stays";
    }
}

// A rule comes in growing from nothing and goes shrinking to nothing; a
// kept change springs the row from its old height to its new one. Under
// reduced motion each takes its end at once.
TEST_F(DictionaryPageTest, RulesSpringInAndOutAndAKeptChangeSpringsTheRow)
{
    GlassAnimator::shared().setManual(true);
    const auto manual = qScopeGuard([] { GlassAnimator::shared().setManual(false); });
    // Runs the animation to its end, letting events through after each step so that the layout can
    // follow the changing heights.
    const auto settle = [] {
        for (int i = 0; i < 200 && GlassAnimator::shared().isRunning(); ++i) {
            GlassAnimator::shared().advance(1.0 / 60.0);
            QCoreApplication::processEvents();
        }
        // Objects released with deleteLater() are not deleted by processEvents() here, since that
        // waits for control to return to an event loop. Sending these events by hand makes a
        // departed row really disappear, which the QPointer check below depends on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    };
    // The height a row asks for now, once the layout has given it.
    const auto shown = [](ReplacementRow *row) {
        // Returns the height the row asks for and checks on the way that the layout grants it. The
        // wait handles events but does not advance the manual animator, so a spring stands still
        // meanwhile and the value can be compared exactly.
        const int asked = row->shownHeight(row->width());
        EXPECT_TRUE(TestSupport::waitUntil([&] { return row->height() == asked; }, 2000));
        return asked;
    };
    // At rest a row is exactly as tall as what it shows.
    const auto atRest = [&](ReplacementRow *row) {
        // A moving row fails at once, without waiting for its height.
        return !row->isMoving() && shown(row) == row->content()->height();
    };
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        // Added inside the loop because each pass ends by removing both of its rules, so the next
        // one starts from an empty dictionary.
        addRule({QStringLiteral("jot son")}, QStringLiteral("JSON"));
        open();
        GlassEnvironment::install(view)->overrideReduceMotion(reduceMotion);
        ReplacementsPanel *panel = view->replacementsPanel();
        ReplacementRow *first = panel->rows().first();
        ASSERT_TRUE(atRest(first)) << "the page opens with its rows in place";

        // In: from nothing to its height.
        addRule({QStringLiteral("noszyn")}, QStringLiteral("Notion"));
        QCoreApplication::processEvents();
        ASSERT_EQ(panel->rows().size(), 2);
        ReplacementRow *added = panel->rows().last();
        if (reduceMotion) {
            EXPECT_TRUE(atRest(added));
        } else {
            EXPECT_TRUE(added->isMoving());
            EXPECT_EQ(shown(added), 0) << "from nothing";
            // A step short enough to catch the spring on its way: the height must lie strictly
            // between nothing and the full content.
            GlassAnimator::shared().advance(0.05);
            EXPECT_GT(shown(added), 0) << "growing";
            EXPECT_LT(shown(added), added->content()->height());
            settle();
            EXPECT_TRUE(atRest(added));
        }
        EXPECT_GE(added->height(), 46);

        // A refusal shows its message at once; the kept change after it
        // springs the row back down.
        first->beginEditing();
        // The second rule already owns this form in lower case, so the commit is refused and the
        // message makes the row taller. That height is the start of the spring measured below.
        first->triggersField()->setText(QStringLiteral("NOSZYN"));
        QCoreApplication::processEvents();
        returnIn(first->triggersField());
        ASSERT_TRUE(first->error().has_value());
        EXPECT_TRUE(atRest(first)) << "the message comes without a spring";
        const int withMessage = shown(first);
        first->triggersField()->setText(QStringLiteral("dżej son"));
        QCoreApplication::processEvents();
        returnIn(first->triggersField());
        ASSERT_FALSE(first->isEditing());
        // The content takes its new, lower height at once, while the height the row shows still
        // has to travel there. The checks that follow compare these two values.
        EXPECT_LT(first->content()->height(), withMessage);
        if (reduceMotion) {
            EXPECT_TRUE(atRest(first));
        } else {
            EXPECT_TRUE(first->isMoving()) << "the change springs";
            EXPECT_EQ(shown(first), withMessage) << "from the old height";
            GlassAnimator::shared().advance(0.05);
            EXPECT_LT(shown(first), withMessage);
            EXPECT_GT(shown(first), first->content()->height());
            settle();
            EXPECT_TRUE(atRest(first)) << "and rests exactly at the new one";
        }

        // Out: the list drops the rule at once, the row shrinks, then goes.
        QPointer<ReplacementRow> leaving = first;
        const int before = shown(leaving);
        ToolIconButton *trash = nullptr;
        // Found by its accessible name, because the reader holds other icon buttons too, such as
        // the pencil.
        for (auto *button : first->reader()->findChildren<ToolIconButton *>()) {
            if (button->accessibleName() == QStringLiteral("Usuń regułę"))
                trash = button;
        }
        ASSERT_NE(trash, nullptr);
        trash->click();
        QCoreApplication::processEvents();
        // rows() follows the rules in the store and loses the row immediately; shownRows() also
        // includes a row that is still shrinking. Both are checked, as the difference is what lets
        // the row leave visibly.
        ASSERT_EQ(panel->rows().size(), 1);
        EXPECT_EQ(panel->rows().first(), added);
        if (reduceMotion) {
            EXPECT_FALSE(panel->shownRows().contains(leaving.data()));
        } else {
            ASSERT_TRUE(leaving);
            EXPECT_EQ(panel->shownRows(), (QList<ReplacementRow *>{leaving.data(), added}))
                << "in its place while it goes";
            GlassAnimator::shared().advance(0.05);
            EXPECT_LT(shown(leaving), before);
            EXPECT_GT(shown(leaving), 0);
        }
        // Needed under reduced motion too: with no animation to run, it still carries out the
        // pending deletion.
        settle();
        EXPECT_TRUE(leaving.isNull());
        EXPECT_EQ(panel->shownRows(), QList<ReplacementRow *>{added});

        // Removes the other rule through the store, which leaves the page and the dictionary empty
        // for the next pass.
        dictionary.removeRule(added->rule().id);
        settle();
        EXPECT_TRUE(panel->shownRows().isEmpty());
    }
}

TEST_F(DictionaryPageTest, ARowEditsInPlaceAndCommitsOnlyWhenFocusLeavesBothFields)
{
    addRule({QStringLiteral("jot son"), u8("dżej son")}, QStringLiteral("JSON"));
    addRule({QStringLiteral("noszyn")}, QStringLiteral("Notion"));
    open();
    ReplacementsPanel *panel = view->replacementsPanel();
    ReplacementRow *row = panel->rows().first();
    EXPECT_EQ(row->heardLabel()->text(), u8("jot son, dżej son"));

    // A click anywhere on the reader, the space between the texts included.
    QTest::mouseClick(row->reader(), Qt::LeftButton, {}, row->reader()->rect().center());
    ASSERT_TRUE(row->isEditing());
    ASSERT_TRUE(TestSupport::waitUntil([row] { return row->triggersField()->hasFocus(); }));
    EXPECT_EQ(row->triggersField()->text(), u8("jot son, dżej son"));

    // Tab moves between the two fields: no commit, the editor stays.
    row->triggersField()->setText(QString());
    QTest::keyClick(row->triggersField(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->replacementField()->hasFocus());
    EXPECT_TRUE(row->isEditing());
    EXPECT_EQ(row->error(), std::nullopt);

    // Leaving with no heard form: refused, and the editor stays open.
    panel->triggersField()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(row->isEditing());
    EXPECT_EQ(row->error(), u8("Podaj przynajmniej jedno słowo do zamiany."));

    // Another rule's form in any case names it; the stored rule stays.
    row->triggersField()->setText(QStringLiteral("NOSZYN"));
    returnIn(row->triggersField());
    EXPECT_EQ(row->error(), u8("„NOSZYN” jest już używane w innej regule."));
    EXPECT_EQ(dictionary.data().replacements.first().triggers,
              (QStringList{QStringLiteral("jot son"), u8("dżej son")}));

    // "Jot  Son" repeats "jot son" once case and spacing are set aside, so two forms remain and
    // "dżejson" loses its trailing space. The row's own stored "jot son" does not count as used by
    // another rule.
    row->triggersField()->setText(u8("jot son,Jot  Son, dżejson "));
    returnIn(row->triggersField());
    EXPECT_FALSE(row->isEditing());
    EXPECT_EQ(row->error(), std::nullopt);
    EXPECT_EQ(dictionary.data().replacements.first().triggers,
              (QStringList{QStringLiteral("jot son"), u8("dżejson")}));
    EXPECT_EQ(row->heardLabel()->text(), u8("jot son, dżejson"));
    // The editor opens with the cleaned forms from the store, not with the text as it was typed.
    row->beginEditing();
    EXPECT_EQ(row->triggersField()->text(), u8("jot son, dżejson"));
    row->finish(); // nothing changed: nothing written, the reader again
    EXPECT_FALSE(row->isEditing());

    // Deleting the first rule leaves no separator above the new first row.
    ToolIconButton *trash = nullptr;
    for (auto *button : row->reader()->findChildren<ToolIconButton *>()) {
        if (button->accessibleName() == QStringLiteral("Usuń regułę"))
            trash = button;
    }
    ASSERT_NE(trash, nullptr);
    QTest::mouseClick(trash, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(panel->rows().size(), 1);
    EXPECT_EQ(panel->rows().first()->rule().replacement, QStringLiteral("Notion"));
}

TEST_F(DictionaryPageTest, WhatTheEngineLearnsShowsLiveAndUndoBlocksIt)
{
    open();
    const auto verdict = engine->learnManual(u8("akme "), u8("Acme"), {});
    // Learning can have other outcomes than a rule. Without this one there would be no row and no
    // undo button to look at below.
    ASSERT_EQ(verdict.kind, SelfLearning::ManualPreview::Kind::learn);
    QCoreApplication::processEvents();
    LearnedPanel *learned = view->learnedPanel();
    EXPECT_EQ(learned->badge()->title(), QStringLiteral("1"));
    ASSERT_EQ(learned->undoButtons().size(), 1);
    ASSERT_EQ(view->replacementsPanel()->rows().size(), 1) << "a learned rule is an ordinary row";
    // Compared with the store instead of a fixed list, so it holds whether or not learning this
    // pair also adds a word.
    EXPECT_EQ(chipTexts(view->vocabularyPanel()), dictionary.data().vocabulary);

    QTest::mouseClick(learned->undoButtons().first(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(learned->badge()->title(), QStringLiteral("0"));
    EXPECT_NE(learned->emptyState(), nullptr);
    EXPECT_TRUE(view->replacementsPanel()->rows().isEmpty());
    // Undo does more than take the rule away: the pair is blocked from being learned again. It is
    // found under "akme", without the trailing space that was passed to the engine.
    EXPECT_TRUE(engine->isBlocked({u8("akme"), u8("Acme")}));
}

TEST_F(DictionaryPageTest, WipingLearningAsksFirstAndKeepsTheUsersOwnEntries)
{
    addRule({QStringLiteral("noszyn")}, QStringLiteral("Notion"));
    ASSERT_EQ(dictionary.addVocabulary(QStringLiteral("Zefir")), std::nullopt);
    open();
    // Learned data goes in beside the user's own rule and word, so the wipe has both kinds to tell
    // apart.
    engine->learnManual(u8("akme "), u8("Acme"), {});
    engine->setStyleProfile(QStringLiteral("Krótko."));
    QCoreApplication::processEvents();
    LearnedPanel *learned = view->learnedPanel();
    ASSERT_NE(learned->resetButton(), nullptr);

    // Each call opens the question anew and fetches its sheet afterwards, as there is none to
    // answer before the click. `destroys` picks the button that confirms; otherwise the question
    // is cancelled.
    const auto answer = [&](bool destroys) {
        QTest::mouseClick(learned->resetButton(), Qt::LeftButton);
        ConfirmSheet *question = learned->resetQuestion();
        ASSERT_NE(question, nullptr);
        (destroys ? question->destructiveButton() : question->cancelButton())->click();
        QCoreApplication::processEvents();
    };
    // Cancelling comes first, while there is still something to lose, and leaves the same data for
    // the confirmed wipe after it.
    answer(false);
    EXPECT_EQ(data().learned.size(), 1);
    EXPECT_EQ(data().styleProfile, QStringLiteral("Krótko."));

    answer(true);
    EXPECT_TRUE(data().learned.isEmpty());
    EXPECT_EQ(data().styleProfile, QString());
    EXPECT_EQ(view->stylePanel()->draft(), QString()) << "the unedited editor follows the wipe";
    EXPECT_EQ(dictionary.data().vocabulary, QStringList{QStringLiteral("Zefir")});
    // The rule learned for "Acme" is gone from the dictionary as well; the one left is the user's
    // own.
    ASSERT_EQ(dictionary.data().replacements.size(), 1);
    EXPECT_EQ(dictionary.data().replacements.first().replacement, QStringLiteral("Notion"));
}

TEST_F(DictionaryPageTest, ObservationsShowTheNewestEightUntilAllAreAskedFor)
{
    using O = LearningObservation::Outcome;
    open();
    ObservedPanel *panel = view->observedPanel();
    EXPECT_NE(panel->emptyState(), nullptr);
    // Eight is the most the collapsed list shows, so 8 needs no toggle and 9 is the first count
    // that does. The number in the toggle is the total stored, not the number hidden.
    const struct
    {
        int stored;
        int shown;
        const char *toggle;
    } cases[] = {{8, 8, nullptr}, {9, 8, "Pokaż wszystkie (9)"}, {40, 8, "Pokaż wszystkie (40)"}};
    for (const auto &c : cases) {
        // Replaces the whole list for each case. Entries are appended in order, so the highest
        // number is the newest one.
        store.update([&](LearningData &d) {
            d.observations.clear();
            for (int i = 0; i < c.stored; ++i)
                d.observations.append(observation(QByteArray::number(i).constData(), "x", O::hint));
        });
        // The rebuilt rows take more than one layout pass to settle.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        // An earlier case ends with the list expanded, and the counts below are for the collapsed
        // list.
        if (panel->showsAll())
            panel->toggleShowsAll();
        EXPECT_EQ(panel->badge()->title(), QString::number(c.stored));
        EXPECT_EQ(panel->rows().size(), c.shown);
        if (!c.toggle) {
            EXPECT_EQ(panel->toggle(), nullptr);
            continue;
        }
        ASSERT_NE(panel->toggle(), nullptr);
        EXPECT_EQ(panel->toggle()->text(), u8(c.toggle));
        // Below the fold in this window: scrolled to, as the user would.
        view->page()->scrollArea()->ensureWidgetVisible(panel->toggle());
        QCoreApplication::processEvents();
        QTest::mouseClick(panel->toggle(), Qt::LeftButton);
        EXPECT_EQ(panel->rows().size(), c.stored);
        EXPECT_EQ(panel->toggle()->text(), u8("Pokaż mniej"));
    }
    // Newest first.
    EXPECT_EQ(ObservedPanel::shown(data().observations, false).first().before,
              QStringLiteral("39"));
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_NE(panel->emptyState(), nullptr);
    EXPECT_EQ(data().observations.size(), 0);
}

TEST_F(DictionaryPageTest, UnblockTakesTheButtonOffEveryRowOfThePair)
{
    using O = LearningObservation::Outcome;
    using R = LearningSkipReason;
    // All three entries were skipped as blocked, but just the pair "akme" and "Acme" is on the
    // blocked list now. The entry for "inne" therefore gets no button: the current list decides,
    // not the reason recorded at the time.
    store.update([&](LearningData &d) {
        d.blocked = {{u8("akme"), u8("Acme")}};
        d.observations = {observation("akme", "Acme", O::skipped, R::blocked),
                          observation("inne", "Inne", O::skipped, R::blocked),
                          observation("akme", "Acme", O::skipped, R::blocked)};
    });
    open();
    ObservedPanel *panel = view->observedPanel();
    ASSERT_EQ(panel->rows().size(), 3);
    ASSERT_EQ(panel->unblockButtons().size(), 2) << "only a pair still blocked offers it";
    // One click lifts the block for the pair, so the button on the other "akme" row has to vanish
    // with it.
    QTest::mouseClick(panel->unblockButtons().first(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->unblockButtons().isEmpty());
    EXPECT_EQ(panel->rows().size(), 3) << "every row stays";
    EXPECT_FALSE(engine->isBlocked({u8("akme"), u8("Acme")}));
}

TEST_F(DictionaryPageTest, ReasonTextsBadgesAndDetails)
{
    using O = LearningObservation::Outcome;
    using R = LearningSkipReason;
    using T = GlassBadge::Tone;
    // For a rule the source changes the wording: a manual correction gets the "Popraw:" prefix.
    // Among the skipped entries a known word alone has its own badge and a neutral tone, and an
    // entry without a reason falls back to the plain "Pominięte".
    const struct
    {
        O outcome;
        std::optional<R> reason;
        CorrectionSource source;
        const char *text;
        const char *badge;
        T tone;
    } cases[] = {
        {O::rule,
         {},
         CorrectionSource::manual,
         "Popraw: zapamiętane jako reguła zamiany",
         "Reguła",
         T::accent},
        {O::rule,
         {},
         CorrectionSource::edit,
         "Zapamiętane jako reguła zamiany",
         "Reguła",
         T::accent},
        {O::hint,
         {},
         CorrectionSource::manual,
         "Zapamiętane jako podpowiedź dla AI (oba słowa istnieją)",
         "Podpowiedź AI",
         T::neutral},
        {O::skipped, R::rewrite, CorrectionSource::edit,
         "Zmieniła się większość tekstu: to przepisanie, nie poprawka", "Pominięte", T::warning},
        {O::skipped, R::longChange, CorrectionSource::edit,
         "Zmiana dłuższa niż 3 słowa: trafia do profilu stylu", "Pominięte", T::warning},
        {O::skipped, R::sentenceCase, CorrectionSource::edit,
         "Tylko wielka litera na początku zdania", "Pominięte", T::warning},
        {O::skipped, R::ordinaryWords, CorrectionSource::edit,
         "Zwykłe słowa po obu stronach, wygląda na zmianę treści. Jeśli to źle rozpoznane "
         "słowo, użyj Ctrl+Alt+Super+P",
         "Pominięte", T::warning},
        {O::skipped, R::punctuation, CorrectionSource::edit, "Zmieniła się tylko interpunkcja",
         "Pominięte", T::warning},
        {O::skipped, R::blocked, CorrectionSource::edit,
         "Cofnięte wcześniej, więc się tego nie uczę", "Pominięte", T::warning},
        {O::skipped, R::alreadyKnown, CorrectionSource::edit, "Już to znam", "Znane", T::neutral},
        {O::skipped, R::unreadable, CorrectionSource::edit,
         "Ta aplikacja nie pokazuje tekstu pola, więc nie widzę tu poprawek. Użyj "
         "Ctrl+Alt+Super+P",
         "Pominięte", T::warning},
        {O::skipped, {}, CorrectionSource::edit, "Pominięte", "Pominięte", T::warning},
    };
    // These texts and badges come from static functions, so the whole table runs before any page
    // is opened.
    for (const auto &c : cases) {
        LearningObservation o = observation("a", "b", c.outcome, c.reason);
        o.source = c.source;
        EXPECT_EQ(ObservedPanel::reasonText(o, shortcut), u8(c.text)) << c.text;
        EXPECT_EQ(ObservedPanel::badge(o).title, u8(c.badge)) << c.text;
        EXPECT_EQ(ObservedPanel::badge(o).tone, c.tone) << c.text;
    }

    open();
    ObservedPanel *panel = view->observedPanel();
    // The detail joins reason, application and age. The application name comes from the lookup in
    // open(), the age from the 120 seconds that observation() subtracts.
    LearningObservation hint = observation("a", "b", O::hint);
    EXPECT_EQ(panel->detail(hint),
              u8("Zapamiętane jako podpowiedź dla AI (oba słowa istnieją) · Edytor tekstu · "
                 "2 minuty temu"));
    // With no text to show, the title falls back to the application, and the detail leaves the
    // name out so that it is not said twice.
    LearningObservation unreadable = observation("", "", O::skipped, R::unreadable);
    EXPECT_EQ(panel->title(unreadable), QStringLiteral("Edytor tekstu"));
    EXPECT_FALSE(panel->detail(unreadable).contains(QStringLiteral("Edytor tekstu")))
        << "the title already names it";
    // The lookup in open() has no name for this id, so the title uses the general wording.
    unreadable.appBundleID = QStringLiteral("org.example.Gone");
    EXPECT_EQ(panel->title(unreadable), u8("Nieznana aplikacja"));
}

TEST(RelativeDateText, PolishWordsForHowLongAgo)
{
    // A fixed moment in UTC, so neither the clock nor the machine's time zone can shift a result
    // across a day.
    const QDateTime now(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
    // Polish picks the plural by the number: 2 and 22 take "minuty", 5 takes "minut", and so does
    // 12 although it ends in 2. One minute, hour, week or year is written without a number. A date
    // 30 seconds in the future reads "teraz", as does one 10 seconds ago.
    const struct
    {
        qint64 secondsAgo;
        const char *text;
    } cases[] = {
        {-30, "teraz"},
        {10, "teraz"},
        {60, "minutę temu"},
        {120, "2 minuty temu"},
        {300, "5 minut temu"},
        {22 * 60, "22 minuty temu"},
        {12 * 60, "12 minut temu"},
        {3600, "godzinę temu"},
        {3 * 3600, "3 godziny temu"},
        {86400, "wczoraj"},
        {3 * 86400, "3 dni temu"},
        {7 * 86400, "tydzień temu"},
        {14 * 86400, "2 tygodnie temu"},
        {60 * 86400, "2 miesiące temu"},
        {400 * 86400, "rok temu"},
        {5 * 365 * 86400, "5 lat temu"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RelativeDateText::text(now.addSecs(-c.secondsAgo), now), u8(c.text))
            << c.secondsAgo;
}

TEST_F(DictionaryPageTest, StyleDraftFollowsTheStoreOnlyWithoutUnsavedEdits)
{
    // A distillation that waits until the test answers.
    std::optional<QString> answer;
    bool asked = false;
    // Has to come before open(), which hands the engine to the page. Sleeping between looks at
    // `answer` keeps the event loop running, so the page can be examined in mid-distillation. Both
    // variables are captured by reference, so the distillation must be over before the test
    // returns; the wait on isDistilling() sees to that.
    rebuild([&](QString, QString) -> QCoro::Task<std::optional<QString>> {
        asked = true;
        while (!answer)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return answer;
    });
    settings.setAiEnabled(false);
    open();
    StylePanel *panel = view->stylePanel();
    EXPECT_EQ(panel->statusLine()->label()->text(),
              u8("Włącz tryb AI, aby Velmora uczył się Twojego stylu."));
    EXPECT_FALSE(panel->distillButton()->isVisible());
    EXPECT_FALSE(panel->clearButton()->isVisible());
    // Draft and stored profile are both empty, so there is nothing to save.
    EXPECT_FALSE(panel->saveButton()->isEnabled());

    // 700 characters are kept; the editor keeps the whole draft.
    const QString long_ = QString(710, QLatin1Char('x'));
    // Of the 710 characters 700 reach the store. The draft then still differs from what is stored,
    // which is why saving stays possible right after a save.
    panel->setDraft(long_);
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    EXPECT_EQ(TextCharacters::count(data().styleProfile), 700);
    EXPECT_EQ(panel->draft(), long_);
    EXPECT_TRUE(panel->saveButton()->isEnabled());
    EXPECT_TRUE(panel->clearButton()->isVisible());
    // Clearing empties the store and the editor together, even though the draft held unsaved
    // characters.
    QTest::mouseClick(panel->clearButton(), Qt::LeftButton);
    EXPECT_EQ(data().styleProfile, QString());
    EXPECT_EQ(panel->draft(), QString());

    // With AI on, one sample is enough to show the progress, 1 of 8, and to offer distilling by
    // hand.
    settings.setAiEnabled(true);
    engine->addStyleSample(QStringLiteral("Cześć, przesyłam plik."),
                           QStringLiteral("Dzień dobry, w załączniku przesyłam plik."), {});
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->statusLine()->label()->text(),
              u8("Nowe poprawki stylu: 1 z 8 do następnej aktualizacji."));
    ASSERT_TRUE(panel->distillButton()->isVisible());

    // Differs from the empty stored profile, so it counts as unsaved when the distilled text
    // arrives.
    panel->setDraft(QStringLiteral("Mój szkic"));
    QTest::mouseClick(panel->distillButton(), Qt::LeftButton);
    // The distillation has to be under way before the disabled button can mean anything; it stays
    // pending until `answer` is set.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return asked; }));
    EXPECT_FALSE(panel->distillButton()->isEnabled());
    answer = QStringLiteral("Pisz uprzejmie.");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !engine->isDistilling(); }));
    EXPECT_EQ(data().styleProfile, QStringLiteral("Pisz uprzejmie."));
    EXPECT_EQ(panel->draft(), QStringLiteral("Mój szkic")) << "unsaved edits survive";
    // The draft now differs from the distilled profile, so the user can still put their own text
    // in its place.
    EXPECT_TRUE(panel->saveButton()->isEnabled());
}

TEST_F(DictionaryPageTest, ExportThenImportAddsNothingAndFailuresSayWhy)
{
    addRule({QStringLiteral("noszyn")}, QStringLiteral("Notion"));
    ASSERT_EQ(dictionary.addVocabulary(QStringLiteral("Zefir")), std::nullopt);
    TestSupport::ScratchDir scratch;
    const QString target = scratch.file(QStringLiteral("out.json"));
    open();

    // Set before the export starts, because the fake answers as soon as it is asked.
    chooser->next = target;
    view->exportJSON();
    waitForTransfer();
    // The suggested name is fixed and does not depend on the file finally chosen, whose own name
    // appears in the message.
    EXPECT_EQ(chooser->proposed, QStringLiteral("Velmora-slownik.json"));
    EXPECT_EQ(view->transferMessage(),
              (InlineStatus{QStringLiteral("Zapisano out.json."), InlineStatus::Tone::success}));

    // Reads the message without checking that there is one, so it may be called only after the
    // export above has left a message behind.
    const auto importing = [&](const QString &path) {
        chooser->next = path;
        view->importJSON();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return view->transferMessage()->text != ""; }));
        QCoreApplication::processEvents();
        return *view->transferMessage();
    };
    // The file holds just what the dictionary already contains, so nothing counts as new, and that
    // is still a success.
    EXPECT_EQ(importing(target), (InlineStatus{QStringLiteral("Zaimportowano 0 nowych pozycji."),
                                               InlineStatus::Tone::success}));

    // Valid JSON but a list, not a dictionary: the content is refused. The missing file below
    // fails earlier, at reading, and gets a different message.
    const QString array = scratch.file(QStringLiteral("array.json"));
    TestSupport::writeFile(array, "[1, 2]");
    EXPECT_EQ(importing(array),
              (InlineStatus{u8("To nie jest plik słownika Velmora."), InlineStatus::Tone::error}));
    EXPECT_EQ(importing(scratch.file(QStringLiteral("missing.json"))),
              (InlineStatus{u8("Nie udało się odczytać pliku."), InlineStatus::Tone::error}));

    // A cancelled dialog keeps the last outcome.
    const InlineStatus last = *view->transferMessage();
    chooser->next = std::nullopt;
    view->importJSON();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->transferMessage(), last);
}

// A page of its own over a dictionary file in `folder`.
struct StandalonePage
{
    // The dictionary alone lives in the caller's folder; learning data and settings go to the
    // page's own scratch folder. A test can therefore spoil the dictionary's folder without
    // disturbing the others.
    explicit StandalonePage(const QString &folder)
        : dictionary(folder + QStringLiteral("/dictionary.json"), false)
        , learningStore(scratch.file(QStringLiteral("learning.json")))
        , defaults(UserDefaults::atPath(scratch.file(QStringLiteral("settings.json"))))
        , settings(defaults)
        , learning(settings, dictionary, learningStore, toasts,
                   [](const QString &) { return true; }, {})
    {
        GlassEnvironment::install(&window);
        auto *column = new QVBoxLayout(&window);
        // Uses the real clock and knows no application names, as its tests look at notices and
        // transfers, not at dates or observations.
        view = new DictionaryView({settings, router, toasts, [](const QUrl &) {}, [] {}, false},
                                  {dictionary, learning, chooser, shortcut,
                                   [](const QString &) { return std::nullopt; },
                                   [] { return QDateTime::currentDateTime(); },
                                   [this](const QString &path) { revealed.append(path); }});
        column->addWidget(view);
        window.resize(900, 700);
        window.show();
        QCoreApplication::processEvents();
    }
    // The order of these members matters. The scratch folder comes first because the learning and
    // settings files lie in it, and `learning` follows the stores, settings and toasts it is built
    // from. The window comes after them all, so it is destroyed before them and takes the page
    // with it.
    TestSupport::ScratchDir scratch;
    DictionaryStore dictionary;
    LearningStore learningStore;
    UserDefaults defaults;
    AppSettings settings;
    RecordingToasts toasts;
    SelfLearning learning;
    SelectedSection selection;
    MainRouter router{selection};
    std::shared_ptr<FakeChooser> chooser = std::make_shared<FakeChooser>();
    QStringList revealed;
    QWidget window;
    DictionaryView *view = nullptr;
};

// Matches the visible title exactly and returns null when no button has it, so a reworded button
// shows up here first.
GlassButton *noticeAction(ToolNoticePanel *notice, const QString &title)
{
    for (GlassButton *button : notice->findChildren<GlassButton *>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// The dictionary's folder made unwritable: for a user by its mode, and
// (since root writes anyway) by a plain file standing in its place.
TEST(DictionaryPageSaving, AnUnsavedDictionaryStillExportsAndOneRetryClearsTheNotice)
{
    TestSupport::ScratchDir scratch;
    const QString folder = scratch.file(QStringLiteral("Velmora"));
    ASSERT_TRUE(QDir().mkpath(folder));
    StandalonePage page(folder);
    ASSERT_EQ(page.view->saveNotice(), nullptr);
    const QString aside = scratch.file(QStringLiteral("Velmora-aside"));
    // Mode 0500 lets the owner read and enter the folder but not create files in it. Root is not
    // held back by the mode, so for root the folder is moved aside and a plain file takes its
    // name, which makes any path below it impossible to open.
    const auto block = [&] {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
        if (geteuid() == 0) {
            ASSERT_TRUE(QDir().rename(folder, aside));
            TestSupport::writeFile(folder, "not a folder");
        }
    };
    // Undoes block() in reverse: the plain file must go before the folder can have its name back,
    // and the folder must be back before its mode is changed, or chmod would hit the wrong thing.
    const auto unblock = [&] {
        if (geteuid() == 0) {
            ASSERT_TRUE(QFile::remove(folder));
            ASSERT_TRUE(QDir().rename(aside, folder));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    };
    block();
    // The store reports the failed save but keeps the word in memory, which the export below
    // relies on.
    EXPECT_NE(page.dictionary.addVocabulary(QStringLiteral("Zefir")), std::nullopt);
    QCoreApplication::processEvents();
    ASSERT_NE(page.view->saveNotice(), nullptr);

    // Lies beside the blocked folder, not in it, so this write can succeed while the dictionary's
    // own still fails.
    const QString target = scratch.file(QStringLiteral("Velmora-slownik.json"));
    page.chooser->next = target;
    page.view->exportJSON();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return page.view->transferMessage().has_value(); }));
    EXPECT_EQ(page.view->transferMessage()->tone, InlineStatus::Tone::success);
    EXPECT_TRUE(TestSupport::readFile(target).contains("Zefir"));

    // A retry that fails again must leave the notice up. The notice is fetched afresh for each
    // click, so the test does not depend on the same panel surviving a retry.
    QTest::mouseClick(noticeAction(page.view->saveNotice(), u8("Spróbuj ponownie")),
                      Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_NE(page.view->saveNotice(), nullptr) << "still not writable";

    unblock();
    QTest::mouseClick(noticeAction(page.view->saveNotice(), u8("Spróbuj ponownie")),
                      Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.view->saveNotice(), nullptr);
    // Reads the file itself: the notice going away is not enough, the word has to be on disk.
    EXPECT_TRUE(TestSupport::readFile(page.dictionary.fileURL()).contains("Zefir"));
}

TEST(DictionaryPageCorruptFile, CloseKeepsTheFileAndRevealLeavesTheNotice)
{
    TestSupport::ScratchDir scratch;
    // Written before the page is built, because the store reads its file on construction and has
    // the backup ready right after.
    TestSupport::writeFile(scratch.file(QStringLiteral("dictionary.json")), "{ not json");
    StandalonePage page(scratch.path());
    ASSERT_TRUE(page.dictionary.corruptBackupURL().has_value());
    // Copied out now, so the last check can look for the file whatever the store reports once the
    // notice is closed.
    const QString backup = *page.dictionary.corruptBackupURL();
    ToolNoticePanel *notice = page.view->corruptNotice();
    ASSERT_NE(notice, nullptr);
    QTest::mouseClick(noticeAction(notice, u8("Pokaż w menedżerze plików")), Qt::LeftButton);
    EXPECT_EQ(page.revealed, QStringList{backup});
    // The same panel must still be there: revealing the file does not count as dealing with the
    // notice.
    EXPECT_EQ(page.view->corruptNotice(), notice);
    QTest::mouseClick(noticeAction(notice, u8("Zamknij")), Qt::LeftButton);
    EXPECT_EQ(page.view->corruptNotice(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(backup));
}

} // namespace

TEST_F(DictionaryPageTest, AddingAWordKeepsThePageInPlaceAndTheFocusInItsPanel)
{
    open();
    // Low enough to make the page scroll; the assertion below confirms it, since on a page that
    // cannot scroll the offsets would match anyway.
    window->resize(900, 360); // the page scrolls
    QCoreApplication::processEvents();
    QScrollArea &area = *view->page()->scrollArea();
    ASSERT_GT(area.verticalScrollBar()->maximum(), 0);
    VocabularyPanel *panel = view->vocabularyPanel();
    panel->field()->setText(u8("Zefir"));
    ASSERT_TRUE(panel->addButton()->isEnabled());
    // The last argument tells the helper when the press has taken effect. A negative offset
    // afterwards means that never happened, so this is asserted before the offsets are compared.
    const PressInScrolledPage pressed = PressInScrolledPage::press(
        area, *panel->addButton(), [&] { return chipTexts(panel) == QStringList{u8("Zefir")}; });
    ASSERT_GE(pressed.offsetAfter, 0) << "the word was never added";
    EXPECT_EQ(pressed.offsetAfter, pressed.offsetBefore) << "the page moved";
    // Adding the word empties the field and so disables the very button that was pressed. Qt moves
    // the focus on from a widget that gets disabled, and a scroll area scrolls to the next child
    // in the focus chain, which could make the page jump. Hence the checks on both the offset and
    // the focus.
    EXPECT_FALSE(panel->addButton()->isEnabled()) << "the field is empty again";
    EXPECT_TRUE(pressed.focusOnButtonOr(panel->addButton(), panel))
        << (pressed.focusAfter ? pressed.focusAfter->metaObject()->className() : "no focus");
}
