/*
 * Checks launch at login through its autostart desktop entry: switching it on and off, reading an
 * existing entry back as a status, keeping the error of a failed write, and deciding for which
 * binary paths it is unavailable. The fixture places the entry and the home folder in a scratch
 * folder, so a test can write, block or read the entry file itself and then ask a LaunchAtLogin
 * what it sees. The parameterised suite at the end runs the static path rule over a table of plain
 * strings.
 */
#include "App/LaunchAtLogin.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Status = LaunchAtLogin::Status;

class LaunchAtLoginTest : public testing::Test
{
protected:
    // The default binary lies under /usr, which counts as installed, so without an entry the
    // status is notRegistered and not notFound.
    LaunchAtLogin::Location location(const QString &executable = QStringLiteral("/usr/bin/velmora"))
    {
        return {scratch.file(QStringLiteral("config/autostart/com.velmora.app.desktop")),
                executable, scratch.file(QStringLiteral("home"))};
    }
    QString entry() const
    {
        return scratch.file(QStringLiteral("config/autostart/com.velmora.app.desktop"));
    }

    TestSupport::ScratchDir scratch;
};

TEST_F(LaunchAtLoginTest, OnWritesTheRunningBinaryAndOffRemovesIt)
{
    LaunchAtLogin login(location(QStringLiteral("/usr/bin/velmora")));
    EXPECT_EQ(login.status(), Status::notRegistered);
    QSignalSpy changed(&login, &LaunchAtLogin::statusChanged);

    login.setEnabled(true);
    EXPECT_EQ(login.status(), Status::enabled);
    const QByteArray text = TestSupport::readFile(entry());
    // The newlines on both sides pin the whole line: the path stands in double quotes with nothing
    // after it.
    EXPECT_TRUE(text.contains("\nExec=\"/usr/bin/velmora\"\n")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));

    login.setEnabled(false);
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_EQ(login.status(), Status::notRegistered);
    // One signal for switching on and one for switching off.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(login.lastError(), std::nullopt);
}

TEST_F(LaunchAtLoginTest, HiddenEntryCountsAsOff)
{
    TestSupport::writeFile(entry(),
                           "[Desktop Entry]\nType=Application\nExec=velmora\nHidden=true\n");
    // A new object for each check, so the status comes from the file just written and not from an
    // earlier read.
    EXPECT_EQ(LaunchAtLogin(location()).status(), Status::notRegistered);
    TestSupport::writeFile(entry(), "[Desktop Entry]\nType=Application\nHidden=false\n");
    EXPECT_EQ(LaunchAtLogin(location()).status(), Status::enabled);
    // Only the entry's own group decides.
    TestSupport::writeFile(entry(),
                           "[Desktop Entry]\nExec=velmora\n[Desktop Action x]\nHidden=true\n");
    EXPECT_EQ(LaunchAtLogin(location()).status(), Status::enabled);
}

TEST_F(LaunchAtLoginTest, UnwritableFolderKeepsTheErrorUntilALaterSuccess)
{
    // A file where the autostart folder belongs: no write can succeed, even as root.
    TestSupport::writeFile(scratch.file(QStringLiteral("config/autostart")), "not a folder");
    LaunchAtLogin login(location());
    QSignalSpy errors(&login, &LaunchAtLogin::lastErrorChanged);
    login.setEnabled(true);
    ASSERT_TRUE(login.lastError().has_value());
    EXPECT_FALSE(login.lastError()->isEmpty());
    // The status follows the entry and not the wish: nothing was written, so it stays off.
    EXPECT_EQ(login.status(), Status::notRegistered);
    EXPECT_EQ(errors.count(), 1);

    // With the blocking file gone there is no autostart folder at all, so the second attempt has
    // to create it, and its success clears the error.
    QFile::remove(scratch.file(QStringLiteral("config/autostart")));
    login.setEnabled(true);
    EXPECT_EQ(login.lastError(), std::nullopt);
    EXPECT_EQ(login.status(), Status::enabled);
}

TEST_F(LaunchAtLoginTest, BinaryOutsideTheInstalledPrefixesIsNotFound)
{
    // The scratch path is neither under /usr or /opt nor in .local of the home folder given to the
    // object.
    LaunchAtLogin login(location(scratch.file(QStringLiteral("build/debug/velmora"))));
    EXPECT_EQ(login.status(), Status::notFound);
    EXPECT_TRUE(login.isUnavailable());
    // An entry written earlier is still found and can be removed.
    login.setEnabled(true);
    EXPECT_EQ(login.status(), Status::enabled);
    EXPECT_FALSE(login.isUnavailable());
}

TEST_F(LaunchAtLoginTest, ExecQuotesReservedCharacters)
{
    // Inside the quotes $ and " get a backslash and % is doubled, while the space stays as it is:
    // $x"y%z becomes \$x\"y%%z.
    EXPECT_TRUE(LaunchAtLogin::entryText(QStringLiteral("/opt/my apps/$x\"y%z/velmora"))
                    .contains("\nExec=\"/opt/my apps/\\$x\\\"y%%z/velmora\"\n"));
}

struct UnavailableCase
{
    // Used as the test's name, so it has to be unique in the table and free of spaces and
    // punctuation.
    const char *name;
    Status status;
    const char *path;
    bool unavailable;
};

class LoginItemUnavailable : public testing::TestWithParam<UnavailableCase>
{};

TEST_P(LoginItemUnavailable, ByStatusAndCleanedPath)
{
    const UnavailableCase &c = GetParam();
    EXPECT_EQ(LaunchAtLogin::isUnavailable(c.status, QString::fromUtf8(c.path),
                                           QStringLiteral("/home/ala")),
              c.unavailable);
}

// The path matters for notFound; the two /tmp rows with another status stay available. Paths are
// cleaned before their prefix is compared: /usr/../home/ala/velmora begins with /usr but means
// /home/ala/velmora, so it is unavailable, and /home/ala/src/../.local/bin/velmora ends up in the
// user's own .local/bin, so it is not.
INSTANTIATE_TEST_SUITE_P(
    Paths, LoginItemUnavailable,
    testing::Values(
        UnavailableCase{"UsrBin", Status::notFound, "/usr/bin/velmora", false},
        UnavailableCase{"Opt", Status::notFound, "/opt/velmora/bin/velmora", false},
        UnavailableCase{"LocalBin", Status::notFound, "/home/ala/.local/bin/velmora", false},
        UnavailableCase{"BuildTree", Status::notFound, "/home/ala/src/velmora/build/velmora", true},
        UnavailableCase{"Downloads", Status::notFound, "/home/ala/Pobrane/velmora", true},
        UnavailableCase{"DotDotOutOfUsr", Status::notFound, "/usr/../home/ala/velmora", true},
        UnavailableCase{"DotDotIntoLocal", Status::notFound, "/home/ala/src/../.local/bin/velmora",
                        false},
        UnavailableCase{"DotSegments", Status::notFound, "/usr/./bin/./velmora", false},
        UnavailableCase{"OtherUsersLocal", Status::notFound, "/home/ola/.local/bin/velmora", true},
        UnavailableCase{"EnabledAnywhere", Status::enabled, "/tmp/velmora", false},
        UnavailableCase{"NotRegisteredAnywhere", Status::notRegistered, "/tmp/velmora", false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
