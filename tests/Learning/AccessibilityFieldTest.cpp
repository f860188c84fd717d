// Real text fields of other processes (GTK 3 and Qt) read over the
// accessibility bus, and a real edit learned end to end.
#include "FieldWindow.h"
#include "Learning/EditWatcher.h"
#include "Learning/LearningStore.h"
#include "Learning/SelfLearning.h"
#include "Learning/WordChecker.h"
#include "LearningFixture.h"
#include "Platform/Accessibility/AtspiWorker.h"
#include "Platform/Desktop/X11WindowFocus.h"
#include "support/AccessibilityBus.h"
#include "support/Await.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;

// A read over the bus waits this long for the field's answer: a busy
// machine was seen to take over 2 s.
constexpr std::chrono::milliseconds readBound = 10s;

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

std::string toolkitName(const ::testing::TestParamInfo<Toolkit> &info)
{
    return info.param == Toolkit::gtk ? "Gtk3" : "QtLineEdit";
}

// The field's process reports its focused element once its toolkit is on
// the bus; that can take a moment after mapping.
std::optional<AXElementRef> focusedField(AtspiWorker &on, qint64 pid)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        const auto found = TestAwait::run(on.offMain<std::optional<AXElementRef>>(
            readBound, [&on, pid] { return on.text().focusedElement(pid); }));
        if (found && *found)
            return *found;
        TestSupport::waitUntil([] { return false; }, 200);
    }
    return std::nullopt;
}

class AccessibilityFieldTest : public ::testing::TestWithParam<Toolkit>
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VELMORA_TEST_ACCESSIBILITY"))
            GTEST_SKIP() << "needs the accessibility bus of scripts/with-test-services";
        ASSERT_TRUE(worker.isAvailable());
    }

    AXTextSnapshot snapshot(const AXElementRef &element) { return snapshot(worker, element); }
    static AXTextSnapshot snapshot(AtspiWorker &on, const AXElementRef &element)
    {
        return TestAwait::run(
                   on.offMain<AXTextSnapshot>(
                       readBound, [&on, element] { return on.text().snapshot(element); }))
            .value_or(AXTextSnapshot{});
    }
    // The element `on` knows focused from the focus events alone, without
    // a search of the tree.
    static std::optional<AXElementRef> trackedFocus(AtspiWorker &on)
    {
        return TestAwait::run(
                   on.offMain<std::optional<AXElementRef>>(
                       readBound, [&on] { return on.text().focusedChild(std::nullopt); }))
            .value_or(std::nullopt);
    }
    // The focus goes to the window's other field and back to `element`;
    // `on` hears both moves.
    static bool focusHeardBy(AtspiWorker &on, FieldWindow &field, const AXElementRef &element)
    {
        return TestSupport::waitUntil(
            [&] {
                field.focusOther();
                const bool away = TestSupport::waitUntil(
                    [&] {
                        const auto tracked = trackedFocus(on);
                        return tracked && *tracked != element;
                    },
                    10000);
                field.focus();
                return away &&
                       TestSupport::waitUntil([&] { return trackedFocus(on) == element; }, 10000);
            },
            60000);
    }

    // The desktop's accessibility switch on (a Qt field reads it as it
    // starts), whatever an earlier test left.
    const TestSupport::AccessibilityBusSwitch accessibilityOn{true};
    AtspiWorker worker;
};

} // namespace

TEST_P(AccessibilityFieldTest, ValueAndSelectionInUtf16UnitsAfterEmojiAndMarks)
{
    const QString text = u8("😀 Zo\u0301sia: akme jutro");
    FieldWindow field(GetParam(), QStringLiteral("text"), text);
    const std::optional<qint64> pid = field.waitReady();
    ASSERT_TRUE(pid);
    const std::optional<AXElementRef> element = focusedField(worker, *pid);
    ASSERT_TRUE(element);
    field.select(text, u8("akme"));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return snapshot(*element).selection == TextRange{text.indexOf(u8("akme")), 4};
        },
        10000));
    const AXTextSnapshot seen = snapshot(*element);
    EXPECT_EQ(seen.pid, *pid);
    EXPECT_FALSE(seen.isSecure);
    EXPECT_EQ(seen.value, text);
    EXPECT_EQ(seen.length, text.size());
    const auto selected = TestAwait::run(worker.offMain<std::optional<QString>>(
        readBound, [&] { return worker.text().selectedText(*element); }));
    ASSERT_TRUE(selected);
    EXPECT_EQ(*selected, u8("akme"));
}

TEST_P(AccessibilityFieldTest, APasswordFieldGivesNoValueAndNoSelection)
{
    FieldWindow field(GetParam(), QStringLiteral("password"), u8("tajne hasło"));
    const std::optional<qint64> pid = field.waitReady();
    ASSERT_TRUE(pid);
    const std::optional<AXElementRef> element = focusedField(worker, *pid);
    ASSERT_TRUE(element);
    field.select(u8("tajne hasło"), u8("hasło"));
    const AXTextSnapshot seen = snapshot(*element);
    EXPECT_TRUE(seen.isSecure);
    EXPECT_FALSE(seen.value.has_value());
    EXPECT_FALSE(seen.selection.has_value());
    const auto reads = TestAwait::run(
        worker.offMain<std::pair<std::optional<QString>, std::optional<QString>>>(readBound, [&] {
            return std::make_pair(worker.text().value(*element),
                                  worker.text().selectedText(*element));
        }));
    ASSERT_TRUE(reads);
    EXPECT_FALSE(reads->first.has_value());
    EXPECT_FALSE(reads->second.has_value());
}

// libatspi is set up once per process: workers made and dropped in turn,
// beside one that lives throughout, all read the field and hear its focus.
// A click on another window of the field's own process moves no focus to
// an element there (the window has none to take it): the field must still
// read as unfocused and its window as inactive, and again as focused once
// its window is back in front.
TEST_P(AccessibilityFieldTest, AFieldWhoseWindowIsNoLongerActiveReadsAsLeft)
{
    if (GetParam() != Toolkit::gtk || !WindowManager::isOffered())
        GTEST_SKIP() << "needs the window manager of scripts/with-test-services, and a field "
                        "window with a second window";
    ASSERT_TRUE(WindowManager::waitUntilManaging());
    FieldWindow field(GetParam(), QStringLiteral("text"), u8("akme"));
    const std::optional<qint64> pid = field.waitReady();
    ASSERT_TRUE(pid && field.window());
    const std::optional<quint64> second = field.openSecondWindow();
    ASSERT_TRUE(second);
    X11WindowFocus focus;
    const auto bringToFront = [&focus](quint64 window) {
        return TestSupport::waitUntil(
            [&] {
                if (focus.activeWindow() == window && focus.hasInputFocus(window))
                    return true;
                focus.requestActivation(window);
                return false;
            },
            20000);
    };
    ASSERT_TRUE(bringToFront(*field.window()));
    field.focus();
    const std::optional<AXElementRef> element = focusedField(worker, *pid);
    ASSERT_TRUE(element);
    // What the bus reads of the field, or of its window.
    const auto reads = [&](bool window) {
        AtspiWorker *on = &worker;
        return TestAwait::run(worker.offMain<std::optional<bool>>(
                                  readBound,
                                  [on, target = *element, window] {
                                      return window ? on->text().isWindowActive(target)
                                                    : on->text().isFocused(target);
                                  }))
            .value_or(std::nullopt);
    };
    const auto readsAs = [&](std::optional<bool> state) {
        return TestSupport::waitUntil([&] { return reads(false) == state && reads(true) == state; },
                                      20000);
    };
    EXPECT_TRUE(readsAs(true));
    ASSERT_TRUE(bringToFront(*second));
    EXPECT_TRUE(readsAs(false)) << "focused " << reads(false).value_or(-1) << ", window active "
                                << reads(true).value_or(-1);
    ASSERT_TRUE(bringToFront(*field.window()));
    EXPECT_TRUE(readsAs(true));
}

TEST_P(AccessibilityFieldTest, WorkersMadeAndDroppedInTurnReadTheFieldAndHearItsFocus)
{
    const QString text = u8("Zosia jutro");
    FieldWindow field(GetParam(), QStringLiteral("text"), text);
    const std::optional<qint64> pid = field.waitReady();
    ASSERT_TRUE(pid);
    const std::optional<AXElementRef> element = focusedField(worker, *pid);
    ASSERT_TRUE(element);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        AtspiWorker again;
        ASSERT_TRUE(again.isAvailable());
        EXPECT_EQ(focusedField(again, *pid), element);
        EXPECT_EQ(snapshot(again, *element).value, text);
        EXPECT_TRUE(focusHeardBy(again, field, *element));
    }
    EXPECT_TRUE(focusHeardBy(worker, field, *element));
}

namespace {

// The learning engine over temporary files, fed by an edit watcher that
// reads the real field; the field's process is the front application.
class RealEditTest : public LearningFixture, public ::testing::WithParamInterface<Toolkit>
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VELMORA_TEST_ACCESSIBILITY"))
            GTEST_SKIP() << "needs the accessibility bus of scripts/with-test-services";
        if (WordChecker::languages().size() < 2)
            GTEST_SKIP() << "needs hunspell-pl and hunspell-en-us";
        ASSERT_TRUE(worker.isAvailable());
        engine = std::make_unique<SelfLearning>(settings, dictionary, store, toasts,
                                                &WordChecker::isRealWord, SelfLearning::Distill{});
        EditWatcher::Environment env;
        env.accessibility = &worker;
        env.isTrusted = [] { return true; };
        env.frontApp = [this]() -> std::optional<FrontApp> {
            if (!pid)
                return std::nullopt;
            if (!frontIsField)
                return FrontApp{*pid + 1, QStringLiteral("org.kde.kate"), {}, {}};
            return FrontApp{*pid, QStringLiteral("test.velmora.field"), {}, {}};
        };
        env.ownPid = QCoreApplication::applicationPid();
        env.sleep = [](std::chrono::milliseconds interval) { return QCoro::sleepFor(interval); };
        env.now = [clock = std::make_shared<QElapsedTimer>()] {
            if (!clock->isValid())
                clock->start();
            return std::chrono::milliseconds(clock->elapsed());
        };
        watcher = std::make_unique<EditWatcher>(
            *engine, [] { return true; }, [] { return QStringList(); }, env);
    }

    void pasteInto(FieldWindow &field, const QString &text)
    {
        TestAwait::run(watcher->willPaste());
        field.insert(text);
        watcher->didPaste(text);
    }
    void type(std::initializer_list<KeySym> letters, bool capitalFirst)
    {
        bool first = true;
        for (const KeySym letter : letters) {
            if (first && capitalFirst)
                keyboard.chord({XK_Shift_L, letter});
            else
                keyboard.tap(keyboard.code(letter));
            first = false;
        }
    }

    // Pastes `pasted`, types "Acme" over `misheard` with the keyboard, and
    // after a moment goes to another application; true once it was learned.
    bool fixAndLeave(FieldWindow &field, const QString &pasted, const QString &misheard)
    {
        pid = field.waitReady();
        if (!pid)
            return false;
        // The toolkit is on the bus before the paste is captured.
        if (!focusedField(worker, *pid))
            return false;
        pasteInto(field, pasted);
        if (!TestSupport::waitUntil([&] { return watcher->isWatching(); }, 20000))
            return false;
        field.select(pasted, misheard);
        type({XK_a, XK_c, XK_m, XK_e}, true);
        QString fixed = pasted;
        fixed.replace(misheard, QStringLiteral("Acme"));
        if (!TestSupport::waitUntil([&] { return field.text() == fixed; }, 10000))
            return false;
        // The user looks at the fix for a moment; the watch reads the field
        // every 0.1 s meanwhile.
        QTest::qWait(2000);
        frontIsField = false;
        return TestSupport::waitUntil([&] { return !data().learned.isEmpty(); }, 30000);
    }

    // The desktop's accessibility switch on, whatever an earlier test left.
    const TestSupport::AccessibilityBusSwitch accessibilityOn{true};
    AtspiWorker worker;
    UserKeyboard keyboard;
    std::optional<qint64> pid;
    bool frontIsField = true;
    std::unique_ptr<EditWatcher> watcher;
};

} // namespace

// The system's Polish dictionary knows "akme" (a peak, from Greek), so the
// fix is learned as an AI hint: a rule is made only of a misheard non-word.
TEST_P(RealEditTest, AFixedNameIsLearnedAndUndoneByTheToast)
{
    FieldWindow field(GetParam(), QStringLiteral("text"));
    ASSERT_TRUE(fixAndLeave(field, u8("Spotkanie z firmą akme jutro"), u8("akme")));

    const LearnedTerm term = data().learned.first();
    EXPECT_EQ(term.pair, (TermCorrection{u8("akme"), u8("Acme")}));
    EXPECT_FALSE(term.ruleID.has_value());
    EXPECT_TRUE(dictionary.containsVocabulary(u8("Acme")));
    EXPECT_TRUE(dictionary.data().replacements.isEmpty());
    QFile file(store.fileURL());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("\"misheard\": \"akme\"")) << written.toStdString();
    EXPECT_TRUE(written.contains("\"outcome\": \"hint\"")) << written.toStdString();
    ASSERT_EQ(toasts.messages(), QStringList{u8("Zapamiętałem: akme → Acme")});
    EXPECT_EQ(toasts.shown[0].button, u8("Cofnij"));

    // A word of that paste selected and dictated over soon after: a voice fix.
    frontIsField = true;
    const std::optional<AXElementRef> element = focusedField(worker, *pid);
    ASSERT_TRUE(element);
    const QString fixed = field.text();
    field.select(fixed, u8("Acme"));
    // The selection is on the bus before the take's brief capture reads it.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const auto seen = TestAwait::run(worker.offMain<AXTextSnapshot>(
                readBound, [&] { return worker.text().snapshot(*element); }));
            return seen && seen->selection == TextRange{fixed.indexOf(u8("Acme")), 4};
        },
        10000));
    pasteInto(field, u8("ACME"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return data().learned.size() == 2; }, 10000));
    EXPECT_EQ(data().learned[1].pair, (TermCorrection{u8("Acme"), u8("ACME")}));
    watcher->flush();

    toasts.shown[0].action();
    ASSERT_EQ(data().learned.size(), 1);
    EXPECT_EQ(data().blocked, (QList<TermCorrection>{{u8("akme"), u8("Acme")}}));
    // The word stays: the voice fix's "ACME" needs it.
    EXPECT_TRUE(dictionary.containsVocabulary(u8("ACME")));
    EXPECT_EQ(data().learned[0].pair, (TermCorrection{u8("Acme"), u8("ACME")}));
}

TEST_P(RealEditTest, AMisheardNonWordIsLearnedWithARule)
{
    FieldWindow field(GetParam(), QStringLiteral("text"));
    ASSERT_TRUE(fixAndLeave(field, u8("Spotkanie z firmą akmi jutro"), u8("akmi")));

    const LearnedTerm term = data().learned.first();
    EXPECT_EQ(term.pair, (TermCorrection{u8("akmi"), u8("Acme")}));
    EXPECT_TRUE(term.ruleID.has_value());
    ASSERT_EQ(dictionary.data().replacements.size(), 1);
    EXPECT_EQ(dictionary.data().replacements[0].triggers, QStringList{u8("akmi")});
    EXPECT_EQ(dictionary.data().replacements[0].replacement, u8("Acme"));
    EXPECT_EQ(toasts.messages(), QStringList{u8("Zapamiętałem: akmi → Acme")});

    toasts.shown[0].action();
    EXPECT_TRUE(dictionary.data().replacements.isEmpty());
    EXPECT_FALSE(dictionary.containsVocabulary(u8("Acme")));
}

INSTANTIATE_TEST_SUITE_P(Toolkits, AccessibilityFieldTest,
                         ::testing::Values(Toolkit::gtk, Toolkit::qt), toolkitName);
INSTANTIATE_TEST_SUITE_P(Toolkits, RealEditTest, ::testing::Values(Toolkit::gtk, Toolkit::qt),
                         toolkitName);
