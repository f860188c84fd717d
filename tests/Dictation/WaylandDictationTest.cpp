#include "App/AppState.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Dictation/DictationController.h"
#include "Learning/LearningStore.h"
#include "Networking/KeyStore.h"
#include "Output/TextOutput.h"
#include "Platform/Desktop/DictationBus.h"
#include "Platform/Session/NoTyping.h"
#include "Platform/Wayland/SwayBinding.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandKeymap.h"
#include "Platform/Wayland/WlrVirtualKeyboard.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionPanel.h"
#include "UI/Correction/ManualCorrection.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/ToastCenter.h"

#include "DictationTestApp.h"
#include "WaylandDictationSteps.h"
#include "support/ListeningRouter.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"
#include "support/WaylandField.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using TestSupport::waitUntil;

namespace {

const QString spokenText = QStringLiteral("  yyy dzień   dobry  ");
const QString pastedText = QStringLiteral("Dzień dobry ");
const QString usersClipboard = QStringLiteral("schowek użytkownika");
constexpr quint32 rightAlt = 108;

// 1.2 s of a loud tone and 0.3 s of quiet, as the microphone's raw format:
// the stand-in router hears any take louder than silence.
QByteArray tone()
{
    QByteArray audio;
    for (int i = 0; i < 16000 * 12 / 10; ++i) {
        const auto sample = qint16(12000 * std::sin(2 * M_PI * 440 * i / 16000.0));
        audio.append(reinterpret_cast<const char *>(&sample), 2);
    }
    return audio + QByteArray(9600, '\0');
}

// The compositor runs its binds' commands as its own user, who may not be
// the session bus's (a root run starts it as nobody): its binds write the
// command's words to a pipe, and this process runs `velmora` with them, as
// the bind would have.
class BindRelay
{
public:
    BindRelay()
    {
        // In /tmp, not the run's private TMPDIR: the compositor's binds run
        // as its own user (nobody, under root), who cannot pass through that.
        m_dir = QStringLiteral("/tmp/velmora-binds-%1").arg(getpid());
        QDir().mkpath(m_dir);
        ::chmod(QFile::encodeName(m_dir).constData(), 0777);
        const QByteArray fifo = QFile::encodeName(m_dir + QStringLiteral("/words"));
        ::mkfifo(fifo.constData(), 0666);
        ::chmod(fifo.constData(), 0666);
        QFile script(program());
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\n# relay the bind's words\nshift\necho \"$*\" >" + fifo + "\n");
        script.close();
        ::chmod(QFile::encodeName(program()).constData(), 0755);
        m_fd = ::open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { relay(); });
    }
    ~BindRelay()
    {
        m_notifier.reset();
        ::close(m_fd);
        QDir(m_dir).removeRecursively();
    }

    // What the binds run in place of `velmora`: the first word stands where
    // the program's own name would.
    QString program() const { return m_dir + QStringLiteral("/relay"); }
    QStringList ran() const { return m_ran; }

private:
    void relay()
    {
        char buffer[256];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (const QByteArray &line : QByteArray(buffer, n).split('\n')) {
            if (line.isEmpty())
                continue;
            const QStringList words = QString::fromUtf8(line).split(QLatin1Char(' '));
            m_ran.append(words.join(QLatin1Char(' ')));
            // Detached: the answer needs this process's event loop.
            QProcess::startDetached(QStringLiteral(VELMORA_BINARY), words);
        }
    }

    QString m_dir;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QStringList m_ran;
};

class WaylandDictationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SWAY"))
            GTEST_SKIP() << "needs scripts/with-test-services --sway";
        ASSERT_TRUE(field.start({}, fieldBus));
        ASSERT_TRUE(WaylandClipboard::copy(usersClipboard.toUtf8()));
    }

    void TearDown() override
    {
        if (state)
            state->stopServices();
        state.reset();
        for (const QString &line : std::as_const(bound)) {
            QString unbind = line.left(line.indexOf(QStringLiteral(" exec ")));
            unbind.replace(QStringLiteral("bindsym"), QStringLiteral("unbindsym"))
                .remove(QStringLiteral(" --no-repeat"));
            swaymsg({unbind});
        }
    }

    void start(std::optional<SessionOffer> offer = std::nullopt)
    {
        defaults = std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.wayland-e2e"));
        defaults->removeAll();
        settings = std::make_unique<AppSettings>(defaults);
        DictationTestApp::quietCloudSettings(*settings);
        AppStateOverrides overrides = DictationTestApp::scratchOverrides(scratch, defaults);
        overrides.keyStore = KeyStore::inMemory();
        overrides.router = router;
        overrides.sessionOffer = std::move(offer);
        state = std::make_unique<AppState>(*settings, overrides);
        state->startServices();
        ASSERT_TRUE(bus.registerOnBus());
        QObject::connect(&bus, &DictationBusService::commandReceived, state.get(),
                         [this](DictationCommand command) { state->runDictationCommand(command); });
    }

    // The binds the settings show, the dictation key's and the chords',
    // made in the compositor (through the relay).
    void bindAsTheSettingsSay()
    {
        const ShortcutBinding *binding = state->shortcutBinding();
        ASSERT_NE(binding, nullptr);
        ASSERT_TRUE(binding->reportsRelease());
        const QStringList shown =
            binding->lines(settings->hotkey()) + binding->chordLines(state->chords());
        const SwayBinding relaying(WaylandKeymap::fromDefaults(),
                                   relay.program() + QStringLiteral(" velmora"));
        const QStringList relayed =
            relaying.lines(settings->hotkey()) + relaying.chordLines(state->chords());
        ASSERT_EQ(shown.size(), relayed.size());
        ASSERT_EQ(shown.size(), 5);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            ASSERT_EQ(QString(relayed[i])
                          .replace(relay.program() + QStringLiteral(" velmora"),
                                   QStringLiteral("velmora")),
                      shown[i]);
            ASSERT_TRUE(swaymsg({relayed[i]})) << relayed[i].toStdString();
            bound.append(relayed[i]);
        }
    }

    static bool swaymsg(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("swaymsg"), arguments);
        return process.waitForFinished(5000) && process.exitCode() == 0;
    }

    bool waitForRecording()
    {
        return waitUntil([&] { return state->recorderPanel().isVisible(); }, 10000);
    }
    void speak()
    {
        const TestSupport::MicrophonePlayer microphone(tone());
        ASSERT_TRUE(waitUntil([&] { return microphone.done(); }, 20000));
    }
    bool waitForFront(qint64 pid) const { return WaylandDictationSteps::waitForFront(*state, pid); }
    void toggle()
    {
        // Detached: the answer needs this process's event loop.
        QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                                {QStringLiteral("--dictation"), QStringLiteral("toggle")});
    }
    // Whether the learning engine holds `misheard` as `correct`, learned or
    // still a candidate.
    bool learned(const QString &misheard, const QString &correct) const
    {
        return WaylandDictationSteps::learned(*state, misheard, correct);
    }
    bool clipboardIsTheUsers()
    {
        return waitUntil([&] { return WaylandClipboard::paste() == usersClipboard.toUtf8(); },
                         10000);
    }
    void expectPastedAndRestored()
    {
        EXPECT_TRUE(field.waitForText(pastedText, 20000)) << field.text().toStdString();
        EXPECT_TRUE(
            waitUntil([&] { return WaylandClipboard::paste() == usersClipboard.toUtf8(); }, 10000));
        ASSERT_TRUE(waitUntil(
            [&] { return state->database().history(QString(), 10).result().size() == 1; }, 10000));
    }

    TestSupport::ScratchDir scratch;
    WaylandField::Bus fieldBus = WaylandField::Bus::on;
    WaylandField field;
    BindRelay relay;
    QStringList bound;
    DictationBusService bus;
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<ListeningRouter> router = std::make_shared<ListeningRouter>(spokenText);
    std::unique_ptr<AppState> state;
};

// The user's keyboard: a virtual one of its own on the seat.
std::unique_ptr<WlrVirtualKeyboard> usersKeyboard()
{
    return std::make_unique<WlrVirtualKeyboard>(
        WaylandConnection::open(qEnvironmentVariable("WAYLAND_DISPLAY")),
        WaylandKeymap::fromDefaults());
}

// The user presses and lets go Ctrl+Alt+Super with `key` (an X key code).
void pressChord(WlrVirtualKeyboard &keyboard, quint32 key)
{
    constexpr quint32 held[] = {37, 64, 133}; // Control_L, Alt_L, Super_L
    for (const quint32 modifier : held)
        ASSERT_TRUE(keyboard.post(modifier, true));
    ASSERT_TRUE(keyboard.post(key, true));
    ASSERT_TRUE(keyboard.post(key, false));
    for (const quint32 modifier : held)
        ASSERT_TRUE(keyboard.post(modifier, false));
}

constexpr quint32 keyN = 57;
constexpr quint32 keyP = 33;

} // namespace

TEST_F(WaylandDictationTest, SessionWaysAreTheCompositorsOwn)
{
    start();
    EXPECT_EQ(state->sessionWays().shortcut.id, QStringLiteral("sway-binds"));
    EXPECT_EQ(state->sessionWays().typing.id, QStringLiteral("wlr-virtual-keyboard"));
    EXPECT_EQ(state->sessionWays().clipboard.id, QStringLiteral("wlr-data-control"));
}

TEST_F(WaylandDictationTest, HoldingTheBoundKeyRecordsUntilItsRelease)
{
    start();
    bindAsTheSettingsSay();
    const std::unique_ptr<WlrVirtualKeyboard> user = usersKeyboard();
    ASSERT_TRUE(user->post(rightAlt, true));
    ASSERT_TRUE(waitForRecording());
    speak();
    ASSERT_TRUE(user->post(rightAlt, false));
    expectPastedAndRestored();
    EXPECT_EQ(relay.ran(), (QStringList{QStringLiteral("--dictation press"),
                                        QStringLiteral("--dictation release")}));
}

TEST_F(WaylandDictationTest, TappingTheBoundKeyTogglesTheTake)
{
    start();
    bindAsTheSettingsSay();
    const std::unique_ptr<WlrVirtualKeyboard> user = usersKeyboard();
    ASSERT_TRUE(user->post(rightAlt, true));
    ASSERT_TRUE(user->post(rightAlt, false));
    ASSERT_TRUE(waitForRecording());
    speak();
    // Released long ago, the take still records.
    EXPECT_EQ(state->dictation().phase(), DictationPhase::recording);
    ASSERT_TRUE(user->post(rightAlt, true));
    ASSERT_TRUE(user->post(rightAlt, false));
    expectPastedAndRestored();
}

TEST_F(WaylandDictationTest, CommandLineStartAndStopRunATake)
{
    start();
    // Detached: the answer needs this process's event loop.
    QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--dictation"), QStringLiteral("start")});
    ASSERT_TRUE(waitForRecording());
    speak();
    QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--dictation"), QStringLiteral("stop")});
    expectPastedAndRestored();
}

TEST_F(WaylandDictationTest, NoWayToTypeLeavesTheTakeOnTheClipboardAndSaysSo)
{
    SessionOffer offer;
    offer.wayland = true;
    offer.waylandGlobals = {QStringLiteral("zwlr_data_control_manager_v1")};
    start(offer);
    ASSERT_EQ(state->sessionWays().typing.id, QStringLiteral("none"));
    QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--dictation"), QStringLiteral("toggle")});
    ASSERT_TRUE(waitForRecording());
    speak();
    QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                            {QStringLiteral("--dictation"), QStringLiteral("toggle")});
    ASSERT_TRUE(waitUntil([&] { return WaylandClipboard::paste() == pastedText.toUtf8(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return state->toasts().current().has_value(); }, 5000));
    EXPECT_EQ(state->toasts().current()->message, QStringLiteral("Skopiowano - naciśnij Ctrl+V"));
    EXPECT_TRUE(field.text().isEmpty());
    // The take is kept.
    ASSERT_TRUE(waitUntil(
        [&] { return state->database().history(QString(), 10).result().size() == 1; }, 10000));
}

// The pasted field is followed over the accessibility bus as on X11: a word
// the user retypes over its selection is learned once the user goes on
// elsewhere.
TEST_F(WaylandDictationTest, AWordRetypedInThePastedTextIsLearned)
{
    router->spokenText = QStringLiteral("Spotkanie z firmą akme jutro");
    start();
    ASSERT_TRUE(waitForFront(field.pid()));
    toggle();
    ASSERT_TRUE(waitForRecording());
    speak();
    toggle();
    // The user goes on in another program: the watch ends and reports.
    WaylandField other;
    ASSERT_NO_FATAL_FAILURE(WaylandDictationSteps::retypeThenLeave(
        *state, field, other, QStringLiteral("Spotkanie z firmą akme jutro "),
        QStringLiteral("akme"), QStringLiteral("Acme")));
    EXPECT_TRUE(
        waitUntil([&] { return learned(QStringLiteral("akme"), QStringLiteral("Acme")); }, 30000));
    EXPECT_TRUE(clipboardIsTheUsers());
}

// The take belongs to the program it began in: a focus that moved to
// another one by the end leaves the text on the clipboard and says so,
// and the take is kept.
TEST_F(WaylandDictationTest, AFocusMovedToAnotherProgramKeepsTheTakeOnTheClipboard)
{
    start();
    ASSERT_TRUE(waitForFront(field.pid()));
    toggle();
    ASSERT_TRUE(waitForRecording());
    speak();
    WaylandField other;
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(waitForFront(other.pid()));
    toggle();
    ASSERT_TRUE(waitUntil([&] { return WaylandClipboard::paste() == pastedText.toUtf8(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return state->toasts().current().has_value(); }, 5000));
    EXPECT_EQ(state->toasts().current()->message, QStringLiteral("Skopiowano - naciśnij Ctrl+V"));
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_TRUE(other.text().isEmpty());
    ASSERT_TRUE(waitUntil(
        [&] { return state->database().history(QString(), 10).result().size() == 1; }, 10000));
}

namespace {

// Who names the program in front, and whether the field is on the
// accessibility bus (else its selection is read by a copy).
enum class Front { compositor, bus };

struct FixCase
{
    const char *name;
    const char *layout;
    Front front;
    WaylandField::Bus field;
};

// The fix-selection command in a native field, typed in the user's layout.
class WaylandFixSelectionTest : public WaylandDictationTest,
                                public ::testing::WithParamInterface<FixCase>
{
protected:
    void SetUp() override
    {
        qputenv("XKB_DEFAULT_LAYOUT", GetParam().layout);
        fieldBus = GetParam().field;
        WaylandDictationTest::SetUp();
    }
    void TearDown() override
    {
        WaylandDictationTest::TearDown();
        qunsetenv("XKB_DEFAULT_LAYOUT");
    }
    // The compositor's own ways, with or without its command socket.
    std::optional<SessionOffer> offer() const
    {
        if (GetParam().front == Front::compositor)
            return std::nullopt;
        SessionOffer offer;
        offer.wayland = true;
        offer.waylandGlobals = {QStringLiteral("zwp_virtual_keyboard_manager_v1"),
                                QStringLiteral("zwlr_data_control_manager_v1")};
        return offer;
    }
    // The chord as the sway bind runs it, else its command word.
    void pressTheCorrectionChord()
    {
        if (GetParam().front == Front::compositor) {
            pressChord(*user, keyP);
            return;
        }
        QProcess::startDetached(QStringLiteral(VELMORA_BINARY),
                                {QStringLiteral("--dictation"), QStringLiteral("correction")});
    }

    std::unique_ptr<WlrVirtualKeyboard> user;
};

} // namespace

TEST_P(WaylandFixSelectionTest, TheFixReplacesTheSelectedWordAndIsLearned)
{
    const QString sentence = QStringLiteral("Spotkanie z firmą akme jutro");
    field.insert(sentence);
    ASSERT_TRUE(field.waitForText(sentence));
    start(offer());
    if (GetParam().front == Front::compositor) {
        bindAsTheSettingsSay();
        user = usersKeyboard();
    }
    ASSERT_TRUE(waitForFront(field.pid()));
    const int at = int(sentence.indexOf(QStringLiteral("akme")));
    field.select(at, at + 4);
    QTest::qWait(300); // the field has taken the selection
    pressTheCorrectionChord();
    ASSERT_TRUE(waitUntil([&] { return state->manualCorrection().panel() != nullptr; }, 10000));
    CorrectionModel &model = state->manualCorrection().panel()->model();
    EXPECT_EQ(model.original(), QStringLiteral("akme"));
    model.setText(QStringLiteral("Acme"));
    model.onSubmit();
    EXPECT_TRUE(field.waitForText(QStringLiteral("Spotkanie z firmą Acme jutro"), 20000))
        << field.text().toStdString();
    EXPECT_TRUE(clipboardIsTheUsers());
    EXPECT_TRUE(
        waitUntil([&] { return learned(QStringLiteral("akme"), QStringLiteral("Acme")); }, 10000));
}

const FixCase fixCases[] = {
    {"us", "us", Front::compositor, WaylandField::Bus::on},
    {"polish", "pl", Front::compositor, WaylandField::Bus::on},
    {"usNamedByTheBus", "us", Front::bus, WaylandField::Bus::on},
    {"usByACopy", "us", Front::compositor, WaylandField::Bus::off},
    {"polishByACopy", "pl", Front::compositor, WaylandField::Bus::off},
};

INSTANTIATE_TEST_SUITE_P(Roads, WaylandFixSelectionTest, ::testing::ValuesIn(fixCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The voice-note chord, bound in the compositor as the settings show it,
// keeps the take as a note: nothing is pasted.
TEST_F(WaylandDictationTest, TheVoiceNoteChordKeepsTheTakeAsANote)
{
    start();
    bindAsTheSettingsSay();
    const std::unique_ptr<WlrVirtualKeyboard> user = usersKeyboard();
    pressChord(*user, keyN);
    ASSERT_TRUE(waitForRecording());
    speak();
    pressChord(*user, keyN);
    QList<NoteRecord> notes;
    ASSERT_TRUE(waitUntil(
        [&] { return (notes = state->database().notes(QString(), 10).result()).size() == 1; },
        20000));
    EXPECT_EQ(notes.front().body, pastedText.trimmed());
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(relay.ran(), (QStringList{QStringLiteral("--dictation note"),
                                        QStringLiteral("--dictation note")}));
}
