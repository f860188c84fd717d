/*
 * Exercises the JSON settings store through real files: value types, sharing between stores and
 * processes, damaged or unreadable files, and writes that fail or are cut off. Results are mostly
 * checked through a second store on the same path or from the raw bytes, not through the object
 * that wrote them. For the tests with several processes the binary starts itself again with a
 * filter for one disabled "Child" test, passes the file's path in an environment variable, and
 * waits for a line on its output before it goes on.
 */
#include "Support/Settings/UserDefaults.h"
#include "App/Settings/AppSettings.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"
#include "support/WriteFaults.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class UserDefaultsTest : public ::testing::Test
{
protected:
    // The order of these members matters: each is initialized from the one before it, and the
    // folder is destroyed last.
    TestSupport::ScratchDir scratch;
    QString path = scratch.file("com.velmora.app.json");
    UserDefaults defaults = UserDefaults::atPath(path);
};

struct TypedCase
{
    const char *name;
    QVariant value;
};

TEST_F(UserDefaultsTest, ValuesKeepTheirTypeThroughTheFile)
{
    // The 678 milliseconds are there so that a date saved in whole seconds would fail the
    // comparison.
    const QDateTime when(QDate(2025, 1, 2), QTime(3, 4, 5, 678), Qt::UTC);
    // Several values are easy to mistake for another type: "12" must stay text, 1 << 50
    // (1125899906842624) doesn't fit in 32 bits, and the data looks partly like JSON. Its length,
    // 9, is given because the bytes begin with a NUL, where a plain C string would end.
    const TypedCase cases[] = {
        {"flag", true},
        {"integer", qint64(-42)},
        {"big integer", qint64(1) << 50},
        {"double", 2.5},
        {"text", QStringLiteral("zażółć")},
        {"numeric text", QStringLiteral("12")},
        {"data", QByteArray("\x00\x01{\"a\":1}", 9)},
        {"date", when},
        {"list", QVariantList{QStringLiteral("pl"), qint64(1), true}},
        {"map", QVariantMap{{QStringLiteral("k"), QByteArray("v")}}},
    };
    for (const TypedCase &c : cases) {
        defaults.set(QString::fromLatin1(c.name), c.value);
    }
    const UserDefaults reread = UserDefaults::atPath(path);
    for (const TypedCase &c : cases) {
        const QVariant back = reread.object(QString::fromLatin1(c.name));
        // The type is compared on its own because QVariant compares numbers by value: an integer
        // that came back as a double could still count as equal.
        EXPECT_EQ(back.typeId(), c.value.typeId()) << c.name;
        EXPECT_EQ(back, c.value) << c.name;
    }
}

TEST_F(UserDefaultsTest, InvalidValueRemovesAndRemoveAllWipes)
{
    defaults.set(QStringLiteral("a"), 1);
    defaults.set(QStringLiteral("b"), 2);
    // Setting an invalid QVariant is the same as removing the key; its neighbour "b" has to
    // survive.
    defaults.set(QStringLiteral("a"), QVariant());
    EXPECT_FALSE(defaults.contains(QStringLiteral("a")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("b")));
    defaults.removeAll();
    EXPECT_TRUE(UserDefaults::atPath(path).dictionaryRepresentation().isEmpty());
}

TEST_F(UserDefaultsTest, AnotherStoreOnTheSameFileSeesChangesWithoutRestarting)
{
    UserDefaults other = UserDefaults::atPath(path);
    AppSettings reader(other);
    // Reads once before anything is written, so the reader already holds an answer that could go
    // stale.
    EXPECT_FALSE(reader.meetingsMCP());
    AppSettings writer(defaults);
    for (bool value : {true, false, true}) {
        writer.setMeetingsMCP(value);
        EXPECT_EQ(reader.meetingsMCP(), value);
    }
    // Quick changes that keep the file's size (file times can be coarse).
    for (int minutes : {0, 2, 5, 1, 2, 0}) {
        // The values have one digit each, so after the first write the file's length no longer
        // tells one version from the next.
        writer.setMeetingsCalendarReminderMinutes(minutes);
        EXPECT_EQ(reader.meetingsCalendarReminderMinutes(), minutes);
    }
}

// Waits, in its own process, for another process to turn "meetings.mcp" on.
TEST(Child, DISABLED_WaitsForTheSettingToChange)
{
    // The DISABLED_ prefix keeps this out of normal runs, where the variable would not be set; the
    // parent test below asks for it by its full name.
    UserDefaults store = UserDefaults::atPath(qEnvironmentVariable("VELMORA_TEST_SETTINGS"));
    AppSettings settings(store);
    // Checked before "ready" goes out, so the parent changes the setting only after the child has
    // read the old value.
    ASSERT_FALSE(settings.meetingsMCP());
    std::puts("ready");
    // Output to a pipe is held in a buffer; without the flush the parent would not get the line
    // while this process waits.
    std::fflush(stdout);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return settings.meetingsMCP(); }, 60000));
    std::puts("seen");
}

TEST_F(UserDefaultsTest, AnotherProcessSeesAChangeWithoutRestarting)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_TEST_SETTINGS"), path);
    // Runs this same test binary again, limited to the one child test. Renaming that test means
    // changing the filter here, or no test would match and "ready" would not come.
    ProcessRunner::Running child(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=Child.DISABLED_WaitsForTheSettingToChange")},
        environment);
    ASSERT_TRUE(child.waitForOutput(QStringLiteral("ready\n"))) << child.out().toStdString();

    AppSettings(defaults).setMeetingsMCP(true);

    ASSERT_TRUE(child.waitForExit(60000));
    // The child's failed assertions show up as a nonzero exit code, and its output is printed to
    // tell which one it was.
    EXPECT_EQ(child.exitCode(), 0) << child.out().toStdString();
    EXPECT_TRUE(child.out().contains("seen\n"));
}

// Writes its own keys into the shared file, in its own process.
TEST(Child, DISABLED_WritesItsOwnKeys)
{
    UserDefaults store = UserDefaults::atPath(qEnvironmentVariable("VELMORA_TEST_SETTINGS"));
    std::puts("ready");
    std::fflush(stdout);
    // One set() for each key, so the two processes get many chances to write between each other's
    // reads and writes.
    for (int i = 0; i < 150; ++i) {
        store.set(QStringLiteral("child.%1").arg(i), i);
    }
}

TEST_F(UserDefaultsTest, TwoProcessesWritingAtOnceLoseNoKey)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_TEST_SETTINGS"), path);
    ProcessRunner::Running child(QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                                  QStringLiteral("--gtest_filter=Child.DISABLED_WritesItsOwnKeys")},
                                 environment);
    // Without this wait the parent could be through its own 150 writes before the child had
    // started, and nothing would overlap.
    ASSERT_TRUE(child.waitForOutput(QStringLiteral("ready\n")));
    for (int i = 0; i < 150; ++i) {
        defaults.set(QStringLiteral("parent.%1").arg(i), i);
    }
    ASSERT_TRUE(child.waitForExit(60000));
    ASSERT_EQ(child.exitCode(), 0);
    // 150 keys from each side under separate prefixes. A store that saved only the keys it knew of
    // would wipe some of the other's and leave fewer than 300.
    EXPECT_EQ(UserDefaults::atPath(path).dictionaryRepresentation().size(), 300);
}

struct DamagedCase
{
    const char *name;
    QByteArray content;
};

TEST_F(UserDefaultsTest, DamagedFileIsMovedAsideUnderATimeStampedNameAndDefaultsApply)
{
    // The first text breaks off after saying that sounds are false, so the true expected below
    // shows that nothing is taken from a half-read file. The second is valid JSON with the wrong
    // top level. The third has its length given because of the NUL inside it.
    const DamagedCase cases[] = {
        {"not JSON", "{\"sounds\": false,"},
        {"not an object", "[false]"},
        {"binary", QByteArray("\xff\xfe\x00garbage", 10)},
    };
    for (const DamagedCase &c : cases) {
        // Empties the folder for each case, so that the count of moved files below covers this
        // case alone.
        QDir(scratch.path()).removeRecursively();
        QDir().mkpath(scratch.path());
        TestSupport::writeFile(path, c.content);
        UserDefaults store = UserDefaults::atPath(path);
        AppSettings settings(store);

        EXPECT_TRUE(settings.sounds()) << c.name;
        EXPECT_EQ(settings.language(), "pl") << c.name;
        // Nothing has been set yet, so opening and reading are enough to move the damaged file
        // away.
        EXPECT_FALSE(QFile::exists(path)) << c.name;
        const QStringList aside =
            QDir(scratch.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << c.name;
        // Anchored at both ends: the file's full name, then eight digits, a dash and six digits,
        // with nothing after them.
        EXPECT_TRUE(QRegularExpression(
                        QStringLiteral("^com\\.velmora\\.app\\.json\\.damaged-\\d{8}-\\d{6}$"))
                        .match(aside.first())
                        .hasMatch())
            << qPrintable(aside.first());
        // The moved file must hold the damaged bytes unchanged, so the user can still recover
        // something from it.
        EXPECT_EQ(TestSupport::readFile(scratch.file(aside.first())), c.content) << c.name;

        settings.setSounds(false); // and the store works on
        EXPECT_FALSE(UserDefaults::atPath(path).boolValue(QStringLiteral("sounds"))) << c.name;
    }
}

TEST_F(UserDefaultsTest, SecondDamageInTheSameSecondKeepsTheFirstCopy)
{
    // The two texts are damaged in the same way but differ. The passes usually fall within one
    // second, where a name made from the time alone would be the same for both.
    for (const char *content : {"{1", "{2"}) {
        TestSupport::writeFile(path, content);
        // The lookup makes the store deal with the damaged file, which clears the path for the
        // next pass.
        EXPECT_FALSE(UserDefaults::atPath(path).contains(QStringLiteral("x")));
    }
    const QStringList aside =
        QDir(scratch.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
    // Two copies, whether or not the second came in the same second.
    ASSERT_EQ(aside.size(), 2);
}

TEST_F(UserDefaultsTest, PersistentDomainReadsAnotherSuiteNextToThisOne)
{
    defaults.set(QStringLiteral("own"), 1);
    UserDefaults::atPath(scratch.file("other.suite.json")).set(QStringLiteral("theirs"), 2);
    // The suite's name is the file's name without ".json", and persistentDomain() finds other
    // suites by that name in the same folder.
    EXPECT_EQ(defaults.suiteName(), "com.velmora.app");
    EXPECT_EQ(defaults.persistentDomain("com.velmora.app").keys(), QStringList{"own"});
    EXPECT_EQ(defaults.persistentDomain("other.suite").keys(), QStringList{"theirs"});
    EXPECT_TRUE(defaults.persistentDomain("missing").isEmpty());
}

TEST(UserDefaultsSuiteTest, NamedSuitesLiveInTheConfigFolder)
{
    // The expected path is built from XDG_CONFIG_HOME, so the test needs an environment that sets
    // it.
    const UserDefaults suite(QStringLiteral("com.velmora.app.test-host"));
    EXPECT_EQ(suite.filePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + "/Velmora/com.velmora.app.test-host.json");
    EXPECT_EQ(UserDefaults::standard().suiteName(), "com.velmora.app");
}

// The value of version `n`: its number, then enough to take several pages.
QString bigValue(int n)
{
    // The length changes with the version: bigValue(1) has 23000 x's, bigValue(6) has 38000 and
    // bigValue(7) is back to 20000. A shorter version written over a longer one would therefore
    // leave a visible tail.
    return QStringLiteral("v%1:").arg(n) + QString(20000 + (n % 7) * 3000, QLatin1Char('x'));
}

// A whole file: the user's own key kept, and one whole version of the value.
bool isWholeSettings(const QByteArray &bytes)
{
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    const QString value = object.value(QStringLiteral("big")).toString();
    // For "v12:xxx" the section before the colon is "v12", and mid(1) leaves 12. A missing value
    // gives 0, and the comparison below then fails because bigValue(0) is not empty.
    const int n = value.section(QLatin1Char(':'), 0, 0).mid(1).toInt();
    // The value is built again from its number and compared in full, so a shortened or mixed value
    // doesn't pass. A file without the "sounds" key fails as well.
    return object.value(QStringLiteral("sounds")) == false && value == bigValue(n);
}

// Gives back a function that saves version `n` and returns the error, or nothing on success. It
// holds the store by reference, so the store has to outlive it.
WriteFaults::Writer settingsWriter(UserDefaults &store)
{
    return [&store](int n) {
        // Written with the first version only. Every later save has to carry the key along, which
        // is what isWholeSettings() checks.
        if (n == 1 && store.set(QStringLiteral("sounds"), false))
            return std::optional<QString>(QStringLiteral("the first key failed"));
        const std::optional<QString> error = store.set(QStringLiteral("big"), bigValue(n));
        // Holds after a success too: saveError() then has to be empty, not left over from an
        // earlier failure.
        EXPECT_EQ(store.saveError(), error);
        // What is read is what is on disk.
        if (error) {
            // Each version begins with its own number, so an older value can't be taken for the
            // one that failed to save.
            EXPECT_NE(store.string(QStringLiteral("big")), bigValue(n));
        }
        return error;
    };
}

TEST(UserDefaultsWriting, EveryFaultOfTheDiskKeepsTheFileAndTellsTheCaller)
{
    WriteFaults::SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    UserDefaults store = UserDefaults::atPath(disk.file(QStringLiteral("com.velmora.app.json")));
    WriteFaults::expectEveryFaultKeepsTheFile(disk, QStringLiteral("com.velmora.app.json"),
                                              settingsWriter(store), isWholeSettings);
}

TEST(UserDefaultsWriting, AWriteCutOffAtAnyByteKeepsTheFile)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("com.velmora.app.json"));
    UserDefaults store = UserDefaults::atPath(path);
    WriteFaults::expectCutOffWritesKeepTheFile(path, 20000, settingsWriter(store), isWholeSettings);
}

// Sets the value over and over in the file the parent names, until killed.
TEST(Child, DISABLED_SetsOverAndOver)
{
    UserDefaults store = UserDefaults::atPath(qEnvironmentVariable("VELMORA_TEST_WRITE_PATH"));
    // Set before the first "wrote" line, so that once a version is reported the file should hold
    // both keys.
    ASSERT_EQ(store.set(QStringLiteral("sounds"), false), std::nullopt);
    for (int n = 1;; ++n) {
        ASSERT_EQ(store.set(QStringLiteral("big"), bigValue(n)), std::nullopt);
        // Printed only after set() has reported success, so a reported version is one the store
        // claims to have saved.
        std::printf("wrote %d\n", n);
        std::fflush(stdout);
    }
}

TEST(UserDefaultsWriting, AWriterKilledAnywhereLeavesAWholeFile)
{
    TestSupport::ScratchDir scratch;
    // The first argument is the name of the child test above without "Child.DISABLED_"; the two
    // have to be changed together.
    WriteFaults::expectKilledWritesLeaveAWholeFile(
        QStringLiteral("SetsOverAndOver"), scratch.file(QStringLiteral("com.velmora.app.json")),
        isWholeSettings);
}

struct UnreadableCase
{
    const char *name;
    // Puts the obstacle at the path. A failed assertion inside leaves only the lambda, so the
    // stat() after the call is what stops the test if nothing was created.
    std::function<void(const QString &)> make;
    bool needsUser;
};

// What stands in the file's place is never read whole, never waited on and
// never replaced: defaults apply and every write is refused with the reason.
TEST(UserDefaultsWriting, AFileThatCannotBeReadIsKeptAsItIs)
{
    const UnreadableCase cases[] = {
        {"a FIFO", [](const QString &path) { TestSupport::makeFifo(path); }, false},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkdir(path)); }, false},
        {"too large",
         [](const QString &path) {
             TestSupport::writeFile(path, "{\"sounds\": false}");
             // One byte over the limit. truncate() lengthens the file with zeros, so the large
             // content needn't be built in memory.
             ASSERT_EQ(
                 ::truncate(QFile::encodeName(path).constData(), UserDefaults::maximumFileSize + 1),
                 0);
         },
         false},
        {"no permission to read",
         [](const QString &path) {
             TestSupport::writeFile(path, "{\"sounds\": false}");
             // Leaves the owner write permission only, so the refusal has to come from the failed
             // read and not from the write.
             ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
         },
         true},
    };
    for (const UnreadableCase &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsUser && geteuid() == 0)
            continue; // root reads it anyway
        TestSupport::ScratchDir scratch;
        const QString path = scratch.file(QStringLiteral("com.velmora.app.json"));
        c.make(path);
        struct stat before
        {};
        // stat() neither needs read permission on the file nor waits for the other end of a FIFO,
        // so it works for all the cases.
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        UserDefaults store = UserDefaults::atPath(path);
        EXPECT_TRUE(AppSettings(store).sounds()) << "defaults apply";
        // True is also the default that was just read, and the write must be refused all the same,
        // not skipped as no change.
        const std::optional<QString> error = store.set(QStringLiteral("sounds"), true);
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QLatin1String("kept as it is"))) << error->toStdString();
        struct stat after
        {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        // A file put in place by a rename would have another inode; size and mode catch changes
        // made to the same one.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Listed without QDir::Files, so that a folder moved aside would be found too.
        EXPECT_TRUE(QDir(scratch.path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());
    }
}

TEST(UserDefaultsWriting, ADamagedFileIsMovedAsideNotCopied)
{
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QStringLiteral("com.velmora.app.json"));
    TestSupport::writeFile(path, "{\"sounds\": false,");
    struct stat before
    {};
    // Taken before the store is opened, because the file may be moved from then on.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    UserDefaults store = UserDefaults::atPath(path);
    EXPECT_EQ(store.set(QStringLiteral("sounds"), true), std::nullopt);
    const QStringList aside = QDir(scratch.path()).entryList({QStringLiteral("*.damaged-*")});
    ASSERT_EQ(aside.size(), 1);
    struct stat moved
    {};
    ASSERT_EQ(::stat(QFile::encodeName(scratch.file(aside.first())).constData(), &moved), 0);
    // A rename keeps the inode, while a copy would have a new one.
    EXPECT_EQ(moved.st_ino, before.st_ino);
}

} // namespace
