/*
 * Packs the rows of each word into bit-packed blocks of one immutable file and reads them back
 * from a mapping or from bytes in memory. Writing goes front to back, words and then the
 * directory, and fills in the header last, once the directory's place and checksum are known.
 * Opening checks only the header and the directory; a word's bytes are checksummed when they are
 * first asked for, and a mismatch throws Damaged. A reader calls blocks() for a word's bounds and
 * then decode() for the blocks it wants, so rows it can rule out are never unpacked.
 */
#include "Meetings/Search/SearchPostingsFile.h"

#include <QIODevice>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Layout, all little-endian:
//   header (64 bytes): magic, version, stamp (16), words, directory offset,
//     directory checksum, header checksum;
//   per word: its block headers (32 bytes each: owners, where the rest is,
//     rows, widths, distinct owners, the number of best pairs per kind),
//     per block its best pairs (count and size, 8 bytes each) and packed
//     rows, 8 bytes of padding for the readers' 8-byte loads;
//   directory: per word id from 0, its bytes' offset, block count, size and
//     checksum (24 bytes).
constexpr char magic[8] = {'V', 'L', 'M', 'P', 'O', 'S', 'T', 'S'};
// 2: the block headers count their distinct owners (left at 0 before);
// 3: the best pairs per kind in place of the largest count and smallest size.
constexpr quint32 version = 3;
constexpr qint64 headerSize = 64;
constexpr qint64 blockHeaderSize = 32;
// Best pairs are copied to the file as they lie in memory, so a change to the struct's fields
// changes the format and needs a new version.
constexpr qint64 bestSize = sizeof(SearchPostingsFile::Best);
// Best pairs kept per kind and block; more are merged two by two.
constexpr size_t bestMost = 32;
constexpr qint64 directoryEntrySize = 24;
constexpr qint64 padding = 8;
// A rowid holds its owner above the low 20 bits and the row's slot in them: owner 7, slot 2 is 7 *
// 1048576 + 2 = 7340034.
constexpr int entrySlotBits = 20;

// Copies instead of casting the pointer, because packed values start at any byte and may not be
// aligned for T.
template<typename T>
T load(const uchar *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template<typename T>
void store(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

quint64 rotate(quint64 value, int by)
{
    // `by` must lie between 1 and 63; 0 would shift right by all 64 bits, which is undefined.
    return (value << by) | (value >> (64 - by));
}

// Catches damage, not tampering.
quint64 checksum(const uchar *data, qint64 size)
{
    // The size is part of the seed because the tail below is filled up with zeros: without it,
    // three bytes and the same three followed by a zero would hash alike.
    quint64 hash = 0x9E3779B97F4A7C15ULL ^ quint64(size);
    qint64 at = 0;
    for (; at + 8 <= size; at += 8) {
        hash = rotate(hash ^ (load<quint64>(data + at) * 0x87C37B91114253D5ULL), 31) *
               0x4CF5AD432745937FULL;
    }
    quint64 tail = 0;
    std::memcpy(&tail, data + at, size_t(size - at));
    hash = rotate(hash ^ (tail * 0x87C37B91114253D5ULL), 31) * 0x4CF5AD432745937FULL;
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    return hash;
}

quint64 checksum(const QByteArray &bytes)
{
    return checksum(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}

// Bits needed for the largest value of a stream: 5 takes 3, 8 takes 4, and 0 takes none, so a
// stream of zeros occupies no bytes.
int widthOf(quint64 largest)
{
    int width = 0;
    while (width < 64 && (largest >> width) != 0) {
        ++width;
    }
    return width;
}

// Rounded up to whole bytes, as BitWriter::flush() leaves a stream: 10 rows of 3 bits are 30 bits,
// so 4 bytes.
qint64 streamBytes(quint32 rows, int width)
{
    return (qint64(rows) * width + 7) / 8;
}

// Appends values lowest bit first, the order in which readBits() finds them after a little-endian
// load. The last partial byte reaches the output only through flush().
class BitWriter
{
public:
    explicit BitWriter(QByteArray &out)
        : m_out(out)
    {}
    void put(quint64 value, int width)
    {
        for (int bit = 0; bit < width; ++bit) {
            m_current |= quint8(((value >> bit) & 1U) << m_used);
            if (++m_used == 8) {
                flush();
            }
        }
    }
    void flush()
    {
        if (m_used > 0) {
            m_out.append(char(m_current));
            m_current = 0;
            m_used = 0;
        }
    }

private:
    QByteArray &m_out;
    quint8 m_current = 0;
    int m_used = 0;
};

quint64 readBits(const uchar *stream, quint64 index, int width)
{
    if (width == 0) {
        return 0;
    }
    const quint64 bit = index * quint64(width);
    // Width 5, index 3 starts at bit 15: the load begins at byte 1 and shifts by 7. A shift of at
    // most 7 leaves 57 usable bits, more than the 32 that blocks() admits. The load may reach 7
    // bytes past the stream's end, which is what the padding is for.
    const quint64 word = load<quint64>(stream + bit / 8) >> (bit % 8);
    return width >= 57 ? word : word & ((quint64(1) << width) - 1);
}

using Posting = SearchPostingsFile::Posting;
using Best = SearchPostingsFile::Best;

// Rows [first, last) per block: up to the block's rows, an owner never split.
std::vector<std::pair<size_t, size_t>> blockSpans(const std::vector<Posting> &rows)
{
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t first = 0; first < rows.size();) {
        size_t last = first;
        while (last < rows.size()) {
            // Owners are found as runs of neighbouring rows, so the rows must come sorted by
            // rowid.
            const quint64 owner = quint64(rows[last].entry) >> entrySlotBits;
            size_t next = last;
            while (next < rows.size() && quint64(rows[next].entry) >> entrySlotBits == owner) {
                ++next;
            }
            // The check on last lets a block's first owner in whatever its size, so a block
            // exceeds blockRows only when it holds a single owner. It also makes every span
            // non-empty, without which the outer loop would not advance.
            if (last > first && next - first > size_t(SearchPostingsFile::blockRows)) {
                break; // the owner starts the next block
            }
            last = next;
        }
        spans.emplace_back(first, last);
        first = last;
    }
    return spans;
}

// The low slots each have a kind of their own, and all slots from kindCount - 1 upwards share the
// last one.
size_t kindOf(const Posting &row)
{
    const quint64 slot = quint64(row.entry) & ((quint64(1) << entrySlotBits) - 1);
    return size_t(std::min<quint64>(slot, SearchPostingsFile::kindCount - 1));
}

// The rows' pairs that no other row beats with a larger count and a smaller
// size, in ascending count (and so in ascending size).
std::vector<Best> bestPairs(std::vector<Best> rows)
{
    // With the largest counts first, a row is worth keeping only if its size is below every size
    // kept so far. From (5,30), (5,40), (3,20), (2,25) that leaves (5,30) and (3,20), since (2,25)
    // loses to (3,20) on both.
    std::sort(rows.begin(), rows.end(), [](const Best &a, const Best &b) {
        return a.count > b.count || (a.count == b.count && a.size < b.size);
    });
    std::vector<Best> best;
    for (const Best &row : rows) {
        if (best.empty() || row.size < best.back().size) {
            if (!best.empty() && best.back().count == row.count) {
                continue; // sorted so that the first of a count is its smallest size
            }
            best.push_back(row);
        }
    }
    std::reverse(best.begin(), best.end());
    while (best.size() > bestMost) {
        // (the larger count, the smaller size) still bounds both rows
        std::vector<Best> merged;
        // Neighbours (3,20) and (5,30) become (5,20), a pair perhaps no row has, but one that
        // neither row beats. The bound gets looser and never too low. An odd last pair is kept as
        // it is, so 33 pairs become 17.
        for (size_t i = 0; i < best.size(); i += 2) {
            merged.push_back(i + 1 < best.size() ? Best{best[i + 1].count, best[i].size} : best[i]);
        }
        best = std::move(merged);
    }
    return best;
}

// One word's bytes: block headers, then every block's best pairs and packed
// rows; and the number of blocks.
std::pair<QByteArray, quint32> wordBytes(const std::vector<Posting> &rows)
{
    const std::vector<std::pair<size_t, size_t>> spans = blockSpans(rows);
    QByteArray headers;
    QByteArray packed;
    // Data offsets count from the start of the word's own bytes, whose front is taken by all the
    // block headers.
    const qint64 dataStart = qint64(spans.size()) * blockHeaderSize;
    for (const auto &[first, last] : spans) {
        const quint64 firstOwner = quint64(rows[first].entry) >> entrySlotBits;
        const quint64 lastOwner = quint64(rows[last - 1].entry) >> entrySlotBits;
        // Block headers keep owners in 32 bits. The rows are sorted, so checking the last owner
        // covers the block.
        if (lastOwner > UINT_MAX) {
            throw std::runtime_error("A search index owner number is too large for the postings");
        }
        std::array<std::vector<Best>, SearchPostingsFile::kindCount> kinds;
        // The first pass finds the largest value of each stream (owner step, slot, count less one,
        // size), because the widths must be known before any row is packed.
        std::array<quint64, 4> largest{};
        quint64 previousOwner = firstOwner;
        quint32 owners = 0;
        for (size_t i = first; i < last; ++i) {
            const Posting &row = rows[i];
            const quint64 owner = quint64(row.entry) >> entrySlotBits;
            owners += i == first || owner != previousOwner ? 1 : 0;
            kinds[kindOf(row)].push_back({quint32(row.count), quint32(row.size)});
            // Owners are kept as steps from the row before: 7, 7, 10 become 0, 0, 3 and fit in 2
            // bits. The subtraction is unsigned, so a descending owner would wrap to a huge step.
            largest[0] = std::max(largest[0], owner - previousOwner);
            largest[1] =
                std::max(largest[1], quint64(row.entry) & ((quint64(1) << entrySlotBits) - 1));
            // A listed row holds its word at least once, so the count is stored less one; a block
            // whose counts are all 1 then spends no bits on them.
            largest[2] = std::max(largest[2], quint64(row.count - 1));
            largest[3] = std::max(largest[3], quint64(row.size));
            previousOwner = owner;
        }
        std::array<quint8, 4> widths{};
        for (size_t s = 0; s < 4; ++s) {
            widths[s] = quint8(widthOf(largest[s]));
        }
        // The order and widths of these fields are repeated as fixed offsets in blocks(): owners
        // at 0 and 4, data offset at 8, rows at 12, stream widths at 16, distinct owners at 20,
        // pairs per kind from 24.
        store(headers, quint32(firstOwner));
        store(headers, quint32(lastOwner));
        store(headers, quint32(dataStart + packed.size()));
        store(headers, quint32(last - first));
        headers.append(reinterpret_cast<const char *>(widths.data()), 4);
        store(headers, owners);
        QByteArray bestBytes;
        for (const std::vector<Best> &kind : kinds) {
            const std::vector<Best> best = bestPairs(kind);
            headers.append(char(best.size()));
            bestBytes.append(reinterpret_cast<const char *>(best.data()),
                             qsizetype(best.size()) * bestSize);
        }
        headers.append(QByteArray(blockHeaderSize - 24 - SearchPostingsFile::kindCount, '\0'));
        packed.append(bestBytes);
        // Each stream runs over all rows before the next begins, so every value of a stream has
        // one width and the reader can compute its place from the row number alone.
        for (int stream = 0; stream < 4; ++stream) {
            BitWriter bits(packed);
            previousOwner = firstOwner;
            for (size_t i = first; i < last; ++i) {
                const Posting &row = rows[i];
                const quint64 owner = quint64(row.entry) >> entrySlotBits;
                const quint64 values[4] = {owner - previousOwner,
                                           quint64(row.entry) & ((quint64(1) << entrySlotBits) - 1),
                                           quint64(row.count - 1), quint64(row.size)};
                bits.put(values[stream], widths[size_t(stream)]);
                previousOwner = owner;
            }
            // Ends the stream on a byte boundary, where decode() expects the next one to start.
            bits.flush();
        }
    }
    QByteArray result = headers + packed;
    result.append(QByteArray(padding, '\0'));
    return {result, quint32(spans.size())};
}

// The largest count and smallest size per kind, from the best pairs.
void readLooseBounds(SearchPostingsFile::Block &block)
{
    // A kind without rows keeps this largest size, as no pair lowers it.
    block.sizes.fill(UINT_MAX);
    for (int kind = 0; kind < SearchPostingsFile::kindCount; ++kind) {
        SearchPostingsFile::forBest(block, kind, [&block, kind](const Best &pair) {
            const auto k = size_t(kind);
            block.counts[k] = std::max(block.counts[k], pair.count);
            block.sizes[k] = std::min(block.sizes[k], pair.size);
        });
    }
}

void writeAll(QIODevice &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size()) {
        throw std::runtime_error("The search postings file could not be written");
    }
}

} // namespace

// `words` is one more than the highest word id that can be stored. The device must be seekable and
// empty at position 0, since offsets are counted from there. `next` is given the same vector each
// time and has to replace its contents itself.
void SearchPostingsFile::write(QIODevice &out, const QByteArray &stamp, qint64 words,
                               const Source &next)
{
    // Holds the header's place. Until the real one is written over it the magic is missing, so a
    // file left half written is refused by readHeader().
    writeAll(out, QByteArray(headerSize, '\0'));
    QByteArray directory(directoryEntrySize * words, '\0');
    qint64 offset = headerSize;
    qint64 word = 0;
    std::vector<Posting> rows;
    while (next(word, rows)) {
        if (word <= 0 || word >= words || rows.empty()) {
            // A skipped word keeps its all-zero directory entry, which checkedBytes() reads as a
            // word without rows.
            continue;
        }
        const auto [bytes, blocks] = wordBytes(rows);
        writeAll(out, bytes);
        // Entries are placed by word id, so the words may come in any order.
        char *entry = directory.data() + word * directoryEntrySize;
        const quint64 at = quint64(offset);
        const auto size = quint32(bytes.size());
        const quint64 sum = checksum(bytes);
        std::memcpy(entry, &at, 8);
        std::memcpy(entry + 8, &blocks, 4);
        std::memcpy(entry + 12, &size, 4);
        std::memcpy(entry + 16, &sum, 8);
        offset += bytes.size();
    }
    writeAll(out, directory);
    QByteArray header;
    header.append(magic, sizeof magic);
    store(header, version);
    store(header, quint32(headerSize));
    // Longer stamps are cut and shorter ones filled with zeros to 16 bytes, and that is the form
    // read back into m_stamp.
    header.append(stamp.left(16).leftJustified(16, '\0'));
    store(header, quint64(words));
    store(header, quint64(offset));
    store(header, checksum(directory));
    // The checksum is taken before it is appended, so it covers the 56 bytes in front of it.
    store(header, checksum(header));
    if (!out.seek(0)) {
        throw std::runtime_error("The search postings file could not be written");
    }
    writeAll(out, header);
}

// Gives null for a file that is missing, too short, not mappable or refused by readHeader(). The
// mapping belongs to m_file, so blocks must not be used after this object is gone.
std::unique_ptr<SearchPostingsFile> SearchPostingsFile::open(const QString &path)
{
    std::unique_ptr<SearchPostingsFile> file(new SearchPostingsFile);
    file->m_file.setFileName(path);
    if (!file->m_file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    file->m_size = file->m_file.size();
    if (file->m_size < headerSize) {
        return nullptr;
    }
    file->m_data = file->m_file.map(0, file->m_size);
    if (!file->m_data || !file->readHeader()) {
        return nullptr;
    }
    return file;
}

std::unique_ptr<SearchPostingsFile> SearchPostingsFile::fromBytes(QByteArray bytes)
{
    std::unique_ptr<SearchPostingsFile> file(new SearchPostingsFile);
    file->m_bytes = std::move(bytes);
    // The pointer is taken from the member after the move, so it stays valid as long as the
    // object.
    file->m_data = reinterpret_cast<const uchar *>(file->m_bytes.constData());
    file->m_size = file->m_bytes.size();
    if (file->m_size < headerSize || !file->readHeader()) {
        return nullptr;
    }
    return file;
}

SearchPostingsFile::~SearchPostingsFile() = default;

bool SearchPostingsFile::readHeader()
{
    // The header's own checksum is verified before its offsets are used for anything.
    if (std::memcmp(m_data, magic, sizeof magic) != 0 || load<quint32>(m_data + 8) != version ||
        load<quint64>(m_data + 56) != checksum(m_data, 56)) {
        return false;
    }
    const auto words = load<quint64>(m_data + 32);
    const auto directory = load<quint64>(m_data + 40);
    // Dividing the room left avoids the overflow that multiplying an unchecked word count could
    // cause: a 1000-byte file with its directory at 760 has room for 240 / 24 = 10 words. The
    // directory is compared with the size first, so the subtraction cannot go below zero.
    if (directory < quint64(headerSize) || directory > quint64(m_size) ||
        words > quint64(m_size - qint64(directory)) / directoryEntrySize) {
        return false;
    }
    if (load<quint64>(m_data + 48) !=
        checksum(m_data + directory, qint64(words) * directoryEntrySize)) {
        return false;
    }
    m_stamp = QByteArray(reinterpret_cast<const char *>(m_data + 16), 16);
    m_words = qint64(words);
    m_directory = m_data + directory;
    m_checked.assign(size_t(m_words), 0);
    return true;
}

// Reads the bytes of every word not yet checked, so on a large file it costs far more than
// opening. It compares checksums and leaves the fields inside the block headers to blocks().
bool SearchPostingsFile::sound() const
{
    try {
        for (qint64 word = 1; word < m_words; ++word) {
            quint32 count = 0;
            checkedBytes(word, count);
        }
    } catch (const Damaged &) {
        return false;
    }
    return true;
}

// Returns null, with a count of 0, for a word without rows. A word's checksum is computed on first
// use and remembered in m_checked, so later queries for it skip the hashing.
const uchar *SearchPostingsFile::checkedBytes(qint64 word, quint32 &count) const
{
    const uchar *entry = m_directory + word * directoryEntrySize;
    const auto offset = load<quint64>(entry);
    count = load<quint32>(entry + 8);
    const auto size = load<quint32>(entry + 12);
    if (count == 0 && size == 0) {
        return nullptr;
    }
    const quint64 end = quint64(m_directory - m_data);
    // The offset is tested before it is subtracted from end, so the unsigned difference cannot
    // wrap.
    if (offset < quint64(headerSize) || offset > end || size > end - offset ||
        qint64(count) * blockHeaderSize + padding > qint64(size)) {
        throw Damaged();
    }
    const uchar *bytes = m_data + offset;
    if (!m_checked[size_t(word)]) {
        if (load<quint64>(entry + 16) != checksum(bytes, size)) {
            throw Damaged();
        }
        m_checked[size_t(word)] = 1;
    }
    return bytes;
}

std::vector<SearchPostingsFile::Block> SearchPostingsFile::blocks(qint64 word) const
{
    std::vector<Block> result;
    // An id beyond the directory, such as a word added after the file was written, has no blocks
    // here and is not damage.
    if (word <= 0 || word >= m_words) {
        return result;
    }
    quint32 count = 0;
    const uchar *bytes = checkedBytes(word, count);
    if (!bytes) {
        return result;
    }
    const auto size = load<quint32>(m_directory + word * directoryEntrySize + 12);
    result.reserve(count);
    for (quint32 b = 0; b < count; ++b) {
        const uchar *header = bytes + qint64(b) * blockHeaderSize;
        Block block;
        block.firstOwner = load<quint32>(header);
        block.lastOwner = load<quint32>(header + 4);
        const auto dataOffset = load<quint32>(header + 8);
        block.rows = load<quint32>(header + 12);
        block.owners = load<quint32>(header + 20);
        std::memcpy(block.widths.data(), header + 16, 4);
        quint32 pairs = 0;
        for (int kind = 0; kind < kindCount; ++kind) {
            // Kind k's pairs run from bestAt[k] up to bestAt[k + 1]: pair counts 2, 0, 3 give 0,
            // 2, 2, 5, the extra last entry closing the last kind.
            block.bestAt[size_t(kind)] = quint8(pairs);
            if (header[24 + kind] > bestMost) {
                throw Damaged();
            }
            pairs += header[24 + kind];
        }
        // bestPairs() never yields more pairs than it was given rows.
        if (pairs > block.rows) {
            throw Damaged();
        }
        block.bestAt[kindCount] = quint8(pairs);
        qint64 packed = qint64(pairs) * bestSize;
        for (const quint8 width : block.widths) {
            if (width > 32) {
                throw Damaged();
            }
            // Sums what decode() will walk over: 128 rows with widths 3, 2, 1 and 7 take 48 + 32 +
            // 16 + 112 = 208 bytes after the best pairs.
            packed += streamBytes(block.rows, width);
        }
        // decode() checks no bounds itself, so a block is handed out only if its pairs, streams
        // and padding all lie within the word's bytes.
        if (dataOffset < qint64(count) * blockHeaderSize ||
            qint64(dataOffset) + packed + padding > qint64(size) || block.rows == 0) {
            throw Damaged();
        }
        block.best = bytes + dataOffset;
        readLooseBounds(block);
        block.packed = block.best + qint64(pairs) * bestSize;
        result.push_back(block);
    }
    return result;
}

// Expects a block from blocks() of a file still open, and replaces whatever `out` held; passing
// the same vector again reuses its memory.
void SearchPostingsFile::decode(const Block &block, std::vector<Posting> &out)
{
    out.clear();
    out.resize(block.rows);
    const uchar *stream = block.packed;
    std::array<const uchar *, 4> streams{};
    for (size_t s = 0; s < 4; ++s) {
        streams[s] = stream;
        stream += streamBytes(block.rows, block.widths[s]);
    }
    // Each owner is the sum of the steps so far, so a block can only be decoded from its first
    // row: from 7, steps 0, 0, 3 give 7, 7, 10.
    quint64 owner = block.firstOwner;
    for (quint32 i = 0; i < block.rows; ++i) {
        owner += readBits(streams[0], i, block.widths[0]);
        Posting &row = out[i];
        row.entry = qint64((owner << entrySlotBits) | readBits(streams[1], i, block.widths[1]));
        row.count = int(readBits(streams[2], i, block.widths[2]) + 1);
        row.size = int(readBits(streams[3], i, block.widths[3]));
    }
}
