// The fix-selection command over a fake field, a clipboard in memory and a
// test clock; the learning engine, the text output and the panel are real.
#include "UI/Correction/ManualCorrection.h"
#include "FakeAccessibility.h"
#include "Learning/SelectionReader.h"
#include "LearningFixture.h"
#include "Output/Pasteboard.h"
#include "Output/TextOutput.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionPanel.h"
#include "UI/Correction/CorrectionView.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QCoroTimer>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The clipboard as the program sees it, with a change count.
class MemoryPasteboard : public Pasteboard
{
public:
    // The count goes up on each clear and each write, so writing the same items again still reads
    // as a change. The paste callback does not touch it.
    qint64 changeCount() const override { return m_changes; }
    PasteboardSnapshot read() const override { return {m_items, true}; }
    void clear() override
    {
        m_items.clear();
        ++m_changes;
    }
    // Reports success in every case, so a paste that fails in these tests fails in pasteInEditor,
    // not in the clipboard write before it.
    bool write(const QList<PasteboardSnapshot::Item> &items) override
    {
        m_items = items;
        ++m_changes;
        return true;
    }

private:
    QList<PasteboardSnapshot::Item> m_items;
    qint64 m_changes = 0;
};

PasteboardSnapshot::Item textItem(const QString &text)
{
    return {{QStringLiteral("text/plain"), text.toUtf8()}};
}

const QString sentence = u8("Spotkanie z firmą akme jutro");
const QString fixedSentence = u8("Spotkanie z firmą Acme jutro");
const QString askToSelect =
    u8("Zaznacz słowo, które chcesz poprawić, i naciśnij Ctrl+Alt+Super+P.");
const QString tooLong = u8("Zaznacz krótszy fragment: słowo albo zdanie.");
const QString notReplaced = u8("Nie udało się podmienić tekstu. Poprawka jest w schowku.");
const QString learnedToast = u8("Zapamiętałem: akme → Acme");

// The command in front of a fake text editor (process 4242, window 11)
// holding "Spotkanie z firmą akme jutro" with "akme " selected. The editor
// copies its selection on Ctrl+C at the next tick of the clock and pastes
// the clipboard over its selection on Ctrl+V.
class ManualCorrectionTest : public LearningFixture
{
protected:
    // The objects built here keep pointers and lambdas into the fixture, so the fake field and the
    // clipboard are filled first. The lambdas read the flags at call time, which lets a case
    // change `trusted` or `front` after construction without building anything again.
    ManualCorrectionTest()
    {
        resetDesktop();
        output = std::make_unique<TextOutput>(
            pasteboard, [this]() -> QCoro::Task<bool> { co_return pasteInEditor(); },
            TextOutput::Timing{0ms, 0ms, 0ms});

        SelectionReader::Environment reading;
        reading.accessibility = &ax;
        reading.isTrusted = [this] { return trusted; };
        reading.pasteboard = &pasteboard;
        reading.output = output.get();
        reading.postCopy = [this]() -> QCoro::Task<bool> {
            events.append(QStringLiteral("copy"));
            // A copy that could not be posted leaves copyAsked false, so the next sleep has
            // nothing to answer. The "copy" event is logged either way and therefore marks an
            // attempt, not a success.
            copyAsked = copyPosts;
            co_return copyPosts;
        };
        reading.letGo = [this](Ms) -> QCoro::Task<bool> {
            events.append(QStringLiteral("let go"));
            if (onLetGo)
                onLetGo();
            co_return true;
        };
        reading.sleep = [this](Ms interval) { return fakeSleep(this, m_alive, interval); };
        reading.now = [this] { return clock; };
        reader = std::make_unique<SelectionReader>(reading);

        services.learning = engine.get();
        services.output = output.get();
        services.toasts = &toasts;
        services.reader = reader.get();
        // A restore delay of 20 ms keeps clipboardIsTheUsers short. A test that needs a restore to
        // be still waiting has to pass its own longer delay.
        services.outputSettings = [] {
            OutputSettings settings;
            settings.restoreDelay = 20ms;
            return settings;
        };
        services.isTrusted = [this] { return trusted; };
        services.frontApp = [this] { return front; };
        services.ownPid = 1;
        // Activation is only logged. `front` stays as it was, so the order of activation, wait and
        // paste is checked through `events`.
        services.activate = [this](quint64 window) {
            events.append(QStringLiteral("activate %1").arg(window));
        };
        // The command and the reader sleep through the same function, so both move one clock and
        // their waits land in one event list in the order they happened.
        services.sleep = reading.sleep;
        rebuild();
    }
    // A new command over `services`.
    void rebuild()
    {
        // The dictation check is set on the command object and not through `services`, so each new
        // command needs it again. A test that changes a plain value in `services`, such as the
        // shortcut text, calls this afterwards.
        correction = std::make_unique<ManualCorrection>(services);
        correction->setIsDictating([this] { return dictating; });
    }
    // Resetting the flag before the members go makes a sleep requested during their destruction
    // return at once, without touching the clock, the events or the field.
    ~ManualCorrectionTest() override { m_alive.reset(); }

public:
    // The editor with its sentence and selection, the user's clipboard.
    void resetDesktop()
    {
        // Puts back the desktop, the hooks, the events and the toasts, but neither the clock nor
        // what the engine has learned. Later cases in a loop therefore meet pairs that are already
        // known, and counters of the fake field are compared with a value taken beforehand.
        pasteboard.write({users});
        ax.edit([](FakeAccessibility::Field &field) {
            field = FakeAccessibility::Field{};
            field.value = sentence;
            // The word starts at index 18 and the length 5 takes in the space after it, so the
            // selection is "akme " over positions 18 to 22. Many expectations below depend on that
            // extra space.
            field.selection = TextRange{sentence.indexOf(u8("akme")), 5};
        });
        front = FixTarget{4242, QStringLiteral("org.gnome.TextEditor"), 11};
        trusted = true;
        dictating = false;
        copyPosts = true;
        copyAsked = false;
        editorCopies = true;
        pasteWorks = true;
        onSleep = {};
        onLetGo = {};
        events.clear();
        toasts.shown.clear();
    }

    // The clock moves by the interval; the editor answers a copy on the tick after it.
    static QCoro::Task<> fakeSleep(ManualCorrectionTest *test, std::weak_ptr<bool> alive,
                                   Ms interval)
    {
        // Checked before the first use of `test`, because the fixture may already be going away.
        // The function is static and takes a weak pointer for this reason: nothing in it reaches
        // the fixture implicitly.
        if (alive.expired())
            co_return;
        test->events.append(QStringLiteral("sleep %1").arg(interval.count()));
        test->clock += interval;
        // The clipboard changes during a sleep and not inside postCopy, as with a real editor that
        // handles Ctrl+C a little later. Code that read the clipboard straight after posting the
        // key would still find the old content.
        if (test->copyAsked && test->editorCopies) {
            // With nothing selected the editor copies nothing.
            const FakeAccessibility::Field field = test->ax.field();
            if (field.selection && field.selection->length > 0)
                test->pasteboard.write({textItem(
                    field.value.mid(field.selection->location, field.selection->length))});
        }
        // Cleared even when the editor did not answer, so one key press is good for one tick and
        // cannot fill the clipboard during a later sleep.
        test->copyAsked = false;
        // The hook runs after the clock has moved and after a copy has been answered, so it sees
        // the state that the sleeper will wake up to.
        if (test->onSleep)
            test->onSleep(interval);
        // Goes back to the event loop once without real waiting, so the caller really suspends.
        // Nothing after this line uses `test`, which matters if the fixture is destroyed in the
        // meantime.
        co_await QCoro::sleepFor(0ms);
    }

    bool pasteInEditor()
    {
        events.append(QStringLiteral("paste"));
        if (!pasteWorks)
            return false;
        // A clipboard without text pastes an empty string, which would delete the selection
        // instead of leaving the field alone.
        const QString text = SelectionReader::plainText(pasteboard.read()).value_or(QString());
        ax.edit([&](FakeAccessibility::Field &field) {
            // Without a selection the text goes to the end of the field. With one it is replaced
            // and the caret is left behind the new text: "Acme " over {18, 5} gives the selection
            // {23, 0}.
            const TextRange at = field.selection.value_or(TextRange{field.value.size(), 0});
            field.value.replace(at.location, at.length, text);
            field.selection = TextRange{at.location + text.size(), 0};
        });
        return true;
    }

    // Presses the shortcut and waits until the selection has been read.
    void press()
    {
        correction->start();
        // Busy ends once the read is over, even though the panel may then be open. A failed
        // assertion leaves just this helper and not the test, so callers check for the panel
        // themselves before they use it.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !correction->isBusy(); }, 20000));
    }
    // Types the correction into the open panel and presses Enter.
    void typeAndEnter(const QString &text)
    {
        ASSERT_NE(correction->panel(), nullptr);
        GlassMultilineField *field = correction->panel()->view()->field();
        // A long text as the field hands it over, a short one key by key.
        if (text.size() > 40) {
            correction->panel()->model().setText(text);
        } else {
            // The field opens filled with the selected word, so it is selected first and the typed
            // keys replace it instead of being added to it.
            field->selectAll();
            QTest::keyClicks(field->editor(), text);
        }
        QTest::keyClick(field->editor(), Qt::Key_Return);
    }
    bool waitUntilApplied()
    {
        // The same condition as in press(), but asked after Enter, where it covers the activation,
        // the wait and the paste. The panel itself is already closed by then.
        return TestSupport::waitUntil([&] { return !correction->isBusy(); }, 20000);
    }
    bool clipboardIsTheUsers()
    {
        // The restore comes after a delay, so this polls. Comparing whole items means that the
        // image must come back too; a restore of the plain text alone would not pass.
        return TestSupport::waitUntil(
            [&] { return pasteboard.read().items == QList<PasteboardSnapshot::Item>{users}; },
            20000);
    }
    QString selected()
    {
        // The selection is dereferenced without a check, so the field must have one when this is
        // called.
        const FakeAccessibility::Field field = ax.field();
        return field.value.mid(field.selection->location, field.selection->length);
    }
    void select(const QString &value, const TextRange &range)
    {
        ax.edit([&](FakeAccessibility::Field &field) {
            field.value = value;
            field.selection = range;
        });
    }

    // Two formats in one item, so that the tests notice when a read or a paste gives back just
    // part of what the user had on the clipboard.
    const PasteboardSnapshot::Item users{{QStringLiteral("text/plain"), "schowek użytkownika"},
                                         {QStringLiteral("image/png"), "\x89PNG"}};
    // Runs on through a whole test, because resetDesktop leaves it alone.
    Ms clock{0};
    QStringList events;
    std::function<void(Ms)> onSleep;
    std::function<void()> onLetGo;
    FakeAccessibility ax;
    MemoryPasteboard pasteboard;
    std::optional<FixTarget> front;
    bool trusted = true;
    bool dictating = false;
    bool copyPosts = true;
    bool copyAsked = false;
    bool editorCopies = true;
    bool pasteWorks = true;
    // Declared before the output, the reader, the services and the command, so it is destroyed
    // after them. The lambda behind their sleeps can still look at it while they are torn down.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<TextOutput> output;
    std::unique_ptr<SelectionReader> reader;
    ManualCorrection::Services services;
    // Declared last and so destroyed first, while the reader, the output, the clipboard and the
    // field it works with still exist.
    std::unique_ptr<ManualCorrection> correction;
};

} // namespace

TEST_F(ManualCorrectionTest, TheSelectionIsReadPastedOverAndLearned)
{
    enum class Panel { opens, asksToSelect, tooLong };
    struct Case
    {
        const char *name;
        std::function<void(ManualCorrectionTest &)> arrange;
        Panel panel;
        // Whether a copy is attempted, not whether it brings text: it is also true for the cases
        // where the editor does not answer or the key cannot be posted.
        bool copies;
    };
    const auto unreadable = [](ManualCorrectionTest &t) {
        t.ax.edit([](FakeAccessibility::Field &field) { field.focused = false; });
    };
    // Until the shortcut's keys are let go, its grab keeps the field unfocused.
    const auto focusedWhen = [](std::function<void(ManualCorrectionTest &)> moment) {
        // `moment` is captured by value because the returned function runs long after focusedWhen
        // has returned.
        return [moment](ManualCorrectionTest &t) {
            t.ax.edit([](FakeAccessibility::Field &field) { field.focused = false; });
            moment(t);
        };
    };
    const auto focusAgain = [](ManualCorrectionTest &t) {
        t.ax.edit([](FakeAccessibility::Field &field) { field.focused = true; });
    };
    const Case cases[] = {
        {"over the accessibility bus", [](ManualCorrectionTest &) {}, Panel::opens, false},
        {"over the bus once the shortcut's keys are let go",
         focusedWhen([focusAgain](ManualCorrectionTest &t) {
             t.onLetGo = [&t, focusAgain] { focusAgain(t); };
         }),
         Panel::opens, false},
        {"over the bus when the field gets the focus back a moment later",
         focusedWhen([focusAgain](ManualCorrectionTest &t) {
             t.onSleep = [&t, focusAgain](Ms interval) {
                 if (interval == SelectionReader::focusRetry && t.clock >= 100ms)
                     focusAgain(t);
             };
         }),
         Panel::opens, false},
        {"by a copy when the field is not readable", unreadable, Panel::opens, true},
        {"by a copy when the bus gives only white space",
         [](ManualCorrectionTest &t) {
             // The range covers two of the three added spaces. The bus therefore gives a blank
             // text, the copy is tried next and brings the same two spaces, and the command asks
             // for a selection.
             t.select(u8("   ") + sentence, TextRange{0, 2});
         },
         Panel::asksToSelect, true},
        {"never by a copy in a terminal",
         [unreadable](ManualCorrectionTest &t) {
             unreadable(t);
             // In a terminal Ctrl+C interrupts the running program, so the copy must not be used
             // there even though the field is unreadable and it is the remaining way to read.
             t.front->bundleID = QStringLiteral("org.gnome.Terminal");
         },
         Panel::asksToSelect, false},
        {"never from a password field",
         [](ManualCorrectionTest &t) {
             // The field is still focused and holds a selection, yet the command must neither use
             // it nor fall back to a copy.
             t.ax.edit([](FakeAccessibility::Field &field) { field.secure = true; });
         },
         Panel::asksToSelect, false},
        {"nothing when the copy leaves the clipboard unchanged",
         [unreadable](ManualCorrectionTest &t) {
             unreadable(t);
             t.editorCopies = false;
         },
         Panel::asksToSelect, true},
        {"nothing when the copy cannot be posted",
         [unreadable](ManualCorrectionTest &t) {
             unreadable(t);
             t.copyPosts = false;
         },
         Panel::asksToSelect, true},
        {"600 characters open the panel",
         [](ManualCorrectionTest &t) {
             // 594 letters plus the six characters of " akme " make exactly 600, the longest
             // selection accepted. The next case adds one letter and is refused with its own
             // message.
             t.select(QString(594, QLatin1Char('x')) + u8(" akme "), TextRange{0, 600});
         },
         Panel::opens, false},
        {"601 characters are too long",
         [](ManualCorrectionTest &t) {
             t.select(QString(595, QLatin1Char('x')) + u8(" akme "), TextRange{0, 601});
         },
         Panel::tooLong, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetDesktop();
        c.arrange(*this);
        press();
        EXPECT_EQ(events.value(0), QStringLiteral("let go")) << "nothing read while keys are down";
        EXPECT_EQ(events.contains(QStringLiteral("copy")), c.copies);
        EXPECT_TRUE(clipboardIsTheUsers()) << "the clipboard is given back after the copy";
        if (c.panel != Panel::opens) {
            EXPECT_FALSE(correction->hasPanel());
            EXPECT_EQ(toasts.messages(),
                      QStringList{c.panel == Panel::tooLong ? tooLong : askToSelect});
            continue;
        }
        ASSERT_TRUE(correction->hasPanel());
        const FakeAccessibility::Field field = ax.field();
        EXPECT_EQ(correction->panel()->model().original(), selected());
        // Worked out before Enter, because the paste collapses the selection that selected() and
        // the expected text are taken from. For "akme " the typed text is "Acme", without the
        // space, and the command has to put the space back.
        const QString typed = selected().trimmed().replace(u8("akme"), u8("Acme"));
        const QString expected = field.value.left(field.selection->location) + typed + u8(" ") +
                                 field.value.mid(field.selection->end());
        typeAndEnter(typed);
        EXPECT_FALSE(correction->hasPanel());
        ASSERT_TRUE(waitUntilApplied());
        EXPECT_EQ(ax.field().value, expected) << "the trailing space is kept";
        // Read by a copy, the selection is checked by a copy before the paste.
        const QString applied = c.copies ? u8("activate 11,sleep 120,copy,sleep 25,paste")
                                         : u8("activate 11,sleep 120,paste");
        EXPECT_TRUE(events.join(QLatin1Char(',')).endsWith(applied))
            << events.join(QLatin1Char(',')).toStdString();
        // last() needs a list that is not empty, so this has to stop the test and not merely
        // report.
        ASSERT_FALSE(data().learned.isEmpty());
        EXPECT_EQ(data().learned.last().pair, (TermCorrection{u8("akme"), u8("Acme")}));
        EXPECT_EQ(data().learned.last().source, CorrectionSource::manual);
        EXPECT_TRUE(clipboardIsTheUsers()) << "and again after the paste";
    }
}

TEST_F(ManualCorrectionTest, AFixedNameEndsAsTheSentenceAndIsLearnedOnce)
{
    press();
    ASSERT_TRUE(correction->hasPanel());
    // The label and the field show the word without its trailing space, while the panel's model
    // keeps "akme " as it was read.
    EXPECT_EQ(correction->panel()->view()->selectionLabel()->text(), u8("Zaznaczone: „akme”"));
    EXPECT_EQ(correction->panel()->view()->field()->text(), u8("akme"));
    typeAndEnter(u8("Acme"));
    ASSERT_TRUE(waitUntilApplied());
    EXPECT_EQ(ax.field().value, fixedSentence);
    ASSERT_EQ(data().learned.size(), 1);
    EXPECT_EQ(data().learned[0].pair, (TermCorrection{u8("akme"), u8("Acme")}));
    EXPECT_TRUE(data().learned[0].ruleID.has_value());
    EXPECT_TRUE(dictionary.containsVocabulary(u8("Acme")));
    EXPECT_EQ(toasts.messages(), QStringList{learnedToast});

    // The same fix again, without the space: pasted as it is, already known.
    resetDesktop();
    // With four characters selected the space stays in the field, so adding one would give two
    // spaces before "jutro".
    select(sentence, TextRange{sentence.indexOf(u8("akme")), 4});
    press();
    typeAndEnter(u8("Acme"));
    ASSERT_TRUE(waitUntilApplied());
    EXPECT_EQ(ax.field().value, fixedSentence);
    EXPECT_EQ(toasts.messages(), QStringList{u8("Poprawione. To już znam.")});
    EXPECT_EQ(data().learned.size(), 1);
}

TEST_F(ManualCorrectionTest, OneCommandAtATimeAndNeverDuringATake)
{
    struct Case
    {
        const char *name;
        std::function<void(ManualCorrectionTest &)> arrange;
        QStringList toasts;
    };
    // The refusals happen inside start() itself, so the results are checked right after the call,
    // without waiting. Just the missing permission is explained to the user; the other three cases
    // stay silent.
    const Case cases[] = {
        {"during a take", [](ManualCorrectionTest &t) { t.dictating = true; }, {}},
        {"with this program in front", [](ManualCorrectionTest &t) { t.front->pid = 1; }, {}},
        {"with no application in front", [](ManualCorrectionTest &t) { t.front.reset(); }, {}},
        {"without the right to post keys",
         [](ManualCorrectionTest &t) { t.trusted = false; },
         {u8("„Popraw” potrzebuje uprawnienia Dostępność.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetDesktop();
        c.arrange(*this);
        // The number of reads runs on over the cases, so each case compares it with its own
        // starting value.
        const int reads = ax.reads();
        correction->start();
        EXPECT_FALSE(correction->isBusy());
        EXPECT_FALSE(correction->hasPanel());
        EXPECT_EQ(toasts.messages(), c.toasts);
        EXPECT_EQ(ax.reads(), reads);
        EXPECT_TRUE(events.isEmpty()) << "no key posted";
    }

    // While the panel is open another press reads nothing.
    resetDesktop();
    press();
    ASSERT_TRUE(correction->hasPanel());
    CorrectionPanel *panel = correction->panel();
    const int reads = ax.reads();
    correction->start();
    // Both forms of start() are refused while the panel is open, including the one that brings its
    // own text. The same panel object must remain, not a new one with the same content.
    correction->start(u8("inne"));
    EXPECT_EQ(ax.reads(), reads);
    EXPECT_EQ(correction->panel(), panel);
    // Enter on the unchanged text keeps the panel open; Escape closes it.
    QTest::keyClick(panel->view()->field(), Qt::Key_Return);
    EXPECT_EQ(correction->panel(), panel);
    QTest::keyClick(panel, Qt::Key_Escape);
    EXPECT_FALSE(correction->hasPanel());
    EXPECT_FALSE(correction->isBusy());
    EXPECT_TRUE(data().learned.isEmpty()) << "nothing learned on cancel";
    EXPECT_EQ(ax.field().value, sentence);

    // A selection handed over opens the panel without a read.
    correction->start(u8("akme "));
    ASSERT_TRUE(correction->hasPanel());
    EXPECT_EQ(ax.reads(), reads);
    EXPECT_EQ(correction->panel()->model().original(), u8("akme "));
}

// The field drops or changes its selection while the panel has the keys
// (GTK drops it when another client takes the primary selection): the fix
// lands over exactly the text read, or stays on the clipboard with the
// error; it never lands beside the text.
TEST_F(ManualCorrectionTest, TheFixLandsOverTheTextReadOrNotAtAll)
{
    using Field = FakeAccessibility::Field;
    const auto dropSelection = [](Field &field) {
        // Leaves a caret at the end of the old selection: {18, 5} becomes {23, 0}. A paste without
        // a new selection would then land right behind the wrong word.
        field.selection = TextRange{field.selection->end(), 0};
    };
    const struct Case
    {
        const char *name;
        bool overTheBus;
        std::function<void(Field &)> meanwhile;
        bool pasted;
        // How often the selection was set; a refusing field is asked again
        // until the bound.
        int selectionsSet;
        bool askedAgain = false;
    } cases[] = {
        {"read over the bus: selected again by its range", true, dropSelection, true, 1},
        {"over the bus, a field that cannot be read now: still selected, checked by a copy", true,
         [](Field &field) { field.readable = false; }, true, 0},
        {"over the bus, a field that will not take the selection", true,
         [dropSelection](Field &field) {
             dropSelection(field);
             field.selectable = false;
         },
         false, 1, true},
        {"over the bus, the text at the range changed", true,
         [dropSelection](Field &field) {
             // The new text has the same length, so the range still fits and the change shows up
             // only by comparing the text. This must come before the drop, since it takes the
             // position from the selection.
             field.value.replace(field.selection->location, 4, u8("akne"));
             dropSelection(field);
         },
         false, 0},
        {"read by a copy: still selected", false, [](Field &) {}, true, 0},
        {"read by a copy: the selection dropped", false, dropSelection, false, 0},
        {"read by a copy: other text selected", false,
         [](Field &field) {
             // Selects "Spotkanie". The check by copy then brings some text, but not the text that
             // was read, so having a selection at all is not enough.
             field.selection = TextRange{0, 9};
         },
         false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetDesktop();
        if (!c.overTheBus)
            ax.edit([](Field &field) { field.focused = false; });
        press();
        ASSERT_TRUE(correction->hasPanel());
        // Taken after the read and before the field changes, so the difference counts just what
        // the command does after Enter.
        const int selectionsSet = ax.selectionsSet();
        ax.edit(c.meanwhile);
        // Taken after the change, because one case edits the text itself. The later comparison
        // then shows whether the command typed anything.
        const QString before = ax.field().value;
        // Drops the events of the read, so a paste found later belongs to the fix.
        events.clear();
        typeAndEnter(u8("Acme"));
        ASSERT_TRUE(waitUntilApplied());

        if (c.askedAgain)
            EXPECT_GT(ax.selectionsSet() - selectionsSet, c.selectionsSet);
        else
            EXPECT_EQ(ax.selectionsSet() - selectionsSet, c.selectionsSet);
        EXPECT_EQ(events.contains(QStringLiteral("paste")), c.pasted);
        // Learned either way (known after the first case): the correction itself was right.
        ASSERT_EQ(data().learned.size(), 1);
        if (c.pasted) {
            EXPECT_EQ(ax.field().value, fixedSentence);
            EXPECT_TRUE(clipboardIsTheUsers());
        } else {
            EXPECT_EQ(ax.field().value, before) << "nothing typed beside the text";
            // The error is the first toast. In the first failing case the message about the
            // learned pair may not follow, as the pair is already known, so the whole list is not
            // compared.
            EXPECT_EQ(toasts.messages().value(0), notReplaced);
            EXPECT_TRUE(toasts.shown.value(0).error);
            EXPECT_EQ(SelectionReader::plainText(pasteboard.read()), u8("Acme "))
                << "the fix as the paste would have put it";
        }
    }
}

TEST_F(ManualCorrectionTest, AFailedOrOvertakenPasteLeavesTheFixOnTheClipboard)
{
    // A take started during the wait: only copied, nothing learned.
    onSleep = [this](Ms interval) {
        // This wait lies between activating the editor and pasting, so the take begins after Enter
        // but before any text could go in.
        if (interval == ManualCorrection::activationPause)
            dictating = true;
    };
    press();
    typeAndEnter(u8("Acme"));
    ASSERT_TRUE(waitUntilApplied());
    EXPECT_FALSE(events.contains(QStringLiteral("paste")));
    // The bare typed text, without the space of the selection. The failed paste further down
    // leaves "Acme " instead.
    EXPECT_EQ(SelectionReader::plainText(pasteboard.read()), u8("Acme"));
    EXPECT_EQ(toasts.messages(), QStringList{notReplaced});
    EXPECT_TRUE(toasts.shown[0].error);
    EXPECT_TRUE(data().learned.isEmpty());
    EXPECT_EQ(ax.field().value, sentence);

    // A paste that fails: the error first, then what was learned.
    resetDesktop();
    pasteWorks = false;
    press();
    typeAndEnter(u8("Acme"));
    ASSERT_TRUE(waitUntilApplied());
    // The order matters to the reader of the toasts: the failure needs action now, while the
    // learned pair is only news. A failed paste does not stop the learning.
    EXPECT_EQ(toasts.messages(), (QStringList{notReplaced, learnedToast}));
    EXPECT_EQ(data().learned.size(), 1);
    EXPECT_EQ(SelectionReader::plainText(pasteboard.read()), u8("Acme "));
}

TEST_F(ManualCorrectionTest, AClipboardRestoreStillPendingIsTheOneGivenBack)
{
    // A dictation pasted just before: its restore of the user's clipboard waits.
    OutputSettings slow;
    // Long enough for the restore to be still waiting when the command starts to read.
    slow.restoreDelay = 60s;
    ASSERT_TRUE(TestAwait::run(output->deliver(u8("dyktat"), slow, {})).isPasted());
    ASSERT_TRUE(output->hasPendingRestore());
    ASSERT_EQ(SelectionReader::plainText(pasteboard.read()), u8("dyktat "));
    // The dictation was pasted over the selected word, so the sentence and its selection have to
    // be set up again.
    select(sentence, TextRange{sentence.indexOf(u8("akme")), 5});
    ax.edit([](FakeAccessibility::Field &field) { field.focused = false; });
    press();
    EXPECT_TRUE(events.contains(QStringLiteral("copy")));
    // Checked without polling, since the clipboard must be back when the read ends. If the command
    // had simply saved what it found, this would be "dyktat " and the user's own content would be
    // lost.
    EXPECT_EQ(pasteboard.read().items, QList<PasteboardSnapshot::Item>{users});
    EXPECT_FALSE(output->hasPendingRestore());
    ASSERT_TRUE(correction->hasPanel());
    EXPECT_EQ(correction->panel()->model().original(), u8("akme "));
}

// The texts of the command name the chord it is given: the panel's header
// and the toast that asks for a selection.
TEST_F(ManualCorrectionTest, ItsTextsNameTheChordItIsGiven)
{
    services.shortcutText = QStringLiteral("Ctrl+Shift+R");
    rebuild();
    press();
    ASSERT_NE(correction->panel(), nullptr);
    EXPECT_EQ(correction->panel()->view()->shortcutLabel()->text(), QStringLiteral("Ctrl+Shift+R"));
    // An open panel would make the next start() do nothing, and no toast would appear.
    correction->closePanel();

    front = std::nullopt;
    // Text was handed over but there is no window to paste into, so the user is asked to select
    // again. The plain start() stays silent in the same situation.
    correction->start(QStringLiteral("akme"));
    EXPECT_EQ(toasts.messages(),
              QStringList{u8("Zaznacz słowo, które chcesz poprawić, i naciśnij Ctrl+Shift+R.")});
}

TEST(ManualCorrectionPasteSettingsTest, TheTrailingWhiteSpaceOfTheSelectionIsReproduced)
{
    const struct
    {
        const char *original;
        bool trailingSpace;
        // One single space is left to trailingSpace. An ending with a line break is carried whole
        // in the suffix, so " akme \r\n" gives " \r\n"; the line separator U+2028 counts as a
        // break as well. Two spaces or a tab give neither, and white space in front plays no part.
        const char *suffix;
    } cases[] = {
        {"akme", false, ""},
        {"akme ", true, ""},
        {"akme\n", false, "\n"},
        {"akme  ", false, ""},
        {"akme\t", false, ""},
        {" akme \r\n", false, " \r\n"},
        {"akme\u2028", false, "\u2028"},
    };
    OutputSettings user;
    user.restoreClipboard = false;
    user.restoreDelay = 5s;
    // The user's own suffix must not end up in the corrected text, so it is replaced in every
    // case, also by an empty one. The two restore settings are passed on unchanged.
    user.suffix = QStringLiteral("!");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.original);
        const OutputSettings settings = ManualCorrection::pasteSettings(u8(c.original), user);
        EXPECT_EQ(settings.trailingSpace, c.trailingSpace);
        EXPECT_EQ(settings.suffix, u8(c.suffix));
        EXPECT_FALSE(settings.restoreClipboard);
        EXPECT_EQ(settings.restoreDelay, 5s);
    }
}
