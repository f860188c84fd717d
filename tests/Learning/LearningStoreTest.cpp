/*
 * Drives LearningStore against real files and checks that a save either replaces the file whole or
 * leaves it alone, while the change stays in memory and saveError tells the caller. Unreadable
 * files are moved aside on loading. Later tests let two writers share one file: a store that saves
 * after another has written merges its own changes into what it finds. Faults come from
 * permissions, a small disk, cut-off writes and killed processes; two disabled Child tests are the
 * bodies of such separate processes.
 */
#include "Learning/LearningStore.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/WriteFaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

class LearningStoreTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("learning.json")); }
    void write(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray read(const QString &name = QStringLiteral("learning.json")) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList asideFiles() const
    {
        // Folders are listed too, since a folder found in place of the file is moved aside under
        // the same kind of name.
        return QDir(m_dir.path())
            .entryList({QStringLiteral("learning.corrupt-*")},
                       QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The aside name carries the second of the move, so a fixed clock makes it predictable and
    // lets two moves fall into one second.
    static LearningStore::Clock fixedClock()
    {
        return [] { return QDateTime::fromSecsSinceEpoch(1746784800, Qt::UTC); };
    }
    static void addProfile(LearningStore &store, const QString &profile)
    {
        store.update([profile](LearningData &data) { data.styleProfile = profile; });
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LearningStoreTest, StartsEmptyWithoutAFileAndCreatesNone)
{
    LearningStore store(path());
    EXPECT_EQ(store.data(), LearningData::empty());
    store.reset();
    EXPECT_FALSE(QFileInfo::exists(path()));
    EXPECT_FALSE(store.saveError().has_value());
}

TEST_F(LearningStoreTest, AChangeUndoneInTheSameUpdateWritesNothingAndNotifiesNobody)
{
    LearningStore store(path());
    addProfile(store, QStringLiteral("styl"));
    const QDateTime written = QFileInfo(path()).lastModified();
    QSignalSpy changes(&store, &LearningStore::dataChanged);
    // With the file gone, a write would bring it back, so its absence afterwards shows that none
    // took place. The update below ends on "styl", the value it began with, and so counts as no
    // change.
    QFile::remove(path());
    store.update([](LearningData &data) {
        data.styleProfile = QStringLiteral("inny");
        data.styleProfile = QStringLiteral("styl");
    });
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(path()));
    Q_UNUSED(written);
}

TEST_F(LearningStoreTest, AnEffectiveChangeIsWrittenAndReadBack)
{
    {
        LearningStore store(path());
        QSignalSpy changes(&store, &LearningStore::dataChanged);
        addProfile(store, QStringLiteral("- Krótko/zwięźle"));
        EXPECT_EQ(changes.count(), 1);
    }
    // The slash is escaped in the file while the Polish letters stay as UTF-8, not as escape
    // sequences; reading back undoes the escape.
    EXPECT_TRUE(read().contains("Krótko\\/zwięźle"));
    LearningStore again(path());
    EXPECT_EQ(again.data().styleProfile, QStringLiteral("- Krótko/zwięźle"));
}

TEST_F(LearningStoreTest, AnUnreadableFileIsMovedAsideUnderTheCurrentSecond)
{
    write("{ nie json");
    LearningStore store(path(), nullptr, fixedClock());
    EXPECT_EQ(store.data(), LearningData::empty());
    EXPECT_EQ(asideFiles(), QStringList{QStringLiteral("learning.corrupt-1746784800.json")});
    EXPECT_EQ(read(asideFiles().first()), QByteArray("{ nie json"));
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(LearningStoreTest, TwoUnreadableLoadsInOneSecondKeepTwoAsideFiles)
{
    write("pierwszy");
    {
        LearningStore store(path(), nullptr, fixedClock());
    }
    // The second bad file meets an aside name already taken in that second and must not replace
    // the first.
    write("drugi");
    LearningStore store(path(), nullptr, fixedClock());
    addProfile(store, QStringLiteral("nowy"));
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 2);
    QByteArrayList contents{read(aside[0]), read(aside[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (QByteArrayList{"drugi", "pierwszy"}));
    EXPECT_TRUE(read().contains("nowy"));
}

TEST_F(LearningStoreTest, AFolderInPlaceOfTheFileIsUnreadable)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("learning.json")));
    LearningStore store(path(), nullptr, fixedClock());
    EXPECT_EQ(store.data(), LearningData::empty());
    EXPECT_EQ(asideFiles().size(), 1);
}

TEST_F(LearningStoreTest, ADeletedFolderIsMadeAgainOnTheNextChange)
{
    // Neither a nor a/b exists yet, so the first save makes them, and the second makes them again
    // after the removal.
    const QString nested = m_dir.filePath(QStringLiteral("a/b/learning.json"));
    LearningStore store(nested);
    addProfile(store, QStringLiteral("x"));
    ASSERT_TRUE(QDir(m_dir.filePath(QStringLiteral("a"))).removeRecursively());
    addProfile(store, QStringLiteral("y"));
    EXPECT_TRUE(QFileInfo::exists(nested));
    EXPECT_FALSE(store.saveError().has_value());
}

TEST_F(LearningStoreTest, AReadOnlyFolderSetsSaveErrorAndALaterSaveClearsIt)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    LearningStore store(path());
    addProfile(store, QStringLiteral("pierwszy"));
    const QByteArray before = read();
    QSignalSpy errors(&store, &LearningStore::saveErrorChanged);
    // The file itself stays writable; the save fails because it needs to create something in the
    // folder, as a save that replaces the file does.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    addProfile(store, QStringLiteral("drugi"));
    EXPECT_TRUE(store.saveError().has_value());
    EXPECT_EQ(store.data().styleProfile, QStringLiteral("drugi"));
    EXPECT_EQ(read(), before);
    QFile::setPermissions(m_dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    addProfile(store, QStringLiteral("trzeci"));
    EXPECT_FALSE(store.saveError().has_value());
    // One signal when the error appears and one when it goes; the first save came before the spy.
    EXPECT_EQ(errors.count(), 2);
    EXPECT_TRUE(read().contains("trzeci"));
}

TEST_F(LearningStoreTest, AnUnwritableTargetSetsSaveErrorEvenForRoot)
{
    // A folder where the file should be: no write can replace it.
    const QString blocked = m_dir.filePath(QStringLiteral("sub/learning.json"));
    LearningStore store(blocked);
    // Made after the store was constructed: a folder present at loading would have been moved
    // aside instead of blocking the save.
    ASSERT_TRUE(QDir().mkpath(blocked));
    QSignalSpy errors(&store, &LearningStore::saveErrorChanged);
    addProfile(store, QStringLiteral("x"));
    EXPECT_TRUE(store.saveError().has_value());
    EXPECT_EQ(store.data().styleProfile, QStringLiteral("x"));
    ASSERT_TRUE(QDir(blocked).removeRecursively());
    addProfile(store, QStringLiteral("y"));
    EXPECT_FALSE(store.saveError().has_value());
    EXPECT_EQ(errors.count(), 2);
}

TEST_F(LearningStoreTest, AKilledSaveLoopNeverLeavesATornFile)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(QStringLiteral(LEARNING_SAVE_LOOP), {path()});
        ASSERT_TRUE(child.waitForStarted(10000));
        // The child prints after its first save, so from here on a file exists and the kill cannot
        // come too early.
        ASSERT_TRUE(child.waitForReadyRead(30000));
        // Waits of 20, 57, 94, 131, 168 and 205 ms let the kill fall at varying points of the
        // loop.
        QThread::msleep(20 + 37 * round);
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));
        auto decoded = LearningData::decode(read());
        ASSERT_TRUE(std::holds_alternative<LearningData>(decoded))
            << std::get<QString>(decoded).toStdString();
        EXPECT_GE(std::get<LearningData>(decoded).samplesSinceDistill, 1);
    }
}

namespace {

// Each version's style profile: its number, then enough to take several pages.
QString profileOf(int n)
{
    // The length depends on n: 1 gives 23000 letters, 6 gives 38000 and 7 drops back to 20000. The
    // file thus shrinks at times, and the tail of a longer text left behind would show.
    return QStringLiteral("v%1:").arg(n) + QString(20000 + (n % 7) * 3000, QLatin1Char('p'));
}

bool isWholeLearning(const QByteArray &bytes)
{
    const auto decoded = LearningData::decode(bytes);
    const auto *data = std::get_if<LearningData>(&decoded);
    if (!data)
        return false;
    // "v8:ppp" gives "v8", then "8", then 8, and the profile is compared with the whole text made
    // for 8. An empty profile gives 0 and fails the comparison, since profileOf(0) is not empty.
    const int n = data->styleProfile.section(QLatin1Char(':'), 0, 0).mid(1).toInt();
    return data->styleProfile == profileOf(n);
}

// The returned function keeps a reference, so the store has to outlive it. It reports the store's
// error, empty when the save went well, and checks that memory has the new profile in both cases.
WriteFaults::Writer learningWriter(LearningStore &store)
{
    return [&store](int n) {
        store.update([n](LearningData &data) { data.styleProfile = profileOf(n); });
        EXPECT_EQ(store.data().styleProfile, profileOf(n)) << "kept in memory either way";
        return store.saveError();
    };
}

} // namespace

TEST(LearningStoreWriting, EveryFaultOfTheDiskKeepsTheFileAndTellsTheCaller)
{
    WriteFaults::SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    LearningStore store(disk.file(QStringLiteral("learning.json")));
    WriteFaults::expectEveryFaultKeepsTheFile(disk, QStringLiteral("learning.json"),
                                              learningWriter(store), isWholeLearning);
}

TEST(LearningStoreWriting, AWriteCutOffAtAnyByteKeepsTheFile)
{
    TestSupport::ScratchDir scratch;
    LearningStore store(scratch.file(QStringLiteral("learning.json")));
    WriteFaults::expectCutOffWritesKeepTheFile(scratch.file(QStringLiteral("learning.json")), 20000,
                                               learningWriter(store), isWholeLearning);
}

// gtest leaves out tests with the DISABLED_ prefix unless asked to run them. The loop has no end
// of its own; the parent test below names it and has the process killed.
TEST(Child, DISABLED_SavesLearningOverAndOver)
{
    LearningStore store(qEnvironmentVariable("VELMORA_TEST_WRITE_PATH"));
    const WriteFaults::Writer write = learningWriter(store);
    for (int n = 1;; ++n) {
        ASSERT_EQ(write(n), std::nullopt);
        std::printf("wrote %d\n", n);
        std::fflush(stdout);
    }
}

TEST(LearningStoreWriting, AWriterKilledAnywhereLeavesAWholeFile)
{
    TestSupport::ScratchDir scratch;
    WriteFaults::expectKilledWritesLeaveAWholeFile(QStringLiteral("SavesLearningOverAndOver"),
                                                   scratch.file(QStringLiteral("learning.json")),
                                                   isWholeLearning);
}

TEST(LearningStoreReading, AFifoIsRefusedAtOnceAndMovedAside)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("learning.json"));
    // Opening a FIFO for reading the plain way waits for a writer, and there is none here: a store
    // that did so would hang in its constructor.
    TestSupport::makeFifo(path);
    LearningStore store(path);
    EXPECT_EQ(store.data(), LearningData::empty());
    EXPECT_FALSE(QFileInfo::exists(path));
    // QDir::Files does not list a FIFO; QDir::System does.
    EXPECT_EQ(
        QDir(scratch.path()).entryList({QStringLiteral("learning.corrupt-*")}, QDir::System).size(),
        1);
}

namespace {

LearnedTerm learnedTerm(const char *misheard, const char *correct)
{
    // The id is left to LearnedTerm's default. The merge tests rely on it: a copy keeps its id,
    // and separately made terms differ.
    LearnedTerm learned;
    learned.pair = {QString::fromUtf8(misheard), QString::fromUtf8(correct)};
    learned.learnedAt = QDateTime::fromSecsSinceEpoch(1746784800, Qt::UTC);
    return learned;
}

LearningObservation observation(const char *before, qint64 second)
{
    LearningObservation seen;
    seen.date = QDateTime::fromSecsSinceEpoch(1746784800 + second, Qt::UTC);
    seen.before = QString::fromUtf8(before);
    seen.after = seen.before.toUpper();
    seen.outcome = LearningObservation::Outcome::rule;
    return seen;
}

QStringList learnedPairs(const LearningData &data)
{
    QStringList pairs;
    for (const LearnedTerm &learned : data.learned)
        pairs.append(learned.pair.misheard + QLatin1Char('>') + learned.pair.correct);
    return pairs;
}

LearningData decoded(const QByteArray &bytes)
{
    auto value = LearningData::decode(bytes);
    return std::holds_alternative<LearningData>(value) ? std::get<LearningData>(value)
                                                       : LearningData::empty();
}

} // namespace

// Two stores on one file stand for two processes: each read the file before
// the other wrote it.
TEST_F(LearningStoreTest, ASaveKeepsWhatAnotherWriterSavedMeanwhile)
{
    const LearnedTerm kept = learnedTerm("vel mora", "Velmora");
    const LearnedTerm forgotten = learnedTerm("kej", "K");
    const LearnedTerm reverted = learnedTerm("jot es", "JS");
    const QDateTime seen = QDateTime::fromSecsSinceEpoch(1746784800, Qt::UTC);
    {
        LearningStore seed(path());
        seed.update([&](LearningData &data) {
            data.learned = {kept, forgotten, reverted};
            data.candidates = {{{QStringLiteral("Ala"), QStringLiteral("Alla")}, 1, seen}};
            data.editStats = {{QStringLiteral("2026-05-09"), 10, 1}};
            data.styleProfile = QStringLiteral("stary");
            data.appStyles = {{QStringLiteral("org.kde.kate"), QStringLiteral("krótko")}};
        });
    }
    // Both read the same three terms here. From now on `second` does not know what `first` saves,
    // and has to find out when it saves itself.
    LearningStore first(path());
    LearningStore second(path());

    first.update([&](LearningData &data) {
        data.learned.append(learnedTerm("alfa", "Alpha"));
        data.learned.removeIf([&](const LearnedTerm &t) { return t.id == forgotten.id; });
        // With the forgotten term removed, index 1 is "jot es".
        data.learned[1].reverts = 1;
        data.candidates[0].count = 2;
        data.editStats[0].words += 5;
        data.observations.append(observation("alfa", 20));
        data.styleProfile = QStringLiteral("pierwszy");
    });
    QSignalSpy changes(&second, &LearningStore::dataChanged);
    second.update([&](LearningData &data) {
        data.learned.append(learnedTerm("beta", "Beta"));
        // `second` still holds the forgotten term at index 1, so "jot es" is at 2 here.
        data.learned[2].reverts = 1;
        data.candidates[0].count = 2;
        data.candidates[0].lastSeen = seen.addSecs(60);
        data.editStats[0].words += 3;
        data.editStats.append({QStringLiteral("2026-05-10"), 4, 0});
        data.observations.append(observation("beta", 10));
        data.blocked.append({QStringLiteral("gama"), QStringLiteral("Gamma")});
        data.styleProfile = QStringLiteral("drugi");
        data.appStyles.clear();
    });

    EXPECT_FALSE(second.saveError().has_value());
    const LearningData merged = decoded(read());
    // "kej" is gone though `second` still had it: it did not change that term, so the removal by
    // `first` stands.
    EXPECT_EQ(learnedPairs(merged),
              (QStringList{QStringLiteral("vel mora>Velmora"), QStringLiteral("jot es>JS"),
                           QStringLiteral("alfa>Alpha"), QStringLiteral("beta>Beta")}));
    EXPECT_EQ(merged.learned[1].reverts, 2) << "both writers' reverts count";
    ASSERT_EQ(merged.candidates.size(), 1);
    // Both writers went from 1 to 2; the merge adds both steps to the starting value, 1 + 1 + 1.
    EXPECT_EQ(merged.candidates[0].count, 3);
    EXPECT_EQ(merged.candidates[0].lastSeen, seen.addSecs(60));
    // 10 words to begin with, 5 from one writer and 3 from the other make 18. The day that
    // `second` alone added is kept.
    EXPECT_EQ(merged.editStats, (QList<DailyEditStat>{{QStringLiteral("2026-05-09"), 18, 1},
                                                      {QStringLiteral("2026-05-10"), 4, 0}}));
    ASSERT_EQ(merged.observations.size(), 2);
    EXPECT_EQ(merged.observations[0].before, QStringLiteral("beta")) << "oldest first";
    EXPECT_EQ(merged.blocked.size(), 1);
    EXPECT_EQ(merged.styleProfile, QStringLiteral("pierwszy")) << "both changed it: the saved one";
    EXPECT_TRUE(merged.appStyles.isEmpty());
    EXPECT_EQ(second.data(), merged) << "the store shows what it wrote";
    // A single update raises two signals: the edit changes the data, and the merge with the file
    // changes it again.
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(LearningStoreTest, AResetKeepsWhatAnotherWriterLearnedSinceItRead)
{
    {
        LearningStore seed(path());
        seed.update([](LearningData &data) { data.learned = {learnedTerm("stary", "Stary")}; });
    }
    LearningStore resetting(path());
    LearningStore learning(path());
    learning.update([](LearningData &data) { data.learned.append(learnedTerm("nowy", "Nowy")); });
    // `resetting` had read just "stary", so that is all its reset removes; "nowy" reached the file
    // later and stays.
    resetting.reset();
    EXPECT_EQ(learnedPairs(decoded(read())), QStringList{QStringLiteral("nowy>Nowy")});
}

TEST_F(LearningStoreTest, AFileThatChangedAndCannotBeReadIsNeverOverwritten)
{
    LearningStore store(path());
    addProfile(store, QStringLiteral("pierwszy"));
    // Changed behind the store's back, after its last save. At loading such a file would be moved
    // aside; during a save it stays where it is.
    write("{ zapisane przez kogoś innego");
    QSignalSpy errors(&store, &LearningStore::saveErrorChanged);
    addProfile(store, QStringLiteral("drugi"));

    EXPECT_EQ(read(), QByteArray("{ zapisane przez kogoś innego"));
    ASSERT_TRUE(store.saveError().has_value());
    EXPECT_TRUE(store.saveError()->contains(QStringLiteral("changed and cannot be read")))
        << store.saveError()->toStdString();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(store.data().styleProfile, QStringLiteral("drugi")) << "kept in memory";
}

TEST(Child, DISABLED_LearnsItsOwnTerms)
{
    LearningStore store(qEnvironmentVariable("VELMORA_TEST_LEARNING"));
    std::puts("ready");
    std::fflush(stdout);
    const QByteArray prefix = qgetenv("VELMORA_TEST_PREFIX");
    for (int i = 0; i < 200; ++i) {
        // The prefix differs between the two processes, so their terms cannot be equal. With
        // "obce" the first pair is obce0>OBCE0.
        const QByteArray word = prefix + QByteArray::number(i);
        store.update([&](LearningData &data) {
            data.learned.append(learnedTerm(word.constData(), word.toUpper().constData()));
        });
        ASSERT_EQ(store.saveError(), std::nullopt);
    }
    std::printf("learned %lld\n", qlonglong(store.data().learned.size()));
}

TEST_F(LearningStoreTest, TwoProcessesLearningAtOnceKeepEveryTerm)
{
    const auto start = [&](const char *prefix) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMORA_TEST_LEARNING"), path());
        environment.insert(QStringLiteral("VELMORA_TEST_PREFIX"), QString::fromLatin1(prefix));
        // Starts this same program again with the one child test selected. A failed assertion in
        // it gives a nonzero exit code, which the loop below checks.
        return std::make_unique<ProcessRunner::Running>(
            QCoreApplication::applicationFilePath(),
            QStringList{QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=Child.DISABLED_LearnsItsOwnTerms")},
            environment);
    };
    // Both are started before either is waited for, so that their saves can overlap.
    const auto ours = start("nasze");
    const auto theirs = start("obce");
    for (ProcessRunner::Running *child : {ours.get(), theirs.get()}) {
        ASSERT_TRUE(child->waitForExit(60000));
        ASSERT_EQ(child->exitCode(), 0);
    }

    const QStringList pairs = learnedPairs(decoded(read()));
    // 200 terms from each process. A writer that overwrote the other's file would leave fewer. The
    // last of both series is checked by name.
    EXPECT_EQ(pairs.size(), 400);
    EXPECT_TRUE(pairs.contains(QStringLiteral("nasze199>NASZE199")) &&
                pairs.contains(QStringLiteral("obce199>OBCE199")));
}
