// Which counter each file queue and action of the application state moves,
// and the AI title an imported recording gets, against a chat service on
// 127.0.0.1 and a router that hears the file.
#include "App/AppPaths.h"
#include "App/AppSettings.h"
#include "App/AppState.h"
#include "App/AppStateOverrides.h"
#include "Audio/AudioDecoder.h"
#include "Data/Database.h"
#include "Data/HistoryActions.h"
#include "Networking/KeyStore.h"
#include "Networking/ServiceBase.h"
#include "Transcription/FileTranscriptionQueue.h"

#include "../Enhancement/FakeChatService.h"
#include "support/Await.h"
#include "support/ListeningRouter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QString chatKey = QStringLiteral("sk-or-own-key");

class AppNotesWiringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv(ServiceBase::aiVariable, chat.baseURL().toString().toUtf8());
        // The test's own data folder, as the start makes it.
        AppPaths::ensureDirectories();
        chat.replyChat("Tytuł: „Zakupy na weekend”.");
        auto [isolated, overrides] =
            AppStateOverrides::isolated(QStringLiteral("com.velmora.app.notes-wiring-test"),
                                        QStringLiteral("velmora-notes-wiring-test"));
        settings = std::move(isolated);
        settings->setAiVelmora(false);
        overrides.keyStore =
            KeyStore::inMemory({{QString::fromLatin1(KeyStore::openRouterAccount), chatKey}});
        overrides.pinnedAccount = AccountStore::State::signedOut();
        overrides.router = router;
        state = std::make_unique<AppState>(*settings, std::move(overrides));
    }
    void TearDown() override
    {
        TestSupport::waitUntil([] { return false; }, 200);
        state.reset();
        qunsetenv(ServiceBase::aiVariable);
    }

    // A loud second: the router hears it.
    QString writeRecording(const QString &name)
    {
        std::vector<float> samples(16000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(0.5 * std::sin(double(i) * 0.1));
        const QString path = scratch.file(name);
        TestSupport::writeFile(path, AudioDecoder::wavData16k(samples));
        return path;
    }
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
    QList<NoteRecord> notes() { return TestAwait::run(state->database().notes(QString(), 50)); }

    TestSupport::ScratchDir scratch;
    FakeChatService chat;
    std::shared_ptr<ListeningRouter> router =
        std::make_shared<ListeningRouter>(QStringLiteral("kupić mleko chleb masło i jajka"));
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AppState> state;
};

TEST_F(AppNotesWiringTest, AnImportMovesOnlyTheNotesCounterAndGetsATitle)
{
    settings->setAiEnabled(true);
    const int stats = state->stats().version();
    const int notesBefore = state->notesTicker().version();
    importAndWait({writeRecording(QStringLiteral("zakupy.wav"))});
    EXPECT_GT(state->notesTicker().version(), notesBefore);
    EXPECT_EQ(state->stats().version(), stats);
    ASSERT_TRUE(TestSupport::waitUntil(
        [this] {
            const QList<NoteRecord> stored = notes();
            return stored.size() == 1 && stored[0].title == QStringLiteral("Zakupy na weekend");
        },
        10000));
    EXPECT_EQ(notes()[0].body, QStringLiteral("kupić mleko chleb masło i jajka"));
    EXPECT_EQ(chat.requestCount(), 1u);
}

TEST_F(AppNotesWiringTest, WithAIOffAnImportIsNotTitled)
{
    settings->setAiEnabled(false);
    importAndWait({writeRecording(QStringLiteral("zakupy.wav"))});
    ASSERT_EQ(notes().size(), 1);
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
    EXPECT_EQ(state->stats().version(), stats + 1);

    FileTranscriptionQueue &files = state->fileQueue();
    files.add({writeRecording(QStringLiteral("plik.wav"))});
    ASSERT_TRUE(TestSupport::waitUntil(
        [&files] {
            return !files.isProcessing() && !files.items().isEmpty() &&
                   files.items()[0].status.kind == FileTranscriptionQueue::Status::Kind::done;
        },
        20000));
    EXPECT_GT(state->stats().version(), stats + 1);
    EXPECT_EQ(state->notesTicker().version(), notesBefore);
    EXPECT_TRUE(notes().isEmpty());
}

} // namespace
