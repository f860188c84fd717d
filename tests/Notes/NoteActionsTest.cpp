#include "Data/HistoryFakes.h"
#include "Enhancement/FakeChatService.h"
#include "Notes/NotesFixture.h"

#include "Audio/AudioDecoder.h"
#include "Data/HistoryActions.h"
#include "Dictation/DictationError.h"
#include "Enhancement/Enhancer.h"
#include "Networking/HTTP.h"
#include "Notes/NoteActions.h"
#include "Support/StoredMessage.h"
#include "support/Await.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace std::chrono_literals;

namespace {

AIMode mode(const char *name, AIModeKind kind = AIModeKind::rewrite)
{
    AIMode m;
    m.id = QUuid::createUuid();
    m.name = QString::fromUtf8(name);
    m.prompt = QStringLiteral("Przepisz tekst.");
    m.kind = kind;
    m.deadlineSeconds = 1;
    return m;
}

QJsonArray messagesOf(const FakeChatService::Recorded &request)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body))
        .object()
        .value("messages")
        .toArray();
}

// Note actions over a store file, the utility enhancer talking to a chat
// service on 127.0.0.1, and a router and recordings the test controls.
class NoteActionsTest : public NotesTest
{
protected:
    NoteActionsTest()
    {
        QDir().mkpath(notesFolder());
        service.replyChat("Tytuł: „Zakupy na weekend”.");
        enhancer = std::make_unique<Enhancer>(
            OpenRouterClient(service.baseURL()),
            [this](Enhancer::Duration) -> QCoro::Task<KeyLookup<AIRoute>> {
                co_return KeyLookup<AIRoute>::of(
                    AIRoute{service.baseURL(), QStringLiteral("sk-test"), QStringLiteral("m")});
            },
            Enhancer::ReasoningProvider(), &session, 15s, 8192);
        actions = std::make_unique<NoteActions>(NoteActions::Services{
            *database, router, *enhancer, [] { return QStringList{QStringLiteral("Velmora")}; },
            [](const QString &text, const std::optional<QString> &) { return text.trimmed(); },
            [] { return STTEngine::local; }, [] { return std::optional<QString>("pl"); },
            [this] { return aiEnabled; }, [this] { ++changes; },
            [](QString path) { return AudioDecoder::decode16kMono(std::move(path)); },
            [this](const QString &name) { return QDir(notesFolder()).filePath(name); },
            [this](QString name) {
                return HistoryActions::removeRecordings({name}, notesFolder());
            }});
    }

    // A title request a retry started in the background ends before the
    // actions and the store go.
    ~NoteActionsTest() override
    {
        TestSupport::waitUntil([] { return false; }, 300);
    }

    QString notesFolder() const { return scratch.file(QStringLiteral("Notes")); }

    // A real WAV of a tone in the notes folder.
    QString writeWav(const QString &name)
    {
        std::vector<float> samples(16000);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(0.3 * std::sin(double(i) * 0.1));
        TestSupport::writeFile(QDir(notesFolder()).filePath(name),
                               AudioDecoder::wavData16k(samples));
        return QDir(notesFolder()).filePath(name);
    }

    FakeChatService service;
    HttpSession session{HTTP::llmSession()};
    std::unique_ptr<Enhancer> enhancer;
    std::shared_ptr<FakeRouter> router = std::make_shared<FakeRouter>();
    std::unique_ptr<NoteActions> actions;
    bool aiEnabled = true;
    int changes = 0;
};

TEST_F(NoteActionsTest, OnlyNotesOfMoreThanFourWordsGetAnAITitle)
{
    create(note(1, QStringLiteral("  kupić mleko chleb masło  ")));
    create(note(2, QStringLiteral("kupić mleko chleb masło jajka na weekend")));
    TestAwait::run(actions->ensureTitle(fixedID(1)));
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(stored(1)->title, QString());

    TestAwait::run(actions->ensureTitle(fixedID(2)));
    ASSERT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(stored(2)->title, QStringLiteral("Zakupy na weekend"));
    EXPECT_EQ(changes, 1);
    const QJsonArray messages = messagesOf(service.requests()[0]);
    const QString prompt = messages[0].toObject().value("content").toString();
    EXPECT_EQ(prompt, NoteActions::titlePrompt());
    EXPECT_EQ(prompt.toUtf8().size(), 278);
    EXPECT_EQ(messages[1].toObject().value("content").toString(),
              QStringLiteral("kupić mleko chleb masło jajka na weekend"));
}

TEST_F(NoteActionsTest, NoTitleIsAskedForWithAIOffATitledNoteOrAMissingOne)
{
    create(note(1, QStringLiteral("pięć słów w tej notatce tutaj")));
    create(note(2, QStringLiteral("pięć słów w tej notatce tutaj"), QStringLiteral("Mój")));
    aiEnabled = false;
    TestAwait::run(actions->ensureTitle(fixedID(1)));
    aiEnabled = true;
    TestAwait::run(actions->ensureTitle(fixedID(2)));
    TestAwait::run(actions->ensureTitle(fixedID(3)));
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(stored(1)->title, QString());
    EXPECT_EQ(changes, 0);
}

TEST_F(NoteActionsTest, TwoQuickTitleRequestsForOneNoteSendOne)
{
    create(note(1, QStringLiteral("kupić mleko chleb masło jajka na weekend")));
    service.setHandler([this](size_t, const httplib::Request &, httplib::Response &response) {
        service.holdUntilReleased(5s);
        response.set_content(FakeChatService::chatBody("Zakupy", "stop"), "application/json");
    });
    auto first = actions->ensureTitle(fixedID(1));
    auto second = actions->ensureTitle(fixedID(1));
    TestAwait::run(std::move(second));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return service.requestCount() == 1; }));
    service.release();
    TestAwait::run(std::move(first));
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(stored(1)->title, QStringLiteral("Zakupy"));
    // Once it ended, a later request for the note may run again.
    TestAwait::run(actions->ensureTitle(fixedID(1)));
    EXPECT_EQ(service.requestCount(), 1u) << "titled now, so nothing is sent";
}

TEST_F(NoteActionsTest, ATitleTypedDuringTheRequestWins)
{
    create(note(1, QStringLiteral("kupić mleko chleb masło jajka na weekend")));
    service.setHandler([this](size_t, const httplib::Request &, httplib::Response &response) {
        service.holdUntilReleased(5s);
        response.set_content(FakeChatService::chatBody("Zakupy", "stop"), "application/json");
    });
    auto titling = actions->ensureTitle(fixedID(1));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return service.requestCount() == 1; }));
    TestAwait::run(database->modifyNote(
        fixedID(1), [](NoteRecord &r) { r.title = QStringLiteral("Wpisany"); }));
    service.release();
    TestAwait::run(std::move(titling));
    EXPECT_EQ(stored(1)->title, QStringLiteral("Wpisany"));
}

TEST_F(NoteActionsTest, AnAnswerOfOnlyQuotesLeavesTheNoteUntitled)
{
    create(note(1, QStringLiteral("kupić mleko chleb masło jajka na weekend")));
    service.replyChat("„”");
    TestAwait::run(actions->ensureTitle(fixedID(1)));
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(stored(1)->title, QString());
    EXPECT_EQ(changes, 0);
}

TEST_F(NoteActionsTest, TwoRewritesThenARestoreGiveTheFirstTextBack)
{
    const QString first = QStringLiteral("  pierwszy tekst notatki do przepisania  ");
    create(note(1, first));
    service.replyChat("Tekst po pierwszym trybie.");
    EXPECT_EQ(TestAwait::run(actions->applyAI(fixedID(1), mode("Formalny"))), std::nullopt);
    // The trimmed body is sent.
    EXPECT_EQ(messagesOf(service.requests()[0])[1].toObject().value("content").toString(),
              first.trimmed());
    service.replyChat("Tekst po drugim trybie.");
    EXPECT_EQ(TestAwait::run(actions->applyAI(fixedID(1), mode("Krótko"))), std::nullopt);
    NoteRecord rewritten = *stored(1);
    EXPECT_EQ(rewritten.body, QStringLiteral("Tekst po drugim trybie."));
    EXPECT_EQ(rewritten.originalBody, first);
    EXPECT_EQ(rewritten.aiMode, QStringLiteral("Krótko"));

    TestAwait::run(actions->restoreOriginal(fixedID(1)));
    const NoteRecord restored = *stored(1);
    EXPECT_EQ(restored.body, first);
    EXPECT_EQ(restored.originalBody, std::nullopt);
    EXPECT_EQ(restored.aiMode, std::nullopt);
    EXPECT_EQ(changes, 3);

    // A restore of a note never rewritten changes nothing but still reports.
    TestAwait::run(actions->restoreOriginal(fixedID(1)));
    NoteRecord again = *stored(1);
    again.updatedAt = restored.updatedAt;
    EXPECT_EQ(again, restored);
    EXPECT_EQ(changes, 4);
}

TEST_F(NoteActionsTest, AnEditDuringARewriteIsNotOverwritten)
{
    create(note(1, QStringLiteral("tekst przed edycją użytkownika")));
    service.setHandler([this](size_t, const httplib::Request &, httplib::Response &response) {
        service.holdUntilReleased(5s);
        response.set_content(FakeChatService::chatBody("Wersja AI.", "stop"), "application/json");
    });
    auto rewriting = actions->applyAI(fixedID(1), mode("Formalny"));
    ASSERT_TRUE(TestSupport::waitUntil([this] { return service.requestCount() == 1; }));
    TestAwait::run(database->modifyNote(
        fixedID(1), [](NoteRecord &r) { r.body = QStringLiteral("tekst zmieniony w trakcie"); }));
    service.release();
    EXPECT_EQ(TestAwait::run(std::move(rewriting)),
              QStringLiteral("Notatka zmieniła się w trakcie, więc AI jej nie nadpisało. "
                             "Spróbuj jeszcze raz."));
    EXPECT_EQ(stored(1)->body, QStringLiteral("tekst zmieniony w trakcie"));
    EXPECT_EQ(stored(1)->originalBody, std::nullopt);
    EXPECT_EQ(changes, 0);
}

TEST_F(NoteActionsTest, RewriteRefusalsComeBackAsMessages)
{
    create(note(1, QStringLiteral("trzy krótkie słowa")));
    create(note(2, QStringLiteral("  \n ")));
    const QString tooShort = EnhancementSkip::tooShort().errorDescription();
    EXPECT_EQ(TestAwait::run(actions->applyAI(fixedID(1), mode("Czysto", AIModeKind::cleanup))),
              tooShort);
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(stored(1)->body, QStringLiteral("trzy krótkie słowa"));
    // A rewrite runs on three words.
    service.replyChat("Trzy słowa inaczej.");
    EXPECT_EQ(TestAwait::run(actions->applyAI(fixedID(1), mode("Inaczej"))), std::nullopt);
    EXPECT_EQ(TestAwait::run(actions->applyAI(fixedID(2), mode("Inaczej"))),
              QStringLiteral("Ta notatka nie ma tekstu do przetworzenia."));
    EXPECT_EQ(TestAwait::run(actions->applyAI(fixedID(3), mode("Inaczej"))),
              QStringLiteral("Nie znaleziono wpisu w historii."));
    service.reply(500, "{}");
    const auto failed = TestAwait::run(actions->applyAI(fixedID(1), mode("Inaczej")));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->isEmpty());
    EXPECT_EQ(stored(1)->body, QStringLiteral("Trzy słowa inaczej."));
}

TEST_F(NoteActionsTest, LeavingDropsOnlyAnEmptyNoteWithoutRecording)
{
    create(note(1, QString()));
    NoteRecord titled = note(2, QString(), QStringLiteral("Tylko tytuł"));
    create(titled);
    NoteRecord voice = note(3, QString());
    voice.audioFileName = QStringLiteral("V.wav");
    create(voice);
    create(note(4, QString()));

    TestAwait::run(actions->leave(fixedID(1), true, false));
    TestAwait::run(actions->leave(fixedID(2), false, false));
    TestAwait::run(actions->leave(fixedID(3), false, false));
    TestAwait::run(actions->leave(fixedID(4), false, true));
    EXPECT_EQ(stored(1), std::nullopt);
    EXPECT_TRUE(stored(2));
    EXPECT_TRUE(stored(3));
    EXPECT_TRUE(stored(4)) << "kept while a take into it runs";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM tombstones"), 0);
    EXPECT_EQ(service.requestCount(), 0u);

    // An edited note that stays is titled when it has enough words.
    create(note(5, QStringLiteral("pięć słów w tej notatce tutaj")));
    TestAwait::run(actions->leave(fixedID(5), true, false));
    EXPECT_EQ(stored(5)->title, QStringLiteral("Zakupy na weekend"));
}

TEST_F(NoteActionsTest, DeletingAVoiceNoteRemovesRowIndexEntriesAndRecording)
{
    NoteRecord voice = note(1, QStringLiteral("notatka głosowa"));
    voice.audioFileName = QStringLiteral("VOICE.wav");
    create(voice);
    const QString wav = writeWav(QStringLiteral("VOICE.wav"));
    create(note(2, QStringLiteral("wpisana")));
    const QString bystander = writeWav(QStringLiteral("OTHER.wav"));
    index->take();

    EXPECT_EQ(TestAwait::run(actions->deleteNote(fixedID(1))), std::nullopt);
    EXPECT_EQ(stored(1), std::nullopt);
    EXPECT_FALSE(QFile::exists(wav));
    const auto calls = index->take();
    ASSERT_EQ(calls.size(), 1);
    ASSERT_TRUE(std::holds_alternative<RecordingIndex::RemoveNote>(calls[0]));
    EXPECT_EQ(std::get<RecordingIndex::RemoveNote>(calls[0]).id, fixedID(1));

    EXPECT_EQ(TestAwait::run(actions->deleteNote(fixedID(2))), std::nullopt);
    EXPECT_TRUE(QFile::exists(bystander));
    EXPECT_EQ(changes, 2);
}

TEST_F(NoteActionsTest, AStoredNameOutsideTheFolderIsNeverRemoved)
{
    const QString outside = scratch.file(QStringLiteral("outside.wav"));
    TestSupport::writeFile(outside, "x");
    NoteRecord voice = note(1, QStringLiteral("notatka"));
    voice.audioFileName = QStringLiteral("../outside.wav");
    create(voice);
    EXPECT_EQ(TestAwait::run(actions->deleteNote(fixedID(1))), std::nullopt);
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(NoteActionsTest, AFailedDeletionKeepsTheRecordingAndSaysSo)
{
    NoteRecord voice = note(1, QStringLiteral("notatka głosowa"));
    voice.audioFileName = QStringLiteral("VOICE.wav");
    create(voice);
    const QString wav = writeWav(QStringLiteral("VOICE.wav"));
    peek()->execute("CREATE TRIGGER refuse BEFORE DELETE ON notes BEGIN SELECT RAISE(ABORT, 'no'); "
                    "END");
    EXPECT_EQ(TestAwait::run(actions->deleteNote(fixedID(1))),
              QStringLiteral("Nie udało się odczytać ani zapisać danych."));
    EXPECT_TRUE(stored(1));
    EXPECT_TRUE(QFile::exists(wav));
    EXPECT_EQ(changes, 0);
}

TEST_F(NoteActionsTest, RetryAppendsTheNewTextAndClearsTheError)
{
    for (const QString &body : {QString(), QStringLiteral("  stary tekst  ")}) {
        NoteRecord failed = note(1, body);
        failed.audioFileName = QStringLiteral("FAILED.wav");
        failed.transcriptError = QStringLiteral("Nic nie usłyszałem.");
        TestAwait::run(database->deleteNote(fixedID(1)));
        create(failed);
        writeWav(QStringLiteral("FAILED.wav"));
        router->calls.clear();
        // The fake hands its result over by moving it.
        router->result.text = QStringLiteral("nowy tekst z nagrania");
        router->result.modelName = QStringLiteral("whisper");

        EXPECT_EQ(TestAwait::run(actions->retryTranscription(fixedID(1))), std::nullopt);
        const NoteRecord repaired = *stored(1);
        EXPECT_EQ(repaired.body, body.isEmpty()
                                     ? QStringLiteral("nowy tekst z nagrania")
                                     : QStringLiteral("stary tekst\n\nnowy tekst z nagrania"));
        EXPECT_EQ(repaired.transcriptError, std::nullopt);
        EXPECT_EQ(repaired.transcriptModel, QStringLiteral("whisper"));
        ASSERT_EQ(router->calls.size(), 1);
        EXPECT_EQ(router->calls[0].audio.id, fixedID(1));
        EXPECT_NEAR(router->calls[0].audio.duration, 1.0, 0.01);
        EXPECT_EQ(router->calls[0].language, QStringLiteral("pl"));
        EXPECT_EQ(router->calls[0].vocabulary, QStringList{QStringLiteral("Velmora")});
    }
    // The new text has five words: a title follows.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return stored(1)->title == "Zakupy na weekend"; }));
}

TEST_F(NoteActionsTest, EveryRetryFailureIsStoredAndReturned)
{
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        QString message;
    };
    const QString empty = DictationError::of(DictationError::Kind::emptyResult).message();
    const Case cases[] = {
        {"missing file", [] {}, QString()},
        {"router fails",
         [this] {
             writeWav(QStringLiteral("FAILED.wav"));
             router->fail = [] { throw DictationError::of(DictationError::Kind::emptyResult); };
         },
         empty},
        {"empty text",
         [this] {
             writeWav(QStringLiteral("FAILED.wav"));
             router->fail = nullptr;
             router->result.text = QStringLiteral("   ");
         },
         empty},
    };
    for (const Case &c : cases) {
        QFile::remove(QDir(notesFolder()).filePath(QStringLiteral("FAILED.wav")));
        TestAwait::run(database->deleteNote(fixedID(1)));
        NoteRecord failed = note(1, QStringLiteral("zostaje"));
        failed.audioFileName = QStringLiteral("FAILED.wav");
        failed.transcriptError = QStringLiteral("stary błąd");
        create(failed);
        c.arrange();
        const int before = changes;
        const std::optional<QString> message =
            TestAwait::run(actions->retryTranscription(fixedID(1)));
        ASSERT_TRUE(message) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(*message, c.message) << c.what;
        }
        EXPECT_FALSE(message->isEmpty()) << c.what;
        // Kept as the catalogue's text when it has one, shown in the words given.
        ASSERT_TRUE(stored(1)->transcriptError) << c.what;
        EXPECT_EQ(StoredMessage::text(*stored(1)->transcriptError), *message) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(StoredMessage::isEncoded(*stored(1)->transcriptError)) << c.what;
        }
        EXPECT_EQ(stored(1)->body, QStringLiteral("zostaje")) << c.what;
        EXPECT_EQ(changes, before + 1) << c.what;
    }
}

TEST_F(NoteActionsTest, RetryWithoutARecordingChangesNothing)
{
    NoteRecord typed = note(1, QStringLiteral("wpisana"));
    typed.transcriptError = QStringLiteral("błąd");
    create(typed);
    NoteRecord escaping = note(2, QString());
    escaping.audioFileName = QStringLiteral("../Velmora.store");
    create(escaping);
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(TestAwait::run(actions->retryTranscription(fixedID(n))),
                  QStringLiteral("Nie znaleziono wpisu w historii."));
    }
    EXPECT_EQ(stored(1)->transcriptError, QStringLiteral("błąd"));
    EXPECT_TRUE(router->calls.isEmpty());
    EXPECT_EQ(changes, 0);
}

} // namespace
