// How a running copy ends and what it leaves behind: the built program
// ended by signals in the middle of a take, links and files handed over by
// a later launch, and the chords given back to the display.
#include "App/AppState.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Networking/KeyStore.h"
#include "Support/Settings/UserDefaults.h"

#include "Account/AccountClient.h"
#include "Account/AccountInfo.h"
#include "Networking/LocalServer.h"
#include "Platform/Keychain/QtKeychainStorage.h"

#include "support/AccessibilityBus.h"
#include "support/ProcessRunner.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

// Last: Xlib defines None, Bool and others as macros.
#include "support/TextWindow.h"
#include "support/UserKeyboard.h"
#include "support/WindowManager.h"
#include <X11/Xatom.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;
using ProcessRunner::Running;

namespace {

const QString binary = QStringLiteral(VELMORA_BINARY);

bool servicesPresent()
{
    return qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES");
}

// The null sink's mute as the sound server reports it.
std::optional<bool> sinkMuted()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("get-sink-mute"), QStringLiteral("velmora_null")});
    if (!pactl.waitForFinished(10000))
        return std::nullopt;
    const QByteArray out = pactl.readAllStandardOutput();
    if (out.contains("yes"))
        return true;
    if (out.contains("no"))
        return false;
    return std::nullopt;
}

// Keeps the test microphone fed with quiet sound while it lives.
class QuietMicrophone
{
public:
    QuietMicrophone()
        : m_thread([this] {
            // Quiet nobody records is dropped, as a real microphone's is.
            TestSupport::TestMicrophone microphone;
            const QByteArray chunk(3200, '\0');
            while (microphone.isOpen() && !m_stop) {
                microphone.write(chunk, 0ms);
                std::this_thread::sleep_for(100ms);
            }
        })
    {}
    ~QuietMicrophone()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A copy of the program with its own settings, data and runtime folders.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           scratch.file(QStringLiteral("config")));
        environment.insert(QStringLiteral("VELMORA_DATA_DIR"),
                           scratch.file(QStringLiteral("data")));
    }

    // A returning user's settings: past the onboarding, whose window would
    // otherwise take the focus a dictation pastes into.
    void writeSettings(QJsonObject values)
    {
        if (!values.contains(QStringLiteral("onboarding.done")))
            values.insert(QStringLiteral("onboarding.done"), true);
        QDir().mkpath(scratch.file(QStringLiteral("config/Velmora")));
        TestSupport::writeFile(scratch.file(QStringLiteral("config/Velmora/com.velmora.app.json")),
                               QJsonDocument(values).toJson());
    }

    TestSupport::ScratchDir scratch;
    TestSupport::ScratchDir runtime;
    QProcessEnvironment environment = ProcessRunner::appEnvironment(runtime.path());
};

// Waits for one event of `type` on `window`, at most `timeoutMs`.
bool nextEvent(Display *display, Window window, int type, XEvent &event, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (XCheckTypedWindowEvent(display, window, type, &event))
            return true;
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        ::poll(&descriptor, 1, 20);
    }
    return false;
}

// The bytes of `property` on `window`, deleted once read. Xlib hands
// 32-bit items over as longs.
QByteArray takeProperty(Display *display, Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                       &count, &after, &data);
    const qsizetype item = format == 32 ? qsizetype(sizeof(long)) : format == 16 ? 2 : 1;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(count) * item);
    XFree(data);
    return bytes;
}

// Asks the CLIPBOARD's owner for every target of `targets` at once, each
// into a property of its own, and waits for every answer: the bytes of each
// target given, or nothing if one went unanswered within `timeoutMs`.
std::optional<QHash<Atom, QByteArray>> convertAll(Display *display, Window window,
                                                  const QList<Atom> &targets, int timeoutMs)
{
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    QHash<Atom, Atom> pending; // property -> target
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QByteArray name = "VELMORA_CLIPBOARD_" + QByteArray::number(i);
        const Atom property = XInternAtom(display, name.constData(), False);
        pending.insert(property, targets[i]);
        XConvertSelection(display, clipboard, targets[i], property, window, CurrentTime);
    }
    XFlush(display);
    QHash<Atom, QByteArray> given;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pending.isEmpty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        XEvent event;
        if (left <= 0ms || !nextEvent(display, window, SelectionNotify, event, int(left.count())))
            return std::nullopt;
        const XSelectionEvent &answer = event.xselection;
        // A refusal names no property; the request is known by its target.
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (answer.property == it.key() || (answer.property == 0 && answer.target == *it)) {
                if (answer.property != 0)
                    given.insert(*it, takeProperty(display, window, it.key()));
                pending.erase(it);
                break;
            }
        }
    }
    return given;
}

// The text of the CLIPBOARD selection, as another X client reads it.
std::optional<QByteArray> readClipboard(Display *display, Window window, int timeoutMs = 5000)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto given = convertAll(display, window, {utf8}, timeoutMs);
    if (!given || !given->contains(utf8))
        return std::nullopt;
    return given->value(utf8);
}

// The clipboard's text as a clipboard manager saves it: the list of its
// targets, then every one of them asked for at once. An owner that answers
// one request and then sleeps until the next event leaves the others
// unanswered.
std::optional<QByteArray> saveClipboard(Display *display, Window window, int timeoutMs)
{
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto listed = convertAll(display, window, {targets}, timeoutMs);
    if (!listed || !listed->contains(targets))
        return std::nullopt;
    const QByteArray bytes = listed->value(targets);
    const auto *atoms = reinterpret_cast<const unsigned long *>(bytes.constData());
    const QList<Atom> notData = {
        targets, XInternAtom(display, "MULTIPLE", False), XInternAtom(display, "TIMESTAMP", False),
        XInternAtom(display, "SAVE_TARGETS", False), XInternAtom(display, "DELETE", False)};
    QList<Atom> data;
    for (qsizetype i = 0; i < bytes.size() / qsizetype(sizeof(unsigned long)); ++i) {
        if (!notData.contains(Atom(atoms[i])))
            data.append(Atom(atoms[i]));
    }
    const auto saved = convertAll(display, window, data, timeoutMs);
    if (!saved || !saved->contains(utf8))
        return std::nullopt;
    return saved->value(utf8);
}

// The answer to a selection request that names no property: a refusal,
// until the caller fills the property in.
XSelectionEvent refusalOf(Display *display, const XSelectionRequestEvent &request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = 0;
    return reply;
}

// Serves `text` as UTF-8 (and the list of its targets) for a request for
// the CLIPBOARD selection; `reply` names the property when it was written.
void answerWithText(Display *display, const XSelectionRequestEvent &request, const QByteArray &text,
                    XSelectionEvent &reply)
{
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    if (request.target == targets) {
        const Atom offered[] = {targets, utf8};
        XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(offered), 2);
        reply.property = request.property;
    } else if (request.target == utf8) {
        XChangeProperty(display, request.requestor, request.property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(text.constData()),
                        int(text.size()));
        reply.property = request.property;
    }
}

// Another program's clipboard holding `text`. It takes the selection at the
// server's own time: a Qt client of this process claims it with the last
// time its connection saw, which an earlier case's clipboard owner may have
// passed, and the server then ignores the claim.
class OtherProgramsClipboard
{
public:
    explicit OtherProgramsClipboard(QByteArray text)
        : m_text(std::move(text))
        , m_thread([this] { run(); })
    {
        while (!m_ready)
            std::this_thread::sleep_for(1ms);
    }
    ~OtherProgramsClipboard()
    {
        m_stop = true;
        m_thread.join();
    }
    bool owned() const { return m_owned; }

private:
    void run()
    {
        Display *display = XOpenDisplay(nullptr);
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        XSetSelectionOwner(display, clipboard, window, CurrentTime);
        m_owned = XGetSelectionOwner(display, clipboard) == window;
        m_ready = true;
        while (!m_stop) {
            XEvent event;
            if (!nextEvent(display, window, SelectionRequest, event, 50))
                continue;
            const XSelectionRequestEvent &request = event.xselectionrequest;
            XSelectionEvent reply = refusalOf(display, request);
            if (request.selection == clipboard)
                answerWithText(display, request, m_text, reply);
            XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
            XFlush(display);
        }
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    const QByteArray m_text;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_owned{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Stands in for the desktop's clipboard manager: holds CLIPBOARD_MANAGER,
// and asked to SAVE_TARGETS copies the clipboard (saveClipboard) and serves
// its text from then on, after its owner is gone.
class ClipboardManagerStandIn
{
public:
    ClipboardManagerStandIn()
        : m_thread([this] { run(); })
    {
        while (!m_ready)
            std::this_thread::sleep_for(1ms);
    }
    ~ClipboardManagerStandIn()
    {
        m_stop = true;
        m_thread.join();
    }
    std::optional<QByteArray> saved() const
    {
        std::lock_guard lock(m_mutex);
        return m_saved;
    }

private:
    void run()
    {
        Display *display = XOpenDisplay(nullptr);
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
        const Atom save = XInternAtom(display, "SAVE_TARGETS", False);
        const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
        XSetSelectionOwner(display, manager, window, CurrentTime);
        XSync(display, False);
        m_ready = true;
        while (!m_stop) {
            XEvent event;
            if (!nextEvent(display, window, SelectionRequest, event, 50))
                continue;
            const XSelectionRequestEvent &request = event.xselectionrequest;
            XSelectionEvent reply = refusalOf(display, request);
            if (request.selection == manager && request.target == save) {
                // Read on a connection of its own, so its answer is not mixed
                // with the requests this one serves.
                Display *reader = XOpenDisplay(nullptr);
                const Window readerWindow =
                    XCreateSimpleWindow(reader, DefaultRootWindow(reader), 0, 0, 1, 1, 0, 0, 0);
                const std::optional<QByteArray> text = saveClipboard(reader, readerWindow, 4000);
                XDestroyWindow(reader, readerWindow);
                XCloseDisplay(reader);
                if (text) {
                    std::lock_guard lock(m_mutex);
                    m_saved = text;
                }
                XSetSelectionOwner(display, clipboard, window, CurrentTime);
                reply.property = request.property;
            } else if (request.selection == clipboard && saved()) {
                answerWithText(display, request, *saved(), reply);
            }
            XSendEvent(display, request.requestor, False, 0, reinterpret_cast<XEvent *>(&reply));
            XFlush(display);
        }
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::optional<QByteArray> m_saved;
    std::thread m_thread;
};

// The account relay: the account and speech to text, as the wire has them.
class FakeRelay
{
public:
    FakeRelay()
    {
        m_server.server.Get("/v1/me", [](const httplib::Request &, httplib::Response &response) {
            response.set_content(account, "application/json");
        });
        m_server.server.Post(
            "/v1/speech-to-text", [](const httplib::Request &, httplib::Response &response) {
                response.set_content(R"({"language_code":"pl","text":"dzień dobry"})",
                                     "application/json");
            });
        m_server.start();
    }
    QString base() const { return m_server.url(QStringLiteral("/v1")).toString(); }

    static constexpr const char *account =
        R"({"email":"ala@example.com","plan":"free","usage":{"month":"2026-12",)"
        R"("audioSeconds":0,"audioSecondsLimit":36000,"aiTokens":0,"aiTokensLimit":3}})";

private:
    LocalServer m_server;
};

// The window the window manager calls active, or 0.
quint64 activeWindow()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    quint64 window = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data && count == 1)
        window = *reinterpret_cast<unsigned long *>(data);
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return window;
}

// The display's keyboard layout for the length of a test, plain US after.
class DisplayLayout
{
public:
    explicit DisplayLayout(const QString &layout)
    {
        m_set = QProcess::execute(QStringLiteral("setxkbmap"),
                                  {QStringLiteral("-layout"), layout}) == 0;
    }
    ~DisplayLayout()
    {
        QProcess::execute(QStringLiteral("setxkbmap"),
                          {QStringLiteral("-layout"), QStringLiteral("us")});
    }
    bool isSet() const { return m_set; }

private:
    bool m_set = false;
};

// The right Ctrl key of a PC keyboard, by key code.
constexpr unsigned int rightControlCode = 105;

// Waits until the copy listens to the keyboard, then brings up the editor,
// which takes the focus from the copy's first window.
void startEditorBeside(Running &app, TextWindow &editor)
{
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Event tap installed")))
        << app.err().toStdString();
    ASSERT_TRUE(WindowManager::waitUntilManaging());
    ASSERT_TRUE(editor.start());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return activeWindow() == editor.window(); }, 10000));
}

// Ends the copy as the session does; it leaves with status 0.
void endBySignal(Running &app)
{
    ::kill(pid_t(app.pid()), SIGTERM);
    ASSERT_TRUE(app.waitForExit()) << app.err().toStdString();
    EXPECT_EQ(app.exitCode(), 0);
}

} // namespace

TEST_F(ProgramTest, TestHostStartsNothing)
{
    environment.insert(QStringLiteral("VELMORA_TEST_HOST"), QStringLiteral("1"));
    Running app(binary, {}, environment);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Launched as test host, services off")))
        << app.err().toStdString();
    EXPECT_FALSE(app.err().contains("Global shortcut"));
}

// The onboarding comes on a first launch, resumes on the step saved, and
// stays away once it was finished.
TEST_F(ProgramTest, TheOnboardingComesUntilItWasFinished)
{
    if (!servicesPresent())
        GTEST_SKIP() << "needs scripts/with-test-services";
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const auto launch = [&](const QString &expected) {
        Running app(binary, {}, environment);
        EXPECT_TRUE(
            app.waitForOutput(QStringLiteral("Global shortcut Ctrl+Alt+Super+N registered")))
            << app.err().toStdString();
        EXPECT_TRUE(app.waitForOutput(expected)) << app.err().toStdString();
        QTest::qWait(500);
        ::kill(pid_t(app.pid()), SIGTERM);
        EXPECT_TRUE(app.waitForExit()) << app.err().toStdString();
        return app.err();
    };
    launch(QStringLiteral("Onboarding shown at step welcome"));

    writeSettings({{"onboarding.done", false}, {"onboarding.step", "shortcut"}});
    launch(QStringLiteral("Onboarding shown at step shortcut"));

    writeSettings({{"onboarding.done", true}, {"onboarding.step", "shortcut"}});
    const QString later = launch(QStringLiteral("Launched"));
    EXPECT_FALSE(later.contains(QStringLiteral("Onboarding shown"))) << later.toStdString();
}

// A voice note is being recorded (and the output muted) when the session
// ends the program.
TEST_F(ProgramTest, SignalsEndATakeCleanly)
{
    if (!servicesPresent())
        GTEST_SKIP() << "needs scripts/with-test-services";
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        // The cloud engine needs no model on disk to start a take.
        writeSettings({{"sttEngine", "elevenLabs"}, {"sounds", false}, {"livePreview", false}});
        const QuietMicrophone microphone;
        Running app(binary, {}, environment);
        ASSERT_TRUE(
            app.waitForOutput(QStringLiteral("Global shortcut Ctrl+Alt+Super+N registered")))
            << app.err().toStdString();
        UserKeyboard keyboard;
        keyboard.chord({XK_Control_L, XK_Alt_L, XK_Super_L, XK_n});
        ASSERT_TRUE(app.waitForOutput(QStringLiteral("System output muted")))
            << app.err().toStdString();
        EXPECT_EQ(sinkMuted(), true);

        ::kill(pid_t(app.pid()), number);
        ASSERT_TRUE(app.waitForExit()) << app.err().toStdString();
        EXPECT_EQ(app.exitCode(), 0);
        EXPECT_TRUE(app.err().contains("Dictation aborted by quit")) << app.err().toStdString();
        EXPECT_EQ(sinkMuted(), false);
    }
}

TEST_F(ProgramTest, LaterLaunchHandsItsLinkAndFilesToTheRunningCopy)
{
    const QString a = scratch.file(QStringLiteral("a.wav"));
    const QString b = scratch.file(QStringLiteral("b.mp3"));
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), a,
                           QStringLiteral("synth"), QStringLiteral("1"), QStringLiteral("sine"),
                           QStringLiteral("440")}),
        0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-loglevel"), QStringLiteral("error"),
                                 QStringLiteral("-i"), a, b}),
              0);
    TestSupport::writeFile(scratch.file(QStringLiteral("notes.txt")), "just words");

    Running first(binary, {}, environment);
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Velmora started")))
        << first.err().toStdString();
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("Single instance: listening")));

    QProcess second;
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(scratch.path());
    second.start(binary, {QStringLiteral("velmora://account/refresh"), QStringLiteral("a.wav"),
                          QStringLiteral("b.mp3"), QStringLiteral("notes.txt")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(first.waitForOutput(QStringLiteral("File queue: added 2 files, skipped 1")))
        << first.err().toStdString();
    const QString log = QString::fromUtf8(first.err());
    const qsizetype settingsPage = log.indexOf(QStringLiteral("Main window on ustawienia"));
    const qsizetype filePage = log.indexOf(QStringLiteral("Main window on plik"));
    EXPECT_GE(settingsPage, 0);
    EXPECT_GT(filePage, settingsPage);
    EXPECT_EQ(log.count(QStringLiteral("File queue: added")), 1);

    // Both files end as rows (failed here: no speech model on this machine).
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("File b.mp3")));
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("File a.wav")));
    ::kill(pid_t(first.pid()), SIGTERM);
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.exitCode(), 0);
    Database database(Store::openContainer(scratch.file(QStringLiteral("data/Velmora.store"))),
                      nullptr);
    EXPECT_EQ(database.history(QString(), 10).result().size(), 2);
}

// The three chords of the running state are the display's again once the
// services stopped, and so is the right Alt key.
TEST(AppStateDisplayTest, StopGivesTheChordsBackToOtherClients)
{
    if (!servicesPresent())
        GTEST_SKIP() << "needs scripts/with-test-services";
    const TestSupport::ScratchDir scratch;
    auto defaults = std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.chords-test"));
    defaults->removeAll();
    AppSettings settings(defaults);
    AppStateOverrides overrides;
    overrides.modelContainer = Store::makeInMemoryContainer();
    overrides.dictionaryURL = scratch.file(QStringLiteral("dictionary.json"));
    overrides.systemMuteDefaults = defaults;
    overrides.keyStore = KeyStore::inMemory();
    overrides.pinnedAccessibilityTrust = true;
    AppState state(settings, overrides);
    state.startServices();

    UserKeyboard other;
    const unsigned int chord = ControlMask | Mod1Mask | Mod4Mask;
    for (const KeySym key : {XK_m, XK_p, XK_n}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(other.canGrab(key, chord));
    }
    state.stopServices();
    for (const KeySym key : {XK_m, XK_p, XK_n}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(other.canGrab(key, chord));
    }
    EXPECT_TRUE(other.canGrab(XK_Alt_R, AnyModifier));
}

// The text was just pasted and the user's clipboard waits to be given back
// when the session ends the program: it is given back at once and survives
// the program through the clipboard manager.
TEST_F(ProgramTest, TermInsideTheRestoreWindowLeavesTheUsersClipboard)
{
    if (!servicesPresent())
        GTEST_SKIP() << "needs scripts/with-test-services";
    const QByteArray users = QStringLiteral("schowek użytkownika").toUtf8();
    const TestSupport::AccessibilityBusSwitch accessibility(true);
    const FakeRelay relay;
    const ClipboardManagerStandIn manager;
    const auto stored =
        QtKeychainStorage().write(QStringLiteral("com.velmora.app"),
                                  QStringLiteral("velmora-account"), QStringLiteral("tok-relay"));
    Q_UNUSED(stored);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("VELMORA_API_BASE"), relay.base());
    writeSettings({{"sttEngine", "elevenLabs"},
                   {"sounds", false},
                   {"livePreview", false},
                   {"account.cache", QString::fromLatin1(FakeRelay::account)}});
    const OtherProgramsClipboard theirs(users);
    ASSERT_TRUE(theirs.owned());

    const QuietMicrophone microphone;
    Running app(binary, {}, environment);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Event tap installed")))
        << app.err().toStdString();
    UserKeyboard keyboard;
    keyboard.tap(keyboard.code(XK_Alt_R));
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("System output muted")))
        << app.err().toStdString();
    keyboard.tap(keyboard.code(XK_Alt_R));
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Pasted "))) << app.err().toStdString();
    ::kill(pid_t(app.pid()), SIGTERM);
    ASSERT_TRUE(app.waitForExit()) << app.err().toStdString();
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(app.err().contains("Clipboard restored early on quit")) << app.err().toStdString();

    EXPECT_EQ(manager.saved(), users) << app.err().toStdString();
    Display *reader = XOpenDisplay(nullptr);
    const Window window =
        XCreateSimpleWindow(reader, DefaultRootWindow(reader), 0, 0, 1, 1, 0, 0, 0);
    EXPECT_EQ(readClipboard(reader, window), users);
    XDestroyWindow(reader, window);
    XCloseDisplay(reader);
}

// On the Polish layout the right Alt key is AltGr: it types the Polish
// letters into the editor and starts nothing, and the right Ctrl key is the
// dictation key there. Signed in with the cloud engine, so a take can start.
TEST_F(ProgramTest, OnThePolishLayoutAltGrTypesAndRightCtrlDictates)
{
    if (!servicesPresent() || !WindowManager::isOffered())
        GTEST_SKIP() << "needs scripts/with-test-services";
    const DisplayLayout polish(QStringLiteral("pl"));
    ASSERT_TRUE(polish.isSet());
    const FakeRelay relay;
    const auto stored =
        QtKeychainStorage().write(QStringLiteral("com.velmora.app"),
                                  QStringLiteral("velmora-account"), QStringLiteral("tok-relay"));
    Q_UNUSED(stored);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("VELMORA_API_BASE"), relay.base());
    writeSettings({{"sttEngine", "elevenLabs"},
                   {"sounds", false},
                   {"livePreview", false},
                   {"account.cache", QString::fromLatin1(FakeRelay::account)}});
    TextWindow editor;
    const QuietMicrophone microphone;
    Running app(binary, {}, environment);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("the default dictation key is Prawy Ctrl")))
        << app.err().toStdString();
    startEditorBeside(app, editor);

    UserKeyboard keyboard;
    const QString phrase = QStringLiteral("zażółć gęślą jaźń");
    keyboard.typePolish(phrase, 30ms);
    EXPECT_TRUE(TestSupport::waitUntil([&] { return editor.text() == phrase; }, 10000))
        << editor.text().toStdString();
    EXPECT_EQ(sinkMuted(), false);
    EXPECT_EQ(activeWindow(), editor.window());
    EXPECT_FALSE(app.err().contains("dictation.start")) << app.err().toStdString();
    EXPECT_FALSE(app.err().contains("Main window on")) << app.err().toStdString();

    keyboard.tap(rightControlCode);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("System output muted")))
        << app.err().toStdString();
    keyboard.tap(rightControlCode);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Pasted "))) << app.err().toStdString();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return editor.text().toLower().contains(QStringLiteral("dzień dobry")); }, 10000))
        << editor.text().toStdString();
    EXPECT_TRUE(editor.text().startsWith(phrase)) << editor.text().toStdString();
    EXPECT_EQ(activeWindow(), editor.window());
    endBySignal(app);
}

// With no model the dictation key shows the toast at the press and opens the
// models page at the release without taking the focus from the editor; a
// chord with the key opens nothing.
TEST_F(ProgramTest, WithoutAModelTheKeyLeavesTheFocusInTheEditor)
{
    if (!servicesPresent() || !WindowManager::isOffered())
        GTEST_SKIP() << "needs scripts/with-test-services";
    const DisplayLayout us(QStringLiteral("us"));
    ASSERT_TRUE(us.isSet());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    writeSettings({{"sounds", false}});
    TextWindow editor;
    Running app(binary, {}, environment);
    startEditorBeside(app, editor);

    UserKeyboard keyboard;
    const unsigned int rightAlt = keyboard.code(XK_Alt_R);
    // A chord with the key is meant for the editor.
    keyboard.key(rightAlt, true);
    keyboard.tap(keyboard.code(XK_f));
    keyboard.key(rightAlt, false);
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(app.err().contains("Main window on")) << app.err().toStdString();

    keyboard.tap(rightAlt);
    ASSERT_TRUE(
        app.waitForOutput(QStringLiteral("Main window on modele, leaving the focus where it is")))
        << app.err().toStdString();
    std::this_thread::sleep_for(1000ms);
    EXPECT_EQ(activeWindow(), editor.window());
    keyboard.tap(keyboard.code(XK_x));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return editor.text().endsWith(u'x'); }, 5000))
        << editor.text().toStdString();
    endBySignal(app);
}

// Ctrl+Q in the main window ends the run as the tray's quit does, in the
// middle of a voice note: exit 0, the sound back on, the chords free.
TEST_F(ProgramTest, CtrlQInTheMainWindowQuitsWithTheServicesStopped)
{
    if (!servicesPresent() || !WindowManager::isOffered())
        GTEST_SKIP() << "needs scripts/with-test-services";
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    writeSettings({{"sttEngine", "elevenLabs"}, {"sounds", false}, {"livePreview", false}});
    const QuietMicrophone microphone;
    Running app(binary, {QStringLiteral("--open-section"), QStringLiteral("pulpit")}, environment);
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Global shortcut Ctrl+Alt+Super+N registered")))
        << app.err().toStdString();
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("Main window on pulpit")))
        << app.err().toStdString();
    ASSERT_TRUE(WindowManager::waitUntilManaging());
    UserKeyboard keyboard;
    keyboard.chord({XK_Control_L, XK_Alt_L, XK_Super_L, XK_n});
    ASSERT_TRUE(app.waitForOutput(QStringLiteral("System output muted")))
        << app.err().toStdString();
    EXPECT_EQ(sinkMuted(), true);

    std::this_thread::sleep_for(500ms);
    keyboard.chord({XK_Control_L, XK_q});
    ASSERT_TRUE(app.waitForExit()) << app.err().toStdString();
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(app.err().contains("Quit from the main window")) << app.err().toStdString();
    EXPECT_EQ(sinkMuted(), false);
    UserKeyboard other;
    const unsigned int chord = ControlMask | Mod1Mask | Mod4Mask;
    for (const KeySym key : {XK_m, XK_p, XK_n}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(other.canGrab(key, chord));
    }
}
