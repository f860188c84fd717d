/*
 * Runs a real FileTranscriptionQueue against an in-memory database and a scripted router, then
 * checks the item list, the stored entries or notes and the directory of recording copies. Fixture
 * wires these together and sends the copies to a scratch directory. A test that scripts the router
 * does so before adding files, because each router call takes one step. Processing is
 * asynchronous, so results are read only after waitSettled() or waitUntil(). Settings and script
 * stay reachable through the fixture, which lets a test change them between two adds.
 */
#include "Transcription/FileTranscriptionQueue.h"

#include "App/Base/AppTranslations.h"
#include "App/Settings/AppSettings.h"
#include "Audio/AudioDecoder.h"
#include "Data/Database.h"
#include "Data/NoteRecord.h"
#include "Data/Store.h"
#include "Dictation/DictationError.h"
#include "Support/Cancellation.h"
#include "Support/Settings/UserDefaults.h"
#include "Support/StoredMessage.h"
#include "UI/Main/Files/FileTranscriptionWiring.h"
#include "support/ListeningPeer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QUrl>

#include "support/Await.h"

#include <gtest/gtest.h>

#include <deque>

using namespace std::chrono_literals;
using Kind = FileTranscriptionQueue::Status::Kind;

namespace {

// A router that answers from a script, one entry per call.
class ScriptedRouter : public TranscriptionRouting
{
public:
    // A step with an error never gives its text, and either outcome comes only after the delay.
    struct Step
    {
        // Implicit and with defaults, so a script can be written as nested braces: {{QString(),
        // STTError::timeout()}} is a single step that fails.
        Step(QString text = {}, std::optional<STTError> error = {},
             std::chrono::milliseconds delay = {})
            : text(std::move(text))
            , error(std::move(error))
            , delay(delay)
        {}
        QString text;
        std::optional<STTError> error;
        std::chrono::milliseconds delay{0};
    };

    QCoro::Task<TranscriptionResult> transcribe(CapturedAudio audio, STTEngine engine,
                                                std::optional<QString> language, QStringList,
                                                std::stop_token cancel) override
    {
        // Noted before any wait or throw, so calls that later fail or are cancelled count as well.
        seen.push_back(audio.id);
        engines.push_back(engine);
        languages.push_back(language);
        // Looked up during the call, because this shows that the recording copy was there before
        // the router was asked. A check after the run could not tell the order.
        copyExisted.push_back(QFileInfo::exists(audio.fileURL));
        // An exhausted script answers "tekst", so tests that don't care about the wording need no
        // script. The step is removed before the wait, which keeps it from being handed out twice.
        Step step = script.empty() ? Step{QStringLiteral("tekst")} : script.front();
        if (!script.empty()) {
            script.pop_front();
        }
        // Stays at 1 only while a step is waiting. A test that polls for it needs a step with a
        // delay, since otherwise it rises and falls without a suspension in between.
        ++running;
        if (step.delay.count() > 0) {
            auto sleep = QCoro::sleepFor(step.delay);
            co_await sleep;
        }
        --running;
        // The stop is looked at after the sleep, which takes no notice of it, and before the
        // scripted error, so a cancelled call ends as cancelled even if its step was set to fail.
        throwIfStopped(cancel);
        if (step.error) {
            throw DictationError::stt(*step.error);
        }
        // The model name and the 42 are fixed, and tests expect to find exactly these in the
        // stored entry.
        co_return TranscriptionResult{step.text, QStringLiteral("scribe_v2"), 42, false, {}, false};
    }

    std::deque<Step> script;
    std::vector<QUuid> seen;
    std::vector<STTEngine> engines;
    std::vector<std::optional<QString>> languages;
    std::vector<bool> copyExisted;
    int running = 0;
};

struct Fixture
{
    // Builds the queue for notes or for the history. Both variants share the same router, database
    // and saves counter; only the notes variant fills created.
    explicit Fixture(bool notes = false)
        : defaults(std::make_shared<UserDefaults>(
              QStringLiteral("queue-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128))))
        , settings(defaults)
        , router(std::make_shared<ScriptedRouter>())
        , database(std::make_shared<Database>(Store::makeInMemoryContainer()))
    {
        QDir().mkpath(copies());
        // Collapses whitespace: "  pierwszy   plik " becomes "pierwszy plik", and a text of spaces
        // alone becomes empty, which the empty-transcript test relies on.
        const auto clean = [](const QString &text, const std::optional<QString> &) {
            return text.simplified();
        };
        const auto vocabulary = [] { return QStringList{QStringLiteral("Velmora")}; };
        auto services =
            notes ? FileTranscriptionWiring::notes(
                        settings, router, vocabulary, clean, database, [this] { ++saves; },
                        [this](QUuid id) { created.push_back(id); })
                  : FileTranscriptionWiring::history(
                        settings, router, vocabulary, clean, database, [this] { ++saves; }, true);
        // Has to be set before services is moved into the queue, and must build the same path as
        // copyOf(), where the tests look for the files.
        services.recordingURL = [this](QUuid id) {
            return copies() + QLatin1Char('/') + id.toString(QUuid::WithoutBraces) + ".wav";
        };
        queue = std::make_unique<FileTranscriptionQueue>(std::move(services));
    }

    QString copies() const { return scratch.file(QStringLiteral("copies")); }
    QString copyOf(const QUuid &id) const
    {
        return copies() + QLatin1Char('/') + id.toString(QUuid::WithoutBraces) + ".wav";
    }
    // Writes a constant signal at 16000 samples per second: the default of 1.0 gives 16000
    // samples, and 10.0 gives 160000. Tests compare the stored duration with this length.
    QString audioFile(const QString &name, double seconds = 1.0) const
    {
        const std::vector<float> samples(static_cast<std::size_t>(seconds * 16000), 0.2f);
        const QString path = scratch.file(name);
        TestSupport::writeFile(path, AudioDecoder::wavData16k(samples));
        return path;
    }
    // Given a .wav name, such a file is accepted by add() and fails only later, when it is
    // decoded.
    QString brokenFile(const QString &name) const
    {
        const QString path = scratch.file(name);
        TestSupport::writeFile(path, QByteArray("this is no audio at all"));
        return path;
    }
    bool settled() const
    {
        // Finding no waiting item is not enough, since the last one may still be in progress;
        // hence the second condition. An empty, idle queue counts as settled.
        return std::none_of(queue->items().begin(), queue->items().end(),
                            [](const auto &item) { return item.status.kind == Kind::waiting; }) &&
               !queue->isProcessing();
    }
    bool waitSettled()
    {
        // Gives false after 20 seconds instead of hanging. Tests assert on it, because later
        // checks would otherwise read half-finished items.
        return TestSupport::waitUntil([this] { return settled(); }, 20000);
    }
    // Returns a copy, so an item fetched earlier doesn't follow later status changes and has to be
    // fetched again after waiting.
    FileTranscriptionQueue::Item item(int index) const { return queue->items().at(index); }
    QStringList copyFiles() const { return QDir(copies()).entryList(QDir::Files); }

    TestSupport::ScratchDir scratch;
    // The order of these members matters: settings is constructed from defaults, and queue comes
    // after settings, router and database, so it is destroyed before them.
    std::shared_ptr<UserDefaults> defaults;
    AppSettings settings;
    std::shared_ptr<ScriptedRouter> router;
    std::shared_ptr<Database> database;
    std::unique_ptr<FileTranscriptionQueue> queue;
    int saves = 0;
    std::vector<QUuid> created;
};

using Status = FileTranscriptionQueue::Status;

TEST(FileQueue, acceptsByExtensionOrFirstBytesAndProcessesInOrder)
{
    Fixture f;
    f.router->script = {{QStringLiteral("  pierwszy   plik ")},
                        {QStringLiteral("drugi")},
                        {QStringLiteral("trzeci")}};
    const QString first = f.audioFile(QStringLiteral("a.wav"));
    // Holds WAV data under an extension that says nothing about audio, so only its first bytes can
    // get it accepted.
    const QString sniffed = f.audioFile(QStringLiteral("nagranie.dat"));
    const QString empty = f.scratch.file(QStringLiteral("empty.dat"));
    // With zero bytes there is nothing to recognise, and the extension doesn't help either.
    TestSupport::writeFile(empty, {});
    const QString text = f.scratch.file(QStringLiteral("notatka.txt"));
    TestSupport::writeFile(text, "hello");

    // Refused files sit between accepted ones, so items 0, 1 and 2 are first, sniffed and first
    // again, while the refused names keep their own order.
    f.queue->add({first, empty, sniffed, text, first});
    EXPECT_EQ(f.queue->rejectedNames(),
              (QStringList{QStringLiteral("empty.dat"), QStringLiteral("notatka.txt")}));
    ASSERT_EQ(f.queue->items().size(), 3);
    EXPECT_NE(f.item(0).id, f.item(2).id); // the same file twice: two items
    ASSERT_TRUE(f.waitSettled());

    // Ids reach the router in list order, which also ties each scripted text to its item.
    EXPECT_EQ(f.router->seen, (std::vector{f.item(0).id, f.item(1).id, f.item(2).id}));
    EXPECT_EQ(f.item(0).status, Status::of(Kind::done, QStringLiteral("pierwszy plik")));
    EXPECT_EQ(f.item(2).status, Status::of(Kind::done, QStringLiteral("trzeci")));
    EXPECT_EQ(f.saves, 3);

    const auto stored = TestAwait::run(f.database->record(f.item(0).id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, QStringLiteral("pierwszy plik"));
    EXPECT_EQ(stored->source, DictationSource::file);
    EXPECT_EQ(stored->status, DictationStatus::completed);
    EXPECT_EQ(stored->audioFileName, QFileInfo(f.copyOf(f.item(0).id)).fileName());
    EXPECT_DOUBLE_EQ(stored->audioDuration, 1.0);
    EXPECT_EQ(stored->modelName, QStringLiteral("scribe_v2"));
    EXPECT_EQ(stored->transcriptionMs, 42);
    // Counted on the cleaned text "pierwszy plik", which has two words.
    EXPECT_EQ(stored->wordCount, 2);
    EXPECT_TRUE(QFileInfo::exists(f.copyOf(f.item(0).id)));
    EXPECT_TRUE(std::all_of(f.router->copyExisted.begin(), f.router->copyExisted.end(),
                            [](bool b) { return b; }));

    // Refusing only: items unchanged; a later full acceptance empties the names.
    f.queue->add({text});
    EXPECT_EQ(f.queue->items().size(), 3);
    EXPECT_EQ(f.queue->rejectedNames(), QStringList{QStringLiteral("notatka.txt")});
    f.queue->add({f.audioFile(QStringLiteral("b.wav"))});
    EXPECT_TRUE(f.queue->rejectedNames().isEmpty());
    ASSERT_TRUE(f.waitSettled());
    f.queue->clearFinished();
    EXPECT_TRUE(f.queue->items().isEmpty());
}

TEST(FileQueue, onlyAbsoluteLocalPathsAreOpened)
{
    Fixture f;
    ListeningPeer peer;
    ASSERT_TRUE(peer.isListening());
    // The address ends in .wav, so the extension alone would let it in. The peer counts
    // connections and would reveal an attempt to fetch it.
    const QString web = peer.url(QStringLiteral("/clip.wav")).toString();
    const QString local = f.audioFile(QStringLiteral("local.wav"));
    const QString relative = QStringLiteral("local.wav");
    // Points at a file that does exist, yet is refused: the queue takes plain paths, not URLs,
    // even for local files.
    const QString fileURL = QUrl::fromLocalFile(local).toString();

    f.queue->add({web, local, relative, fileURL});
    // Refused entries are listed by their last path component, and equal names are not merged, so
    // "local.wav" appears twice.
    EXPECT_EQ(f.queue->rejectedNames(),
              (QStringList{QStringLiteral("clip.wav"), QStringLiteral("local.wav"),
                           QStringLiteral("local.wav")}));
    ASSERT_EQ(f.queue->items().size(), 1);
    EXPECT_EQ(f.item(0).url, local);
    ASSERT_TRUE(f.waitSettled());
    // Gives a connection that is still pending in the event loop the chance to be counted before
    // the comparison with zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(peer.connections(), 0);
    EXPECT_EQ(f.router->seen.size(), 1u);
}

TEST(FileQueue, brokenFileFailsAndStoresNothing)
{
    Fixture f;
    f.queue->add(
        {f.brokenFile(QStringLiteral("zepsuty.wav")), f.audioFile(QStringLiteral("ok.wav"))});
    ASSERT_TRUE(f.waitSettled());
    EXPECT_EQ(f.item(0).status.kind, Kind::failed);
    EXPECT_FALSE(f.item(0).status.text.isEmpty());
    EXPECT_EQ(f.item(1).status.kind, Kind::done); // the queue goes on
    EXPECT_EQ(TestAwait::run(f.database->record(f.item(0).id)), std::nullopt);
    // Only ok.wav got this far. The broken file fails before the router is called and leaves no
    // entry, unlike a router error, which is stored as a failed one.
    EXPECT_EQ(f.router->seen.size(), 1u);
    EXPECT_EQ(f.saves, 1);
}

TEST(FileQueue, emptyTranscriptFailsAndIsStoredAsFailedWithItsRecording)
{
    Fixture f;
    // The router call itself succeeds here. Cleaning turns the three spaces into an empty text,
    // and that is what makes the item fail.
    f.router->script = {{QStringLiteral("   ")}};
    f.queue->add({f.audioFile(QStringLiteral("cisza.wav"))});
    ASSERT_TRUE(f.waitSettled());
    EXPECT_EQ(f.item(0).status, Status::of(Kind::failed, QStringLiteral("Nic nie usłyszałem.")));
    const auto stored = TestAwait::run(f.database->record(f.item(0).id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, DictationStatus::failed);
    ASSERT_TRUE(stored->errorMessage);
    // The entry holds an encoded message, not the plain wording, so StoredMessage::text() is
    // needed to read it back.
    EXPECT_TRUE(StoredMessage::isEncoded(*stored->errorMessage));
    EXPECT_EQ(StoredMessage::text(*stored->errorMessage), QStringLiteral("Nic nie usłyszałem."));
    EXPECT_TRUE(QFileInfo::exists(f.copyOf(f.item(0).id)));
}

TEST(FileQueue, retryUpdatesTheStoredEntryAndKeepsItsRecording)
{
    Fixture f;
    // The first step answers the add and the second the retry, so the same item fails once and
    // then succeeds.
    f.router->script = {{QString(), STTError::timeout()}, {QStringLiteral("za drugim razem")}};
    f.queue->add({f.audioFile(QStringLiteral("r.wav"))});
    ASSERT_TRUE(f.waitSettled());
    const QUuid id = f.item(0).id;
    EXPECT_EQ(f.item(0).status, Status::of(Kind::failed, STTError::timeout().message()));
    EXPECT_EQ(TestAwait::run(f.database->record(id))->status, DictationStatus::failed);

    // Only a failed item can be retried.
    f.queue->retry(QUuid::createUuid());
    f.queue->retry(id);
    ASSERT_TRUE(f.waitSettled());
    EXPECT_EQ(f.item(0).id, id);
    EXPECT_EQ(f.item(0).status, Status::of(Kind::done, QStringLiteral("za drugim razem")));
    const auto stored = TestAwait::run(f.database->record(id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, DictationStatus::completed);
    EXPECT_EQ(stored->text, QStringLiteral("za drugim razem"));
    // One entry after two attempts: the retry wrote over the failed one under the same id instead
    // of adding another.
    EXPECT_EQ(TestAwait::run(f.database->count()), 1);
    f.queue->retry(id); // done: nothing happens
    EXPECT_EQ(f.item(0).status.kind, Kind::done);

    // A third attempt that fails without storing must not take the
    // recording away from the stored entry.
    f.settings.setSaveHistory(false);
    f.router->script = {{QString(), STTError::network(QStringLiteral("x"))}};
    // A new item with its own id. Its failure leaves no entry, because history is now off, so its
    // copy is deleted, while the copy of the first item, whose entry is still stored, stays.
    f.queue->add({f.audioFile(QStringLiteral("s.wav"))});
    ASSERT_TRUE(f.waitSettled());
    EXPECT_TRUE(QFileInfo::exists(f.copyOf(id)));
    EXPECT_FALSE(QFileInfo::exists(f.copyOf(f.item(1).id)));
}

TEST(FileQueue, withoutHistoryNothingIsStoredAndCopiesGo)
{
    Fixture f;
    // Turning history off changes only what is kept: the item still ends as done, but there is no
    // entry, no save callback and no copy left on disk.
    f.settings.setSaveHistory(false);
    f.queue->add({f.audioFile(QStringLiteral("a.wav"))});
    ASSERT_TRUE(f.waitSettled());
    EXPECT_EQ(f.item(0).status.kind, Kind::done);
    EXPECT_EQ(TestAwait::run(f.database->count()), 0);
    EXPECT_TRUE(f.copyFiles().isEmpty());
    EXPECT_EQ(f.saves, 0);
}

TEST(FileQueue, cancelRemovesTheRunningItemAndLeavesNothing)
{
    Fixture f;
    // The 2000 ms keep the first item inside the router call long enough to be cancelled there.
    // Its text must not turn up anywhere.
    f.router->script = {{QStringLiteral("nigdy"), std::nullopt, 2000ms}, {QStringLiteral("drugi")}};
    f.queue->add({f.audioFile(QStringLiteral("a.wav")), f.audioFile(QStringLiteral("b.wav"))});
    // Waiting for the router, not just for processing to begin, makes sure that the cancel lands
    // during transcription and not during decoding.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return f.router->running == 1; }, 10000));
    const QUuid running = f.item(0).id;
    const QUuid waiting = f.item(1).id;
    f.queue->remove(running); // in progress: not removed
    EXPECT_EQ(f.queue->items().size(), 2);
    f.queue->cancel(running);
    // The item leaves the list as soon as cancel() returns, although the router's sleep may still
    // be going on.
    ASSERT_EQ(f.queue->items().size(), 1);
    EXPECT_EQ(f.item(0).id, waiting);
    ASSERT_TRUE(f.waitSettled());
    EXPECT_EQ(f.item(0).status.kind, Kind::done);
    // Checked after the second item is done, so that a late result of the cancelled one would have
    // had time to show up.
    EXPECT_EQ(TestAwait::run(f.database->record(running)), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(f.copyOf(running)));
    // Cancelling a finished item removes it like remove().
    f.queue->cancel(waiting);
    EXPECT_TRUE(f.queue->items().isEmpty());
}

TEST(FileQueue, cancelWhileDecodingStopsTheDecoder)
{
    // The decoder is handed the item's stop: cancelled while it decodes, it
    // ends with CancelledError, and the item goes without a failure.
    Fixture f;
    // The fixture's queue already owns its services, so replacing the decode step takes a second
    // set and a new queue, which is put in place of the first one below.
    auto services = FileTranscriptionWiring::history(
        f.settings, f.router, [] { return QStringList{}; },
        [](const QString &text, const std::optional<QString> &) { return text; }, f.database, [] {},
        true);
    services.recordingURL = [&f](QUuid id) { return f.copyOf(id); };
    bool decoding = false;
    bool cancelled = false;
    services.decode = [&](QString path,
                          std::stop_token stop) -> QCoro::Task<AudioDecoder::Decoded> {
        decoding = true;
        // Holds the decode step until the item is stopped: the stop callback finishes the promise,
        // which resumes the co_await. The real decoder therefore begins with the stop already
        // requested, and the result doesn't depend on how fast a short file decodes. A stop
        // requested before the callback is registered works too, because std::stop_callback then
        // runs it at once.
        QPromise<void> stopped;
        QFuture<void> heard = stopped.future();
        stopped.start();
        const std::stop_callback onStop(stop, [&stopped] { stopped.finish(); });
        co_await heard;
        try {
            auto decoded = AudioDecoder::decode16kMono(path, stop);
            co_return co_await decoded;
        } catch (const CancelledError &) {
            cancelled = true;
            // Passed on so that the queue sees the cancellation itself; swallowing it would leave
            // this coroutine without a result to return.
            throw;
        }
    };
    f.queue = std::make_unique<FileTranscriptionQueue>(std::move(services));
    f.queue->add({f.audioFile(QStringLiteral("a.wav"))});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return decoding; }, 10000));
    const QUuid id = f.item(0).id;
    f.queue->cancel(id);
    // cancel() returns before the decoder has necessarily ended, so the flag is polled instead of
    // being read straight away.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return cancelled; }, 10000));
    EXPECT_TRUE(f.queue->items().isEmpty());
    EXPECT_EQ(f.router->seen.size(), 0u);
    EXPECT_EQ(TestAwait::run(f.database->record(id)), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(f.copyOf(id)));
}

TEST(FileQueue, aCutOggRecordingGivesItsFirstPartOnTheFilePageAndInANote)
{
    // Ten seconds recorded, 60 % of the file's bytes copied: the first part
    // is transcribed and kept, in the history and as a note alike.
    for (const bool notes : {false, true}) {
        SCOPED_TRACE(notes ? "note" : "file page");
        Fixture f(notes);
        f.router->script = {{QStringLiteral("początek nagrania")}};
        const QString whole = f.scratch.file(QStringLiteral("whole.ogg"));
        QProcess ffmpeg;
        // Needs ffmpeg with libvorbis on the path. The page duration is in microseconds, so 100000
        // asks for pages of about 0.1 s, and a cut in the middle of one loses little of the audio
        // before it.
        ffmpeg.start("ffmpeg", {"-loglevel", "error", "-y", "-i", f.audioFile("speech.wav", 10.0),
                                "-c:a", "libvorbis", "-page_duration", "100000", whole});
        ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
        const QByteArray bytes = TestSupport::readFile(whole);
        const QString cut = f.scratch.file(QStringLiteral("cut.ogg"));
        // Cuts by bytes, without regard to page limits, so the file ends abruptly as an
        // interrupted copy would.
        TestSupport::writeFile(cut, bytes.first(bytes.size() * 6 / 10));

        f.queue->add({cut});
        ASSERT_TRUE(f.waitSettled());
        const QUuid id = f.item(0).id;
        EXPECT_EQ(f.item(0).status.kind, Kind::done) << qPrintable(f.item(0).status.text);
        const double kept = AudioDecoder::decode16kMonoBlocking(f.copyOf(id)).duration;
        // 60 % of ten seconds would be about 6 s, but headers take up bytes as well and the
        // encoded size need not follow time evenly, so the limits are wide. They still rule out
        // both an almost empty result and the full length.
        EXPECT_GT(kept, 3.0);
        EXPECT_LT(kept, 7.0);
        if (notes) {
            const auto note = TestAwait::run(f.database->note(id));
            ASSERT_TRUE(note);
            EXPECT_EQ(note->body, QStringLiteral("początek nagrania"));
        } else {
            const auto record = TestAwait::run(f.database->record(id));
            ASSERT_TRUE(record);
            EXPECT_EQ(record->text, QStringLiteral("początek nagrania"));
            // The entry must carry the length of the audio that was kept, not the ten seconds
            // originally recorded.
            EXPECT_NEAR(record->audioDuration, kept, 0.01);
        }
    }
}

TEST(FileQueue, intoNotes)
{
    Fixture f(true);
    // The steps go to n1, to n2 and then to the retry of n2, in that order.
    f.router->script = {{QStringLiteral("treść notatki")},
                        {QString(), STTError::rateLimited()},
                        {QStringLiteral("poprawiona")}};
    f.queue->add({f.audioFile(QStringLiteral("n1.wav")), f.audioFile(QStringLiteral("n2.wav"))});
    ASSERT_TRUE(f.waitSettled());
    const QUuid good = f.item(0).id;
    const QUuid bad = f.item(1).id;

    const auto note = TestAwait::run(f.database->note(good));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->body, QStringLiteral("treść notatki"));
    EXPECT_EQ(note->title, QString());
    EXPECT_EQ(note->transcriptModel, QStringLiteral("scribe_v2"));
    EXPECT_EQ(note->transcriptError, std::nullopt);
    EXPECT_EQ(note->audioFileName, QFileInfo(f.copyOf(good)).fileName());

    const auto failed = TestAwait::run(f.database->note(bad));
    ASSERT_TRUE(failed);
    // A failed transcription still creates a note, with an empty body and the error, and the retry
    // later fills in that same note.
    EXPECT_EQ(failed->body, QString());
    // Stored as the catalogue's text: it reads in English after the switch.
    ASSERT_TRUE(failed->transcriptError);
    EXPECT_EQ(StoredMessage::text(*failed->transcriptError), STTError::rateLimited().message());
    {
        auto english = AppTranslations::catalogue(QStringLiteral("en"));
        ASSERT_NE(english, nullptr);
        // Installed for this one lookup only. The last check compares with the message in the
        // source language, so the translator has to be removed again before it.
        QCoreApplication::installTranslator(english.get());
        const QString shown = StoredMessage::text(*failed->transcriptError);
        QCoreApplication::removeTranslator(english.get());
        EXPECT_EQ(shown, english->translate("STTError", "Przekroczono limit zapytań. Spróbuj "
                                                        "ponownie za chwilę."));
        // Makes sure that the text really changed with the language; an untranslated message would
        // be equal here.
        EXPECT_NE(shown, STTError::rateLimited().message());
    }
    EXPECT_EQ(f.created, std::vector{good}); // no title asked for the failed one

    f.queue->retry(bad);
    ASSERT_TRUE(f.waitSettled());
    const auto retried = TestAwait::run(f.database->note(bad));
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->body, QStringLiteral("poprawiona"));
    EXPECT_EQ(retried->transcriptError, std::nullopt);
    EXPECT_EQ(TestAwait::run(f.database->noteIDs()).size(), 2);
    // The callback for the second note comes with its first successful transcription, not when the
    // failed note is stored, and the first note is not reported again.
    EXPECT_EQ(f.created, (std::vector{good, bad}));
    EXPECT_TRUE(QFileInfo::exists(f.copyOf(bad)));
}

TEST(FileQueue, settingsAreReadPerItem)
{
    Fixture f;
    // The queue was already built by the fixture, so values captured at that time would miss these
    // changes.
    f.settings.setSttEngine(STTEngine::elevenLabs);
    f.settings.setLanguage(QStringLiteral("pl"));
    f.queue->add({f.audioFile(QStringLiteral("a.wav"))});
    ASSERT_TRUE(f.waitSettled());
    EXPECT_EQ(f.router->engines, std::vector{STTEngine::elevenLabs});
    EXPECT_EQ(f.router->languages, std::vector<std::optional<QString>>{QStringLiteral("pl")});
    // The language is not only passed to the router but also kept with the stored entry.
    EXPECT_EQ(TestAwait::run(f.database->record(f.item(0).id))->language, QStringLiteral("pl"));
}

} // namespace
