// Every status change of the local model store, over the tiny model.
#include "EngineTestSupport.h"

#include "Transcription/LocalModelStore.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/WhisperEngine.h"
#include "Transcription/WhisperModelFiles.h"

#include "support/TestSupport.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using Status = LocalModelStore::Status;
using EngineTestSupport::installTinyModel;

namespace {

// Each test starts and ends without model files, because they sit in one place that all engines
// share. makeStore hands a store the fixture's engine, clock and legacy folder, and `seen`
// collects what the store announces.
class LocalModelStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { WhisperEngine::deleteFiles(); }
    void TearDown() override { WhisperEngine::deleteFiles(); }

    std::unique_ptr<LocalModelStore> makeStore(std::optional<Status> pinned = std::nullopt,
                                               LocalModelStore::Download download = {})
    {
        // The clock reads `now` at the time of the call, so a test moves the store's time by
        // assigning to `now`.
        auto store = std::make_unique<LocalModelStore>(
            engine, pinned, std::move(download), [this] { return now; }, legacy.file("parakeet"));
        // The raw pointer is captured because `store` is a local that is given to the caller. The
        // connection ends with the store that sends the signal, so the pointer is not used after
        // it. A status set during construction is not recorded.
        QObject::connect(store.get(), &LocalModelStore::statusChanged,
                         [this, s = store.get()] { seen.push_back(s->status()); });
        return store;
    }

    // Runs a task through the event loop; QCoro's own wait never ends on a throw.
    static void await(QCoro::Task<void> task)
    {
        // The coroutine writes its outcome here through pointers. They are parameters and not
        // captures: the closure is gone at the end of the statement, while parameters live in the
        // coroutine's frame until it finishes.
        bool done = false;
        std::exception_ptr error;
        [](QCoro::Task<void> t, bool *finished, std::exception_ptr *failure) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                *failure = std::current_exception();
            }
            *finished = true;
        }(std::move(task), &done, &error);
        if (!TestSupport::waitUntil([&] { return done; }, 60000))
            throw std::runtime_error("task did not finish");
        // Thrown again on the test's own stack, so EXPECT_THROW around await sees the task's
        // error.
        if (error)
            std::rethrow_exception(error);
    }

    WhisperEngine engine;
    TestSupport::ScratchDir legacy;
    // A fixed time, so that optimizingSince can be compared exactly.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // The status as read during each signal, in order. Comparing the whole list also catches a
    // status announced twice.
    std::vector<Status> seen;
};

} // namespace

TEST_F(LocalModelStoreTest, APinnedStatusWinsOverTheDisk)
{
    // The folder is there, so the false below comes from the pin and not from an empty disk.
    QDir().mkpath(legacy.file("parakeet"));
    auto store = makeStore(Status::ready());
    store->refresh();
    EXPECT_EQ(store->status(), Status::ready());
    EXPECT_FALSE(store->hasLegacyParakeet()); // not looked at
}

TEST_F(LocalModelStoreTest, RefreshReadsTheFilesAndTheEngine)
{
    auto store = makeStore();
    store->refresh();
    EXPECT_EQ(store->status(), Status::missing());
    installTinyModel();
    store->refresh();
    EXPECT_EQ(store->status(), Status::ready()) << "installed and never loaded is ready";

    QDir().mkpath(legacy.file("parakeet"));
    bool loaded = false;
    // QCoro tasks start at once and run to their first suspension, so the engine is already
    // loading when this call returns. Nobody awaits the task here: the refresh below has to meet
    // the load half way, and `loaded` tells when it is over.
    [](WhisperEngine &e, bool *done) -> QCoro::Task<void> {
        QCoro::Task<void> loading = e.load();
        co_await std::move(loading);
        *done = true;
    }(engine, &loaded);
    store->refresh();
    EXPECT_EQ(store->status(), Status::optimizing());
    EXPECT_TRUE(store->hasLegacyParakeet());
    ASSERT_EQ(store->optimizingSince(), now);
    // Five seconds later the store must still name the first moment, 1'700'000'000, and not
    // 1'700'000'005.
    now = now.addSecs(5);
    store->refresh(); // still optimizing: the first time is kept, nothing is announced
    EXPECT_EQ(store->optimizingSince(), now.addSecs(-5));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return loaded; }, 30000));
    store->refresh();
    EXPECT_EQ(store->status(), Status::ready());
    EXPECT_FALSE(store->optimizingSince().has_value());
    // Five refreshes, three announcements: the first found the store missing as it was, and the
    // fourth found it still optimizing.
    EXPECT_EQ(seen, (std::vector<Status>{Status::ready(), Status::optimizing(), Status::ready()}));

    // An engine whose last load failed shows its message.
    WhisperEngine::deleteFiles();
    installTinyModel(TinyWhisper::Damage::misSized);
    // A fresh engine, since the fixture's one has already loaded the good model.
    WhisperEngine broken;
    LocalModelStore brokenStore(broken, std::nullopt, {}, {}, legacy.file("parakeet"));
    // The load goes straight to the engine, so the store learns of the failure only from the
    // engine's state at the next refresh.
    EXPECT_THROW(await(broken.load()), Whisper::Error);
    brokenStore.refresh();
    EXPECT_EQ(brokenStore.status().kind, Status::Kind::failed);
    EXPECT_EQ(brokenStore.status().message, broken.state().message);
}

TEST_F(LocalModelStoreTest, PrewarmPreparesAnInstalledModel)
{
    auto store = makeStore();
    // Without files prewarm ends quietly as missing. It announces nothing either, as the list
    // below begins with optimizing.
    await(store->prewarm());
    EXPECT_EQ(store->status(), Status::missing());

    installTinyModel();
    await(store->prewarm());
    EXPECT_EQ(seen, (std::vector<Status>{Status::optimizing(), Status::ready()}));
    seen.clear();
    await(store->prewarm()); // the engine is ready: no detour through optimizing
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(store->status(), Status::ready());

    WhisperEngine::deleteFiles();
    installTinyModel(TinyWhisper::Damage::wrongDtype);
    WhisperEngine broken;
    LocalModelStore brokenStore(broken, std::nullopt, {}, {}, legacy.file("parakeet"));
    // Unlike the engine's load, prewarm does not throw: await would pass the error on and end the
    // test. The failure shows in the status alone.
    await(brokenStore.prewarm());
    EXPECT_EQ(brokenStore.status().kind, Status::Kind::failed);
    EXPECT_TRUE(brokenStore.status().message.contains(QStringLiteral("nieobsługiwany typ danych")));
}

TEST_F(LocalModelStoreTest, AFailedDownloadIgnoresLateProgress)
{
    // A copy of the callback that outlives the download, for the late report further down.
    WhisperEngine::Progress kept;
    auto store = makeStore(
        std::nullopt, [&](WhisperEngine::Progress progress, std::stop_token) -> QCoro::Task<void> {
            kept = progress;
            // The report comes from another thread, as a real download's may. Joining it means the
            // call has returned before the wait starts, so the wait has only the delivery to
            // cover.
            std::thread([progress] { progress(0.5); }).join();
            QTimer wait;
            wait.start(20);
            co_await wait; // the report reaches the main thread while the download runs
            throw Whisper::Error(QStringLiteral("Nie udało się pobrać modelu: brak sieci"),
                                 "offline");
        });
    QDir().mkpath(legacy.file("parakeet"));
    bool downloading = false;
    // Runs for both 0 and 0.5. If the refresh inside announced a change, this handler would be
    // entered again and `seen` would hold more than the three entries expected below.
    QObject::connect(store.get(), &LocalModelStore::statusChanged, [&] {
        if (store->status().kind == Status::Kind::downloading) {
            downloading = true;
            store->refresh(); // keeps the download's status, still looks for the legacy folder
            EXPECT_EQ(store->status().kind, Status::Kind::downloading);
        }
    });
    int announced = 0;
    store->onDownloaded = [&] { ++announced; };
    await(store->download());
    EXPECT_TRUE(downloading);
    EXPECT_TRUE(store->hasLegacyParakeet());
    EXPECT_EQ(seen, (std::vector<Status>{Status::downloading(0), Status::downloading(0.5),
                                         Status::failed(QStringLiteral(
                                             "Nie udało się pobrać modelu: brak sieci"))}));
    // A report after the failure: if it were taken, the status would go back to downloading at
    // 0.7.
    std::thread([kept] { kept(0.7); }).join();
    // The condition is never true, so this just runs the event loop for the whole time and lets a
    // queued report arrive before the status is checked.
    TestSupport::waitUntil([] { return false; }, 50);
    EXPECT_EQ(store->status().kind, Status::Kind::failed);
    EXPECT_EQ(announced, 0);
}

TEST_F(LocalModelStoreTest, ADownloadThatLeavesFilesIncompleteFails)
{
    auto store =
        makeStore(std::nullopt,
                  [](WhisperEngine::Progress, std::stop_token) -> QCoro::Task<void> { co_return; });
    // The download returns without an error but writes nothing. The store has to look at the files
    // itself and not take a normal return for success.
    await(store->download());
    EXPECT_EQ(store->status(),
              Status::failed(QStringLiteral("Pobrany model jest niekompletny. Spróbuj ponownie.")));
}

TEST_F(LocalModelStoreTest, DownloadWithCompleteFilesOnlyPrepares)
{
    installTinyModel();
    int fetched = 0, announced = 0;
    auto store =
        makeStore(std::nullopt, [&](WhisperEngine::Progress, std::stop_token) -> QCoro::Task<void> {
            ++fetched;
            co_return;
        });
    store->onDownloaded = [&] { ++announced; };
    await(store->download());
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(seen, (std::vector<Status>{Status::optimizing(), Status::ready()}));
    // onDownloaded is called once although nothing was fetched: it follows a download() that ends
    // with a ready model, not the transfer.
    EXPECT_EQ(announced, 1);
}

TEST_F(LocalModelStoreTest, DeletionGivesMissingAndTheLegacyFolderCanGo)
{
    installTinyModel();
    auto store = makeStore();
    // Loads the model first, so deletion is tried on an engine that is ready and not just on
    // files.
    await(store->prewarm());
    await(store->deleteModel());
    EXPECT_EQ(store->status(), Status::missing());
    EXPECT_FALSE(WhisperEngine::isDownloaded());
    await(store->deleteModel()); // nothing left to delete: still fine
    EXPECT_EQ(store->status(), Status::missing());

    // A folder with a file inside: removal must go through the whole tree, as a plain rmdir fails
    // on a folder that is not empty.
    QDir().mkpath(legacy.file("parakeet/model"));
    TestSupport::writeFile(legacy.file("parakeet/model/weights.bin"), "x");
    store->refresh();
    EXPECT_TRUE(store->hasLegacyParakeet());
    store->deleteLegacyParakeet();
    // The flag is right straight after the deletion, without another refresh.
    EXPECT_FALSE(store->hasLegacyParakeet());
    EXPECT_FALSE(QDir(legacy.file("parakeet")).exists());
    EXPECT_NO_THROW(store->deleteLegacyParakeet());
}
