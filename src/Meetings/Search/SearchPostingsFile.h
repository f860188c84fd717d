#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QIODevice;

// Each word's rows, for the query walk to read straight from memory: in
// rowid order, in blocks of up to 128 rows that never split an owner, each
// block with its rows' best (count, size) pairs per kind of row: those no
// other row of the kind beats in both, which bound exactly what the block's
// rows can score at any average size. The rows' owner gaps, slots, counts
// and sizes are bit-packed per block. One
// file beside the index, mapped, and the only copy of the rows but for the
// blocks the index's tables changed since; every part is checked before it
// is used: the header and the directory when the file is opened, a word's
// bytes the first time a query reads them, or all of them by sound().
class SearchPostingsFile
{
public:
    static constexpr int kindCount = 5;
    static constexpr int blockRows = 128;

    // Thrown by a query that reads a word whose bytes fail their check.
    struct Damaged : std::runtime_error
    {
        Damaged()
            : std::runtime_error("The search postings file is damaged")
        {}
    };

    struct Posting
    {
        qint64 entry = 0;
        int count = 0;
        int size = 0;
    };

    // Of a kind of row, the smallest size of the rows with at least `count`.
    struct Best
    {
        quint32 count = 0;
        quint32 size = 0;
    };

    struct Block
    {
        quint64 firstOwner = 0;
        quint64 lastOwner = 0;
        std::array<quint32, kindCount> counts{}; // the largest per kind, 0 for none
        std::array<quint32, kindCount> sizes{};  // the smallest per kind
        // Per kind, the best pairs in the file in ascending count and size,
        // from best[kind] to best[kind + 1]; none for a block read elsewhere,
        // whose one pair per kind is (counts, sizes).
        const uchar *best = nullptr;
        std::array<quint8, kindCount + 1> bestAt{};
        // The packed rows in the file; none for a block read elsewhere.
        const uchar *packed = nullptr;
        quint32 rows = 0;
        quint32 owners = 0; // distinct owners of the rows; 0 when not counted
        std::array<quint8, 4> widths{};
    };

    // Nothing when the file is missing or its header or directory fail
    // their checks.
    static std::unique_ptr<SearchPostingsFile> open(const QString &path);
    static std::unique_ptr<SearchPostingsFile> fromBytes(QByteArray bytes);
    ~SearchPostingsFile();
    SearchPostingsFile(const SearchPostingsFile &) = delete;
    SearchPostingsFile &operator=(const SearchPostingsFile &) = delete;

    // What the index's own record names the file it was written with.
    QByteArray stamp() const { return m_stamp; }

    // Every word's bytes pass their check.
    bool sound() const;

    // The word's blocks in owner order (none for a word it does not hold).
    // Throws Damaged.
    std::vector<Block> blocks(qint64 word) const;
    static void decode(const Block &block, std::vector<Posting> &out);
    // Calls each(Best) for the block's best pairs of `kind`, in ascending
    // count and size.
    template<typename Each>
    static void forBest(const Block &block, int kind, Each each);

    // Writes the file: `words` is the number of word ids (1 up to it),
    // `next` gives each word's rows in rowid order, ascending word by word,
    // and nothing after the last.
    using Source = std::function<bool(qint64 &word, std::vector<Posting> &rows)>;
    static void write(QIODevice &out, const QByteArray &stamp, qint64 words, const Source &next);

private:
    SearchPostingsFile() = default;
    bool readHeader();
    // A word's bytes once they pass the directory's bounds and checksum;
    // none for a word of no rows. Throws Damaged.
    const uchar *checkedBytes(qint64 word, quint32 &count) const;

    QFile m_file;
    QByteArray m_bytes;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    QByteArray m_stamp;
    qint64 m_words = 0;
    const uchar *m_directory = nullptr;
    mutable std::vector<char> m_checked; // per word: 0 not yet, 1 sound
};

template<typename Each>
void SearchPostingsFile::forBest(const Block &block, int kind, Each each)
{
    const auto k = size_t(kind);
    if (!block.best) {
        if (block.counts[k] > 0) {
            each(Best{block.counts[k], block.sizes[k]});
        }
        return;
    }
    for (quint8 i = block.bestAt[k]; i < block.bestAt[k + 1]; ++i) {
        Best pair;
        std::memcpy(&pair, block.best + size_t(i) * sizeof pair, sizeof pair);
        each(pair);
    }
}
