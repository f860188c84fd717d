/*
 * Runs HistoryActions on the fixture's database, with fakes for the AI, the transcription router
 * and the text output, and lambdas for the word list, change notice, save panel and reveal step. A
 * typical test saves entries, waits for one action to finish, then compares the returned message,
 * the stored row and what the fakes recorded. The actions return an empty optional when there is
 * nothing to report and a message for the user otherwise. The counter `changes` ties the tests
 * together: it shows whether an action announced a change to the history.
 */
#include "DatabaseFixture.h"
#include "HistoryFakes.h"
#include "support/LogCapture.h"

#include "App/Base/AppTranslations.h"
#include "Data/HistoryActions.h"
#include "Dictation/DictationError.h"
#include "Enhancement/EnhancementOutcome.h"
#include "Support/StoredMessage.h"
#include "Transcription/STTError.h"
#include "support/Await.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

namespace {

AIMode polishMode(AIModeKind kind = AIModeKind::cleanup)
{
    AIMode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Formalny");
    mode.prompt = QStringLiteral("Popraw tekst.");
    mode.kind = kind;
    // Reprocessing must not carry this deadline into the job: the rewrite test expects
    // `job.deadline` to be empty although the mode sets two seconds here.
    mode.deadlineSeconds = 2;
    return mode;
}

class HistoryActionsTest : public DatabaseTest
{
protected:
    HistoryActionsTest()
    {
        // Tests write takes and plain files straight into this folder, so it is created before any
        // of them runs.
        QDir().mkpath(recordings());
        // The services work on the fixture's own fakes, so a test can change `outcome`, `fail` or
        // `chosenPath` after construction and the next action sees it.
        actions = std::make_unique<HistoryActions>(HistoryActions::Services{
            *database, output, router, enhancer,
            [] { return QStringList{QStringLiteral("Velmora")}; }, [this] { ++changes; },
            [this](QString proposed) -> QCoro::Task<std::optional<QString>> {
                // Stands in for the save panel: it records the proposed name and answers with
                // `chosenPath`, where an empty optional means that the user cancelled.
                proposedNames.append(proposed);
                co_return chosenPath;
            },
            [this](const QString &path, const QString &root) {
                revealed = {path, root};
            },
            recordings()});
    }

    QString recordings() const { return scratch.file(QStringLiteral("Recordings")); }

    // The number picks both the id and the hour, so a higher one is newer: entry(2) is created on
    // day 4 at hour 11. The text has five words, matching wordCount, and keeps two spaces at each
    // end so that trimming would show. A failed entry has no text, zero words and an error message
    // instead.
    DictationRecord entry(int n, DictationStatus status = DictationStatus::completed)
    {
        DictationRecord record;
        record.id = fixedID(n);
        record.createdAt = at(4, 9 + n);
        record.text = QStringLiteral("  stary tekst dyktowania z błędem  ");
        record.status = status;
        record.wordCount = 5;
        record.audioDuration = 2;
        record.modelName = QStringLiteral("whisper");
        if (status == DictationStatus::failed) {
            record.text.clear();
            record.errorMessage = QStringLiteral("Stary błąd");
            record.wordCount = 0;
        }
        return record;
    }

    // Reads the row afresh from the database, so comparisons see what was really saved. The entry
    // must exist, because the optional is dereferenced at once.
    DictationRecord stored(int n) { return *TestAwait::run(database->record(fixedID(n))); }

    // Blocks the test by running a nested event loop until the task ends, which lets coroutine
    // steps that resume on this thread go on meanwhile.
    template<typename T>
    T run(QCoro::Task<T> task)
    {
        return QCoro::waitFor(std::move(task));
    }

    FakeOutput output;
    FakeRouter router;
    FakeEnhancer enhancer;
    int changes = 0;
    std::optional<QString> chosenPath;
    QStringList proposedNames;
    // Stays empty until the reveal callback runs, so a value here proves that the call was made.
    std::optional<std::pair<QString, QString>> revealed;
    // Declared last and therefore destroyed first, before the fakes and fields that its lambdas
    // refer to.
    std::unique_ptr<HistoryActions> actions;
};

TEST_F(HistoryActionsTest, ReprocessRefusesEntriesWithoutTextAndCallsNoAI)
{
    DictationRecord blank = entry(2);
    // White space alone must count as no text, just like the empty text of the failed entry 3.
    blank.text = QStringLiteral(" \n\t ");
    TestAwait::run(database->save(blank));
    TestAwait::run(database->save(entry(3, DictationStatus::failed)));

    // Entry 1 is never saved, so it gets the message for an unknown id. The other two exist and
    // are refused for their text.
    const struct
    {
        int id;
        const char *message;
    } cases[] = {
        {1, "Nie znaleziono wpisu w historii."},
        {2, "Ten wpis nie ma tekstu do przetworzenia."},
        {3, "Ten wpis nie ma tekstu do przetworzenia."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(actions->reprocessWithAI(fixedID(c.id), polishMode())),
                  QString::fromUtf8(c.message))
            << c.id;
    }
    // The refusal comes before the enhancer is asked, so no AI call is spent on an entry that
    // cannot be processed.
    EXPECT_TRUE(enhancer.calls.isEmpty());
    EXPECT_EQ(changes, 0);
}

TEST_F(HistoryActionsTest, ReprocessSendsTheRawTranscriptAndReplacesOnlyTheAIFields)
{
    DictationRecord record = entry(1);
    // Old AI values are present beforehand, so the test can tell replacing them from merely
    // filling empty fields.
    record.enhancedText = QStringLiteral("poprzedni tekst AI");
    record.enhancementNote = QStringLiteral("stara notatka");
    TestAwait::run(database->save(record));
    enhancer.outcome = EnhancementOutcome::enhanced(QStringLiteral("Nowy tekst."), 420,
                                                    QStringLiteral("openai/gpt-4.1-mini"));

    EXPECT_EQ(run(actions->reprocessWithAI(record.id, polishMode(AIModeKind::rewrite))),
              std::nullopt);

    ASSERT_EQ(enhancer.calls.size(), 1);
    EXPECT_EQ(enhancer.calls[0].text, record.text) << "untrimmed raw transcript, not the AI text";
    EXPECT_EQ(enhancer.calls[0].job.kind, AIModeKind::rewrite);
    EXPECT_EQ(enhancer.calls[0].job.deadline, std::nullopt);
    // The word comes from the list callback given to the constructor and has to end up in the
    // system prompt.
    EXPECT_TRUE(enhancer.calls[0].job.systemPrompt.contains(QStringLiteral("Velmora")));

    // Starting from the saved record makes the final comparison cover the untouched fields too:
    // raw text, word count, duration and status must come back as they were.
    DictationRecord expected = record;
    expected.enhancedText = QStringLiteral("Nowy tekst.");
    expected.enhancementModel = QStringLiteral("openai/gpt-4.1-mini");
    expected.enhancementMs = 420;
    expected.enhancementMode = QStringLiteral("Formalny");
    // The note belonged to the previous AI run, so a successful new run has to clear it.
    expected.enhancementNote.reset();
    EXPECT_EQ(stored(1), expected);
    EXPECT_EQ(changes, 1);
}

TEST_F(HistoryActionsTest, ReprocessWithoutAITextOrStoreLeavesTheEntryAndSaysWhy)
{
    TestAwait::run(database->save(entry(1)));
    const DictationRecord before = stored(1);
    const LogCapture log;

    // A skip is not an exception, yet it yields no text to save. The action passes the skip's own
    // description to the user and logs the entry's id.
    enhancer.outcome = EnhancementOutcome::skipped(EnhancementSkip::tooShort());
    EXPECT_EQ(run(actions->reprocessWithAI(fixedID(1), polishMode())),
              EnhancementSkip::tooShort().errorDescription());
    EXPECT_EQ(LogCapture::count(
                  QStringLiteral("Reprocess of 00000000-0000-4000-8000-000000000001 gave no text")),
              1);

    // The entry vanishes while the AI runs: the store's own message.
    enhancer.outcome = EnhancementOutcome::enhanced(QStringLiteral("x"), 1, QStringLiteral("m"));
    // The hook fires inside enhance(), after the action has found the entry and before it saves
    // the answer. The failure therefore comes from the save and not from the first lookup.
    enhancer.during = [this] { TestAwait::run(database->deleteDictations({fixedID(1)})); };
    EXPECT_EQ(run(actions->reprocessWithAI(fixedID(1), polishMode())),
              QStringLiteral("Nie znaleziono wpisu w historii."));
    EXPECT_EQ(LogCapture::count(QStringLiteral("Saving the reprocessed AI text failed")), 1);
    // Neither attempt saved anything. The deletion in the hook goes directly to the database, so
    // it does not raise the counter either.
    EXPECT_EQ(changes, 0);
}

// Three things can be missing, and each has its own message: the entry (9), the file name in the
// entry (1) and the file on disk (2).
TEST_F(HistoryActionsTest, RetranscribeNeedsTheRecording)
{
    DictationRecord noFile = entry(1);
    noFile.audioFileName.reset();
    DictationRecord gone = entry(2);
    gone.audioFileName = QStringLiteral("gone.wav");
    TestAwait::run(database->save(noFile));
    TestAwait::run(database->save(gone));

    const struct
    {
        int id;
        const char *message;
    } cases[] = {
        {9, "Nie znaleziono wpisu w historii."},
        {1, "Ten wpis nie ma zapisanego nagrania."},
        {2, "Plik nagrania już nie istnieje."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(run(actions->retranscribe(fixedID(c.id), STTEngine::local, QStringLiteral("pl"),
                                            {}, [](QString t) { return t; })),
                  QString::fromUtf8(c.message))
            << c.id;
    }
    // All three cases stop before the router is called, so nothing is transcribed.
    EXPECT_TRUE(router.calls.isEmpty());
    EXPECT_EQ(changes, 0);
}

TEST_F(HistoryActionsTest, RetranscribeTurnsAFailedEntryIntoACompletedOneAndCountsIt)
{
    DictationRecord failed = entry(1, DictationStatus::failed);
    failed.audioFileName = QStringLiteral("take.wav");
    failed.enhancedText = QStringLiteral("stare AI");
    failed.enhancementMode = QStringLiteral("Formalny");
    TestAwait::run(database->save(failed));
    // At 16 kHz, 24000 frames last 1.5 seconds. That differs from the 2 seconds in the entry, so
    // the later check shows that the duration is taken from the audio.
    writeTake(QDir(recordings()).filePath(QStringLiteral("take.wav")), 24000);
    // A failed dictation does not count as a session, which gives the dashboard check at the end
    // its starting point.
    ASSERT_EQ(
        TestAwait::run(database->dashboard(1, at(4, 23), Calendar{QTimeZone::utc()})).sessions, 0);

    // The last argument processes the transcript before it is stored. Upper case makes its effect
    // visible: "nowy tekst z nagrania" is saved as "NOWY TEKST Z NAGRANIA".
    const auto message = run(
        actions->retranscribe(failed.id, STTEngine::elevenLabs, QStringLiteral("pl"),
                              {QStringLiteral("Velmora")}, [](QString t) { return t.toUpper(); }));

    EXPECT_EQ(message, std::nullopt);
    ASSERT_EQ(router.calls.size(), 1);
    EXPECT_EQ(router.calls[0].audio.samples.size(), 24000u);
    EXPECT_EQ(router.calls[0].engine, STTEngine::elevenLabs);
    EXPECT_EQ(router.calls[0].language, QStringLiteral("pl"));
    EXPECT_EQ(router.calls[0].vocabulary, QStringList{QStringLiteral("Velmora")});

    // The new transcript makes the old error and the old AI text obsolete, so both are cleared
    // together with the mode name. The word count follows the new text, four words, while the
    // model name and the 321 ms come from the router's result.
    DictationRecord expected = failed;
    expected.text = QStringLiteral("NOWY TEKST Z NAGRANIA");
    expected.status = DictationStatus::completed;
    expected.errorMessage.reset();
    expected.enhancedText.reset();
    expected.enhancementMode.reset();
    expected.modelName = QStringLiteral("whisper");
    expected.transcriptionMs = 321;
    expected.language = QStringLiteral("pl");
    expected.wordCount = 4;
    expected.audioDuration = 1.5;
    EXPECT_EQ(stored(1), expected);
    EXPECT_EQ(changes, 1);
    // The same dashboard query that found no session before now includes the four words of the
    // repaired entry.
    EXPECT_EQ(TestAwait::run(database->dashboard(1, at(4, 23), Calendar{QTimeZone::utc()})).words,
              4);
}

TEST_F(HistoryActionsTest, RetranscribeFailuresKeepCompletedEntriesAndRecordFailedOnes)
{
    DictationRecord failed = entry(1, DictationStatus::failed);
    failed.audioFileName = QStringLiteral("a.wav");
    DictationRecord completed = entry(2);
    completed.audioFileName = QStringLiteral("b.wav");
    TestAwait::run(database->save(failed));
    TestAwait::run(database->save(completed));
    writeTake(QDir(recordings()).filePath(QStringLiteral("a.wav")), 1600);
    writeTake(QDir(recordings()).filePath(QStringLiteral("b.wav")), 1600);
    const LogCapture log;

    // A cloud failure as the router throws it, and any other error: the
    // Polish message when there is one, else the general description.
    // It is kept as the catalogue's text, which reads in English after the switch.
    const QString timeout = STTError::timeout().message();
    // `message` is what the action returns and `stored` is what the row keeps. They differ for the
    // timeout, which is stored in an encoded form, and are equal for an ordinary exception.
    const struct
    {
        std::function<void()> fail;
        QString message;
        QString stored;
    } failures[] = {
        {[] { throw DictationError::stt(STTError::timeout()); }, timeout,
         STTError::timeout().storedMessage()},
        {[] { throw std::runtime_error("socket closed"); }, QStringLiteral("socket closed"),
         QStringLiteral("socket closed")},
    };
    for (const auto &f : failures) {
        router.fail = f.fail;
        EXPECT_EQ(run(actions->retranscribe(failed.id, STTEngine::local, std::nullopt, {},
                                            [](QString t) { return t; })),
                  f.message);
        // Each round is compared with the original failed entry, so the newest error must replace
        // the earlier one and nothing else may change.
        DictationRecord expected = failed;
        expected.errorMessage = f.stored;
        EXPECT_EQ(stored(1), expected);
        EXPECT_EQ(StoredMessage::text(*stored(1).errorMessage), f.message);
    }
    EXPECT_TRUE(StoredMessage::isEncoded(failures[0].stored));
    {
        // The translator is installed only around the one text() call and removed before the next
        // check, because the later expectations are in Polish.
        auto english = AppTranslations::catalogue(QStringLiteral("en"));
        ASSERT_NE(english, nullptr);
        QCoreApplication::installTranslator(english.get());
        const QString shown = StoredMessage::text(failures[0].stored);
        QCoreApplication::removeTranslator(english.get());
        EXPECT_EQ(shown, QStringLiteral("The server took too long to answer."));
    }
    // Both failures rewrote the error of the failed entry, and each rewrite counts as a change to
    // the history.
    EXPECT_EQ(changes, 2);

    // With an empty function the fake router returns its transcript again, so the next failure
    // comes from the processing step alone.
    router.fail = nullptr;
    // Text that is blank after processing is treated as nothing heard. A completed entry keeps its
    // good text and gets no error, so the counter stays at two.
    EXPECT_EQ(run(actions->retranscribe(completed.id, STTEngine::local, std::nullopt, {},
                                        [](QString) { return QStringLiteral(" \n"); })),
              QStringLiteral("Nic nie usłyszałem."));
    EXPECT_EQ(stored(2), completed);
    EXPECT_EQ(changes, 2);
    // Two thrown errors and one blank transcript make three log lines, so the silent case is
    // logged as well.
    EXPECT_EQ(LogCapture::count(QStringLiteral("Retranscribe failed for")), 3);
}

TEST_F(HistoryActionsTest, RetranscribeOfAnUnreadableRecordingGivesTheReadersMessage)
{
    DictationRecord record = entry(1, DictationStatus::failed);
    record.audioFileName = QStringLiteral("empty.wav");
    TestAwait::run(database->save(record));
    // A take with zero frames is opened and closed properly but holds no sound, so the action ends
    // at reading it and never reaches the router.
    writeTake(QDir(recordings()).filePath(QStringLiteral("empty.wav")), 0);

    EXPECT_EQ(run(actions->retranscribe(record.id, STTEngine::local, std::nullopt, {},
                                        [](QString t) { return t; })),
              QStringLiteral("Nagranie jest puste."));
    EXPECT_EQ(stored(1).errorMessage, QStringLiteral("Nagranie jest puste."));
    EXPECT_TRUE(router.calls.isEmpty());
}

TEST_F(HistoryActionsTest, DeleteRemovesEntriesAndOnlyTheirFilesInsideTheFolder)
{
    // This file lies beside the recordings folder, exactly where the stored name "../outside.wav"
    // leads when it is joined to that folder.
    const QString outside = scratch.file(QStringLiteral("outside.wav"));
    TestSupport::writeFile(outside, "keep");
    // No entry names this file, so it must survive although it lies in the same folder.
    const QString kept = QDir(recordings()).filePath(QStringLiteral("other.wav"));
    TestSupport::writeFile(kept, "keep");
    const QString own = QDir(recordings()).filePath(QStringLiteral("own.wav"));
    TestSupport::writeFile(own, "delete");
    // One ordinary file, one that no longer exists and one name that climbs out of the folder. The
    // last two must not stop their entries from being deleted.
    const char *names[] = {"own.wav", "already-gone.wav", "../outside.wav"};
    QList<QUuid> ids;
    for (int n = 0; n < 3; ++n) {
        DictationRecord record = entry(n + 1);
        record.audioFileName = QString::fromUtf8(names[n]);
        TestAwait::run(database->save(record));
        ids.append(record.id);
    }

    // An empty selection is not a change, so no notice is sent.
    run(actions->deleteEntries({}));
    EXPECT_EQ(changes, 0);

    run(actions->deleteEntries(ids));
    EXPECT_EQ(TestAwait::run(database->count()), 0);
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFile::exists(outside)) << "a stored name must not reach outside the folder";
    // One call gives one notice, however many entries it removes: three here.
    EXPECT_EQ(changes, 1);
}

TEST_F(HistoryActionsTest, ExportWritesTheStoresDocumentToTheChosenFile)
{
    TestAwait::run(database->save(entry(1)));
    const QString target = scratch.file(QStringLiteral("out.csv"));

    run(actions->exportCSV({}));
    EXPECT_TRUE(proposedNames.isEmpty()) << "no panel for an empty selection";

    {
        const LogCapture log;
        // A cancelled panel is a normal end: no message, and no log line that mentions CSV.
        chosenPath.reset();
        EXPECT_EQ(run(actions->exportCSV({fixedID(1)})), std::nullopt);
        EXPECT_TRUE(LogCapture::lines().filter(QStringLiteral("CSV")).isEmpty());
    }
    // Holds a single name, which shows that the empty selection never reached the panel and the
    // cancelled export asked once.
    EXPECT_EQ(proposedNames, QStringList{QStringLiteral("Velmora-historia.csv")});

    chosenPath = target;
    EXPECT_EQ(run(actions->exportCSV({fixedID(1)})), std::nullopt);
    EXPECT_EQ(TestSupport::readFile(target), TestAwait::run(database->csv({fixedID(1)})).toUtf8());
}

TEST_F(HistoryActionsTest, AFailedExportIsReportedAndLeavesNoFile)
{
    TestAwait::run(database->save(entry(1)));
    // The parent folder is never created, so the target cannot be opened for writing.
    const QString target = scratch.file(QStringLiteral("missing-folder/out.csv"));
    chosenPath = target;
    const LogCapture log;

    EXPECT_EQ(run(actions->exportCSV({fixedID(1)})),
              QStringLiteral("Nie udało się wyeksportować historii do pliku CSV."));
    EXPECT_EQ(LogCapture::count(QStringLiteral("CSV export failed")), 1);
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(HistoryActionsTest, CopyAndRevealHandTheirWorkOn)
{
    actions->copy(QStringLiteral("Zażółć"));
    EXPECT_EQ(output.copies, QStringList{QStringLiteral("Zażółć")});
    EXPECT_TRUE(output.deliveries.isEmpty()) << "a copy never pastes";

    actions->revealInFinder(QStringLiteral("take.wav"));
    ASSERT_TRUE(revealed);
    // The callback receives the full path and the cleaned folder path separately, although the
    // caller passes only a file name.
    EXPECT_EQ(revealed->first, QDir(recordings()).filePath(QStringLiteral("take.wav")));
    EXPECT_EQ(revealed->second, QDir::cleanPath(recordings()));
}

} // namespace
