// The fix-selection command end to end: a GTK field of another process,
// the shortcut pressed through XTest, the selection read over the
// accessibility bus, the panel typed into and the fix pasted back.
#include "FieldWindow.h"
#include "Hotkeys/GlobalShortcut.h"
#include "Learning/SelectionReader.h"
#include "LearningFixture.h"
#include "Output/HeldModifierRelease.h"
#include "Output/KeySynth.h"
#include "Output/KeyboardLayout.h"
#include "Output/TextOutput.h"
#include "Platform/Accessibility/AtspiWorker.h"
#include "Platform/Clipboard/QtClipboardPasteboard.h"
#include "Platform/Desktop/X11FrontApplication.h"
#include "Platform/Desktop/X11WindowFocus.h"
#include "Platform/Input/X11HotkeyService.h"
#include "Platform/Input/X11KeyboardState.h"
#include "Platform/Input/XTestKeyPoster.h"
#include "Platform/Input/XkbLayoutSource.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionPanel.h"
#include "UI/Correction/CorrectionView.h"
#include "UI/Correction/ManualCorrection.h"
#include "UI/Glass/GlassLabel.h"
#include "support/Await.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

#include <QCoroTimer>
#include <QGuiApplication>

#include <gtest/gtest.h>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The program's key posts, written down on their way to XTest.
class RecordingPoster : public KeyEventPosting
{
public:
    // The code is written down before XTest is asked, so a post that fails is in the list too; the
    // caller still gets the real result.
    bool post(quint32 keyCode, bool down) override
    {
        posted.append(keyCode);
        return m_poster.post(keyCode, down);
    }
    QList<quint32> posted;

private:
    XTestKeyPoster m_poster;
};

// The pieces the application wires for the command, on the real desktop;
// `frontID` may rename the application in front.
class FixSelectionTest : public LearningFixture
{
protected:
    void SetUp() override
    {
        // gtest runs SetUp after the members are constructed, so the skip comes too late to keep
        // them from being made; it does keep the test body from running with `reader`,
        // `correction` and `shortcut` still null.
        if (qEnvironmentVariableIsEmpty("VELMORA_TEST_ACCESSIBILITY") ||
            QGuiApplication::platformName() != QLatin1String("xcb") || !WindowManager::isOffered())
            GTEST_SKIP() << "needs the display, window manager and accessibility bus of "
                            "scripts/with-test-services";
        ASSERT_TRUE(WindowManager::waitUntilManaging());
        ASSERT_TRUE(worker.isAvailable());
        output.setWindowFocus(&focus);

        SelectionReader::Environment reading;
        reading.accessibility = &worker;
        reading.isTrusted = [] { return true; };
        reading.pasteboard = &pasteboard;
        reading.output = &output;
        reading.postCopy = [this] { return synth.postCopy(SelectionReader::modifierWait); };
        reading.letGo = [this](std::chrono::milliseconds bound) {
            return heldKeys.waitForLetGo(bound);
        };
        reading.sleep = [](std::chrono::milliseconds interval) {
            return QCoro::sleepFor(interval);
        };
        reading.now = &HeldModifierRelease::monotonicNow;
        reader = std::make_unique<SelectionReader>(reading);

        ManualCorrection::Services services;
        services.learning = engine.get();
        services.output = &output;
        services.toasts = &toasts;
        services.reader = reader.get();
        services.outputSettings = [] {
            OutputSettings settings;
            settings.restoreDelay = 300ms;
            return settings;
        };
        services.isTrusted = [] { return true; };
        // Setting `frontID` replaces the identifier alone; the pid and the window stay those of
        // the real field, so reading and pasting still reach it.
        services.frontApp = [this]() -> std::optional<FixTarget> {
            const std::optional<FrontApp> app = front.current();
            if (!app)
                return std::nullopt;
            return FixTarget{app->pid, frontID ? frontID : app->bundleID, focus.activeWindow()};
        };
        services.ownPid = QCoreApplication::applicationPid();
        services.activate = [this](quint64 window) { focus.requestActivation(window); };
        services.sleep = reading.sleep;
        correction = std::make_unique<ManualCorrection>(services);
        shortcut = std::make_unique<GlobalShortcut>(
            GlobalShortcut::Combo{
                35, GlobalShortcut::control | GlobalShortcut::option | GlobalShortcut::command,
                QStringLiteral("Ctrl+Alt+Super+P")},
            [this] { correction->start(); }, hotkeys);
        // The callback dereferences `correction`, so the shortcut is registered after that has
        // been made.
        ASSERT_TRUE(shortcut->registerShortcut());
        pasteboard.write({users});
    }

    // A fresh field of its own process with `text`, in front, `part` selected.
    std::unique_ptr<FieldWindow> openField(const QString &text, const QString &part)
    {
        // Returns null when the process gives no pid. The two later waits use EXPECT, so a timeout
        // there marks the test failed but still hands back the field.
        auto field = std::make_unique<FieldWindow>(Toolkit::gtk, QStringLiteral("text"), text);
        const std::optional<qint64> pid = field->waitReady();
        EXPECT_TRUE(pid);
        if (!pid)
            return nullptr;
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                // Compared by pid, which `frontID` does not touch, so a renamed field is still
                // recognised as the one in front.
                const std::optional<FrontApp> app = front.current();
                return app && app->pid == *pid;
            },
            20000));
        // The toolkit is on the bus before the shortcut is pressed.
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                // Each try is given 2 s and is repeated within the 20 s of the outer wait. Both
                // the answer itself and the element inside it may be empty, so both are tested.
                const auto found = TestAwait::run(worker.offMain<std::optional<AXElementRef>>(
                    2000ms, [this, pid] { return worker.text().focusedElement(*pid); }));
                return found && *found;
            },
            20000));
        // Selected last, once the field is in front and found on the bus, so that the shortcut
        // pressed next meets the finished selection.
        field->select(text, part);
        return field;
    }
    // Must match the combo registered in SetUp, with Alt for `option` and Super for `command`. The
    // hint expected in the terminal test spells out the same keys.
    void pressShortcut() { keyboard.chord({XK_Control_L, XK_Alt_L, XK_Super_L, XK_p}); }
    bool clipboardIsTheUsers()
    {
        return TestSupport::waitUntil(
            [&] {
                return SelectionReader::plainText(pasteboard.read()) == u8("schowek użytkownika");
            },
            20000);
    }
    // Asks the same `layout` that `synth` types with, so the code looked for follows the keyboard
    // layout. Keys pressed by `keyboard` do not pass through `poster` and are not counted.
    bool copyPosted() { return poster.posted.contains(layout.keyCode('c', KeyboardLayout::ansiC)); }

    const PasteboardSnapshot::Item users{
        {QStringLiteral("text/plain;charset=utf-8"), QByteArray("schowek użytkownika")}};
    AtspiWorker worker;
    UserKeyboard keyboard;
    QtClipboardPasteboard pasteboard;
    RecordingPoster poster;
    X11KeyboardState keyboardState;
    // Members are built top to bottom: `heldKeys` needs the two above it, `layout` its source, and
    // `synth` takes `poster`, `layout` and `heldKeys`. Reordering them would hand out objects not
    // yet constructed.
    HeldModifierRelease heldKeys{keyboardState, poster};
    XkbLayoutSource layoutSource;
    KeyboardLayout layout{layoutSource};
    KeySynth synth{poster, layout, [] { return true; }, &heldKeys};
    TextOutput output{pasteboard, [this] { return synth.postPaste(); }};
    X11WindowFocus focus;
    X11FrontApplication front;
    X11HotkeyService hotkeys;
    std::optional<QString> frontID;
    // These three point at the members above and at each other, so they stand last and are
    // destroyed first: the shortcut, then the command it starts, then the reader that command
    // uses.
    std::unique_ptr<SelectionReader> reader;
    std::unique_ptr<ManualCorrection> correction;
    std::unique_ptr<GlobalShortcut> shortcut;
};

} // namespace

TEST_F(FixSelectionTest, ASelectedWordIsFixedInPlaceAndLearned)
{
    const QString text = u8("Spotkanie z firmą akme jutro");
    // The trailing space is part of the selection but not of the word: the label and the learned
    // pair show "akme", and the sentence afterwards keeps its space before "jutro".
    const std::unique_ptr<FieldWindow> field = openField(text, u8("akme "));
    ASSERT_TRUE(field);
    pressShortcut();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return correction->hasPanel(); }, 20000))
        << toasts.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(correction->panel()->view()->selectionLabel()->text(), u8("Zaznaczone: „akme”"));
    // The panel has the keys; the field's window stays the active one.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return correction->panel()->hasKeys(); }, 10000));
    keyboard.chord({XK_Shift_L, XK_a});
    for (const KeySym key : {XK_c, XK_m, XK_e})
        keyboard.tap(keyboard.code(key));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return correction->panel() && correction->panel()->model().text() == u8("Acme"); },
        10000));
    keyboard.tap(keyboard.code(XK_Return));

    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return field->text() == u8("Spotkanie z firmą Acme jutro"); }, 20000))
        << field->text().toStdString();
    // The text in the field may change before the command has finished; the learned term and the
    // toast are looked at once it is no longer busy.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !correction->isBusy(); }, 20000));
    ASSERT_EQ(data().learned.size(), 1);
    EXPECT_EQ(data().learned[0].pair, (TermCorrection{u8("akme"), u8("Acme")}));
    EXPECT_EQ(data().learned[0].source, CorrectionSource::manual);
    EXPECT_EQ(toasts.messages(), QStringList{u8("Zapamiętałem: akme → Acme")});
    EXPECT_TRUE(clipboardIsTheUsers());
}

TEST_F(FixSelectionTest, TooLongASelectionOpensNoPanel)
{
    // 597 letters and the 5 characters of " akme" make 602; mid(1) drops the first, so 601 are
    // selected.
    const QString text = QString(597, QLatin1Char('x')) + u8(" akme");
    ASSERT_EQ(text.size(), 602);
    const std::unique_ptr<FieldWindow> field = openField(text, text.mid(1));
    ASSERT_TRUE(field);
    pressShortcut();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !toasts.shown.isEmpty(); }, 20000));
    EXPECT_EQ(toasts.messages(), QStringList{u8("Zaznacz krótszy fragment: słowo albo zdanie.")});
    EXPECT_FALSE(correction->hasPanel());
    EXPECT_TRUE(clipboardIsTheUsers());
}

// The field stands in for a terminal: named as one, its bus selection of
// spaces would call for the copy, which never comes.
TEST_F(FixSelectionTest, NoCopyIsPostedIntoATerminal)
{
    const QString text = u8("   ls -la");
    // Set before the shortcut is pressed, as the identifier is read when the command asks for the
    // front application.
    frontID = QStringLiteral("xterm");
    const std::unique_ptr<FieldWindow> field = openField(text, u8("  "));
    ASSERT_TRUE(field);
    pressShortcut();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !toasts.shown.isEmpty(); }, 20000));
    EXPECT_EQ(
        toasts.messages(),
        QStringList{u8("Zaznacz słowo, które chcesz poprawić, i naciśnij Ctrl+Alt+Super+P.")});
    // The clipboard check alone would not show a copy that was posted and then undone, so the
    // recorded key codes are searched as well.
    EXPECT_FALSE(copyPosted());
    EXPECT_FALSE(correction->hasPanel());
    EXPECT_TRUE(clipboardIsTheUsers());
}
