// Which counter each file queue and action of the application state moves,
// and the AI title an imported recording gets, against a chat service on
// 127.0.0.1 and a router that hears the file.
#include "AppPagesFixture.h"

#include "App/AppState.h"
#include "App/AppStateOverrides.h"
#include "App/Base/AppPaths.h"
#include "App/Settings/AppSettings.h"
#include "Audio/AudioDecoder.h"
#include "Data/Database.h"
#include "Data/HistoryActions.h"
#include "Dictation/DictationError.h"
#include "Networking/KeyStore.h"
#include "Networking/ServiceBase.h"
#include "Transcription/FileTranscriptionQueue.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/Notes/NoteDetailView.h"
#include "UI/Notes/NotesView.h"

#include "../Enhancement/FakeChatService.h"
#include "support/Await.h"
#include "support/ListeningRouter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>

#include <cmath>

namespace {

const QString chatKey = QStringLiteral("sk-or-own-key");

// The listening router, or an engine that does not answer while `down`.
class FlakyRouter : public TranscriptionRouting
{
public:
    // Being a coroutine, it hands the error to whoever awaits the task instead of throwing at the
    // call itself.
    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio audio, STTEngine engine,
                                                std::optional<QString> language,
                                                QStringList vocabulary,
                                                std::stop_token cancel) override
    {
        // Read anew on each call, so a test can fail an import and then let the retry through on
        // the same router.
        if (down)
            throw DictationError::of(DictationError::Kind::emptyResult);
        auto hearing = listening.transcribe(std::move(audio), engine, std::move(language),
                                            std::move(vocabulary), cancel);
        co_return co_await hearing;
    }
    bool down = false;
    // The text a recording gets once it is heard, whatever its file name. The tests compare notes
    // and queue items with it.
    ListeningRouter listening{QStringLiteral("kupić mleko chleb masło i jajka")};
};

// The queue at rest with its first file transcribed.
bool firstFileDone(const FileTranscriptionQueue &files)
{
    // The emptiness check has to come before items()[0]. A first file that failed also gives
    // false, so a wait on this runs into its time limit instead of passing.
    return !files.isProcessing() && !files.items().isEmpty() &&
           files.items()[0].status.kind == FileTranscriptionQueue::Status::Kind::done;
}

class AppNotesWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the state is built and removed in TearDown() only after the state is gone.
        qputenv(ServiceBase::aiVariable, chat.baseURL().toString().toUtf8());
        // The test's own data folder, as the start makes it.
        AppPaths::ensureDirectories();
        // The reply is dressed up on purpose: the import test expects the label, the quotation
        // marks and the full stop to be gone, which leaves "Zakupy na weekend".
        chat.replyChat("Tytuł: „Zakupy na weekend”.");
        auto [isolated, overrides] =
            AppStateOverrides::isolated(QStringLiteral("com.velmora.app.notes-wiring-test"),
                                        QStringLiteral("velmora-notes-wiring-test"));
        // Moved into the fixture because the state is built on these settings and they must
        // outlive this function.
        settings = std::move(isolated);
        settings->setAiVelmora(false);
        overrides.keyStore =
            KeyStore::inMemory({{QString::fromLatin1(KeyStore::openRouterAccount), chatKey}});
        overrides.pinnedAccount = AccountStore::State::signedOut();
        // The fixture keeps its own pointer to the router, so a test can still change `down` after
        // the state has been built.
        overrides.router = router;
        state = std::make_unique<AppState>(*settings, std::move(overrides));
    }
    void TearDown() override
    {
        // The condition never holds, so this waits the full 200 ms and gives work still under way
        // time to end while the state exists.
        TestSupport::waitUntil([] { return false; }, 200);
        // Reset by hand so that the state goes before the variable and before the settings, the
        // router and the chat service.
        state.reset();
        qunsetenv(ServiceBase::aiVariable);
    }

    // A loud second: the router hears it.
    QString writeRecording(const QString &name)
    {
        // 16000 samples at 16 kHz make one second. A step of 0.1 radian per sample gives a tone of
        // about 255 Hz, with a peak of 0.5.
        std::vector<float> samples(16000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(0.5 * std::sin(double(i) * 0.1));
        const QString path = scratch.file(name);
        TestSupport::writeFile(path, AudioDecoder::wavData16k(samples));
        return path;
    }
    // Returns once the import queue rests and its items are done or failed. Failure counts as an
    // end too, so the test of a failed import can use the same helper. It returns void because it
    // uses ASSERT.
    void importAndWait(const QStringList &paths)
    {
        FileTranscriptionQueue &queue = state->noteImportQueue();
        queue.add(paths);
        ASSERT_TRUE(TestSupport::waitUntil(
            [&queue] {
                if (queue.isProcessing())
                    return false;
                for (const auto &item : queue.items()) {
                    if (item.status.kind != FileTranscriptionQueue::Status::Kind::done &&
                        item.status.kind != FileTranscriptionQueue::Status::Kind::failed)
                        return false;
                }
                return true;
            },
            20000));
    }
    // Asks the database anew on each call, so the tests can poll it inside a wait.
    QList<NoteRecord> notes() { return TestAwait::run(state->database().notes(QString(), 50)); }

    TestSupport::ScratchDir scratch;
    FakeChatService chat;
    std::shared_ptr<FlakyRouter> router = std::make_shared<FlakyRouter>();
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AppState> state;
};

TEST_F(AppNotesWiringTest, AnImportMovesOnlyTheNotesCounterAndGetsATitle)
{
    settings->setAiEnabled(true);
    // Both counters are read before the import, since only their change matters and not where they
    // start.
    const int stats = state->stats().version();
    const int notesBefore = state->notesTicker().version();
    importAndWait({writeRecording(QStringLiteral("zakupy.wav"))});
    // Only growth is checked here, because the import and the title that follows may each move the
    // counter.
    EXPECT_GT(state->notesTicker().version(), notesBefore);
    EXPECT_EQ(state->stats().version(), stats);
    // The title is waited for separately: the queue may already be at rest while the chat service
    // has yet to answer.
    ASSERT_TRUE(TestSupport::waitUntil(
        [this] {
            const QList<NoteRecord> stored = notes();
            return stored.size() == 1 && stored[0].title == QStringLiteral("Zakupy na weekend");
        },
        10000));
    EXPECT_EQ(notes()[0].body, QStringLiteral("kupić mleko chleb masło i jajka"));
    // The import asks the chat service for the title and nothing else.
    EXPECT_EQ(chat.requestCount(), 1u);
}

TEST_F(AppNotesWiringTest, WithAIOffAnImportIsNotTitled)
{
    settings->setAiEnabled(false);
    importAndWait({writeRecording(QStringLiteral("zakupy.wav"))});
    ASSERT_EQ(notes().size(), 1);
    // Nothing signals that a title will not come, so the test waits a fixed 300 ms before it
    // checks that no request was made.
    TestSupport::waitUntil([] { return false; }, 300);
    EXPECT_EQ(notes()[0].title, QString());
    EXPECT_EQ(chat.requestCount(), 0u);
}

TEST_F(AppNotesWiringTest, HistoryActionsAndTheFileQueueMoveOnlyTheHistoryCounter)
{
    const int notesBefore = state->notesTicker().version();
    const int stats = state->stats().version();
    DictationRecord entry;
    entry.text = QStringLiteral("wpis historii");
    TestAwait::run(state->database().save(entry));
    TestAwait::run(state->historyActions().deleteEntries({entry.id}));
    // The save and the deletion together move the counter by exactly one.
    EXPECT_EQ(state->stats().version(), stats + 1);

    FileTranscriptionQueue &files = state->fileQueue();
    files.add({writeRecording(QStringLiteral("plik.wav"))});
    ASSERT_TRUE(TestSupport::waitUntil([&files] { return firstFileDone(files); }, 20000));
    // Compared with stats + 1, so the step from the deletion above cannot pass for one made by the
    // file queue.
    EXPECT_GT(state->stats().version(), stats + 1);
    EXPECT_EQ(state->notesTicker().version(), notesBefore);
    // Files from this queue do not become notes, unlike those given to noteImportQueue().
    EXPECT_TRUE(notes().isEmpty());
}

TEST_F(AppNotesWiringTest, AStoreInMemoryTranscribesFilesButKeepsNoHistory)
{
    // A folder where the store file should be: the store cannot open and
    // memory serves instead.
    const QString storeFile = AppPaths::dataDirectory() + QStringLiteral("/Velmora.store");
    // Makes a directory under the store file's own name, with another inside it so that it is not
    // empty.
    ASSERT_TRUE(QDir().mkpath(storeFile + QStringLiteral("/taken")));
    // The state from SetUp() has to go first, because the settings it was built on are replaced
    // below.
    state.reset();
    auto [isolated, overrides] =
        AppStateOverrides::isolated(QStringLiteral("com.velmora.app.notes-wiring-test"),
                                    QStringLiteral("velmora-notes-wiring-test"));
    settings = std::move(isolated);
    // With no container handed in, the state opens the store itself and meets the blocked path.
    overrides.modelContainer = {};
    overrides.keyStore = KeyStore::inMemory();
    overrides.router = router;
    // Messages raised during the start go to a function that does nothing.
    overrides.alert = [](const QString &, const QString &) {};
    state = std::make_unique<AppState>(*settings, std::move(overrides));
    // Makes sure the blocked path had its effect. With a store on disk the empty history below
    // would prove nothing.
    ASSERT_FALSE(state->persistsHistory());

    FileTranscriptionQueue &files = state->fileQueue();
    files.add({writeRecording(QStringLiteral("plik.wav"))});
    ASSERT_TRUE(TestSupport::waitUntil([&files] { return firstFileDone(files); }, 20000));
    EXPECT_EQ(files.items()[0].status.text, QStringLiteral("kupić mleko chleb masło i jajka"));
    EXPECT_TRUE(TestAwait::run(state->database().history(QString(), 10)).isEmpty());
    // The blocking folder lies in the data directory and not in scratch, so it is removed by hand,
    // once the state no longer uses that directory.
    state.reset();
    QDir(storeFile).removeRecursively();
}

TEST_F(AppNotesWiringTest, RecordingsDroppedOnThePageBecomeNotesAndOtherFilesAreNamed)
{
    const QString ogg = scratch.file(QStringLiteral("glosowka.ogg"));
    // Makes one second of a 440 Hz tone, mono at 16 kHz. It needs sox on the machine:
    // QProcess::execute returns a negative number when the program cannot start, so a missing sox
    // stops the test here.
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                           QStringLiteral("-c"), QStringLiteral("1"), ogg, QStringLiteral("synth"),
                           QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}),
        0);
    const QString text = scratch.file(QStringLiteral("notes.txt"));
    TestSupport::writeFile(text, "to nie jest nagranie");

    AppPages app(*state);
    auto *page = app.show<NotesView>(MainSection::notatki, {1000, 700});
    ASSERT_NE(page, nullptr);
    // Waits for the first load, so that the empty state is the answer of the store and not just
    // how the page begins.
    ASSERT_TRUE(TestSupport::waitUntil([page] { return page->loads() > 0; }));
    EXPECT_EQ(page->state(), NotesView::State::empty);

    // The drag and drop events keep only a pointer to this data, so it must live until both have
    // been delivered.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(writeRecording(QStringLiteral("nagranie.wav"))),
                  QUrl::fromLocalFile(ogg), QUrl::fromLocalFile(text)});
    // The enter event comes first, as in a real drag: it marks the page as the target, and the
    // drop clears the mark. sendEvent returns after the page has handled the event, so the mark
    // can be checked at once.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    EXPECT_TRUE(page->isDropTargeted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &drop);
    EXPECT_FALSE(page->isDropTargeted());

    // Three files are dropped but two notes are expected: the WAV and the OGG are taken in, the
    // text file is not.
    ASSERT_TRUE(TestSupport::waitUntil([page] { return page->notes().size() == 2; }, 20000));
    EXPECT_EQ(notes().size(), 2);
    // The line about the refused file is read only when the imports have ended and the line is on
    // view.
    ASSERT_TRUE(TestSupport::waitUntil(
        [this, page] {
            return !state->noteImportQueue().isProcessing() && page->statusLine()->isVisible();
        },
        20000));
    EXPECT_EQ(page->statusLine()->label()->text(),
              QStringLiteral("Ten plik nie jest nagraniem: notes.txt"));
}

TEST_F(AppNotesWiringTest, AFailedImportKeepsItsRecordingAndItsRetryRepairsIt)
{
    router->down = true;
    importAndWait({writeRecording(QStringLiteral("zakupy.wav"))});
    ASSERT_EQ(notes().size(), 1);
    // ASSERT guards the fields that are dereferenced below. The failed import still leaves a note,
    // with an error, an empty body and the name of the kept audio file.
    const NoteRecord failed = notes()[0];
    ASSERT_TRUE(failed.transcriptError);
    ASSERT_TRUE(failed.audioFileName);
    EXPECT_TRUE(failed.body.isEmpty());
    EXPECT_TRUE(QFile::exists(AppPaths::noteAudioURL(*failed.audioFileName)));

    // The engine answers again from here on, before the retry is clicked.
    router->down = false;
    AppPages app(*state);
    auto *page = app.show<NotesView>(MainSection::notatki, {1000, 700});
    ASSERT_NE(page, nullptr);
    // The test selects nothing: the page opens the detail of its only note by itself.
    ASSERT_TRUE(TestSupport::waitUntil([page] { return page->detail() != nullptr; }));
    NoteDetailView *detail = page->detail();
    ASSERT_TRUE(TestSupport::waitUntil([detail] { return detail->hasLoaded(); }));
    // A load the store answered at once ends before the new view is shown,
    // which its layout does from the event loop.
    ASSERT_TRUE(
        TestSupport::waitUntil([detail] { return detail->transcriptErrorRow()->isVisible(); }));
    ASSERT_NE(detail->player(), nullptr) << "the kept recording plays";
    detail->retryButton()->click();
    // The retry works on the same note, so the wait is for its stored error to vanish, not for a
    // second note.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !notes()[0].transcriptError; }, 20000));
    EXPECT_EQ(notes()[0].body, QStringLiteral("kupić mleko chleb masło i jajka"));
    // The store changes first and the view follows, which is why the row gets a wait of its own.
    ASSERT_TRUE(TestSupport::waitUntil(
        [detail] { return !detail->transcriptErrorRow()->isVisible(); }, 20000));
    // The open editor takes over the new text without the note being opened again.
    EXPECT_EQ(detail->editor()->toPlainText(), QStringLiteral("kupić mleko chleb masło i jajka"));
}

} // namespace
