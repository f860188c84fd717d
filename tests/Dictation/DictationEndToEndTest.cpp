#include "App/AppState.h"
#include "App/Base/AppPaths.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Dictation/DictationController.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Meetings/Search/SearchQuery.h"
#include "Networking/KeyStore.h"
#include "Networking/ServiceBase.h"
#include "Output/TextOutput.h"
#include "Platform/Desktop/X11WindowFocus.h"
#include "Support/Settings/UserDefaults.h"
#include "Transcription/TranscriptionRouting.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Notes/NoteDetailView.h"
#include "UI/Notes/NotesView.h"
#include "UI/Recorder/RecorderCompactView.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/RecorderView.h"
#include "UI/Recorder/WaveformView.h"

#include "../App/AppPagesFixture.h"
#include "../Enhancement/FakeChatService.h"
#include "DictationTestApp.h"
#include "support/ListeningRouter.h"
#include "support/TestMicrophone.h"
#include "support/TestSupport.h"
#include "support/TextWindow.h"
#include "support/UserClipboard.h"
#include "support/WindowManager.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroTimer>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

// Last: Xlib defines None, Bool and others as macros.
#include "support/UserKeyboard.h"

using namespace std::chrono_literals;

namespace {

constexpr unsigned int x11RightAlt = 108, x11Escape = 9;
const QString spokenText = QStringLiteral("  yyy dzień   dobry  ");
const QString pastedText = QStringLiteral("Dzień dobry ");
const QString usersClipboard = QStringLiteral("schowek użytkownika");

// Every window the window manager called active while it ran.
class ActiveWindows
{
public:
    ActiveWindows()
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (const auto active = m_focus.activeWindow())
                m_seen.insert(*active);
        });
        m_poll.start();
    }
    QSet<quint64> seen() const { return m_seen; }

private:
    X11WindowFocus m_focus;
    QSet<quint64> m_seen;
    QTimer m_poll;
};

// "dzień dobry" spoken by espeak-ng as the microphone's raw format.
QByteArray speech()
{
    static const QByteArray bytes = [] {
        const TestSupport::ScratchDir dir;
        const QString wav = dir.file(QStringLiteral("speech.wav"));
        const QString raw = dir.file(QStringLiteral("speech.raw"));
        QProcess::execute(QStringLiteral("espeak-ng"),
                          {QStringLiteral("-v"), QStringLiteral("pl"), QStringLiteral("-w"), wav,
                           QStringLiteral("dzień dobry")});
        QProcess::execute(QStringLiteral("sox"),
                          {wav, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                           QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                           QStringLiteral("-e"), QStringLiteral("signed-integer"),
                           QStringLiteral("-t"), QStringLiteral("raw"), raw});
        return TestSupport::readFile(raw);
    }();
    return bytes;
}

using Microphone = TestSupport::MicrophonePlayer;

QByteArray speechWithPause()
{
    return speech() + QByteArray(9600, '\0'); // 300 ms of quiet after the words
}

int takeFiles()
{
    return int(QDir(AppPaths::recordingsDirectory())
                   .entryList({QStringLiteral("*.wav")}, QDir::Files)
                   .size());
}

class DictationEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES"))
            GTEST_SKIP() << "needs scripts/with-test-services";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_FALSE(speech().isEmpty()) << "espeak-ng or sox failed";

        ASSERT_TRUE(WindowManager::isOffered()) << "no window manager: run scripts/install-deps";
        ASSERT_TRUE(WindowManager::waitUntilManaging());

        // The application's main window is on screen from the start, with a
        // field of its own where a misdirected paste would land.
        // The presenter's window is the top-level widget named "main".
        mainWindow.setObjectName(QStringLiteral("main"));
        mainWindow.setWindowTitle(QStringLiteral("Velmora"));
        auto *layout = new QVBoxLayout(&mainWindow);
        ownField = new QLineEdit(&mainWindow);
        layout->addWidget(ownField);
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow, 10000));
        // Focused once, as a user would have, so that it stands next in the
        // window manager's focus order ahead of windows other tests left on
        // the shared display (a new window is not always focused on mapping).
        const auto ownWindow = WindowFocus::WindowId(mainWindow.winId());
        focus.requestActivation(ownWindow);
        ASSERT_TRUE(
            TestSupport::waitUntil([&] { return focus.activeWindow() == ownWindow; }, 10000))
            << "the main window did not get the focus";

        // The user types in an editor of another program.
        ASSERT_TRUE(editor.start());
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                return focus.activeWindow() == editor.window() &&
                       focus.hasInputFocus(*editor.window());
            },
            10000))
            << "the editor did not get the focus";
        ASSERT_TRUE(TestSupport::takeClipboard(usersClipboard));
    }

    void TearDown() override
    {
        if (state)
            state->stopServices();
        state.reset();
        // Words the sound server has not read from the microphone pipe yet
        // would open the next test's take; with no take recording they are
        // dropped.
        std::this_thread::sleep_for(500ms);
    }

    void start(std::optional<HotkeyDurations> durations = std::nullopt)
    {
        defaults = std::make_shared<UserDefaults>(QStringLiteral("com.velmora.app.e2e"));
        defaults->removeAll();
        settings = std::make_unique<AppSettings>(defaults);
        DictationTestApp::quietCloudSettings(*settings);

        AppStateOverrides overrides = DictationTestApp::scratchOverrides(scratch, defaults);
        overrides.keyStore = keyStore;
        // No accessibility switch: the test server offers XTest and XInput2
        // and has no accessibility bus at all.
        overrides.router = router;
        overrides.hotkeyDurations = durations;
        state = std::make_unique<AppState>(*settings, overrides);
        state->startServices();
        ASSERT_TRUE(state->hotkeyTap().isInstalled());
    }

    bool waitForRecording()
    {
        return TestSupport::waitUntil([&] { return state->recorderPanel().isVisible(); }, 10000);
    }
    bool waitForIdle()
    {
        return TestSupport::waitUntil(
            [&] { return state->dictation().phase() == DictationPhase::idle; }, 20000);
    }
    void speak(const QByteArray &audio = speechWithPause())
    {
        const Microphone microphone(audio);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return microphone.done(); }, 20000));
    }
    QList<DictationRecord> history() const
    {
        return state->database().history(QString(), 10).result();
    }
    bool waitForText(const QString &text)
    {
        return TestSupport::waitUntil([&] { return editor.text() == text; }, 20000);
    }
    // The user holds a key for a while; the application runs meanwhile.
    void hold(unsigned int code, std::chrono::milliseconds duration)
    {
        user.key(code, true);
        QTest::qWait(int(duration.count()));
        user.key(code, false);
    }
    QSet<quint64> ownWindowsActivated(const ActiveWindows &windows)
    {
        QSet<quint64> own;
        for (const quint64 window : windows.seen()) {
            if (focus.isOwnWindow(window))
                own.insert(window);
        }
        return own;
    }
    void expectPastedAndRestored()
    {
        ASSERT_TRUE(waitForText(pastedText)) << editor.text().toStdString();
        EXPECT_TRUE(ownField->text().isEmpty());
        // Given back once the restore delay has passed.
        EXPECT_TRUE(TestSupport::waitUntil(
            [&] { return QGuiApplication::clipboard()->text() == usersClipboard; }, 10000));
        EXPECT_FALSE(state->output().hasPendingRestore());
        ASSERT_TRUE(TestSupport::waitUntil([&] { return history().size() == 1; }, 10000));
        EXPECT_EQ(history().front().text, pastedText.trimmed());
        ASSERT_EQ(router->peaks.size(), 1u);
        EXPECT_GT(router->peaks.front(), 0.05f);
    }
    void expectNothingKept(int filesBefore)
    {
        ASSERT_TRUE(waitForIdle());
        EXPECT_TRUE(router->peaks.empty());
        EXPECT_TRUE(editor.text().isEmpty());
        EXPECT_TRUE(history().isEmpty());
        EXPECT_EQ(takeFiles(), filesBefore);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), usersClipboard);
    }

    TestSupport::ScratchDir scratch;
    X11WindowFocus focus;
    QWidget mainWindow;
    QLineEdit *ownField = nullptr;
    TextWindow editor;
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
    std::shared_ptr<ListeningRouter> router = std::make_shared<ListeningRouter>(spokenText);
    std::shared_ptr<KeyStore> keyStore = KeyStore::inMemory();
    std::unique_ptr<AppState> state;
    UserKeyboard user;
};

} // namespace

TEST_F(DictationEndToEndTest, HoldToTalkPastesTheCleanedTextAndGivesTheClipboardBack)
{
    start();
    user.key(x11RightAlt, true);
    ASSERT_TRUE(waitForRecording());
    speak();
    user.key(x11RightAlt, false);
    expectPastedAndRestored();
}

TEST_F(DictationEndToEndTest, ShortPressTogglesTheTakeOnAndTheNextPressEndsIt)
{
    start();
    user.tap(x11RightAlt);
    ASSERT_TRUE(waitForRecording());
    speak();
    // Released long ago, the take still records.
    EXPECT_EQ(state->dictation().phase(), DictationPhase::recording);
    user.tap(x11RightAlt);
    expectPastedAndRestored();
}

TEST_F(DictationEndToEndTest, DoubleEscapeCancelsTheTake)
{
    start();
    const int filesBefore = takeFiles();
    user.tap(x11RightAlt);
    ASSERT_TRUE(waitForRecording());
    speak();
    user.tap(x11Escape);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return state->toasts().current().has_value(); }));
    EXPECT_EQ(state->toasts().current()->message,
              QStringLiteral("Naciśnij Esc ponownie, aby anulować"));
    user.tap(x11Escape);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !state->recorderPanel().isVisible(); }, 10000));
    expectNothingKept(filesBefore);
}

TEST_F(DictationEndToEndTest, TakeShorterThanTheMinimumIsDiscarded)
{
    // A brief hold counts as hold to talk, so the release ends the take. The
    // microphone runs on wall time, so the hold is kept well under 0.3 s: the
    // release comes before the capture may even have started, and the stop
    // waits for that start.
    start(HotkeyDurations{0.05, 0.05, 1.0, 1.5});
    const int filesBefore = takeFiles();
    QList<DictationPhase> phases;
    QObject::connect(&state->dictation(), &DictationController::phaseChanged,
                     [&phases](DictationPhase phase) { phases.append(phase); });
    const QByteArray words = speech();
    user.key(x11RightAlt, true);
    {
        const Microphone microphone(words.mid(words.size() / 2 - 1600, 3200)); // 0.1 s of words
        std::this_thread::sleep_for(80ms);
        user.key(x11RightAlt, false);
    }
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] {
            return phases.contains(DictationPhase::recording) &&
                   phases.last() == DictationPhase::idle;
        },
        20000));
    expectNothingKept(filesBefore);
}

TEST_F(DictationEndToEndTest, VoiceNoteShortcutKeepsTheTakeAsASearchableNote)
{
    start();
    state->toggleVoiceNote();
    ASSERT_TRUE(waitForRecording());
    speak();
    state->toggleVoiceNote();
    ASSERT_TRUE(waitForIdle());
    QList<NoteRecord> notes;
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return (notes = state->database().notes(QString(), 10).result()).size() == 1; },
        10000));
    const NoteRecord &note = notes.front();
    EXPECT_EQ(note.body, pastedText.trimmed());
    ASSERT_TRUE(note.audioFileName.has_value());
    EXPECT_TRUE(QFile::exists(AppPaths::noteAudioURL(*note.audioFileName)));
    // A note is neither pasted nor a history entry.
    EXPECT_TRUE(editor.text().isEmpty());
    EXPECT_TRUE(history().isEmpty());

    const QStringList terms = SearchQuery::terms(QStringLiteral("dzień")).value();
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] {
            const auto hits = QCoro::waitFor(state->searchIndex().noteHits(terms, true, 5));
            return hits && hits->size() == 1 && hits->front().noteID == note.id;
        },
        10000));
}

TEST_F(DictationEndToEndTest, AStopTapHeldAWhilePastesOnceTheKeyIsUp)
{
    start();
    const ActiveWindows active;
    user.tap(x11RightAlt);
    ASSERT_TRUE(waitForRecording());
    speak();
    // Held 0.3 s: the take stops at the press and is ready to paste before
    // the key is up; Ctrl+V with Alt still down would paste nothing.
    hold(x11RightAlt, 300ms);
    expectPastedAndRestored();
    EXPECT_TRUE(ownWindowsActivated(active).isEmpty()) << "the panel never takes the focus";
}

TEST_F(DictationEndToEndTest, APressWhileTheTakeIsTranscribedIsDroppedAndTheTextStillLands)
{
    start();
    router->delay = 1500ms;
    const ActiveWindows active;
    user.tap(x11RightAlt);
    ASSERT_TRUE(waitForRecording());
    speak();
    user.tap(x11RightAlt);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return router->started == 1; }, 10000));
    ASSERT_EQ(state->dictation().phase(), DictationPhase::transcribing);
    QTest::qWait(400); // past the cool-down of the stop tap
    // Pressed while the engine works and held past its answer: the press
    // starts nothing, and the paste waits for the key.
    hold(x11RightAlt, 2000ms);
    expectPastedAndRestored();
    ASSERT_TRUE(waitForIdle());
    QTest::qWait(800);
    EXPECT_EQ(router->started, 1) << "the press during transcription started no take";
    EXPECT_EQ(state->dictation().phase(), DictationPhase::idle);
    EXPECT_FALSE(state->recorderPanel().isVisible());
    EXPECT_TRUE(ownWindowsActivated(active).isEmpty());
}

TEST_F(DictationEndToEndTest, AnAltEscapeOfTheWindowManagerDoesNotSendThePasteToOurWindow)
{
    start();
    const quint64 ownWindow = quint64(mainWindow.winId());
    user.key(x11RightAlt, true);
    ASSERT_TRUE(waitForRecording());
    speak();
    // With the right Alt held, Escape is also the window manager's Alt+Escape:
    // the editor goes to the bottom and our main window gets the focus.
    user.tap(x11Escape);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return focus.activeWindow() == ownWindow; }, 10000))
        << "the window manager did not move the focus to the main window";
    user.key(x11RightAlt, false);
    expectPastedAndRestored();
    EXPECT_EQ(focus.activeWindow(), editor.window()) << "the editor has the focus again";
}

TEST_F(DictationEndToEndTest, AMicrophoneThatDeliversNothingIsReportedNotDiscarded)
{
    start();
    const ActiveWindows active;
    // Nothing writes into the microphone pipe: the source delivers no audio.
    user.tap(x11RightAlt);
    ASSERT_TRUE(waitForRecording());
    QTest::qWait(1000);
    user.tap(x11RightAlt);
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return state->toasts().current().has_value(); }));
    EXPECT_EQ(state->toasts().current()->message,
              QStringLiteral("Mikrofon nie przekazał żadnego dźwięku. Sprawdź, czy jest podłączony "
                             "i nie wyciszony, albo wybierz inny mikrofon."));
    EXPECT_TRUE(router->peaks.empty());
    EXPECT_TRUE(editor.text().isEmpty());
    ASSERT_TRUE(TestSupport::waitUntil([&] { return history().size() == 1; }, 10000));
    EXPECT_EQ(history().front().status, DictationStatus::failed) << "no row claims a paste";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), usersClipboard);
    EXPECT_TRUE(ownWindowsActivated(active).isEmpty()) << "nor does the toast take the focus";
}

// The tallest bar the pill's waveform shows now, in pixels of solid white.
int tallestBar(WaveformView &waveform)
{
    QImage image(waveform.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    waveform.render(&image, {}, {}, QWidget::DrawChildren);
    int tallest = 0;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y)
            run += image.pixelColor(x, y).alpha() > 200 && image.pixelColor(x, y).red() > 200;
        tallest = std::max(tallest, run);
    }
    return tallest;
}

TEST_F(DictationEndToEndTest, ThePillsBarsRiseWithTheVoiceAndRestInSilence)
{
    start();
    user.tap(x11RightAlt);
    ASSERT_TRUE(waitForRecording());
    WaveformView &waveform = *state->recorderPanel().view()->compact()->waveform();
    int quiet = 0;
    for (int i = 0; i < 8; ++i) {
        QTest::qWait(60);
        quiet = std::max(quiet, tallestBar(waveform));
    }
    int loud = 0;
    {
        const Microphone microphone(speech());
        while (!microphone.done()) {
            QTest::qWait(40);
            loud = std::max(loud, tallestBar(waveform));
        }
    }
    // Silence leaves the bell's resting bars; the voice lifts them well above.
    EXPECT_GT(loud, quiet + 4) << "quiet " << quiet << ", loud " << loud;
    EXPECT_LE(quiet, 14);
    user.tap(x11Escape);
    user.tap(x11Escape);
    waitForIdle();
}

// The notes page open beside the voice-note shortcut: the take shows up as
// its row, and with AI on gets its title from the chat service.
TEST_F(DictationEndToEndTest, AVoiceNoteAppearsInTheOpenNotesPageWithItsAITitle)
{
    FakeChatService chat;
    chat.replyChat("Tytuł: „Zakupy na weekend”.");
    qputenv(ServiceBase::aiVariable, chat.baseURL().toString().toUtf8());
    keyStore = KeyStore::inMemory(
        {{QString::fromLatin1(KeyStore::openRouterAccount), QStringLiteral("sk-or-own")}});
    start();
    qunsetenv(ServiceBase::aiVariable);
    settings->setAiVelmora(false);
    settings->setAiEnabled(true);
    router->spokenText = QStringLiteral("kupić mleko chleb masło i jajka na weekend");

    AppPages app(*state);
    auto *page = app.show<NotesView>(MainSection::notatki, {1000, 700});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(TestSupport::waitUntil([page] { return page->loads() > 0; }));

    state->toggleVoiceNote();
    ASSERT_TRUE(waitForRecording());
    speak();
    state->toggleVoiceNote();
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(TestSupport::waitUntil([page] { return page->notes().size() == 1; }, 10000));
    ASSERT_TRUE(TestSupport::waitUntil(
        [page] { return page->notes()[0].title == QStringLiteral("Zakupy na weekend"); }, 15000));
    // One title request; the take's own AI requests do not count.
    const std::vector<FakeChatService::Recorded> requests = chat.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const FakeChatService::Recorded &request) {
                                return request.body.find("Nadaj tytuł notatce") !=
                                       std::string::npos;
                            }),
              1);
}

// "Dyktuj" in the open note: the take is added after a blank line and the
// editor shows it.
TEST_F(DictationEndToEndTest, DictatingFromTheNoteAppendsToItAndTheEditorShowsIt)
{
    start();
    NoteRecord note;
    note.body = QStringLiteral("Pierwsza linia.");
    state->database().createNote(note).waitForFinished();

    AppPages app(*state);
    auto *page = app.show<NotesView>(MainSection::notatki, {1000, 700});
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(TestSupport::waitUntil([page] { return page->detail() != nullptr; }));
    NoteDetailView *detail = page->detail();
    ASSERT_TRUE(TestSupport::waitUntil([detail] { return detail->hasLoaded(); }));

    detail->dictateButton()->click();
    ASSERT_TRUE(waitForRecording());
    EXPECT_TRUE(TestSupport::waitUntil([detail] { return detail->isDictatingHere(); }));
    speak();
    detail->dictateButton()->click();
    ASSERT_TRUE(waitForIdle());
    const QString expected = QStringLiteral("Pierwsza linia.\n\n") + pastedText.trimmed();
    EXPECT_TRUE(TestSupport::waitUntil(
        [detail, &expected] { return detail->editor()->toPlainText() == expected; }, 10000))
        << detail->editor()->toPlainText().toStdString();
    EXPECT_TRUE(editor.text().isEmpty()) << "nothing pasted into the other program";
    EXPECT_TRUE(history().isEmpty());
}
