// The postings file's best (count, size) pairs per kind of row: what the
// query walk bounds a block's scores with, so a pair left out lets a row
// score past its bound, and a dominated pair kept only loosens it.
#include "Meetings/Search/SearchPostingsFile.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Best = SearchPostingsFile::Best;

struct Row
{
    qint64 slot = 0; // 0 title, 1 notes, 2 note title, 3 note body, 4 and on segments
    int count = 0;
    int size = 0;
};

// One owner's rows, written as the only word of a file and read back.
std::vector<SearchPostingsFile::Block> written(const std::vector<Row> &rows,
                                               std::unique_ptr<SearchPostingsFile> &file)
{
    std::vector<SearchPostingsFile::Posting> postings;
    for (const Row &row : rows) {
        postings.push_back({(qint64(7) << 20) | row.slot, row.count, row.size});
    }
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::ReadWrite);
    bool given = false;
    SearchPostingsFile::write(out, QByteArray(16, 'x'), 2,
                              [&](qint64 &word, std::vector<SearchPostingsFile::Posting> &into) {
                                  if (given) {
                                      return false;
                                  }
                                  given = true;
                                  word = 1;
                                  into = postings;
                                  return true;
                              });
    file = SearchPostingsFile::fromBytes(bytes);
    EXPECT_TRUE(file);
    return file ? file->blocks(1) : std::vector<SearchPostingsFile::Block>{};
}

std::vector<std::pair<quint32, quint32>> bestOf(const SearchPostingsFile::Block &block, int kind)
{
    std::vector<std::pair<quint32, quint32>> pairs;
    SearchPostingsFile::forBest(
        block, kind, [&pairs](const Best &best) { pairs.emplace_back(best.count, best.size); });
    return pairs;
}

TEST(SearchPostingsFileTest, EachKindKeepsTheRowsNoOtherBeatsInCountAndSize)
{
    using Pairs = std::vector<std::pair<quint32, quint32>>;
    struct Case
    {
        const char *name;
        std::vector<Row> rows;
        std::array<Pairs, SearchPostingsFile::kindCount> best;
    };
    const Case cases[] = {
        {"dominated rows leave no pair",
         {{4, 1, 40}, {5, 1, 12}, {6, 2, 30}, {7, 3, 30}, {8, 2, 50}},
         {Pairs{}, {}, {}, {}, {{1, 12}, {3, 30}}}},
        {"a larger count at a larger size keeps both",
         {{4, 4, 20}, {5, 1, 5}, {6, 2, 9}},
         {Pairs{}, {}, {}, {}, {{1, 5}, {2, 9}, {4, 20}}}},
        {"one count at several sizes keeps its smallest",
         {{4, 2, 9}, {5, 2, 3}, {6, 2, 7}},
         {Pairs{}, {}, {}, {}, {{2, 3}}}},
        {"kinds apart, though a title's pair would beat the segment's",
         {{0, 3, 4}, {1, 1, 2}, {9, 1, 8}, {10, 2, 6}},
         {Pairs{{3, 4}}, {{1, 2}}, {}, {}, {{2, 6}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SearchPostingsFile> file;
        const auto blocks = written(c.rows, file);
        ASSERT_EQ(blocks.size(), 1U);
        for (int kind = 0; kind < SearchPostingsFile::kindCount; ++kind) {
            const Pairs pairs = bestOf(blocks[0], kind);
            EXPECT_EQ(pairs, c.best[size_t(kind)]) << "kind " << kind;
            // The loose bounds the walk orders by agree with the pairs.
            EXPECT_EQ(blocks[0].counts[size_t(kind)], pairs.empty() ? 0 : pairs.back().first);
            if (!pairs.empty()) {
                EXPECT_EQ(blocks[0].sizes[size_t(kind)], pairs.front().second);
            }
        }
        std::vector<SearchPostingsFile::Posting> decoded;
        SearchPostingsFile::decode(blocks[0], decoded);
        ASSERT_EQ(decoded.size(), c.rows.size()); // the rows after the pairs read as written
        for (size_t i = 0; i < decoded.size(); ++i) {
            EXPECT_EQ(decoded[i].count, c.rows[i].count);
            EXPECT_EQ(decoded[i].size, c.rows[i].size);
        }
    }
}

TEST(SearchPostingsFileTest, PairsPastWhatABlockKeepsAreMergedAndStillBoundEveryRow)
{
    std::vector<Row> rows;
    for (int i = 1; i <= 45; ++i) {
        rows.push_back({qint64(3 + i), i, 2 * i}); // none beats another: 45 pairs
    }
    std::unique_ptr<SearchPostingsFile> file;
    const auto blocks = written(rows, file);
    ASSERT_EQ(blocks.size(), 1U);
    const auto pairs = bestOf(blocks[0], 4);
    EXPECT_LE(pairs.size(), 32U);
    EXPECT_GE(pairs.size(), 16U);
    for (const Row &row : rows) {
        const bool bounded = std::any_of(pairs.begin(), pairs.end(), [&row](const auto &pair) {
            return pair.first >= quint32(row.count) && pair.second <= quint32(row.size);
        });
        EXPECT_TRUE(bounded) << "count " << row.count << ", size " << row.size;
    }
}

} // namespace
