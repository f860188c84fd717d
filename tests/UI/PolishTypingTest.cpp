// Polish letters typed into our own text fields through XTest, as a user on
// the Polish layout types them (AltGr with the Latin key) and as tools that
// remap a spare key code for each letter do.
#include "Platform/Input/XkbLayoutChanges.h"
#include "Platform/Input/XkbLayoutSource.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/Tools/ToolSearchField.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

// Last: Xlib's macros.
#include "support/UserKeyboard.h"
#include <X11/keysym.h>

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
        const bool arrived = TestSupport::waitUntil([&] { return field.text() == expected; }, 5000);
        typing.join();
        EXPECT_TRUE(arrived || TestSupport::waitUntil([&] { return field.text() == expected; }))
            << field.name << ": " << field.text().toStdString();
    }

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
    const QString lower = QString::fromUtf8("zażółć gęślą jaźń zakupów");
    for (const Field &field : fields())
        typeInto(
            field, [&] { keyboard.typePolish(lower); }, lower);
}

TEST_F(PolishTypingTest, ALetterOnARemappedKeyArrives)
{
    UserKeyboard keyboard;
    const QString text = QString::fromUtf8("óćśŻ");
    for (const Field &field : fields())
        typeInto(
            field, [&] { typeByRemapping(keyboard, text); }, text);
}
