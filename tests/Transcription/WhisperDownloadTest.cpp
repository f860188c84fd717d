// Downloading the model from a hub on 127.0.0.1.
#include "EngineTestSupport.h"
#include "support/FakeHub.h"

#include "Transcription/LocalModelStore.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/WhisperEngine.h"
#include "Transcription/WhisperModelFiles.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <mutex>

namespace {

class WhisperDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WhisperEngine::deleteFiles();
        TinyWhisper::writeModel(source.file("model"), source.file("tokenizer.json"));
        hub.serveTinyModel(source.file("model"), source.file("tokenizer.json"));
    }
    void TearDown() override { WhisperEngine::deleteFiles(); }

    // Runs the download to its end; the fractions it reported are kept.
    void download()
    {
        bool done = false;
        error = nullptr;
        [](WhisperDownloadTest *self, bool *finished) -> QCoro::Task<void> {
            try {
                QCoro::Task<void> fetching = WhisperEngine::download([self](double fraction) {
                    std::lock_guard lock(self->mutex);
                    self->fractions.push_back(fraction);
                });
                co_await std::move(fetching);
            } catch (...) {
                self->error = std::current_exception();
            }
            *finished = true;
        }(this, &done);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return done; }, 60000));
    }

    TestSupport::ScratchDir source;
    FakeHub hub;
    std::mutex mutex;
    std::vector<double> fractions;
    std::exception_ptr error;
};

} // namespace

TEST_F(WhisperDownloadTest, FetchesVerifiesAndReportsMonotoneProgress)
{
    download();
    ASSERT_FALSE(error) << qPrintable(WhisperEngine::localizedDescription(error));
    EXPECT_TRUE(WhisperEngine::isDownloaded());
    EXPECT_EQ(TestSupport::readFile(WhisperEngine::tokenizerFile()),
              TestSupport::readFile(source.file("tokenizer.json")));
    EXPECT_EQ(TestSupport::readFile(WhisperEngine::modelFolder() + "/model.safetensors"),
              TestSupport::readFile(source.file("model/model.safetensors")));
    ASSERT_GE(fractions.size(), 2u);
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        EXPECT_GE(fractions[i], 0.0);
        EXPECT_LE(fractions[i], 1.0);
        if (i > 0) {
            EXPECT_GE(fractions[i], fractions[i - 1]);
        }
    }
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    // A file that loses a byte no longer counts.
    QFile config(WhisperEngine::modelFolder() + "/config.json");
    ASSERT_TRUE(config.open(QIODevice::ReadWrite));
    config.resize(config.size() - 1);
    config.close();
    EXPECT_FALSE(WhisperEngine::isDownloaded());
}

TEST_F(WhisperDownloadTest, ResumesAfterTheServerDropsTheConnection)
{
    hub.dropFirstDownloadOf("model.safetensors");
    download();
    ASSERT_FALSE(error) << qPrintable(WhisperEngine::localizedDescription(error));
    EXPECT_TRUE(WhisperEngine::isDownloaded());
    EXPECT_EQ(TestSupport::readFile(WhisperEngine::modelFolder() + "/model.safetensors"),
              TestSupport::readFile(source.file("model/model.safetensors")));
    std::vector<std::string> ranges;
    for (const FakeHub::Request &request : hub.requests())
        if (request.method == "GET" && request.path.ends_with("model.safetensors"))
            ranges.push_back(request.range);
    // The network stack may resend a dropped request on its own before our
    // retry; what counts is that the retry asks only for the missing rest.
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_TRUE(ranges.front().empty());
    EXPECT_TRUE(ranges.back().starts_with("bytes=")) << ranges.back();
    EXPECT_NE(ranges.back(), "bytes=0-");
}

TEST_F(WhisperDownloadTest, ADigestMismatchLeavesTheModelMissing)
{
    hub.lieAboutDigestOf("model.safetensors");
    download();
    ASSERT_TRUE(error);
    EXPECT_TRUE(WhisperEngine::localizedDescription(error).startsWith(
        QStringLiteral("Pobrany plik model.safetensors jest uszkodzony")));
    EXPECT_FALSE(WhisperEngine::isDownloaded());
    EXPECT_FALSE(QFile::exists(WhisperEngine::modelFolder() + "/model.safetensors"));

    // Through the store: failed with the message, then missing on the next look.
    WhisperEngine engine;
    LocalModelStore store(engine);
    QCoro::waitFor(store.download());
    EXPECT_EQ(store.status().kind, LocalModelStore::Status::Kind::failed);
    store.refresh();
    EXPECT_EQ(store.status(), LocalModelStore::Status::missing());
}

TEST_F(WhisperDownloadTest, TheStoreDownloadsPreparesAndAnnouncesIt)
{
    WhisperEngine engine;
    LocalModelStore store(engine);
    store.refresh();
    EXPECT_EQ(store.status(), LocalModelStore::Status::missing());
    std::vector<LocalModelStore::Status> seen;
    QObject::connect(&store, &LocalModelStore::statusChanged,
                     [&] { seen.push_back(store.status()); });
    int announced = 0;
    store.onDownloaded = [&] { ++announced; };
    QCoro::waitFor(store.download());
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), LocalModelStore::Status::downloading(0));
    EXPECT_EQ(seen[seen.size() - 2], LocalModelStore::Status::optimizing());
    EXPECT_EQ(seen.back(), LocalModelStore::Status::ready());
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(engine.state(), WhisperEngine::State::ready());
}

// Another checkpoint is named by its hub repository; a name that is not two
// plain components leaves the product's, so no name reaches outside the root.
TEST_F(WhisperDownloadTest, ACheckpointIsNamedByItsRepositoryAndStaysBelowTheRoot)
{
    struct Case
    {
        const char *named;
        const char *repository;
        const char *tokenizerRepository;
    };
    const Case cases[] = {
        {"", "openai/whisper-large-v3-turbo", "openai/whisper-large-v3"},
        {"openai/whisper-tiny", "openai/whisper-tiny", "openai/whisper-tiny"},
        {"../whisper-tiny", "openai/whisper-large-v3-turbo", "openai/whisper-large-v3"},
        {"openai/..", "openai/whisper-large-v3-turbo", "openai/whisper-large-v3"},
        {"openai/whisper/tiny", "openai/whisper-large-v3-turbo", "openai/whisper-large-v3"},
        {"/etc/passwd", "openai/whisper-large-v3-turbo", "openai/whisper-large-v3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.named);
        qputenv("VELMORA_WHISPER_REPOSITORY", c.named);
        EXPECT_EQ(WhisperModelFiles::repository(), QString::fromLatin1(c.repository));
        EXPECT_EQ(WhisperModelFiles::modelFolder(),
                  WhisperModelFiles::modelRoot() + "/models/" + c.repository);
        EXPECT_EQ(WhisperModelFiles::tokenizerFile(), WhisperModelFiles::modelRoot() + "/models/" +
                                                          c.tokenizerRepository + "/tokenizer.json");
    }
    // Each checkpoint has its own marker: fetching one leaves the other complete.
    qputenv("VELMORA_WHISPER_REPOSITORY", "openai/whisper-tiny");
    const QString tinyMarker = WhisperModelFiles::completionMarker();
    qunsetenv("VELMORA_WHISPER_REPOSITORY");
    EXPECT_NE(tinyMarker, WhisperModelFiles::completionMarker());
}
