// A new user's first run of the built program in the test session: a fresh
// home, the onboarding walked with the keyboard and the mouse as a person
// does (XTest), the accessibility bus turned on from outside while the
// permissions step waits, the model downloaded from a hub on 127.0.0.1, and
// a first dictation spoken into the microphone landing in the try-it field.
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Onboarding/OnboardingPresenter.h"
#include "UI/Onboarding/OnboardingView.h"

#include "../Audio/AudioTestSupport.h"
#include "../UI/OnboardingFixture.h"
#include "support/AccessibilityBus.h"
#include "support/FakeHub.h"
#include "support/ProcessRunner.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"
#include "support/TinyWhisperModel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"
#include "support/WindowManager.h"
#include <X11/Xatom.h>
#include <X11/keysym.h>
// Xlib's Status macro would hide the model store's type.
#undef Status

using namespace std::chrono_literals;
using ProcessRunner::Running;

namespace {

// The model's load and a first dictation on it, in a debug build with every
// core busy, were seen to take over a minute: a bound, not the expected time.
constexpr int modelBound = 600000;

const QString binary = QStringLiteral(VELMORA_BINARY);

// The top-level window of process `pid` the window manager lists.
std::optional<Window> clientWindowOf(Display *display, qint64 pid)
{
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::optional<Window> found;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 1024, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) != Success ||
        !data)
        return found;
    const auto *windows = reinterpret_cast<const unsigned long *>(data);
    for (unsigned long i = 0; i < count && !found; ++i) {
        unsigned char *owner = nullptr;
        unsigned long owners = 0;
        if (XGetWindowProperty(display, windows[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &owners, &after, &owner) == Success &&
            owner && owners == 1 && qint64(*reinterpret_cast<unsigned long *>(owner)) == pid)
            found = windows[i];
        if (owner)
            XFree(owner);
    }
    XFree(data);
    return found;
}

// Where the window's top-left corner is on the screen.
QPoint originOf(Display *display, Window window)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

// The same onboarding window, laid out in this process and never shown, in
// the states the program is in: it tells where a button of a step is.
class WindowPlan
{
public:
    WindowPlan()
        : m_model(m_fixture.services())
        , m_window(m_model)
    {
        m_fixture.busEnabled->store(false);
        m_window.setAttribute(Qt::WA_DontShowOnScreen);
        m_window.show();
    }

    // The centre of the first widget of type T on `step` for which `pick` holds.
    template<typename T>
    std::optional<QPoint> centre(OnboardingStep step, const std::function<bool(T *)> &pick)
    {
        m_model.jump(step);
        // The step draws its rows again as its first checks come in (off the
        // GUI thread): the places hold once that settled.
        QTest::qWait(500);
        m_window.layout()->activate();
        QCoreApplication::processEvents();
        for (T *widget : m_window.findChildren<T *>()) {
            if (widget->isVisibleTo(&m_window) && pick(widget))
                return widget->mapTo(&m_window, widget->rect().center());
        }
        return std::nullopt;
    }
    std::optional<QPoint> button(OnboardingStep step, const QString &title)
    {
        return centre<GlassButton>(
            step, [&title](GlassButton *button) { return button->text() == title; });
    }

private:
    OnboardingFixture m_fixture{LocalModelStore::Status::missing()};
    OnboardingModel m_model;
    OnboardingWindow m_window;
};

// A settings program on PATH in place of the desktop's: it notes how it was
// started and ends.
class SettingsStandIn
{
public:
    SettingsStandIn()
    {
        QDir().mkpath(m_dir.file(QStringLiteral("bin")));
        const QString script = m_dir.file(QStringLiteral("bin/gnome-control-center"));
        TestSupport::writeFile(script, "#!/bin/sh\necho \"$@\" >> '" +
                                           m_dir.file(QStringLiteral("started")).toUtf8() + "'\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString folder() const { return m_dir.file(QStringLiteral("bin")); }
    QByteArray started() const
    {
        return TestSupport::readFile(m_dir.file(QStringLiteral("started")));
    }

private:
    TestSupport::ScratchDir m_dir;
};

class OnboardingEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES") || !WindowManager::isOffered())
            GTEST_SKIP() << "needs scripts/with-test-services with openbox";
        ASSERT_TRUE(WindowManager::waitUntilManaging());
        TinyWhisper::writeModel(source.file(QStringLiteral("model")),
                                source.file(QStringLiteral("tokenizer.json")));
        hub.serveTinyModel(source.file(QStringLiteral("model")),
                           source.file(QStringLiteral("tokenizer.json")));
        // Read after the hub named itself in this process's environment.
        environment = ProcessRunner::appEnvironment(runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        environment.insert(QStringLiteral("VELMORA_DATA_DIR"), home.file(QStringLiteral("data")));
        environment.insert(QStringLiteral("PATH"), settingsProgram.folder() + u':' +
                                                       environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("com.velmora.app.ui.debug=true"));
    }

    QJsonObject settings() const
    {
        return QJsonDocument::fromJson(TestSupport::readFile(home.file(
                                           QStringLiteral("config/Velmora/com.velmora.app.json"))))
            .object();
    }

    // Clicks what `at` names in the program's window.
    void click(std::optional<QPoint> at)
    {
        ASSERT_TRUE(at.has_value());
        pointer.click(originOf(display, window) + *at);
    }
    void press(KeySym key) { keyboard.tap(keyboard.code(key)); }

    TestSupport::ScratchDir home;
    TestSupport::ScratchDir runtime;
    TestSupport::ScratchDir source;
    FakeHub hub;
    SettingsStandIn settingsProgram;
    QProcessEnvironment environment;
    UserKeyboard keyboard;
    UserPointer pointer;
    Display *display = XOpenDisplay(nullptr);
    Window window = 0;

    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }
};

} // namespace

TEST_F(OnboardingEndToEndTest, ANewUserWalksFromWelcomeToAFirstDictation)
{
    const QByteArray words = AudioTestSupport::speechPcm(QStringLiteral("dzień dobry"));
    ASSERT_FALSE(words.isEmpty()) << "espeak-ng or sox failed";
    // The user has not turned accessibility on yet.
    const TestSupport::AccessibilityBusSwitch accessibility(false);
    ASSERT_TRUE(accessibility.isSet());
    WindowPlan plan;

    Running app(binary, {}, environment);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Onboarding shown at step welcome")))
        << app.err().toStdString();
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Event tap installed")))
        << app.err().toStdString();
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            const auto found = clientWindowOf(display, app.pid());
            window = found.value_or(0);
            return found.has_value();
        },
        10000));
    EXPECT_FALSE(app.err().contains("Main window on")) << "the main window stays hidden";

    // Welcome, in Polish as the session asks: Return starts.
    press(XK_Return);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Onboarding step -> permissions")));
    ASSERT_TRUE(app.waitForOutput(
        QStringLiteral("Onboarding permissions: microphone granted, accessibility bus off")))
        << app.err().toStdString();

    // "Zezwól" opens the desktop's accessibility settings; the user turns the
    // bus on there, and the row follows within a poll.
    // The rows are drawn again as the first checks come in: a click in
    // between finds no button, and the user clicks again.
    QTest::qWait(1000);
    for (int attempt = 0; attempt < 3 && settingsProgram.started().isEmpty(); ++attempt) {
        click(plan.button(OnboardingStep::permissions, QStringLiteral("Zezwól")));
        TestSupport::waitUntil([&] { return !settingsProgram.started().isEmpty(); }, 3000);
    }
    ASSERT_TRUE(settingsProgram.started().startsWith("universal-access\n"))
        << app.err().toStdString();
    ASSERT_TRUE(TestSupport::setAccessibilityBus(true));
    ASSERT_TRUE(app.waitForOutput(
        QStringLiteral("Onboarding permissions: microphone granted, accessibility bus on"), 30000))
        << app.err().toStdString();

    // The model: the transcription language first, then the download.
    press(XK_Return);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Onboarding step -> model")));
    QTest::qWait(500);
    click(
        plan.centre<GlassMenuValue>(OnboardingStep::model, [](GlassMenuValue *) { return true; }));
    QTest::qWait(1500); // the menu opens
    press(XK_Down);
    press(XK_Return);
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return settings().value(QStringLiteral("language")).toString() == "auto"; }, 5000))
        << "the menu's first choice: detect the language";
    click(plan.button(OnboardingStep::model, QStringLiteral("Pobierz model")));
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Whisper download finished"), modelBound))
        << app.err().toStdString();
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Whisper ready in"), modelBound))
        << app.err().toStdString();

    // The dictation key: the default one, right Alt.
    press(XK_Return);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Onboarding step -> shortcut")));
    press(XK_Return);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Onboarding step -> tryit")));
    QTest::qWait(500);

    // Held while speaking, let go after the words.
    const unsigned int rightAlt = keyboard.code(XK_Alt_R);
    keyboard.key(rightAlt, true);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Capture started on device"), 5000))
        << app.err().toStdString();
    {
        const TestSupport::MicrophonePlayer microphone(words + QByteArray(9600, '\0'));
    }
    keyboard.key(rightAlt, false);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Pasted "), modelBound))
        << app.err().toStdString();
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Try-it succeeded"), 10000))
        << app.err().toStdString();
    const QString log = QString::fromUtf8(app.err());
    const auto pasted = QRegularExpression(QStringLiteral("Pasted (\\d+) chars")).match(log);
    ASSERT_TRUE(pasted.hasMatch());
    const QString holds = QStringLiteral("Try-it field holds %1 chars").arg(pasted.captured(1));
    EXPECT_TRUE(log.contains(holds)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Try-it succeeded through the clipboard")));

    // Typed letters never land in the field.
    for (const KeySym letter : {XK_a, XK_b, XK_c, XK_space, XK_BackSpace})
        press(letter);
    QTest::qWait(1000);
    EXPECT_EQ(QString::fromUtf8(app.err()).count(QStringLiteral("Try-it field holds")), 1)
        << app.err().toStdString();

    // "Zakończ": the dashboard, and the onboarding stays done. (Return stays
    // with the field, which refuses it.)
    click(plan.button(OnboardingStep::tryIt, QStringLiteral("Zakończ")));
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Onboarding finished")))
        << app.err().toStdString();
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Main window on pulpit")))
        << app.err().toStdString();
    EXPECT_EQ(settings().value(QStringLiteral("onboarding.done")).toBool(), true);
    EXPECT_EQ(settings().value(QStringLiteral("onboarding.step")).toString(), "welcome");
    ::kill(pid_t(app.pid()), SIGTERM);
    ASSERT_TRUE(app.waitForExit()) << app.err().toStdString();
    EXPECT_EQ(app.exitCode(), 0);

    // The next launch goes straight to work, with the model in place.
    Running again(binary, {}, environment);
    ASSERT_TRUE(again.waitForOutput(QStringLiteral("Whisper ready in"), 60000))
        << again.err().toStdString();
    EXPECT_FALSE(again.err().contains("Onboarding shown")) << again.err().toStdString();
    ::kill(pid_t(again.pid()), SIGTERM);
    ASSERT_TRUE(again.waitForExit()) << again.err().toStdString();
    EXPECT_EQ(again.exitCode(), 0);
}
