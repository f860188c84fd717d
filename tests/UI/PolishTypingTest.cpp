// Polish letters typed into our own text fields through XTest, as a user on
// the Polish layout types them (AltGr with the Latin key) and as tools that
// remap a spare key code for each letter do; with a screen reader on the
// accessibility bus, whose toolkit bridge holds each key until the reader
// has heard it, and without.
#include "Platform/Input/XkbLayoutChanges.h"
#include "Platform/Input/XkbLayoutSource.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/PointerBehindKeys.h"

#include "support/TestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

// Last: Xlib's macros.
#include "support/UserKeyboard.h"
#include <X11/keysym.h>
// Qt's events, not Xlib's.
#undef KeyPress
#undef KeyRelease

using namespace std::chrono_literals;

namespace {

bool setLayout(const QString &layout)
{
    return QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout}) == 0;
}

// The layout for the length of a test, plain US after.
struct PolishLayout
{
    PolishLayout() { set = setLayout(QStringLiteral("pl")); }
    ~PolishLayout() { setLayout(QStringLiteral("us")); }
    bool set = false;
};

// Types each letter as remapping tools do: a spare key code is given the
// letter's symbol, pressed, and given back.
void typeByRemapping(UserKeyboard &keyboard, const QString &text)
{
    const unsigned int spare = keyboard.spareCode();
    ASSERT_NE(spare, 0u);
    for (const QChar letter : text) {
        const KeySym symbol = letter.unicode() < 0x100 ? KeySym(letter.unicode())
                                                       : KeySym(0x01000000 + letter.unicode());
        keyboard.bind(spare, symbol);
        // Time, with a wide margin, for the fields to read the new map: Qt
        // reads it when it handles the change, so a map given back before
        // that loses the letter whatever the application does.
        std::this_thread::sleep_for(150ms);
        keyboard.tap(spare);
        std::this_thread::sleep_for(150ms);
        keyboard.bind(spare, NoSymbol);
    }
}

// A screen reader of its own process (atspi-screen-reader.py) for the
// object's life, answering each key after `pause`.
class ScreenReader
{
public:
    explicit ScreenReader(std::chrono::milliseconds pause)
    {
        m_process.start(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(VELMORA_ATSPI_SCREEN_READER), QString::number(pause.count())});
    }
    ~ScreenReader()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    ScreenReader(const ScreenReader &) = delete;
    ScreenReader &operator=(const ScreenReader &) = delete;

    bool waitReady()
    {
        return TestSupport::waitUntil(
            [this] { return m_process.readAllStandardOutput().contains("READY"); }, 30000);
    }

private:
    QProcess m_process;
};

// Counts the keys that reached a window as the bridge's copies. Installed
// before the bridge is, so called after it.
class BridgeCopies : public QObject
{
public:
    BridgeCopies() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key && watched->isWindowType() && !event->spontaneous())
            ++count;
        return false;
    }
};

class PolishTypingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        // As the application does: every layout change is followed by
        // reading the keymap again on this thread.
        QObject::connect(&changes, &XkbLayoutChanges::changed, &window,
                         [this] { lastRole = layouts.rightAltRole(); });
        GlassEnvironment::install(&window);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(editor);
        column->addWidget(search);
        column->addWidget(dictionary);
        window.resize(500, 400);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return window.isActiveWindow(); }, 10000));
    }
    struct Field
    {
        const char *name;
        QWidget *widget;
        std::function<QString()> text;
        std::function<void()> clear;
    };
    QList<Field> fields()
    {
        return {
            {"note editor", editor, [this] { return editor->toPlainText(); },
             [this] { editor->clear(); }},
            {"search field", search->field(), [this] { return search->text(); },
             [this] { search->setText({}); }},
            {"dictionary field", dictionary, [this] { return dictionary->text(); },
             [this] { dictionary->clear(); }},
        };
    }
    void typeInto(const Field &field, const std::function<void()> &type, const QString &expected)
    {
        field.clear();
        field.widget->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return field.widget->hasFocus(); }));
        // Typed beside the event loop, as another program types.
        std::thread typing(type);
        const bool arrived =
            TestSupport::waitUntil([&] { return field.text() == expected; }, 30000);
        typing.join();
        EXPECT_TRUE(arrived || TestSupport::waitUntil([&] { return field.text() == expected; }))
            << field.name << ": " << field.text().toStdString();
    }
    // Starts a screen reader and waits until the bridge holds our keys for
    // it: Qt's bridge takes keys once a listener has joined the bus.
    bool startReader(std::optional<ScreenReader> &reader, UserKeyboard &keyboard,
                     std::chrono::milliseconds pause)
    {
        if (!TestSupport::waitUntil([] { return QAccessible::isActive(); }, 10000))
            return false;
        reader.emplace(pause);
        if (!reader->waitReady())
            return false;
        // Both halves of a probe come back, so that none is still out when
        // the test types.
        return TestSupport::waitUntil(
            [&] {
                const int before = copies.count;
                keyboard.tap(keyboard.code(XK_Shift_L));
                return TestSupport::waitUntil([&] { return copies.count >= before + 2; }, 500);
            },
            30000);
    }

    BridgeCopies copies;
    // As the application has it.
    PointerBehindKeys pointerOrder;
    XkbLayoutSource layouts;
    XkbLayoutChanges changes;
    std::optional<Hotkey::RightAltRole> lastRole;
    QWidget window;
    QPlainTextEdit *editor = new QPlainTextEdit;
    ToolSearchField *search = new ToolSearchField(QStringLiteral("Szukaj"));
    GlassTextField *dictionary = new GlassTextField(QStringLiteral("Dodaj słowa"));
};

} // namespace

TEST_F(PolishTypingTest, TheLayoutSetAfterTheWindowOpenedTypesEveryLetter)
{
    const PolishLayout layout;
    ASSERT_TRUE(layout.set);
    UserKeyboard keyboard;
    // Set after the window opened: the fields follow the new map.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return lastRole == Hotkey::RightAltRole::altGr; }));
    const QString text = QString::fromUtf8("Zażółć gęślą jaźń, ĄĆĘŁŃÓŚŹŻ Łódź");
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "screen reader" : "no screen reader");
        std::optional<ScreenReader> reader;
        if (reading) {
            ASSERT_TRUE(startReader(reader, keyboard, 20ms));
        }
        const int copiesBefore = copies.count;
        for (const Field &field : fields())
            typeInto(
                field, [&] { keyboard.typePolish(text); }, text);
        if (reading) {
            EXPECT_GT(copies.count, copiesBefore) << "the bridge held no key";
        }
    }
}

TEST_F(PolishTypingTest, AClickRightAfterAKeyLeavesTheKeyInItsField)
{
    UserKeyboard keyboard;
    UserPointer pointer;
    QLineEdit *clicked = search->field();
    // The window manager takes a click first and passes it on, so keys typed
    // at once after it may reach the window before it, whatever the window
    // does: more is typed once the click has moved the focus.
    std::atomic<bool> focusMoved = false;
    // Watched for this case only: the window outlives it and loses its focus
    // as it closes, when the case's locals are gone.
    const QObject watch;
    QObject::connect(qApp, &QApplication::focusChanged, &watch,
                     [&](QWidget *, QWidget *now) { focusMoved = focusMoved || now == clicked; });
    for (const bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "screen reader" : "no screen reader");
        std::optional<ScreenReader> reader;
        if (reading) {
            // Slow enough that the key is still out when the click comes.
            ASSERT_TRUE(startReader(reader, keyboard, 50ms));
        }
        editor->clear();
        clicked->clear();
        editor->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return editor->hasFocus(); }));
        const QPoint target = clicked->mapToGlobal(clicked->rect().center());
        focusMoved = false;
        std::thread typing([&] {
            keyboard.typePolish(QStringLiteral("a"));
            pointer.click(target);
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!focusMoved && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            keyboard.typePolish(QStringLiteral("kmeAcme"));
        });
        const bool arrived = TestSupport::waitUntil(
            [&] {
                return editor->toPlainText() == QLatin1String("a") &&
                       clicked->text() == QLatin1String("kmeAcme");
            },
            30000);
        typing.join();
        EXPECT_TRUE(arrived) << "editor: " << editor->toPlainText().toStdString()
                             << ", search: " << clicked->text().toStdString();
    }
}

TEST_F(PolishTypingTest, ALetterOnARemappedKeyArrives)
{
    UserKeyboard keyboard;
    const QString text = QString::fromUtf8("óćśŻ");
    for (const Field &field : fields())
        typeInto(
            field, [&] { typeByRemapping(keyboard, text); }, text);
}
