/*
 * Checks where the app keeps its data: which folder is chosen, that it is created, how items are
 * named inside it and how free disk space is read. The folder choice lasts for the life of a
 * process, so each setting is tried in a child process that prints name=value lines for the parent
 * to compare. The fixture gives these children a scratch HOME, so that tilde paths resolve inside
 * it.
 */
#include "App/Base/AppPaths.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// In its own process, because the data folder is fixed at first use.
TEST(Child, DISABLED_ReportsTheDataFolder)
{
    const QString folder = AppPaths::dataDirectory();
    qputenv("VELMORA_DATA_DIR", "/elsewhere"); // too late: the folder stays
    std::printf("data=%s\n", qPrintable(AppPaths::dataDirectory()));
    // The override is fixed at first use as well: the parent expects the value it set itself, not
    // /elsewhere.
    std::printf("override=%s\n",
                qPrintable(AppPaths::dataDirectoryOverride().value_or(QStringLiteral("nothing"))));
    ASSERT_EQ(AppPaths::dataDirectory(), folder);
    // The parent does not choose this value, so the child reports it and the parent builds the
    // expected default folder from it.
    std::printf("xdg=%s\n", qPrintable(qEnvironmentVariable("XDG_DATA_HOME")));
    AppPaths::ensureDirectories();
    AppPaths::ensureDirectories(); // existing folders are no error
    for (const char *name : {"Recordings", "Meetings", "Notes"}) {
        EXPECT_TRUE(QFileInfo(folder + "/" + name).isDir()) << name;
    }
}

TEST(Child, DISABLED_FailsToCreateTheDataFolder)
{
    // Catching the exception lets the child end normally and hand the reason to the parent as
    // text.
    try {
        AppPaths::ensureDirectories();
        std::puts("created");
    } catch (const std::exception &error) {
        std::printf("failed: %s\n", error.what());
    }
}

class DataFolderTest : public ::testing::Test
{
protected:
    ProcessRunner::Result runChild(const char *test, const QString &value)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        // An empty value still sets the variable, so the empty case tests a variable that is
        // present but blank.
        environment.insert(QStringLiteral("VELMORA_DATA_DIR"), value);
        return ProcessRunner::runChildTest(QString::fromLatin1(test), environment);
    }

    TestSupport::ScratchDir home;
};

struct FolderCase
{
    const char *variable;
    QString expectedRelativeToHome;
    const char *override; // nothing: no override
};

TEST_F(DataFolderTest, OverrideWithTildeEmptyOrAbsentDecidesTheFolderAndItIsCreated)
{
    // A leading tilde stands for HOME, so ~/velmora-data lands inside it and ~ alone is HOME
    // itself. There the joined path ends in a slash, which cleanPath removes. An empty override
    // text therefore differs from a null one.
    const FolderCase cases[] = {
        {"~/velmora-data", "velmora-data", "velmora-data"},
        {"~", "", ""},
        {"", "", nullptr}, // the test entry gives every program its own XDG_DATA_HOME
    };
    for (const FolderCase &c : cases) {
        const auto child = runChild("ReportsTheDataFolder", QString::fromLatin1(c.variable));
        ASSERT_TRUE(child.finished);
        ASSERT_EQ(child.exitCode, 0) << c.variable << child.out.toStdString();
        // Takes what follows xdg= up to the end of that line, since the test runner prints more
        // after it.
        const QString xdg = QString::fromUtf8(child.out).section("xdg=", 1).section('\n', 0, 0);
        const QString expected = c.override
                                     ? QDir::cleanPath(home.path() + "/" + c.expectedRelativeToHome)
                                     : xdg + "/Velmora";
        EXPECT_TRUE(child.out.contains(("data=" + expected + "\n").toUtf8()))
            << c.variable << " " << child.out.toStdString();
        const QString override = c.override ? QDir::cleanPath(home.path() + "/" + c.override)
                                            : QStringLiteral("nothing");
        EXPECT_TRUE(child.out.contains(("override=" + override + "\n").toUtf8()))
            << c.variable << " " << child.out.toStdString();
    }
}

TEST_F(DataFolderTest, FolderThatCannotBeMadeIsReported)
{
    // A regular file in the place of a parent folder makes creation fail for every user, even one
    // to whom permissions do not apply.
    TestSupport::writeFile(home.file("plain-file"), "x");
    const auto child = runChild("FailsToCreateTheDataFolder", home.file("plain-file/data"));
    ASSERT_TRUE(child.finished);
    EXPECT_TRUE(child.out.contains("failed: ")) << child.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home.file("plain-file/data/Recordings")));
}

TEST(AppPathsTest, ItemsAreNamedInsideTheDataFolder)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{6f1d3c2a-9b7e-4c1d-a2f3-0123456789ab}"));
    // Ids are written in capitals and without braces. File names on Linux are case-sensitive, so
    // another spelling would no longer match files already saved.
    const QString upper = QStringLiteral("6F1D3C2A-9B7E-4C1D-A2F3-0123456789AB");
    const QString data = AppPaths::dataDirectory();
    EXPECT_EQ(AppPaths::idText(id), upper);
    EXPECT_EQ(AppPaths::recordingURL(id), data + "/Recordings/" + upper + ".wav");
    // The overload that takes a text uses it as the complete file name and adds no extension.
    EXPECT_EQ(AppPaths::recordingURL(QStringLiteral("x.wav")), data + "/Recordings/x.wav");
    EXPECT_EQ(AppPaths::noteAudioURL(id), data + "/Notes/" + upper + ".wav");
    EXPECT_EQ(AppPaths::meetingFolder(id), data + "/Meetings/" + upper);
    EXPECT_EQ(AppPaths::meetingTrackURL(id, MeetingTrack::me),
              AppPaths::meetingFolder(id) + "/me.caf");
    EXPECT_EQ(AppPaths::meetingTrackURL(id, MeetingTrack::them),
              AppPaths::meetingFolder(id) + "/them.caf");
    EXPECT_EQ(AppPaths::storeURL(), data + "/Velmora.store");
    EXPECT_EQ(AppPaths::searchIndexURL(), data + "/Search.sqlite");
    EXPECT_EQ(AppPaths::dictionaryURL(), data + "/dictionary.json");
    EXPECT_EQ(AppPaths::learningURL(), data + "/learning.json");
    EXPECT_EQ(AppPaths::deviceIdentityURL(), data + "/device.json");
}

TEST(DiskSpaceTest, ReportsFreeBytesOrNothing)
{
    TestSupport::ScratchDir folder;
    const auto free = DiskSpace::availableBytes(folder.path());
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0);
    // A folder that cannot be measured gives no value instead of zero, which keeps unknown apart
    // from a full disk.
    EXPECT_EQ(DiskSpace::availableBytes(folder.file("missing/deeper")), std::nullopt);
}

} // namespace
