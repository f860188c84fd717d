// The fix-selection command as a user meets it: the application itself,
// started on a fresh home, and a GTK field of another process. The
// shortcut and the correction are typed through XTest; what is checked is
// what the user sees afterwards: the field, the learning file and the
// clipboard.
#include "FieldWindow.h"
#include "Platform/Accessibility/AtspiWorker.h"
#include "Platform/Desktop/X11WindowFocus.h"
#include "support/Await.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/UserClipboard.h"
#include "support/WindowManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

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

const QString fixedSentence = u8("Spotkanie z firmą Acme jutro");
constexpr int patience = 20000;

enum class Widget { entry, view };
using Bus = FieldWindow::Bus;

struct Road
{
    Widget widget;
    Bus bus;
};

std::string roadName(const ::testing::TestParamInfo<Road> &info)
{
    return std::string(info.param.widget == Widget::entry ? "Entry" : "TextView") +
           (info.param.bus == Bus::on ? "OverTheAccessibilityBus" : "ByACopy");
}

// One selection of the table and what the user types over it. `edit`
// types into the panel, whose field starts with the selection selected.
struct Fix
{
    const char *name;
    QString text;
    QString selected;
    std::function<void(UserKeyboard &)> edit;
    std::pair<QString, QString> pair;
    // The user keeps the shortcut's keys down a moment, as a person does.
    bool held = false;
};

void tapTimes(UserKeyboard &keyboard, KeySym key, int times)
{
    for (int i = 0; i < times; ++i)
        keyboard.tap(keyboard.code(key));
}

// Types ASCII letters and spaces as a user would, Shift for capitals.
void typeText(UserKeyboard &keyboard, const char *text)
{
    for (const char *at = text; *at; ++at) {
        const char lower = char(std::tolower(static_cast<unsigned char>(*at)));
        const KeySym key = *at == ' ' ? XK_space : XStringToKeysym(std::string(1, lower).c_str());
        if (*at != lower)
            keyboard.chord({XK_Shift_L, key});
        else
            keyboard.tap(keyboard.code(key));
    }
}

// The application on a fresh home, its log read from standard error.
class Velmora
{
public:
    Velmora()
        : m_app(QStringLiteral(VELMORA_BINARY), {}, environment())
    {}

    // Started and settled, as when a user gets to the shortcut: its start-up
    // work (the search index last) no longer competes with the first read.
    bool waitUntilListening()
    {
        return m_app.waitForOutput(QStringLiteral("Global shortcut Ctrl+Alt+Super+P registered"),
                                   60000) &&
               m_app.waitForOutput(QStringLiteral("Search index rebuilt"), 60000);
    }
    // The log from `from` on.
    QString log(qsizetype from = 0) { return QString::fromUtf8(m_app.err().mid(from)); }
    qsizetype logSize() { return m_app.err().size(); }
    bool waitForLog(const QString &line, qsizetype from)
    {
        return TestSupport::waitUntil([&] { return log(from).contains(line); }, patience);
    }
    QByteArray learningFile() const
    {
        return TestSupport::readFile(m_home.file(QStringLiteral("data/learning.json")));
    }
    // How often the learning file holds the pair as learned.
    int learnedTimes(const std::pair<QString, QString> &pair) const
    {
        const QJsonObject data = QJsonDocument::fromJson(learningFile()).object();
        int times = 0;
        for (const QJsonValue &entry : data.value(QStringLiteral("learned")).toArray()) {
            const QJsonObject learned = entry.toObject().value(QStringLiteral("pair")).toObject();
            if (learned.value(QStringLiteral("misheard")).toString() == pair.first &&
                learned.value(QStringLiteral("correct")).toString() == pair.second)
                ++times;
        }
        return times;
    }

private:
    QProcessEnvironment environment()
    {
        QProcessEnvironment env = ProcessRunner::appEnvironment(m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.file(QStringLiteral("share")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.file(QStringLiteral("cache")));
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), m_home.file(QStringLiteral("data")));
        return env;
    }

    TestSupport::ScratchDir m_home;
    TestSupport::ScratchDir m_runtime;
    ProcessRunner::Running m_app;
};

class FixSelectionEndToEndTest : public ::testing::TestWithParam<Road>
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VELMORA_TEST_ACCESSIBILITY") ||
            QGuiApplication::platformName() != QLatin1String("xcb") || !WindowManager::isOffered())
            GTEST_SKIP() << "needs the display, window manager and accessibility bus of "
                            "scripts/with-test-services";
        ASSERT_TRUE(WindowManager::waitUntilManaging());
        ASSERT_TRUE(velmora.waitUntilListening()) << velmora.log().toStdString();
    }

    // The field with `text`, in front, `part` selected, as the user left it.
    std::unique_ptr<FieldWindow> openField(const QString &text, const QString &part)
    {
        const QString kind =
            GetParam().widget == Widget::entry ? QStringLiteral("text") : QStringLiteral("view");
        auto field = std::make_unique<FieldWindow>(Toolkit::gtk, kind, text, GetParam().bus);
        const std::optional<qint64> pid = field->waitReady();
        EXPECT_TRUE(pid && field->window());
        if (!pid || !field->window())
            return nullptr;
        const quint64 window = *field->window();
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                if (focus.activeWindow() == window && focus.hasInputFocus(window))
                    return true;
                focus.requestActivation(window);
                return false;
            },
            patience));
        if (GetParam().bus == Bus::on) {
            // The toolkit is on the bus before the user gets to the shortcut.
            EXPECT_TRUE(TestSupport::waitUntil(
                [&] {
                    const auto found = TestAwait::run(worker.offMain<std::optional<AXElementRef>>(
                        2000ms, [&] { return worker.text().focusedElement(*pid); }));
                    return found && *found;
                },
                patience));
        }
        field->select(text, part);
        return field;
    }

    void pressShortcut(bool held)
    {
        if (!held) {
            keyboard.chord({XK_Control_L, XK_Alt_L, XK_Super_L, XK_p});
            return;
        }
        const KeySym keys[] = {XK_Control_L, XK_Alt_L, XK_Super_L, XK_p};
        for (const KeySym key : keys)
            keyboard.key(keyboard.code(key), true);
        QTest::qWait(150);
        keyboard.key(keyboard.code(XK_p), false);
        QTest::qWait(100);
        for (const KeySym key : {XK_Super_L, XK_Alt_L, XK_Control_L}) {
            keyboard.key(keyboard.code(key), false);
            QTest::qWait(30);
        }
    }

    Velmora velmora;
    UserKeyboard keyboard;
    X11WindowFocus focus;
    AtspiWorker worker;
};

} // namespace

// Whichever road read the selection, the correction lands exactly over it:
// in the middle, at the very start, at the very end and over the whole text.
TEST_P(FixSelectionEndToEndTest, TheCorrectionReplacesTheSelectionAndIsLearnedOnce)
{
    const auto typeOver = [](const char *typed) {
        return [typed](UserKeyboard &keyboard) { typeText(keyboard, typed); };
    };
    const Fix fixes[] = {
        {"a word in the middle",
         u8("Spotkanie z firmą akme jutro"),
         u8("akme "),
         typeOver("Acme"),
         {u8("akme"), u8("Acme")},
         true},
        {"the first word",
         u8("Spodkanie z firmą Acme jutro"),
         u8("Spodkanie "),
         typeOver("Spotkanie"),
         {u8("Spodkanie"), u8("Spotkanie")}},
        {"the last word",
         u8("Spotkanie z firmą Acme jutrro"),
         u8("jutrro"),
         typeOver("jutro"),
         {u8("jutrro"), u8("jutro")}},
        // The user edits the one word inside the whole sentence.
        {"the whole text",
         u8("Spotkanie z firmą akme jutro"),
         u8("Spotkanie z firmą akme jutro"),
         [](UserKeyboard &keyboard) {
             tapTimes(keyboard, XK_End, 1);
             tapTimes(keyboard, XK_Left, 6);
             tapTimes(keyboard, XK_BackSpace, 4);
             typeText(keyboard, "Acme");
         },
         {u8("akme"), u8("Acme")}},
    };
    QClipboard *clipboard = QGuiApplication::clipboard();
    for (const Fix &fix : fixes) {
        SCOPED_TRACE(fix.name);
        const QString users = u8("schowek użytkownika: ") + QLatin1String(fix.name);
        ASSERT_TRUE(TestSupport::takeClipboard(users));
        const qsizetype from = velmora.logSize();
        const std::unique_ptr<FieldWindow> field = openField(fix.text, fix.selected);
        ASSERT_TRUE(field);

        pressShortcut(fix.held);
        ASSERT_TRUE(velmora.waitForLog(QStringLiteral("Popraw opened"), from))
            << velmora.log(from).toStdString();
        // The panel takes the keyboard from the field.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !field->hasFocus(); }, patience));
        fix.edit(keyboard);
        keyboard.tap(keyboard.code(XK_Return));

        EXPECT_TRUE(
            TestSupport::waitUntil([&] { return field->text() == fixedSentence; }, patience))
            << field->text().toStdString() << "\n"
            << velmora.log(from).toStdString();
        EXPECT_TRUE(
            TestSupport::waitUntil([&] { return velmora.learnedTimes(fix.pair) > 0; }, patience))
            << velmora.learningFile().toStdString();
        EXPECT_EQ(velmora.learnedTimes(fix.pair), 1);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return clipboard->text() == users; }, patience))
            << clipboard->text().toStdString() << "\n"
            << velmora.log(from).toStdString();
        // The road the selection took, as the log tells it. On the bus only
        // a read that missed its deadline (a busy machine) may fall back to
        // the copy; a field the read could not find never.
        const QString log = velmora.log(from);
        if (GetParam().bus == Bus::on)
            EXPECT_TRUE(log.contains(QStringLiteral("read over the accessibility bus")) ||
                        log.contains(QStringLiteral("bus did not answer in time")))
                << log.toStdString();
        else
            EXPECT_TRUE(log.contains(QStringLiteral("copying instead"))) << log.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, FixSelectionEndToEndTest,
                         ::testing::Values(Road{Widget::entry, Bus::on},
                                           Road{Widget::entry, Bus::off},
                                           Road{Widget::view, Bus::on},
                                           Road{Widget::view, Bus::off}),
                         roadName);
