/*
 * Checks how a launch decides between handing its arguments to a running copy and starting itself.
 * The first tests treat the decisions as plain functions of an environment and an argument list:
 * which process is being replaced, what can be opened, where the sockets live. The later ones let
 * a real server listen in a scratch runtime folder. Server and hand-off find each other only
 * through XDG_RUNTIME_DIR in the environment passed to both, so a copy running on the desktop is
 * not involved.
 */
#include "App/SingleInstance.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct PidCase
{
    const char *text;
    std::optional<qint32> pid;
};

TEST(SingleInstanceTest, ReplacedPidIsASigned32BitDecimal)
{
    // The limits are those of 32 bits: 2147483647 is read, and one more gives no value instead of
    // wrapping to a negative number. Leading zeros do not mean octal. Blanks are refused, although
    // QString::toInt would skip them.
    const PidCase cases[] = {
        {"4242", 4242},
        {"+5", 5},
        {"-5", -5},
        {"0005", 5},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"0x10", std::nullopt},
        {"12x", std::nullopt},
        {"١٢", std::nullopt}, // digits of another script
    };
    for (const PidCase &c : cases) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("VELMORA_REPLACES_PID"), QString::fromUtf8(c.text));
        EXPECT_EQ(SingleInstance::replacedProcessID(environment), c.pid) << c.text;
    }
    // A missing variable gives the same answer as an unusable one.
    EXPECT_EQ(SingleInstance::replacedProcessID(QProcessEnvironment()), std::nullopt);
}

TEST(SingleInstanceTest, OnlyLinksAndExistingFilesAreForwarded)
{
    TestSupport::ScratchDir folder;
    TestSupport::writeFile(folder.file("a.wav"), "x");
    // Bare names are looked up in the folder given as second argument, so "a.wav" becomes a full
    // file URL. A file URL passes as it stands: nothing here creates b.m4a. The scheme is matched
    // without regard to case, and https is not forwarded.
    const QStringList arguments{
        QStringLiteral("/usr/bin/velmora"), // the program path is never forwarded
        QStringLiteral("a.wav"),
        QStringLiteral("missing.wav"),
        QStringLiteral("--open-section"),
        QStringLiteral("ustawienia"),
        QStringLiteral("VELMORA://auth?code=1"),
        QStringLiteral("file:///tmp/b.m4a"),
        QStringLiteral("https://example.com/x.wav"),
        folder.path(), // a folder is not a file
    };
    EXPECT_EQ(SingleInstance::openableArguments(arguments, folder.path()),
              (QList<QUrl>{QUrl::fromLocalFile(folder.file("a.wav")),
                           QUrl(QStringLiteral("VELMORA://auth?code=1")),
                           QUrl(QStringLiteral("file:///tmp/b.m4a"))}));
}

TEST(SingleInstanceTest, SocketsLiveInThePrivateRuntimeFolder)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/1000"));
    EXPECT_EQ(SingleInstance::socketDirectory(environment), "/run/user/1000/velmora");
    // Without a runtime folder the sockets go to a folder under the temporary path; only the start
    // of its name is fixed here.
    EXPECT_TRUE(SingleInstance::socketDirectory(QProcessEnvironment())
                    .startsWith(QDir::tempPath() + "/velmora-"));
}

TEST(SingleInstanceTest, ServerRefusesALinkInPlaceOfItsFolder)
{
    TestSupport::ScratchDir runtime;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // A link where the private folder should be: never followed (nor made
    // private: the folder it points to keeps its permissions).
    QDir().mkpath(runtime.file("shared"));
    // The group's bits are set so that any tightening through the link would show in the last
    // check.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::WriteGroup | QFile::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(runtime.file("shared"), open));
    ASSERT_TRUE(QFile::link(runtime.file("shared"), runtime.file("velmora")));
    SingleInstanceServer server;
    EXPECT_FALSE(server.listen(environment));
    // The sending side must refuse the link as well, not only the server.
    EXPECT_FALSE(SingleInstance::handOffIfRunning(environment, {}));
    // Masked because Qt also reports the current user's rights in the same value.
    EXPECT_EQ(QFile::permissions(runtime.file("shared")) & open, open);
}

TEST(SingleInstanceTest, OwnFolderOpenToTheGroupIsClosedBeforeUse)
{
    TestSupport::ScratchDir runtime;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QDir().mkpath(runtime.file("velmora"));
    // Unlike a link, a real folder of the user's own is narrowed and then used, so listen()
    // succeeds.
    ASSERT_TRUE(QFile::setPermissions(runtime.file("velmora"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::WriteGroup | QFile::WriteOther));
    SingleInstanceServer server;
    ASSERT_TRUE(server.listen(environment));
    EXPECT_EQ(QFileInfo(runtime.file("velmora")).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

TEST(SingleInstanceTest, OwnSocketIsNeverAHandOffTarget)
{
    TestSupport::ScratchDir runtime;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    SingleInstanceServer server;
    // The server keeps listening during the next call, so its socket is in the folder being
    // searched.
    ASSERT_TRUE(server.listen(environment));
    // This process's own socket is skipped: there is no other copy.
    EXPECT_FALSE(SingleInstance::handOffIfRunning(environment, {}));
}

} // namespace
