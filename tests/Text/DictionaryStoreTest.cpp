/*
 * Exercises DictionaryStore against real files: loading, editing, saving, importing, and two
 * writers sharing one file. An edit changes the data in memory, rebuilds the processor that
 * applies rules and fillers to text, and then saves; the returned optional is empty on success and
 * otherwise holds the message for the user. Many tests delete the file first, so that its return
 * proves a write and its absence proves there was none. The fault tests hand a writer and a
 * wholeness check to WriteFaults, and the tests under Child are run as separate processes.
 */
#include "Text/DictionaryStore.h"

#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/WriteFaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// One message serves every failed save, whether the disk refused the write or the store itself
// did. The tests compare it both with return values and with saveError.
const QString alreadySaveFailed =
    u8("Nie udało się zapisać słownika. Zmiany działają tylko do zamknięcia aplikacji.");

class DictionaryStoreTest : public ::testing::Test
{
protected:
    // Must stay declared before fileURL, whose initialiser uses it; members are initialised in
    // order of declaration.
    TestSupport::ScratchDir scratch;
    QString fileURL = scratch.file("Velmora/dictionary.json");
    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));

    // Builds a store on the current fileURL, so a test that wants another path must change the
    // member first. The clock lambda captures the fixture and reads now when it is called. Loading
    // happens in the constructor, so a file must be written before this call to be seen.
    std::unique_ptr<DictionaryStore> makeStore(bool paragraphs = true)
    {
        return std::make_unique<DictionaryStore>(fileURL, paragraphs, nullptr,
                                                 [this] { return now; });
    }

    void writeDictionary(const QByteArray &bytes)
    {
        // The store's folder does not exist in a new scratch directory, and writing the file needs
        // it.
        QDir().mkpath(QFileInfo(fileURL).absolutePath());
        TestSupport::writeFile(fileURL, bytes);
    }

    DictionaryData onDisk() const { return DictionaryData::decode(TestSupport::readFile(fileURL)); }

    // Removes the file so that a later write shows as its return.
    void forgetFile() { ASSERT_TRUE(QFile::remove(fileURL)); }
    bool fileExists() const { return QFileInfo::exists(fileURL); }

    QString backupName() const
    {
        // The name follows from the fixed clock: 4 March 2026, 05:06:07 becomes 2026-03-04-050607.
        return QFileInfo(fileURL).dir().filePath("dictionary.corrupt-2026-03-04-050607.json");
    }
};

// Each call makes a new id, so passing the result to upsert adds a rule. To change a stored rule,
// a test must reuse its id.
ReplacementRule rule(QStringList triggers, const char *replacement)
{
    return ReplacementRule{QUuid::createUuid(), std::move(triggers), u8(replacement)};
}

} // namespace

TEST_F(DictionaryStoreTest, MissingFileGivesDefaultsUntilTheFirstChange)
{
    auto store = makeStore();
    EXPECT_EQ(store->data(), DictionaryData::defaultData());
    EXPECT_FALSE(store->corruptBackupURL());
    EXPECT_FALSE(fileExists());
    EXPECT_EQ(store->processor().fillerPatterns.size(), 10);

    EXPECT_EQ(store->addVocabulary("Velmora"), std::nullopt);
    EXPECT_EQ(onDisk().vocabulary, QStringList{"Velmora"});
    EXPECT_EQ(TestSupport::readFile(fileURL), DictionaryStore::encoded(store->data()));
}

TEST_F(DictionaryStoreTest, AddVocabularyValidatesAndWritesOnlyNewWords)
{
    auto store = makeStore();
    // One character over the limit of 60.
    const QString longWord(61, 'x');
    // The steps build on one another, as the vocabulary carries over. Input is split at commas and
    // line breaks, and repeats are found without regard to case. A message appears only when no
    // word was added: the long word alone is refused, but together with "żółw" it is dropped
    // silently. The last step has 60 accented letters in decomposed form, 120 UTF-16 units, and
    // passes, so the limit counts whole characters.
    const struct
    {
        QString input;
        std::optional<QString> message;
        QStringList vocabulary;
    } steps[] = {
        {u8("kwadrat, Kwadrat"), std::nullopt, {"kwadrat"}},
        {u8(" ,\n, \r "), u8("Wpisz słowo lub frazę."), {"kwadrat"}},
        {longWord, u8("Maksymalnie 60 znaków na słowo."), {"kwadrat"}},
        {longWord + u8("\nżółw"), std::nullopt, {"kwadrat", u8("żółw")}},
        {u8("  KWADRAT "), u8("„KWADRAT” jest już w słowniku."), {"kwadrat", u8("żółw")}},
        {u8("Kwadrat, ŻÓŁW"), u8("Wszystkie te słowa są już w słowniku."), {"kwadrat", u8("żółw")}},
        {QString(60, QChar(0x00E9)).normalized(QString::NormalizationForm_D),
         std::nullopt,
         {"kwadrat", u8("żółw"),
          QString(60, QChar(0x00E9)).normalized(QString::NormalizationForm_D)}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.input.toStdString());
        if (fileExists())
            forgetFile();
        EXPECT_EQ(store->addVocabulary(step.input), step.message);
        EXPECT_EQ(store->data().vocabulary, step.vocabulary);
        // A message and a write exclude each other: the file returns exactly when a word was
        // added.
        EXPECT_EQ(fileExists(), !step.message.has_value());
    }
}

TEST_F(DictionaryStoreTest, SavesReplaceTheFileInsteadOfRewritingIt)
{
    auto store = makeStore();
    ASSERT_EQ(store->addVocabulary("pierwsze"), std::nullopt);
    const QByteArray before = TestSupport::readFile(fileURL);
    // A second name for the old file keeps its content only when the save
    // puts a complete new file in its place.
    const QString oldCopy = scratch.file("old.json");
    ASSERT_EQ(
        ::link(QFile::encodeName(fileURL).constData(), QFile::encodeName(oldCopy).constData()), 0);
    ASSERT_EQ(store->addVocabulary("drugie"), std::nullopt);
    EXPECT_EQ(TestSupport::readFile(oldCopy), before);
    EXPECT_EQ(onDisk().vocabulary, (QStringList{"pierwsze", "drugie"}));
    // Only the lock that orders writers stays beside it.
    EXPECT_EQ(QDir(QFileInfo(fileURL).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"dictionary.json", "dictionary.json.lock"}));
}

TEST_F(DictionaryStoreTest, RemoveAndContainIgnoreCase)
{
    auto store = makeStore();
    // Of the four entries, "kwadrat" repeats the first and the blank one is dropped, which leaves
    // 2. Merging touches only memory; the file appears at the commit below.
    ASSERT_EQ(store->mergeVocabulary({"Kwadrat", "Koło", "kwadrat", "  "}), 2);
    EXPECT_FALSE(fileExists());
    ASSERT_EQ(store->commit(), std::nullopt);
    EXPECT_TRUE(store->containsVocabulary(u8(" KOŁO ")));

    forgetFile();
    // Removing a word that is not there must not cause a write.
    store->removeVocabulary("nieobecne");
    EXPECT_FALSE(fileExists());
    store->removeVocabulary("  KWADRAT ");
    EXPECT_EQ(store->data().vocabulary, QStringList{u8("Koło")});
    EXPECT_EQ(onDisk().vocabulary, QStringList{u8("Koło")});
}

TEST_F(DictionaryStoreTest, UpsertNormalisesAndRejectsConflicts)
{
    auto store = makeStore();
    // Triggers are trimmed, inner spaces collapse to one, and blanks and repeats fall away, so
    // these four become "na razie" and "nara".
    ReplacementRule first = rule({"  na   razie ", "NA RAZIE", "", "nara"}, "  Cześć! ");
    EXPECT_EQ(store->upsert(first), std::nullopt);
    ASSERT_EQ(store->data().replacements.size(), 1);
    EXPECT_EQ(store->data().replacements.first().triggers, (QStringList{"na razie", "nara"}));
    EXPECT_EQ(store->data().replacements.first().replacement, u8("Cześć!"));
    EXPECT_EQ(onDisk().replacements, store->data().replacements);

    // The first case lacks both parts and gets the message about triggers, so they are checked
    // before the replacement. In the last, one taken trigger rejects the whole rule, although
    // "inne" is free, and the message quotes the trigger as it was typed.
    const struct
    {
        ReplacementRule rule;
        QString message;
    } rejected[] = {
        {rule({" ", ""}, ""), u8("Podaj przynajmniej jedno słowo do zamiany.")},
        {rule({"x"}, " \n"), u8("Podaj tekst zamiany.")},
        {rule({"inne", "Na Razie"}, "y"), u8("„Na Razie” jest już używane w innej regule.")},
    };
    for (const auto &c : rejected) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(store->upsert(c.rule), c.message);
    }
    EXPECT_EQ(store->data().replacements.size(), 1);

    // The id is still that of the stored rule, so this replaces it, and its own trigger "na razie"
    // does not count as a conflict.
    first.triggers = {"na razie", "do zobaczenia"};
    EXPECT_EQ(store->upsert(first), std::nullopt);
    ASSERT_EQ(store->data().replacements.size(), 1);
    EXPECT_EQ(store->processor().process("do zobaczenia jutro", std::nullopt), u8("Cześć! jutro"));

    store->removeRule(first.id);
    EXPECT_TRUE(onDisk().replacements.isEmpty());
    EXPECT_TRUE(store->processor().replacements.isEmpty());
}

TEST_F(DictionaryStoreTest, SetFillersNormalisesAndAlwaysWrites)
{
    auto store = makeStore();
    store->setFillers({"  HMM ", "hmm", "", u8("Yyy")});
    EXPECT_EQ(onDisk().fillerWords, (QStringList{"hmm", "yyy"}));
    forgetFile();
    // The same list as before, yet the file comes back: unlike addVocabulary, this call saves even
    // when nothing changed.
    store->setFillers({"hmm", "yyy"});
    EXPECT_TRUE(fileExists());
    // The first filler goes together with its comma, and the next word takes over the capital at
    // the start of the sentence.
    EXPECT_EQ(store->processor().process("Hmm, no hmm dobrze", std::nullopt), "No dobrze");
}

TEST_F(DictionaryStoreTest, StoredFillersAreNormalisedOnLoad)
{
    // Only fillers are trimmed, lower-cased and freed of repeats on load. Vocabulary stays as
    // stored, so "A " and "a" both survive.
    writeDictionary(R"({"fillerWords":[" EEE","eee","Mhm"],"vocabulary":["A ","a"]})");
    auto store = makeStore();
    EXPECT_EQ(store->data().fillerWords, (QStringList{"eee", "mhm"}));
    EXPECT_EQ(store->data().vocabulary, (QStringList{"A ", "a"}));
    EXPECT_FALSE(store->corruptBackupURL());
}

TEST_F(DictionaryStoreTest, UnreadableFileIsMovedAsideUnderItsTimeStamp)
{
    // The first is not JSON at all; the second is valid JSON with a wrong type. Both must end the
    // same way.
    const QByteArray damaged[] = {QByteArray("not json"), QByteArray(R"({"vocabulary":"x"})")};
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        writeDictionary(bytes);
        auto store = makeStore();
        EXPECT_EQ(store->data(), DictionaryData::defaultData());
        EXPECT_FALSE(fileExists());
        ASSERT_TRUE(store->corruptBackupURL());
        EXPECT_EQ(TestSupport::readFile(*store->corruptBackupURL()), bytes);

        // Clearing the backup path twice must signal once, since the second call changes nothing.
        QSignalSpy cleared(store.get(), &DictionaryStore::corruptBackupURLChanged);
        store->setCorruptBackupURL(std::nullopt);
        store->setCorruptBackupURL(std::nullopt);
        EXPECT_EQ(cleared.count(), 1);
    }
    // The same second twice: the older copy stays beside the newer one.
    EXPECT_EQ(TestSupport::readFile(backupName()), damaged[0]);
    EXPECT_EQ(TestSupport::readFile(
                  QFileInfo(fileURL).dir().filePath("dictionary.corrupt-2026-03-04-050607-2.json")),
              damaged[1]);
}

TEST_F(DictionaryStoreTest, UnreadableFileThatCannotBeMovedIsNeverOverwritten)
{
    // A mounted disk can be made read-only even for root, who ignores folder permissions. Without
    // the mount, an ordinary user gets the same effect from a folder lacking the write bit.
    WriteFaults::SmallDisk disk;
    if (!disk.isMounted() && geteuid() == 0)
        GTEST_SKIP() << "root moves files out of read-only folders; a read-only disk needs a mount";
    const QString folder = disk.isMounted() ? disk.path() : scratch.file("zamknięty");
    fileURL = folder + "/dictionary.json";
    writeDictionary("{broken");
    const auto lock = [&](bool locked) {
        if (disk.isMounted())
            disk.setReadOnly(locked);
        else
            QFile::setPermissions(folder, locked
                                              ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                              : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner);
    };
    lock(true);
    auto store = makeStore();
    // Unlocked before the save, so the disk would now accept it. The failure below therefore comes
    // from the store itself, which will not write over a file it could neither read nor move
    // aside.
    lock(false);
    EXPECT_FALSE(store->corruptBackupURL());
    EXPECT_EQ(store->data(), DictionaryData::defaultData());
    EXPECT_EQ(store->addVocabulary("nowe"), alreadySaveFailed);
    EXPECT_EQ(store->saveError(), alreadySaveFailed);
    // The refused save still leaves the new word usable in memory, while the damaged bytes stay on
    // disk.
    EXPECT_EQ(store->data().vocabulary, QStringList{"nowe"});
    EXPECT_EQ(TestSupport::readFile(fileURL), "{broken");
}

namespace {

// Version 1 holds many words, so that the file takes several pages; each
// later version adds one.
WriteFaults::Writer dictionaryWriter(DictionaryStore &store)
{
    // Holds the store by reference, so the store must outlive the returned writer.
    return [&store](int n) -> std::optional<QString> {
        // The random number keeps words distinct even if the same n comes twice. A repeated word
        // would return a message without saving, which would look like a failed write.
        if (n > 1)
            return store.addVocabulary(
                QStringLiteral("słowo%1-%2").arg(n).arg(QRandomGenerator::global()->generate()));
        QStringList words;
        for (int i = 0; i < 600; ++i)
            words.append(QStringLiteral("wyraz-numer-%1-zażółć").arg(i));
        // Merging first and committing once puts all 600 words into a single write.
        store.mergeVocabulary(words);
        return store.commit();
    };
}

// Every version holds at least the 600 words of the first, so fewer means lost content. A file cut
// short fails to decode, and the exception counts as not whole.
bool isWholeDictionary(const QByteArray &bytes)
{
    try {
        return DictionaryData::decode(bytes).vocabulary.size() >= 600;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

TEST(DictionaryStoreWriting, EveryFaultOfTheDiskKeepsTheFileAndTellsTheCaller)
{
    WriteFaults::SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    DictionaryStore store(disk.file("dictionary.json"), true);
    WriteFaults::expectEveryFaultKeepsTheFile(disk, "dictionary.json", dictionaryWriter(store),
                                              isWholeDictionary);
}

TEST(DictionaryStoreWriting, AWriteCutOffAtAnyByteKeepsTheFile)
{
    TestSupport::ScratchDir scratch;
    DictionaryStore store(scratch.file("dictionary.json"), true);
    WriteFaults::expectCutOffWritesKeepTheFile(scratch.file("dictionary.json"), 20000,
                                               dictionaryWriter(store), isWholeDictionary);
}

// Disabled so that a normal run skips it, as the loop has no end of its own. It is meant to be
// started as a child process that gets its path from the environment and is then killed.
TEST(Child, DISABLED_SavesTheDictionaryOverAndOver)
{
    DictionaryStore store(qEnvironmentVariable("VELMORA_TEST_WRITE_PATH"), true);
    const WriteFaults::Writer write = dictionaryWriter(store);
    for (int n = 1;; ++n) {
        ASSERT_EQ(write(n), std::nullopt);
        std::printf("wrote %d\n", n);
        // Output to a pipe is buffered, so without the flush the parent would not see a line when
        // its write is done, and a kill would lose it.
        std::fflush(stdout);
    }
}

TEST(DictionaryStoreWriting, AWriterKilledAnywhereLeavesAWholeFile)
{
    TestSupport::ScratchDir scratch;
    // The name is that of the child test without its DISABLED_ prefix; the two must be renamed
    // together.
    WriteFaults::expectKilledWritesLeaveAWholeFile(
        "SavesTheDictionaryOverAndOver", scratch.file("dictionary.json"), isWholeDictionary);
}

TEST(DictionaryStoreReading, WhatIsNoFileIsRefusedAtOnceAndKept)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file("dictionary.json");
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that simply
    // opened this path would hang the test. It must instead be moved aside like an unreadable
    // file.
    TestSupport::makeFifo(path);
    DictionaryStore store(path, true);
    EXPECT_EQ(store.data(), DictionaryData::defaultData());
    ASSERT_TRUE(store.corruptBackupURL());
    EXPECT_TRUE(QFileInfo(*store.corruptBackupURL()).exists()) << "moved, not removed";

    const QString fifo = scratch.file("import.json");
    TestSupport::makeFifo(fifo);
    EXPECT_THROW(store.importJSON(fifo), DictionaryImportError);
}

TEST_F(DictionaryStoreTest, FailedSaveKeepsTheChangeInMemoryAndReportsIt)
{
    // A plain file stands where the store needs a folder. The folder cannot be created, so every
    // save fails, even for root.
    TestSupport::writeFile(scratch.file("plik"), "");
    fileURL = scratch.file("plik/dictionary.json");
    auto store = makeStore();
    QSignalSpy errors(store.get(), &DictionaryStore::saveErrorChanged);

    EXPECT_EQ(store->upsert(rule({"vel mora"}, "Velmora")), alreadySaveFailed);
    EXPECT_EQ(store->processor().process("vel mora", std::nullopt), "Velmora");
    // One failed save gives one signal.
    EXPECT_EQ(errors.count(), 1);

    const QString other = scratch.file("inny.json");
    TestSupport::writeFile(other, R"({"vocabulary":["nowe"]})");
    try {
        store->importJSON(other);
        ADD_FAILURE() << "the import reported success";
    } catch (const DictionaryImportError &error) {
        // The import file itself was fine; only the save after the merge failed. The error says
        // so, and the merged word stays in memory.
        EXPECT_EQ(error.kind(), DictionaryImportError::Kind::saveFailed);
        EXPECT_EQ(error.errorDescription(), alreadySaveFailed);
    }
    EXPECT_TRUE(store->containsVocabulary("nowe"));
}

TEST_F(DictionaryStoreTest, ExportImportRoundTripAddsNothing)
{
    auto store = makeStore();
    ASSERT_EQ(store->addVocabulary("Velmora, Kraków"), std::nullopt);
    ASSERT_EQ(store->upsert(rule({"vel mora"}, "Velmora")), std::nullopt);
    const QString exported = scratch.file("Velmora-slownik.json");
    store->exportJSON(exported);
    // An export has the same bytes as the store's own file.
    EXPECT_EQ(TestSupport::readFile(exported), TestSupport::readFile(fileURL));

    forgetFile();
    // Everything in the file is already known, so nothing is counted and nothing is written.
    EXPECT_EQ(store->importJSON(exported), 0);
    EXPECT_FALSE(fileExists());

    auto fresh = std::make_unique<DictionaryStore>(scratch.file("inny/dictionary.json"), true);
    // Two words and one rule make 3. The exported fillers are the defaults the new store already
    // has, so they add nothing.
    EXPECT_EQ(fresh->importJSON(exported), 3);
    EXPECT_EQ(fresh->data().vocabulary, store->data().vocabulary);
    EXPECT_EQ(fresh->data().replacements, store->data().replacements);
}

TEST_F(DictionaryStoreTest, ImportMergesRulesVocabularyAndFillers)
{
    auto store = makeStore();
    const ReplacementRule stored = rule({"jeden"}, "1");
    ASSERT_EQ(store->upsert(stored), std::nullopt);

    const QString path = scratch.file("import.json");
    // Covers each way a rule can fare. "dwa" reuses a stored id with other triggers, so it is
    // added under a new id. "Jeden" clashes with a stored trigger, which drops its whole rule,
    // "trzy" included. The blank rule is dropped, "cztery" is added with its own id, and "CZTERY"
    // then repeats a rule from the same import.
    const DictionaryData incoming{1,
                                  {"nowe", "NOWE"},
                                  {ReplacementRule{stored.id, {"dwa"}, "2"},
                                   rule({"Jeden", "trzy"}, "x"), rule({" "}, "y"),
                                   rule({"cztery"}, "4"), rule({"CZTERY"}, "IV")},
                                  {"EEE", "nowy"}};
    TestSupport::writeFile(path, DictionaryStore::encoded(incoming));

    // One word, two rules and one filler: "NOWE" repeats "nowe", and "EEE" adds nothing.
    EXPECT_EQ(store->importJSON(path), 1 + 2 + 1);
    const QList<ReplacementRule> rules = store->data().replacements;
    ASSERT_EQ(rules.size(), 3);
    EXPECT_EQ(rules.at(1).triggers, QStringList{"dwa"});
    EXPECT_NE(rules.at(1).id, stored.id);
    EXPECT_EQ(rules.at(2).triggers, QStringList{"cztery"});
    EXPECT_EQ(rules.at(2).id, incoming.replacements.at(3).id);
    EXPECT_EQ(store->data().fillerWords.last(), "nowy");
    EXPECT_EQ(onDisk(), store->data());

    // Two words and two rules. The older format yields no fillers, so the stored ones stay as they
    // are.
    EXPECT_EQ(store->importJSON(QString(VELMORA_FIXTURES "/Text/older-format.json")), 2 + 2);
    EXPECT_TRUE(store->containsVocabulary(u8("łódź")));
    EXPECT_FALSE(store->containsVocabulary("ignored too"));
    EXPECT_EQ(store->processor().process("jot es i js", std::nullopt), "JS i JS");
    EXPECT_FALSE(store->data().fillerWords.contains("ignored"));
}

// Two stores on one file stand for two processes: each read the file before
// the other wrote it.
TEST_F(DictionaryStoreTest, ASaveKeepsWhatAnotherWriterSavedMeanwhile)
{
    const ReplacementRule kept = rule({"vel mora"}, "Velmora");
    const ReplacementRule changed = rule({"jot es"}, "JS");
    const ReplacementRule removed = rule({"kej"}, "K");
    auto first = makeStore();
    ASSERT_EQ(first->addVocabulary("stare, wspólne"), std::nullopt);
    for (const ReplacementRule &r : {kept, changed, removed})
        ASSERT_EQ(first->upsert(r), std::nullopt);
    // Loads the state written so far. From here on its copy goes stale, as it does not see the
    // four changes the first store makes next.
    auto second = makeStore();

    ASSERT_EQ(first->addVocabulary("Alfa"), std::nullopt);
    ASSERT_EQ(first->upsert(ReplacementRule{changed.id, {"jot es"}, "JavaScript"}), std::nullopt);
    first->removeRule(removed.id);
    first->setFillers({"yyy", "eee"});

    // Each save by the second store must apply only its own changes to what is on disk now.
    // Writing out its stale copy would lose "Alfa", bring back the rule for "kej" and undo
    // "JavaScript".
    ASSERT_EQ(second->addVocabulary("beta"), std::nullopt);
    second->removeVocabulary("stare");
    ASSERT_EQ(second->upsert(rule({"Alfa"}, "zajęte")), std::nullopt);
    ASSERT_EQ(second->upsert(rule({"gamma"}, "Γ")), std::nullopt);

    const DictionaryData merged = onDisk();
    // "stare" was removed by the second store, "Alfa" came from the first and "beta" from the
    // second.
    EXPECT_EQ(merged.vocabulary, (QStringList{u8("wspólne"), "Alfa", "beta"}));
    QStringList rules;
    for (const ReplacementRule &r : merged.replacements)
        rules.append(r.triggers.join('|') + "=" + r.replacement);
    EXPECT_EQ(rules, (QStringList{"vel mora=Velmora", "jot es=JavaScript", u8("Alfa=zajęte"),
                                  u8("gamma=Γ")}));
    // The second store did not touch the fillers, so the list set by the first one holds.
    EXPECT_EQ(merged.fillerWords, (QStringList{"yyy", "eee"}));
    // After saving, the second store has taken over the first one's changes too, in its data as
    // well as in its processor.
    EXPECT_EQ(second->data(), merged) << "the store shows what it wrote";
    EXPECT_EQ(second->processor().process("jot es", std::nullopt), "JavaScript");
}

TEST(Child, DISABLED_ImportsItsOwnWords)
{
    DictionaryStore store(qEnvironmentVariable("VELMORA_TEST_DICTIONARY"), true);
    // Printed only after the store has loaded, so the parent knows that this process read the
    // dictionary before any import began there.
    std::puts("ready");
    std::fflush(stdout);
    std::printf("imported %d\n", store.importJSON(qEnvironmentVariable("VELMORA_TEST_IMPORT")));
}

TEST_F(DictionaryStoreTest, TwoProcessesImportingAtOnceKeepBothSets)
{
    constexpr int count = 20000;
    // Writes an import file of numbered words. The two prefixes differ, so the sets share no word
    // and every word counts as new.
    const auto wordFile = [&](const char *prefix) {
        DictionaryData data;
        for (int i = 0; i < count; ++i)
            data.vocabulary.append(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
        const QString path = scratch.file(QStringLiteral("%1.json").arg(QLatin1String(prefix)));
        TestSupport::writeFile(path, DictionaryStore::encoded(data));
        return path;
    };
    const QString ours = wordFile("nasze");
    const QString theirs = wordFile("obce");
    auto store = makeStore();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELMORA_TEST_DICTIONARY", fileURL);
    environment.insert("VELMORA_TEST_IMPORT", theirs);
    // Starts this same test binary again, limited to the one disabled test above. The environment
    // tells it which dictionary to share and which file to import.
    ProcessRunner::Running child(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=Child.DISABLED_ImportsItsOwnWords"},
        environment);
    // Waiting here ensures that both stores loaded before the parent's import starts, so neither
    // begins with the other's words.
    ASSERT_TRUE(child.waitForOutput("ready\n"));
    EXPECT_EQ(store->importJSON(ours), count);
    ASSERT_TRUE(child.waitForExit(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.out().toStdString();
    // Each side counts only the words of its own file as added, whichever of them saves first.
    EXPECT_TRUE(child.out().contains(QByteArray("imported ") + QByteArray::number(count)));

    const QStringList words = onDisk().vocabulary;
    // 40000 words in all. If either save had overwritten the other, a whole set of 20000 would be
    // missing.
    EXPECT_EQ(words.size(), 2 * count);
    EXPECT_TRUE(words.contains("nasze19999") && words.contains("obce19999"));
}

TEST_F(DictionaryStoreTest, FailedImportChangesNothing)
{
    auto store = makeStore();
    const QString path = scratch.file("zly.json");
    // The vocabulary is valid and only the replacements have a wrong type. The word "a" must not
    // slip in, so the file is parsed in full before anything is merged.
    TestSupport::writeFile(path, R"({"vocabulary":["a"],"replacements":"b"})");
    QSignalSpy changes(store.get(), &DictionaryStore::dataChanged);
    EXPECT_THROW(store->importJSON(path), DictionaryImportError);
    EXPECT_THROW(store->importJSON(scratch.file("brak.json")), DictionaryImportError);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(fileExists());
}

TEST_F(DictionaryStoreTest, ParagraphsRebuildTheProcessorWithoutWriting)
{
    auto store = makeStore(false);
    QSignalSpy processorChanges(store.get(), &DictionaryStore::processorChanged);
    QSignalSpy paragraphChanges(store.get(), &DictionaryStore::paragraphsChanged);
    // Setting the value it already has must not rebuild the processor.
    store->setParagraphs(false);
    EXPECT_EQ(processorChanges.count(), 0);
    store->setParagraphs(true);
    EXPECT_TRUE(store->processor().paragraphs);
    EXPECT_EQ(processorChanges.count(), 1);
    EXPECT_EQ(paragraphChanges.count(), 1);
    // The paragraph setting is passed to the constructor and is not part of the dictionary file,
    // so changing it saves nothing.
    EXPECT_FALSE(fileExists());
}
