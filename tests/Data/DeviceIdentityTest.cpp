/*
 * Checks how the device id is loaded, created and stamped on rows. DeviceIdentity::load() reads
 * device.json from a folder, or makes a new id when the file is missing or damaged, and current()
 * then returns that id for the whole process. Because this state is shared, the test of unstamped
 * rows has to come before the first load. The other tests use scratch folders and compare the file
 * byte for byte.
 */
#include "DatabaseFixture.h"

#include "Data/DeviceIdentity.h"
#include "support/Await.h"
#include "support/LogCapture.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

using TestSupport::readFile;
using TestSupport::writeFile;

bool isUpperUuid(const QString &id)
{
    // The \A and \z anchors demand that the whole string match; a $ would let a trailing newline
    // through.
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\z"));
    return pattern.match(id).hasMatch();
}

// Runs first in this program: nothing has loaded the id yet.
TEST_F(DatabaseTest, RowsCarryTheDeviceIdOnlyOnceItIsLoaded)
{
    ASSERT_EQ(DeviceIdentity::current(), QString());
    NoteRecord before;
    TestAwait::run(database->createNote(before));
    const QString id = DeviceIdentity::load(scratch.file(QStringLiteral("data")));
    NoteRecord after;
    TestAwait::run(database->createNote(after));
    // Deleting the older note after the load separates the two stamps: the row was written without
    // an id, its tombstone with one.
    TestAwait::run(database->deleteNote(before.id));

    auto raw = peek();
    Sql::Statement select(*raw, "SELECT deviceID FROM notes WHERE id = ?1");
    select.bind(1, before.id);
    // The note deleted after the load was stamped before it; its tombstone after.
    EXPECT_FALSE(select.step());
    EXPECT_EQ(countRows("SELECT count(*) FROM tombstones WHERE deviceID != ''"), 1);
    Sql::Statement stamped(*raw, "SELECT deviceID FROM notes WHERE id = ?1");
    stamped.bind(1, after.id);
    ASSERT_TRUE(stamped.step());
    EXPECT_EQ(stamped.text(0), id);
}

TEST(DeviceIdentityTest, AMissingFileAndFolderAreMade)
{
    TestSupport::ScratchDir scratch;
    // Neither a nor b exists, so load() must create both levels before it can write the file.
    const QString folder = scratch.file(QStringLiteral("a/b"));
    const QString id = DeviceIdentity::load(folder);
    EXPECT_TRUE(isUpperUuid(id));
    EXPECT_EQ(DeviceIdentity::current(), id);
    const QByteArray stored = readFile(folder + QStringLiteral("/device.json"));
    EXPECT_EQ(stored, QByteArray("{\"id\":\"") + id.toUtf8() + "\"}");
    // The count is 7 bytes for {"id":", 36 for the id and 2 for the closing quote and brace, so no
    // newline or space is added.
    EXPECT_EQ(stored.size(), 45);
    // A later launch reads the same id back.
    EXPECT_EQ(DeviceIdentity::load(folder), id);
}

TEST(DeviceIdentityTest, AValidFileIsUsedAsItIsAndNotRewritten)
{
    // Lower case is accepted, and so are other keys beside the id.
    const QByteArray contents[] = {
        R"({"id":"6f1c2b9e-8d3a-4c5b-9e7f-0a1b2c3d4e5f"})",
        R"({"note": "kept", "id": "6F1C2B9E-8D3A-4C5B-9E7F-0A1B2C3D4E5F", "n": 1})",
    };
    for (const QByteArray &content : contents) {
        TestSupport::ScratchDir scratch;
        const QString path = scratch.file(QStringLiteral("device.json"));
        writeFile(path, content);
        const QString id = DeviceIdentity::load(scratch.path());
        EXPECT_EQ(id.toUpper(), QStringLiteral("6F1C2B9E-8D3A-4C5B-9E7F-0A1B2C3D4E5F"));
        // The id keeps the letter case of the file: were it changed to upper case, the first
        // content would not contain it.
        EXPECT_TRUE(content.contains(id.toUtf8()));
        EXPECT_EQ(DeviceIdentity::current(), id);
        // An unchanged file proves that the extra keys survive and that nothing was reformatted.
        EXPECT_EQ(readFile(path), content);
    }
}

TEST(DeviceIdentityTest, ADamagedFileIsReplacedWithANewId)
{
    // Near misses count as damage too: a number, an id without dashes, one in braces, and an id
    // inside an array in place of an object.
    const QByteArray contents[] = {
        "",
        "not json",
        R"({"id":5})",
        R"({"id":"6f1c2b9e8d3a4c5b9e7f0a1b2c3d4e5f"})",
        R"({"id":"{6F1C2B9E-8D3A-4C5B-9E7F-0A1B2C3D4E5F}"})",
        R"(["6F1C2B9E-8D3A-4C5B-9E7F-0A1B2C3D4E5F"])",
        "\xff\xfe\x00",
    };
    LogCapture log;
    for (const QByteArray &content : contents) {
        TestSupport::ScratchDir scratch;
        const QString path = scratch.file(QStringLiteral("device.json"));
        writeFile(path, content);
        const QString id = DeviceIdentity::load(scratch.path());
        EXPECT_TRUE(isUpperUuid(id)) << content.toStdString();
        EXPECT_EQ(readFile(path), QByteArray("{\"id\":\"") + id.toUtf8() + "\"}");
    }
    // Replacing a damaged file is done without a log line; only a failed save is reported, as the
    // next test shows.
    EXPECT_EQ(LogCapture::count(QStringLiteral("Device id")), 0);
}

TEST(DeviceIdentityTest, AnUnwritableFolderGivesANewIdEachLaunchAndOneErrorLine)
{
    TestSupport::ScratchDir scratch;
    // A plain file stands where a folder would have to be. Creating the path fails even for root,
    // which file permissions would not ensure.
    writeFile(scratch.file(QStringLiteral("file")), "x");
    const QString folder = scratch.file(QStringLiteral("file/data"));
    LogCapture log;
    const QString first = DeviceIdentity::load(folder);
    const QString second = DeviceIdentity::load(folder);
    // Nothing could be stored, so the second load has no id to find and makes another, which
    // current() then returns.
    EXPECT_NE(first, second);
    EXPECT_TRUE(isUpperUuid(second));
    EXPECT_EQ(DeviceIdentity::current(), second);
    // Two loads, one line each.
    EXPECT_EQ(LogCapture::count(QStringLiteral("Device id could not be saved: ")), 2);
}

} // namespace
