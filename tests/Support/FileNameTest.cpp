/*
 * Checks that FileName turns file name bytes into a QString and back without loss, even where they
 * are not valid UTF-8, and that RegularFile opens a file by such a decoded name.
 */
#include "Support/FileName.h"
#include "Support/RegularFile.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(FileName, AnyBytesComeBackAsTheyWere)
{
    // One literal is split before the d, which would otherwise be read as a further hex digit of
    // \xf3.
    const QByteArray cases[] = {
        "plain.wav",
        "zażółć gęślą jaźń.wav",
        "nagranie-\xb3\xf3"
        "d\xbc.wav", // Latin-2
        "\xff\xfe\x80",
        "\xe2\x82",     // cut short
        "\xc0\xaf",     // overlong
        "\xed\xa0\x80", // a surrogate
        "\xee\xbe\xb3", // spells an escape character itself
        "\xf0\x9f\x8e\x99 mikrofon",
    };
    for (const QByteArray &bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(FileName::encode(FileName::decode(bytes)), bytes);
    }
    // The round trip alone would also pass if everything were escaped; valid UTF-8 must decode to
    // its ordinary text.
    EXPECT_EQ(FileName::decode("zażółć"), QStringLiteral("zażółć"));
    EXPECT_EQ(FileName::decode("\xf0\x9f\x8e\x99"), QString::fromUtf8("\xf0\x9f\x8e\x99"));
}

TEST(FileName, AFileWhoseNameIsNotUtf8IsFoundByItsDecodedName)
{
    TestSupport::ScratchDir scratch;
    const QByteArray name = QFile::encodeName(scratch.path()) + "/nagranie-\xb3\xf3"
                                                                "d\xbc.wav";
    // The system call takes the name's bytes unchanged.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "RIFF", 4), 4);
    ::close(fd);
    RegularFile file(FileName::decode(name));
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.head(4), "RIFF");
    ::unlink(name.constData()); // Qt's own removal cannot name it
}

} // namespace
