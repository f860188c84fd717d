// Downloading the model from a hub on 127.0.0.1.
#include "EngineTestSupport.h"
#include "support/FakeHub.h"

#include "Transcription/LocalModelStore.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/WhisperEngine.h"
#include "Transcription/WhisperModelFiles.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Each test starts with no model on disk and a hub serving a freshly written tiny one. The files
// in source are what the hub serves, so a test proves a download by comparing the bytes on disk
// with them. download() turns the engine's coroutine into a blocking call that leaves its outcome
// in error and fractions. The hub has to be told to misbehave before download() is called, since
// that call runs the transfer to its end.
class WhisperDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A run that broke off before its TearDown may have left a model behind, and a test would
        // then start from a finished download.
        WhisperEngine::deleteFiles();
        TinyWhisper::writeModel(source.file("model"), source.file("tokenizer.json"));
        hub.serveTinyModel(source.file("model"), source.file("tokenizer.json"));
    }
    void TearDown() override { WhisperEngine::deleteFiles(); }

    // Runs the download to its end; the fractions it reported are kept.
    void download()
    {
        // The coroutine lambda below captures nothing and takes its pointers as parameters.
        // Parameters are copied into the coroutine frame, while captures would live in the
        // temporary lambda object, which is gone after the first suspension.
        bool done = false;
        // Tests call this several times in a loop, and an earlier failure would pass for the new
        // one's. The fractions are not cleared and grow across calls.
        error = nullptr;
        [](WhisperDownloadTest *self, bool *finished) -> QCoro::Task<void> {
            try {
                QCoro::Task<void> fetching = WhisperEngine::download([self](double fraction) {
                    // The callback may push from whatever thread it is called on. Tests read the
                    // fractions without the lock, which holds because they do so after the
                    // download has ended.
                    std::lock_guard lock(self->mutex);
                    self->fractions.push_back(fraction);
                });
                co_await std::move(fetching);
            } catch (...) {
                // A failure is kept rather than thrown on, so that done is set either way and the
                // test decides whether the failure was expected.
                self->error = std::current_exception();
            }
            *finished = true;
        }(this, &done);
        // A fatal assertion returns from this helper only; the calling test goes on to its own
        // checks.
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
    // With a single report the comparison with the predecessor would not run once, and the order
    // would go unchecked.
    ASSERT_GE(fractions.size(), 2u);
    for (std::size_t i = 0; i < fractions.size(); ++i) {
        EXPECT_GE(fractions[i], 0.0);
        EXPECT_LE(fractions[i], 1.0);
        // The first report has no predecessor, and i - 1 would wrap around at zero. Equal
        // neighbours pass: progress may stand still but not fall.
        if (i > 0) {
            EXPECT_GE(fractions[i], fractions[i - 1]);
        }
    }
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    // A file that loses a byte no longer counts.
    QFile config(WhisperEngine::modelFolder() + "/config.json");
    // ReadWrite keeps the content, whereas WriteOnly alone would empty the file on opening. The
    // resize then takes away exactly the last byte.
    ASSERT_TRUE(config.open(QIODevice::ReadWrite));
    config.resize(config.size() - 1);
    config.close();
    // The file is still there under its name, so a check of existence alone would wrongly answer
    // true here.
    EXPECT_FALSE(WhisperEngine::isDownloaded());
}

TEST_F(WhisperDownloadTest, ResumesAfterTheServerDropsTheConnection)
{
    // Only one call of download() follows, so the recovery has to happen inside the engine and not
    // through a second request by the caller.
    hub.dropFirstDownloadOf("model.safetensors");
    download();
    ASSERT_FALSE(error) << qPrintable(WhisperEngine::localizedDescription(error));
    EXPECT_TRUE(WhisperEngine::isDownloaded());
    EXPECT_EQ(TestSupport::readFile(WhisperEngine::modelFolder() + "/model.safetensors"),
              TestSupport::readFile(source.file("model/model.safetensors")));
    // The Range of each GET for the weights, in the order the hub received them; an empty string
    // is a request for the whole file.
    std::vector<std::string> ranges;
    for (const FakeHub::Request &request : hub.requests())
        if (request.method == "GET" && request.path.ends_with("model.safetensors"))
            ranges.push_back(request.range);
    // The network stack may resend a dropped request on its own before our
    // retry; what counts is that the retry asks only for the missing rest.
    ASSERT_GE(ranges.size(), 2u);
    // The first request has nothing on disk to go on from. The last one must carry an offset above
    // zero: "bytes=4096-" would pass, while "bytes=0-" would fetch the whole file again under the
    // guise of a resume.
    EXPECT_TRUE(ranges.front().empty());
    EXPECT_TRUE(ranges.back().starts_with("bytes=")) << ranges.back();
    EXPECT_NE(ranges.back(), "bytes=0-");
}

TEST_F(WhisperDownloadTest, ADigestMismatchLeavesTheModelMissing)
{
    hub.lieAboutDigestOf("model.safetensors");
    download();
    // Fatal, because the next check describes the error and needs one to describe.
    ASSERT_TRUE(error);
    EXPECT_TRUE(WhisperEngine::localizedDescription(error).startsWith(
        QStringLiteral("Pobrany plik model.safetensors jest uszkodzony")));
    EXPECT_FALSE(WhisperEngine::isDownloaded());
    // The refused bytes must not stand under the final name either, where a later look could take
    // them for the model.
    EXPECT_FALSE(QFile::exists(WhisperEngine::modelFolder() + "/model.safetensors"));

    // Through the store: failed with the message, then missing on the next look.
    WhisperEngine engine;
    LocalModelStore store(engine);
    // The hub still announces the false digest, so this second download fails like the first. The
    // store reports that as a status, and no exception comes out of waitFor.
    QCoro::waitFor(store.download());
    // Only the kind is compared, since a failed status carries a message too.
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
    // Connected before the download starts, so that the first status is caught as well. The
    // handler reads the status at the moment of the signal, which makes seen the sequence a
    // listener would observe.
    QObject::connect(&store, &LocalModelStore::statusChanged,
                     [&] { seen.push_back(store.status()); });
    int announced = 0;
    store.onDownloaded = [&] { ++announced; };
    QCoro::waitFor(store.download());
    // The shortest sequence is downloading(0), optimizing, ready; further progress reports may
    // stand between the first two. Fatal, because size() - 2 below would wrap around on a shorter
    // list.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), LocalModelStore::Status::downloading(0));
    EXPECT_EQ(seen[seen.size() - 2], LocalModelStore::Status::optimizing());
    EXPECT_EQ(seen.back(), LocalModelStore::Status::ready());
    // The callback belongs to the finished download and not to each change of status, of which
    // there were at least three.
    EXPECT_EQ(announced, 1);
    // Ready in the store means that the engine has loaded the model, not merely that the files are
    // on disk.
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
        // The product's checkpoint takes its tokenizer from a different repository than its
        // weights; a checkpoint named by the variable takes both from its own.
        const char *tokenizerRepository;
    };
    // An empty value counts as no name. "openai/.." has two components, but the second is not a
    // plain one; "openai/whisper/tiny" has three; the leading slash of "/etc/passwd" leaves an
    // empty component in front. Each of these falls back to the product's pair.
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
        // The name changes within one process and the paths are expected to follow at once, so the
        // variable has to be read at each call and not remembered from the first.
        qputenv("VELMORA_WHISPER_REPOSITORY", c.named);
        EXPECT_EQ(WhisperModelFiles::repository(), QString::fromLatin1(c.repository));
        EXPECT_EQ(WhisperModelFiles::modelFolder(),
                  WhisperModelFiles::modelRoot() + "/models/" + c.repository);
        EXPECT_EQ(WhisperModelFiles::tokenizerFile(), WhisperModelFiles::modelRoot() + "/models/" +
                                                          c.tokenizerRepository +
                                                          "/tokenizer.json");
    }
    // Each checkpoint has its own marker: fetching one leaves the other complete.
    qputenv("VELMORA_WHISPER_REPOSITORY", "openai/whisper-tiny");
    const QString tinyMarker = WhisperModelFiles::completionMarker();
    // The environment belongs to the whole process: left set, the variable would send later tests
    // to the tiny checkpoint's folder. The marker compared next is therefore the product's.
    qunsetenv("VELMORA_WHISPER_REPOSITORY");
    EXPECT_NE(tinyMarker, WhisperModelFiles::completionMarker());
}

// What the hub names of a file decides what is checked: a 64-hex tag is the
// file's SHA-256, and bytes that do not match it are never kept; any other
// tag checks nothing, and the size alone decides.
TEST_F(WhisperDownloadTest, AFileIsKeptOnlyWhenItMatchesWhatTheHubNames)
{
    using Way = FakeHub::Label::Way;
    // This has the shape of a SHA-256 in hex but does not belong to the served file, so it has to
    // be checked and has to fail.
    const std::string wrongDigest = std::string(64, 'b');
    struct Case
    {
        const char *name;
        FakeHub::Label label;
        bool lies; // the announced digest is not the content's
        bool kept;
    };
    // Without a tag of its own a label announces the hub's digest, which lies then falsifies. The
    // weak ETag needs no lie, because its tag is already wrong: the W/ and the quotes must be
    // taken off before the 64 digits are recognised. In the last row no digest is checked, and the
    // size being off by one is what refuses the file.
    const Case cases[] = {
        {"linked digest that does not match", {Way::linked, std::nullopt, 0}, true, false},
        {"mirror's 64-hex ETag that does not match", {Way::direct, std::nullopt, 0}, true, false},
        {"mirror's weak 64-hex ETag that does not match",
         {Way::direct, "W/\"" + wrongDigest + "\"", 0},
         false,
         false},
        {"mirror's matching 64-hex ETag", {Way::direct, std::nullopt, 0}, false, true},
        {"mirror's ETag that is no digest", {Way::direct, "\"5d3-61a2f0c1\"", 0}, false, true},
        {"linked tag that is no digest", {Way::linked, "\"lfs-object-7\"", 0}, false, true},
        {"linked tag that is no digest and a size that is not the file's",
         {Way::linked, "\"lfs-object-7\"", 1},
         false,
         false},
    };
    const QString model = WhisperEngine::modelFolder() + "/model.safetensors";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A file kept by an earlier case would otherwise satisfy the next one without a download.
        WhisperEngine::deleteFiles();
        FakeHub labelled;
        labelled.serveTinyModel(source.file("model"), source.file("tokenizer.json"));
        labelled.label("model.safetensors", c.label);
        if (c.lies)
            labelled.lieAboutDigestOf("model.safetensors");
        download();
        EXPECT_EQ(WhisperEngine::isDownloaded(), c.kept);
        EXPECT_EQ(QFile::exists(model), c.kept);
        if (c.kept) {
            EXPECT_FALSE(error) << qPrintable(WhisperEngine::localizedDescription(error));
            EXPECT_EQ(TestSupport::readFile(model),
                      TestSupport::readFile(source.file("model/model.safetensors")));
            continue;
        }
        EXPECT_TRUE(error) << "refused with a reason";
        // The row with a size offset of 1 is refused for its size, so it is not held to the
        // message about a damaged file, nor to the removal of the partial file. The rows with
        // offset 0 fail on the digest and are held to both.
        if (error && c.label.sizeOffset == 0) {
            EXPECT_TRUE(WhisperEngine::localizedDescription(error).startsWith(
                QStringLiteral("Pobrany plik model.safetensors jest uszkodzony")))
                << qPrintable(WhisperEngine::localizedDescription(error));
            EXPECT_FALSE(QFile::exists(model + ".part")) << "the refused bytes are gone";
        }
    }
}

// Where the tokenizer's own repository does not serve it (403 or 404) the
// checkpoint's copy is taken; a failing hub (500) is a failure, not absence.
TEST_F(WhisperDownloadTest, TheTokenizersSecondSourceIsTakenOnlyWhenTheFirstDoesNotServeIt)
{
    struct Case
    {
        int status;
        bool fallsBack;
    };
    for (const Case c : {Case{403, true}, Case{404, true}, Case{500, false}}) {
        SCOPED_TRACE(c.status);
        WhisperEngine::deleteFiles();
        FakeHub refusing;
        refusing.serveTinyModel(source.file("model"), source.file("tokenizer.json"));
        // The refusal is bound to the first repository, so the copy in the checkpoint's own
        // repository can still be fetched.
        refusing.answerDownloadsOf("tokenizer.json", c.status, true, "openai/whisper-large-v3");
        download();
        bool askedSecond = false;
        for (const FakeHub::Request &request : refusing.requests())
            askedSecond =
                askedSecond ||
                request.path == "/openai/whisper-large-v3-turbo/resolve/main/tokenizer.json";
        // The hub's log is checked as well as the result: after a 500 the second source must not
        // even be asked.
        EXPECT_EQ(askedSecond, c.fallsBack);
        EXPECT_EQ(WhisperEngine::isDownloaded(), c.fallsBack);
        if (c.fallsBack) {
            EXPECT_FALSE(error) << qPrintable(WhisperEngine::localizedDescription(error));
            EXPECT_EQ(TestSupport::readFile(WhisperEngine::tokenizerFile()),
                      TestSupport::readFile(source.file("tokenizer.json")));
        } else {
            EXPECT_TRUE(error);
            if (error) {
                // The hub's status reaches the user's message, which shows that the first answer
                // was reported and not a later failure.
                EXPECT_EQ(WhisperEngine::localizedDescription(error),
                          QStringLiteral("Serwer modeli odpowiedział błędem 500."));
            }
        }
    }
}

// A download cancelled midway keeps its partial file, and the next one goes
// on from it as the hub allows: the rest by a Range, the whole file again
// from a hub that ignores Range, and from nothing when the file changed.
TEST_F(WhisperDownloadTest, ACancelledDownloadResumesFromItsPartialFileAndEndsVerified)
{
    const QByteArray original = TestSupport::readFile(source.file("model/model.safetensors"));
    TestSupport::ScratchDir changedSource;
    TinyWhisper::Dimensions changedDimensions;
    changedDimensions.seed = 8;
    TinyWhisper::writeWeights(changedSource.path(), changedDimensions);
    const QByteArray changed = TestSupport::readFile(changedSource.file("model.safetensors"));
    // Another seed has to give other bytes, or the case of the changed file would pass without
    // proving anything.
    ASSERT_NE(changed, original);

    enum class Hub { servesTheRest, ignoresRange, fileChanged };
    struct Case
    {
        const char *name;
        Hub hub;
    };
    const Case cases[] = {{"the hub serves the rest", Hub::servesTheRest},
                          {"the hub ignores Range", Hub::ignoresRange},
                          {"the file changed on the hub", Hub::fileChanged}};
    const QString model = WhisperEngine::modelFolder() + "/model.safetensors";
    const QString part = model + ".part";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WhisperEngine::deleteFiles();
        FakeHub slow;
        slow.serveTinyModel(source.file("model"), source.file("tokenizer.json"));
        // Slowed down so that the cancel strikes while the file is still arriving.
        slow.throttle(std::chrono::milliseconds(20));
        WhisperEngine engine;
        LocalModelStore store(engine);
        std::vector<LocalModelStore::Status> seen;
        QObject::connect(&store, &LocalModelStore::statusChanged,
                         [&] { seen.push_back(store.status()); });
        bool ended = false;
        [](LocalModelStore &s, bool &done) -> QCoro::Task<void> {
            co_await s.download();
            done = true;
        }(store, ended);
        // A file that does not exist yet has size 0, so this also waits for the part to appear. A
        // new QFileInfo is made at each look because one object caches the size it has read.
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return QFileInfo(part).size() >= original.size() / 3; }, 60000));
        store.cancelDownload();
        // One second is far below the other bounds: the cancel has to break off the request, not
        // wait for the slow transfer to run out.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return ended; }, 1000))
            << "the running request ends at once";
        const qint64 kept = QFileInfo(part).size();
        ASSERT_GT(kept, 0);
        ASSERT_LT(kept, original.size());
        // The condition is never true, so the full 200 ms pass and a late write would show in the
        // size.
        TestSupport::waitUntil([] { return false; }, 200);
        EXPECT_EQ(QFileInfo(part).size(), kept) << "nothing arrives after the cancel";
        EXPECT_EQ(store.status().kind, LocalModelStore::Status::Kind::missing);
        EXPECT_GT(store.status().fraction, 0.0);
        EXPECT_LT(store.status().fraction, 1.0);
        for (const LocalModelStore::Status &status : seen)
            EXPECT_NE(status.kind, LocalModelStore::Status::Kind::failed)
                << "a cancel is no failure";
        // Looking again must give the share from the partial file, not lose it with the cancelled
        // run.
        store.refresh();
        EXPECT_GT(store.status().fraction, 0.0) << "the page shows the share kept on disk";

        // The hub changes its behaviour only now, between the two downloads, so the engine has to
        // notice it from the answers.
        if (c.hub == Hub::ignoresRange)
            slow.ignoreRangesOf("model.safetensors");
        if (c.hub == Hub::fileChanged)
            slow.replace("model.safetensors", changed);
        slow.throttle(std::chrono::milliseconds(0));
        // The log still holds the cancelled run's requests; those from this index on belong to the
        // second download.
        const std::size_t before = slow.requests().size();
        QCoro::waitFor(store.download());
        ASSERT_EQ(store.status(), LocalModelStore::Status::ready())
            << qPrintable(store.status().message);
        EXPECT_TRUE(WhisperEngine::isDownloaded());
        EXPECT_FALSE(QFile::exists(part));
        EXPECT_EQ(TestSupport::readFile(model), c.hub == Hub::fileChanged ? changed : original);
        std::vector<std::string> ranges;
        const std::vector<FakeHub::Request> requests = slow.requests();
        for (std::size_t i = before; i < requests.size(); ++i)
            if (requests[i].method == "GET" && requests[i].path.ends_with("/model.safetensors"))
                ranges.push_back(requests[i].range);
        // One answer finishes it: a whole file sent for a Range is taken as
        // the file, never appended to the part and then fetched again.
        ASSERT_EQ(ranges.size(), 1u);
        // With 1000 bytes kept the request reads "bytes=1000-". A hub that ignores Range is asked
        // the same way, since that shows only in its answer. For a changed file the old bytes are
        // worthless, so the whole file is asked for.
        EXPECT_EQ(ranges.front(), c.hub == Hub::fileChanged
                                      ? std::string()
                                      : "bytes=" + std::to_string(kept) + "-");
    }
}
