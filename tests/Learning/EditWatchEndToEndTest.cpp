// The edit watch as a user meets it: `velmora --watch-paste` pastes into a
// GTK entry of another process, the user edits the text through XTest at a
// person's pace and then clicks elsewhere, and the report says what was
// learned. Runs on the display, window manager and accessibility bus of
// scripts/with-test-services.
#include "FieldWindow.h"
#include "Platform/Desktop/X11WindowFocus.h"
#include "support/AccessibilityBus.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/WindowManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"
#include <X11/keysym.h>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

const QString pasted = u8("Spotkanie z firmą akme jutro");
constexpr int patience = 30000;
// A person's pace: the pause between two keys.
constexpr int keyPause = 140;

// The keys a person presses, one after the other.
class Typist
{
public:
    void tap(KeySym key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            m_keyboard.tap(m_keyboard.code(key));
            QTest::qWait(keyPause);
        }
    }
    // Modifiers pressed first and let go last, as a hand does.
    void chord(std::initializer_list<KeySym> keys)
    {
        for (const KeySym key : keys) {
            m_keyboard.key(m_keyboard.code(key), true);
            QTest::qWait(40);
        }
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
            m_keyboard.key(m_keyboard.code(*it), false);
            QTest::qWait(40);
        }
        QTest::qWait(keyPause);
    }
    // ASCII letters and spaces, Shift for capitals.
    void type(const char *text)
    {
        for (const char *at = text; *at; ++at) {
            const char lower = char(std::tolower(static_cast<unsigned char>(*at)));
            const KeySym key =
                *at == ' ' ? XK_space : XStringToKeysym(std::string(1, lower).c_str());
            if (*at != lower)
                chord({XK_Shift_L, key});
            else
                tap(key);
        }
    }

private:
    UserKeyboard m_keyboard;
};

// Where a window is on the screen.
QRect geometry(quint64 window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    xwininfo.waitForFinished(10000);
    const QString info = QString::fromUtf8(xwininfo.readAllStandardOutput());
    const auto number = [&info](const char *label) {
        const QRegularExpression line(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
            number("Height")};
}

// "misheard->correct" of every candidate and learned pair of a report.
QStringList pairsOf(const QJsonObject &report)
{
    QStringList pairs;
    for (const char *list : {"candidates", "learned"}) {
        for (const QJsonValue &entry : report.value(QLatin1String(list)).toArray())
            pairs.append(entry[QLatin1String("misheard")].toString() + QStringLiteral("->") +
                         entry[QLatin1String("correct")].toString());
    }
    return pairs;
}

// How the user leaves the field once done.
enum class Leave {
    // A click on a window of another application.
    clickOtherWindow,
    // A click on another window of the application that holds the field.
    clickSecondWindow,
    // Alt+Tab: the window manager gives the keyboard to another window.
    altTab,
    // Alt+F4: the window manager closes the field's window.
    closeWindow,
    // A click on the second field of the same window.
    clickOtherField,
};

struct Edit
{
    const char *name;
    std::function<void(Typist &)> keys;
    // What the field reads once the user is done.
    QString settled;
    QStringList pairs;
    Leave leave = Leave::clickOtherWindow;
    // How long the user looks at the edit before leaving.
    int pause = 300;
};

class EditWatchEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VELMORA_TEST_ACCESSIBILITY") ||
            !WindowManager::isOffered())
            GTEST_SKIP() << "needs the display, window manager and accessibility bus of "
                            "scripts/with-test-services";
        ASSERT_TRUE(WindowManager::waitUntilManaging());
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Each poll's verdict, to tell why a watch ended.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("com.velmora.app.learning.debug=true"));
    }

    // Pastes, lets the user edit and leave, and returns the watch's report.
    QJsonObject run(const Edit &edit)
    {
        // A fresh home each time: nothing learned before shows in the report.
        const TestSupport::ScratchDir home;
        QProcessEnvironment env = environment;
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file("data"));
        env.insert(QStringLiteral("VELMORA_DATA_DIR"), home.file("velmora"));
        FieldWindow other(Toolkit::gtk, QStringLiteral("text"), u8("inne okno"));
        EXPECT_TRUE(other.waitReady() && other.window());
        FieldWindow field(Toolkit::gtk, QStringLiteral("text"));
        EXPECT_TRUE(field.waitReady() && field.window());
        if (!other.window() || !field.window())
            return {};
        // Opened before the paste: a new window takes the focus.
        const std::optional<quint64> second =
            edit.leave == Leave::clickSecondWindow ? field.openSecondWindow() : std::nullopt;
        EXPECT_EQ(second.has_value(), edit.leave == Leave::clickSecondWindow);
        // The field's window in front and its entry with the keyboard, as the
        // user clicked into it; the window opened first may be activated late.
        X11WindowFocus focus;
        const quint64 window = *field.window();
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] {
                if (focus.activeWindow() == window && focus.hasInputFocus(window))
                    return true;
                focus.requestActivation(window);
                return false;
            },
            patience));
        field.focus();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return field.hasFocus(); }, patience));

        ProcessRunner::Running watch(QStringLiteral(VELMORA_BINARY), {"--watch-paste", pasted},
                                     env);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return field.text() == pasted; }, patience))
            << watch.err().toStdString();
        // The user reads the text a moment and starts once the watch follows it.
        EXPECT_TRUE(watch.waitForOutput(QStringLiteral("Watching a paste"), patience))
            << watch.err().toStdString();
        Typist typist;
        edit.keys(typist);
        EXPECT_TRUE(TestSupport::waitUntil([&] { return field.text() == edit.settled; }, patience))
            << field.text().toStdString();
        QTest::qWait(edit.pause); // the user looks, the hand goes to the mouse
        // A closed field is read no more: what the watch learns is the edit
        // it saw standing, which on a busy desktop takes it a while.
        if (edit.leave == Leave::closeWindow) {
            EXPECT_TRUE(watch.waitForOutput(
                QStringLiteral("the edit stands (%1 units)").arg(edit.settled.size()), patience))
                << watch.err().toStdString();
        }

        UserPointer pointer;
        switch (edit.leave) {
        case Leave::clickOtherWindow:
            pointer.click(geometry(*other.window()).center());
            break;
        case Leave::clickSecondWindow:
            if (second)
                pointer.click(geometry(*second).center());
            break;
        case Leave::altTab:
            typist.chord({XK_Alt_L, XK_Tab});
            break;
        case Leave::closeWindow:
            typist.chord({XK_Alt_L, XK_F4});
            break;
        case Leave::clickOtherField: {
            // The second entry, under the pasted one in the same window.
            const QRect bounds = geometry(*field.window());
            pointer.click({bounds.center().x(), bounds.bottom() - 8});
            EXPECT_TRUE(TestSupport::waitUntil([&] { return !field.hasFocus(); }, patience));
            break;
        }
        }
        if (edit.leave != Leave::clickOtherField && edit.leave != Leave::closeWindow) {
            EXPECT_TRUE(
                TestSupport::waitUntil([&] { return focus.activeWindow() != window; }, patience))
                << "the window manager left the field's window active";
        }
        // Well short of the idle limit, which would end a watch that missed
        // the leaving.
        EXPECT_TRUE(watch.waitForExit(60000)) << watch.err().toStdString();
        EXPECT_EQ(watch.exitCode(), 0);
        const QByteArray out = watch.out();
        m_log = watch.err();
        return QJsonDocument::fromJson(out.mid(out.indexOf('\n') + 1)).object();
    }

    std::string log() const { return m_log.toStdString(); }

    // The desktop's accessibility switch on, whatever an earlier test left.
    const TestSupport::AccessibilityBusSwitch accessibilityOn{true};
    TestSupport::ScratchDir runtime;
    QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());

private:
    QByteArray m_log;
};

// Ctrl+Left twice, Ctrl+Shift+Right over the word, and the right form typed.
const Edit selectionReplaced{"a selection replaced",
                             [](Typist &typist) {
                                 typist.chord({XK_Control_L, XK_Left});
                                 typist.chord({XK_Control_L, XK_Left});
                                 typist.chord({XK_Control_L, XK_Shift_L, XK_Right});
                                 typist.type("Acme");
                             },
                             u8("Spotkanie z firmą Acme jutro"),
                             {u8("akme->Acme")}};

} // namespace

// The road a user takes most: the report holds exactly the settled pair,
// never one of the states the text passed through while it was typed.
TEST_F(EditWatchEndToEndTest, AWordRetypedOverItsSelectionIsLearnedOnceSettled)
{
    const QJsonObject report = run(selectionReplaced);
    EXPECT_EQ(report.keys(), (QStringList{"candidates", "learned", "styleSamples"})) << log();
    EXPECT_EQ(pairsOf(report), selectionReplaced.pairs) << log();
}

// Other ways to edit, each learning the settled pair or nothing.
TEST_F(EditWatchEndToEndTest, EachEditTeachesItsSettledPairOrNothing)
{
    const Edit edits[] = {
        selectionReplaced,
        {"backspaces then typing",
         [](Typist &typist) {
             typist.chord({XK_Control_L, XK_Left});
             typist.tap(XK_Left);
             typist.tap(XK_BackSpace, 4);
             typist.type("Acme");
         },
         u8("Spotkanie z firmą Acme jutro"),
         {u8("akme->Acme")},
         Leave::clickOtherField},
        // Typed letter by letter before "akme", the word passes through
        // forms like "Acakme" that must not be learned.
        {"a word typed in the middle",
         [](Typist &typist) {
             typist.chord({XK_Control_L, XK_Left});
             typist.chord({XK_Control_L, XK_Left});
             typist.type("Acme ");
         },
         u8("Spotkanie z firmą Acme akme jutro"),
         {}},
        {"an edit abandoned",
         [](Typist &typist) {
             typist.chord({XK_Control_L, XK_Left});
             typist.chord({XK_Control_L, XK_Left});
             typist.chord({XK_Control_L, XK_Shift_L, XK_Right});
             typist.type("Ac");
             typist.tap(XK_BackSpace, 2);
             typist.type("akme");
         },
         pasted,
         {},
         Leave::clickOtherField},
        {"the whole text deleted",
         [](Typist &typist) {
             typist.chord({XK_Control_L, XK_a});
             typist.tap(XK_BackSpace);
         },
         QString(),
         {}},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        const QJsonObject report = run(edit);
        EXPECT_EQ(report.keys(), (QStringList{"candidates", "learned", "styleSamples"})) << log();
        EXPECT_EQ(pairsOf(report), edit.pairs) << log();
    }
}

// However the user leaves the field, the watch sees it and reports the
// edit then, not at the idle limit: by the window manager's active window
// and by the focus and window events of the accessibility bus.
TEST_F(EditWatchEndToEndTest, TheEditIsLearnedWhicheverWayTheUserLeaves)
{
    const struct
    {
        const char *name;
        Leave leave;
        // Why the watch ends, as it logs it.
        const char *why;
        // Another reason as right, whichever the watch reads first: the
        // window manager's active window or the bus's deactivation.
        const char *orWhy = nullptr;
    } ways[] = {
        {"a click on a window of another application", Leave::clickOtherWindow,
         "another application is in front"},
        {"a click on another window of the same application", Leave::clickSecondWindow,
         "another window is active", "its window is not active"},
        {"Alt+Tab", Leave::altTab, "another"},
        {"the field's window closed", Leave::closeWindow, "Watch ends"},
        {"the focus moved to another field of the window", Leave::clickOtherField,
         "the field lost focus"},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        Edit edit = selectionReplaced;
        edit.leave = way.leave;
        // The user reads the edit over before leaving, as the road of the
        // report does: a closed window is read no more.
        edit.pause = 2000;
        const QJsonObject report = run(edit);
        EXPECT_EQ(pairsOf(report), edit.pairs) << log();
        const bool why = log().find(way.why) != std::string::npos ||
                         (way.orWhy && log().find(way.orWhy) != std::string::npos);
        EXPECT_TRUE(why) << log();
        EXPECT_EQ(log().find("nothing changed"), std::string::npos) << log();
    }
}
