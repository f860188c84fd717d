/*
 * Checks how raw input bytes become lines: takeLines cuts off finished lines and keeps the
 * unfinished rest in the caller's buffer for the next chunk, and cleanLine repairs a single line.
 */
#include "Meetings/MCP/MCPStandardIO.h"

#include <gtest/gtest.h>

namespace {

TEST(MCPStandardIOTest, SplitsChunksIntoLinesAcrossBoundaries)
{
    QByteArray pending;
    auto lines = MCPStandardIO::takeLines(pending, "{\"a\":1}\r\n{\"b\"");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], QByteArray("{\"a\":1}"));
    EXPECT_EQ(pending, QByteArray("{\"b\""));

    lines = MCPStandardIO::takeLines(pending, ":2}\n\nlast");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], QByteArray("{\"b\":2}"));
    // The blank line between two line feeds is kept as an empty entry.
    EXPECT_EQ(lines[1], QByteArray());
    EXPECT_EQ(pending, QByteArray("last"));
}

TEST(MCPStandardIOTest, InvalidUtf8IsReplaced)
{
    // 0xff cannot occur in UTF-8 and becomes U+FFFD, three bytes. The literal is split so that "b"
    // is not read as another hex digit.
    EXPECT_EQ(MCPStandardIO::cleanLine(QByteArray("a\xff"
                                                  "b\r")),
              QByteArray("a\xef\xbf\xbd"
                         "b"));
}

} // namespace
