#include "Learning/LearningStore.h"
#include "support/TestSupport.h"
#include "support/WriteFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
        return QDir(m_dir.path())
            .entryList({QStringLiteral("learning.corrupt-*")},
                       QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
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
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    addProfile(store, QStringLiteral("drugi"));
    EXPECT_TRUE(store.saveError().has_value());
    EXPECT_EQ(store.data().styleProfile, QStringLiteral("drugi"));
    EXPECT_EQ(read(), before);
    QFile::setPermissions(m_dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    addProfile(store, QStringLiteral("trzeci"));
    EXPECT_FALSE(store.saveError().has_value());
    EXPECT_EQ(errors.count(), 2);
    EXPECT_TRUE(read().contains("trzeci"));
}

TEST_F(LearningStoreTest, AnUnwritableTargetSetsSaveErrorEvenForRoot)
{
    // A folder where the file should be: no write can replace it.
    const QString blocked = m_dir.filePath(QStringLiteral("sub/learning.json"));
    LearningStore store(blocked);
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
        ASSERT_TRUE(child.waitForReadyRead(30000));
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
    return QStringLiteral("v%1:").arg(n) + QString(20000 + (n % 7) * 3000, QLatin1Char('p'));
}

bool isWholeLearning(const QByteArray &bytes)
{
    const auto decoded = LearningData::decode(bytes);
    const auto *data = std::get_if<LearningData>(&decoded);
    if (!data)
        return false;
    const int n = data->styleProfile.section(QLatin1Char(':'), 0, 0).mid(1).toInt();
    return data->styleProfile == profileOf(n);
}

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
    TestSupport::makeFifo(path);
    LearningStore store(path);
    EXPECT_EQ(store.data(), LearningData::empty());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(
        QDir(scratch.path()).entryList({QStringLiteral("learning.corrupt-*")}, QDir::System).size(),
        1);
}
