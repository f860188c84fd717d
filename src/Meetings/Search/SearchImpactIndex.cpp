#include "Meetings/Search/SearchImpactIndex.h"

#include "Meetings/Search/SQLiteConnection.h"
#include "Meetings/Search/SearchPostingsFile.h"

#include <sqlite3.h>

#include <QIODevice>

#include <QChar>
#include <QSet>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <span>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <vector>

struct TrigramFolding::Api
{
    fts5_tokenizer tokenizer{};
};

namespace {

fts5_api *ftsApi(sqlite3 *handle)
{
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api;
}

int firstToken(void *context, int, const char *token, int size, int, int)
{
    *static_cast<QByteArray *>(context) = QByteArray(token, size);
    return SQLITE_DONE; // one is enough
}

} // namespace

TrigramFolding::TrigramFolding(sqlite3 *handle)
    : m_api(std::make_unique<Api>())
{
    fts5_api *api = ftsApi(handle);
    void *context = nullptr;
    if (!api || api->xFindTokenizer(api, "trigram", &context, &m_api->tokenizer) != SQLITE_OK ||
        m_api->tokenizer.xCreate(context, nullptr, 0, &m_tokenizer) != SQLITE_OK) {
        throw SQLiteConnection::Failure(SQLITE_ERROR,
                                        QStringLiteral("The trigram tokenizer is unavailable"));
    }
}

TrigramFolding::~TrigramFolding()
{
    if (m_tokenizer) {
        m_api->tokenizer.xDelete(m_tokenizer);
    }
}

char32_t TrigramFolding::foldOne(char32_t code)
{
    if (code < 128) {
        return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
    }
    const auto known = m_folded.constFind(code);
    if (known != m_folded.cend()) {
        return *known;
    }
    const std::u32string three(3, code);
    const QByteArray text = SearchTextAnalysis::utf8(three);
    QByteArray token;
    m_api->tokenizer.xTokenize(m_tokenizer, &token, FTS5_TOKENIZE_DOCUMENT, text.constData(),
                               int(text.size()), firstToken);
    const std::u32string folded = SearchTextAnalysis::codes(token);
    const char32_t result = folded.empty() ? code : folded.front();
    m_folded.insert(code, result);
    return result;
}

std::u32string TrigramFolding::fold(const QString &text)
{
    std::u32string result = SearchTextAnalysis::codes(text.toUtf8());
    for (char32_t &code : result) {
        code = foldOne(code);
    }
    return result;
}

namespace SearchTextAnalysis {

bool isSeparator(char32_t code)
{
    if (code < 128) {
        return !((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
                 (code >= '0' && code <= '9'));
    }
    return QChar::isSpace(code) || QChar::isPunct(code);
}

namespace {

int sizeOf(std::u32string_view folded)
{
    return folded.size() >= 3 ? int(folded.size() - 2) : 0;
}

// Calls each(word) for the words of at least 3 code points, in order.
template<typename Each>
void forEachWord(std::u32string_view folded, Each each)
{
    size_t start = 0;
    for (size_t at = 0; at <= folded.size(); ++at) {
        if (at < folded.size() && !isSeparator(folded[at])) {
            continue;
        }
        if (at - start >= size_t(shortestGram)) {
            each(folded.substr(start, at - start));
        }
        start = at + 1;
    }
}

void appendUtf8(QByteArray &result, std::u32string_view codes)
{
    for (const char32_t code : codes) {
        if (code < 0x80) {
            result.append(char(code));
        } else if (code < 0x800) {
            result.append(char(0xC0 | (code >> 6)));
            result.append(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            result.append(char(0xE0 | (code >> 12)));
            result.append(char(0x80 | ((code >> 6) & 0x3F)));
            result.append(char(0x80 | (code & 0x3F)));
        } else {
            result.append(char(0xF0 | (code >> 18)));
            result.append(char(0x80 | ((code >> 12) & 0x3F)));
            result.append(char(0x80 | ((code >> 6) & 0x3F)));
            result.append(char(0x80 | (code & 0x3F)));
        }
    }
}

} // namespace

Row row(const std::u32string &folded)
{
    Row result;
    result.size = sizeOf(folded);
    QHash<QByteArray, qsizetype> position;
    forEachWord(folded, [&](std::u32string_view codes) {
        const QByteArray word = utf8(codes);
        const auto found = position.constFind(word);
        if (found == position.cend()) {
            position.insert(word, result.words.size());
            result.words.append({word, 1});
        } else {
            ++result.words[*found].count;
        }
    });
    return result;
}

QList<Gram> grams(std::u32string_view word)
{
    QHash<QByteArray, qsizetype> position;
    QList<Gram> result;
    for (size_t length = shortestGram; length <= size_t(longestGram) && length <= word.size();
         ++length) {
        for (size_t start = 0; start + length <= word.size(); ++start) {
            const QByteArray gram = utf8(word.substr(start, length));
            const auto found = position.constFind(gram);
            if (found == position.cend()) {
                position.insert(gram, result.size());
                result.append({gram, 1});
            } else {
                ++result[*found].occurrences;
            }
        }
    }
    return result;
}

int occurrences(std::u32string_view text, std::u32string_view needle)
{
    if (needle.empty()) {
        return 0;
    }
    int count = 0;
    for (size_t at = text.find(needle); at != std::u32string_view::npos;
         at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

QByteArray utf8(std::u32string_view codes)
{
    QByteArray result;
    result.reserve(qsizetype(codes.size()));
    appendUtf8(result, codes);
    return result;
}

// UTF-8 read as the tokenizer reads it: up to a NUL, with surrogates and
// the last two of the plane read as the replacement character.
std::u32string codes(const QByteArray &utf8)
{
    std::u32string result;
    result.reserve(size_t(utf8.size()));
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.constData());
    const qsizetype size = utf8.size();
    for (qsizetype at = 0; at < size;) {
        const unsigned char lead = bytes[at++];
        char32_t code = lead;
        int following = 0;
        if (lead >= 0xF0) {
            code = lead & 0x07;
            following = 3;
        } else if (lead >= 0xE0) {
            code = lead & 0x0F;
            following = 2;
        } else if (lead >= 0xC0) {
            code = lead & 0x1F;
            following = 1;
        }
        for (; following > 0 && at < size && (bytes[at] & 0xC0) == 0x80; --following) {
            code = (code << 6) | (bytes[at++] & 0x3F);
        }
        if (code == 0) {
            break;
        }
        if (lead >= 0xC0 &&
            (code < 0x80 || (code & 0xFFFFF800) == 0xD800 || (code & 0xFFFFFFFE) == 0xFFFE)) {
            code = 0xFFFD; // as the tokenizer reads them
        }
        result.push_back(code);
    }
    return result;
}

} // namespace SearchTextAnalysis

namespace SearchImpactIndex {

QString schemaScript()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS words (id INTEGER PRIMARY KEY, word TEXT NOT NULL UNIQUE);\n"
        "CREATE TABLE IF NOT EXISTS word_grams (\n"
        "    gram TEXT NOT NULL,\n"
        "    word INTEGER NOT NULL,\n"
        "    occurrences INTEGER NOT NULL,\n"
        "    PRIMARY KEY (gram, word)\n"
        ") WITHOUT ROWID;\n"
        "CREATE TABLE IF NOT EXISTS grams (gram TEXT PRIMARY KEY, rows INTEGER NOT NULL) WITHOUT "
        "ROWID;\n"
        "CREATE TABLE IF NOT EXISTS postings (\n"
        "    word INTEGER NOT NULL,\n"
        "    block INTEGER NOT NULL,\n"
        "    rows BLOB NOT NULL,\n"
        "    PRIMARY KEY (word, block)\n"
        ") WITHOUT ROWID;\n");
}

QStringList tableNames()
{
    return {QStringLiteral("words"), QStringLiteral("word_grams"), QStringLiteral("grams"),
            QStringLiteral("postings")};
}

namespace {

using SearchTextAnalysis::Row;
using SearchTextAnalysis::Word;

// The index's rowids: the owner's number above 20 bits of slots; a block
// holds four owners, so that an owner's rows are all in one block.
constexpr int blockShift = 22;
constexpr qint64 slotMask = (qint64(1) << 20) - 1;

// Kinds of rows by slot: title, notes, note title, note body, segment; and
// the weights the trigram table's scores are multiplied by.
constexpr int kindCount = 5;
constexpr std::array<double, kindCount> weights{2.0, 1.5, 2.0, 1.5, 1.0};

int kindOf(qint64 entry)
{
    return int(std::min<qint64>(entry & slotMask, kindCount - 1));
}

bool isWanted(int kind, Rows which)
{
    return which == Rows::notes ? (kind == 2 || kind == 3) : (kind != 2 && kind != 3);
}

void putNumber(QByteArray &out, quint64 value)
{
    while (value >= 0x80) {
        out.append(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

// Reads `bytes`, which must outlive it.
class NumberReader
{
public:
    explicit NumberReader(const QByteArray &&) = delete;
    explicit NumberReader(const QByteArray &bytes)
        : m_at(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_end(m_at + bytes.size())
    {}
    bool atEnd() const { return m_at >= m_end; }
    quint64 next()
    {
        quint64 value = 0;
        for (int shift = 0; m_at < m_end; shift += 7) {
            const uchar byte = *m_at++;
            value |= quint64(byte & 0x7F) << shift;
            if (!(byte & 0x80)) {
                break;
            }
        }
        return value;
    }

private:
    const uchar *m_at;
    const uchar *m_end;
};

// A block's rows as pairs of rowid and posting, in rowid order.
template<typename Rows>
QByteArray encodeBlock(qint64 number, const Rows &rows)
{
    QByteArray encoded;
    qint64 previous = number << blockShift;
    for (const auto &[entry, posting] : rows) {
        putNumber(encoded, quint64(entry - previous));
        putNumber(encoded, quint64(posting.count));
        putNumber(encoded, quint64(posting.size));
        previous = entry;
    }
    return encoded;
}

// A word's rows in one block as stored: the row, its count and its size.
using StoredPosting = SearchPostingsFile::Posting;

void appendPostings(const QByteArray &bytes, qint64 block, std::vector<StoredPosting> &out)
{
    NumberReader reader(bytes);
    qint64 entry = block << blockShift;
    while (!reader.atEnd()) {
        entry += qint64(reader.next());
        StoredPosting posting;
        posting.entry = entry;
        posting.count = int(reader.next());
        posting.size = int(reader.next());
        out.push_back(posting);
    }
}

// The postings file is the durable copy of every word's rows; the table
// keeps only the blocks written since it, each replacing the file's rows
// of that block, an empty one taking them out.
std::vector<StoredPosting> fileRows(const SearchPostingsFile *file, qint64 word)
{
    std::vector<StoredPosting> rows;
    if (!file) {
        return rows;
    }
    std::vector<StoredPosting> decoded;
    for (const SearchPostingsFile::Block &block : file->blocks(word)) {
        SearchPostingsFile::decode(block, decoded);
        rows.insert(rows.end(), decoded.begin(), decoded.end());
    }
    return rows;
}

// The rows of one block as they stand now: the table's, or the file's.
std::vector<StoredPosting> blockRows(SQLiteConnection &db, const SearchPostingsFile *file,
                                     qint64 word, qint64 number)
{
    std::vector<StoredPosting> result;
    SQLiteStatement &select =
        db.statement(QStringLiteral("SELECT rows FROM postings WHERE word = ? AND block = ?"));
    select.bind(1, word);
    select.bind(2, number);
    const bool changed = select.step();
    if (changed) {
        appendPostings(select.columnBlob(0), number, result);
    }
    select.reset();
    if (changed || !file) {
        return result;
    }
    const quint64 firstOwner = quint64(number) << (blockShift - 20);
    const quint64 lastOwner = firstOwner + (quint64(1) << (blockShift - 20)) - 1;
    std::vector<StoredPosting> decoded;
    for (const SearchPostingsFile::Block &block : file->blocks(word)) {
        if (block.lastOwner < firstOwner || block.firstOwner > lastOwner) {
            continue;
        }
        SearchPostingsFile::decode(block, decoded);
        for (const StoredPosting &row : decoded) {
            if (row.entry >> blockShift == number) {
                result.push_back(row);
            }
        }
    }
    return result;
}

// A word's rows as they stand now, in rowid order: the file's, with the
// blocks the table holds put in their place.
std::vector<StoredPosting> currentRows(SQLiteConnection &db, const SearchPostingsFile *file,
                                       qint64 word)
{
    std::vector<StoredPosting> changed;
    std::set<qint64> numbers;
    SQLiteStatement &select =
        db.statement(QStringLiteral("SELECT block, rows FROM postings WHERE word = ?"));
    select.bind(1, word);
    while (select.step()) {
        numbers.insert(select.columnInt64(0));
        appendPostings(select.columnBlob(1), select.columnInt64(0), changed);
    }
    select.reset();
    std::vector<StoredPosting> rows;
    for (const StoredPosting &row : fileRows(file, word)) {
        if (!numbers.count(row.entry >> blockShift)) {
            rows.push_back(row);
        }
    }
    const auto middle = qsizetype(rows.size());
    rows.insert(rows.end(), changed.begin(), changed.end());
    std::inplace_merge(
        rows.begin(), rows.begin() + middle, rows.end(),
        [](const StoredPosting &a, const StoredPosting &b) { return a.entry < b.entry; });
    return rows;
}

} // namespace

Changes::Changes(SQLiteConnection &db, bool active, const SearchPostingsFile *file)
    : m_db(db)
    , m_active(active)
    , m_file(file)
    , m_folding(db.handle())
{}

void Changes::add(qint64 entry, const QString &body)
{
    if (!m_active) {
        return;
    }
    const Row row = SearchTextAnalysis::row(m_folding.fold(body));
    countGrams(row, 1);
    for (const Word &word : row.words) {
        block(*wordID(word.text, true), entry >> blockShift)[entry] = {word.count, row.size};
    }
}

void Changes::remove(qint64 entry, const QString &body)
{
    if (!m_active) {
        return;
    }
    const Row row = SearchTextAnalysis::row(m_folding.fold(body));
    countGrams(row, -1);
    for (const Word &word : row.words) {
        const std::optional<qint64> id = wordID(word.text, false);
        if (!id) {
            throw std::runtime_error("A search index row holds a word its tables do not");
        }
        block(*id, entry >> blockShift).erase(entry);
    }
}

void Changes::countGrams(const Row &row, int delta)
{
    QSet<QByteArray> seen;
    for (const Word &word : row.words) {
        for (const SearchTextAnalysis::Gram &gram :
             SearchTextAnalysis::grams(SearchTextAnalysis::codes(word.text))) {
            if (!seen.contains(gram.text)) {
                seen.insert(gram.text);
                m_gramDeltas[gram.text] += delta;
            }
        }
    }
}

std::optional<qint64> Changes::wordID(const QByteArray &word, bool create)
{
    const auto known = m_wordIDs.constFind(word);
    if (known != m_wordIDs.cend()) {
        return *known;
    }
    SQLiteStatement &select = m_db.statement(QStringLiteral("SELECT id FROM words WHERE word = ?"));
    select.bindText(1, word);
    std::optional<qint64> id;
    if (select.step()) {
        id = select.columnInt64(0);
    }
    select.reset();
    if (!id && create) {
        SQLiteStatement &insert =
            m_db.statement(QStringLiteral("INSERT INTO words(word) VALUES (?)"));
        insert.bindText(1, word);
        insert.step();
        id = m_db.lastInsertRowID();
        for (const SearchTextAnalysis::Gram &gram :
             SearchTextAnalysis::grams(SearchTextAnalysis::codes(word))) {
            SQLiteStatement &gramRow = m_db.statement(
                QStringLiteral("INSERT INTO word_grams(gram, word, occurrences) VALUES (?, ?, ?)"));
            gramRow.bindText(1, gram.text);
            gramRow.bind(2, *id);
            gramRow.bind(3, qint64(gram.occurrences));
            gramRow.step();
        }
    }
    if (id) {
        m_wordIDs.insert(word, *id);
    }
    return id;
}

Block &Changes::block(qint64 word, qint64 number)
{
    const auto key = std::make_pair(word, number);
    auto found = m_blocks.find(key);
    if (found != m_blocks.end()) {
        return found->second;
    }
    Block &loaded = m_blocks[key];
    for (const StoredPosting &stored : blockRows(m_db, m_file, word, number))
        loaded.emplace(stored.entry, Posting{stored.count, stored.size});
    return loaded;
}

void Changes::flush()
{
    if (!m_active) {
        return;
    }
    for (auto it = m_gramDeltas.cbegin(); it != m_gramDeltas.cend(); ++it) {
        if (it.value() == 0) {
            continue;
        }
        SQLiteStatement &upsert = m_db.statement(
            QStringLiteral("INSERT INTO grams(gram, rows) VALUES (?1, ?2) ON CONFLICT(gram) DO "
                           "UPDATE SET rows = rows + excluded.rows"));
        upsert.bindText(1, it.key());
        upsert.bind(2, it.value());
        upsert.step();
        if (it.value() < 0) {
            SQLiteStatement &drop =
                m_db.statement(QStringLiteral("DELETE FROM grams WHERE gram = ? AND rows <= 0"));
            drop.bindText(1, it.key());
            drop.step();
        }
    }
    m_gramDeltas.clear();
    for (const auto &[key, rows] : m_blocks) {
        // Empty, it still takes the file's rows of the block out.
        SQLiteStatement &write = m_db.statement(
            QStringLiteral("INSERT OR REPLACE INTO postings(word, block, rows) VALUES (?, ?, ?)"));
        write.bind(1, key.first);
        write.bind(2, key.second);
        write.bindBlob(3, encodeBlock(key.second, rows));
        write.step();
    }
    m_blocks.clear();
}

namespace {

// The tables' rows gathered in memory by build(), with numbers for words and
// substrings, and written out in the order of their keys, so that every
// insert appends to its table.
class Builder
{
public:
    Builder(SQLiteConnection &db, const BuildRows &rows, QIODevice &out, const QByteArray &stamp)
        : m_db(db)
        , m_rows(rows)
        , m_out(out)
        , m_stamp(stamp)
    {}

    void run()
    {
        for (const QString &table : tableNames()) {
            m_db.execute(QStringLiteral("DELETE FROM %1;").arg(table));
        }
        const std::vector<BuildRows::Stored> rows = m_rows.rows();
        for (const BuildRows::Stored &row : rows) {
            countRow(row);
        }
        writeWords();
        writeGrams();
        writePostings(rows);
    }

private:
    // A row's words numbered and its pieces counted, once per row.
    void countRow(const BuildRows::Stored &row)
    {
        ++m_rowNumber;
        const auto &words = m_rows.words();
        for (quint32 w = row.first; w < row.first + row.count; ++w) {
            const qint64 id = wordID(words[w].first);
            ++m_wordRows[size_t(id - 1)];
            for (const auto &[gram, occurrences] : m_wordGrams[size_t(id - 1)]) {
                if (m_gramSeen[size_t(gram)] != m_rowNumber) {
                    m_gramSeen[size_t(gram)] = m_rowNumber;
                    ++m_gramRows[size_t(gram)];
                }
            }
        }
    }

    // Numbered in the order the rows first hold them, as the tables read.
    qint64 wordID(quint32 number)
    {
        if (number >= m_wordIDs.size()) {
            m_wordIDs.resize(size_t(number) + 1, 0);
        }
        if (m_wordIDs[number] != 0) {
            return m_wordIDs[number];
        }
        const QByteArray &word = m_rows.word(number);
        const auto id = qint64(m_words.size() + 1);
        m_wordIDs[number] = id;
        m_words.append(word);
        m_wordRows.push_back(0);
        std::vector<std::pair<int, int>> grams;
        for (const SearchTextAnalysis::Gram &gram :
             SearchTextAnalysis::grams(SearchTextAnalysis::codes(word))) {
            auto found = m_gramIDs.constFind(gram.text);
            if (found == m_gramIDs.cend()) {
                found = m_gramIDs.insert(gram.text, int(m_grams.size()));
                m_grams.append(gram.text);
                m_gramRows.push_back(0);
                m_gramSeen.push_back(0);
            }
            grams.emplace_back(*found, gram.occurrences);
        }
        m_wordGrams.push_back(std::move(grams));
        return id;
    }

    // Every word's rows in rowid order, word after word, into the file.
    void writePostings(const std::vector<BuildRows::Stored> &rows)
    {
        struct Held
        {
            quint32 row;
            quint32 count;
        };
        std::vector<size_t> next(m_wordRows.size() + 1, 0);
        for (size_t id = 0; id < m_wordRows.size(); ++id) {
            next[id + 1] = next[id] + size_t(m_wordRows[id]);
        }
        std::vector<Held> held(next.back());
        const auto &words = m_rows.words();
        for (size_t r = 0; r < rows.size(); ++r) {
            const BuildRows::Stored &row = rows[r];
            for (quint32 w = row.first; w < row.first + row.count; ++w) {
                const auto [number, count] = words[w];
                held[next[size_t(m_wordIDs[number] - 1)]++] = {quint32(r), count};
            }
        }
        size_t from = 0;
        size_t id = 0;
        SearchPostingsFile::write(
            m_out, m_stamp, qint64(m_wordRows.size() + 1),
            [&](qint64 &word, std::vector<StoredPosting> &out) {
                while (id < m_wordRows.size() && next[id] == from) {
                    ++id; // a word no row holds any more
                }
                if (id >= m_wordRows.size()) {
                    return false;
                }
                out.clear();
                for (; from < next[id]; ++from) {
                    const BuildRows::Stored &row = rows[held[from].row];
                    out.push_back({row.entry, int(held[from].count), row.size});
                }
                word = qint64(++id);
                return true;
            });
    }

    void writeWords()
    {
        std::vector<std::tuple<QByteArray, qint64, int>> wordGrams; // gram, word, occurrences
        for (qsizetype i = 0; i < m_words.size(); ++i) {
            SQLiteStatement &insert =
                m_db.statement(QStringLiteral("INSERT INTO words(id, word) VALUES (?, ?)"));
            insert.bind(1, qint64(i + 1));
            insert.bindText(2, m_words[i]);
            insert.step();
            for (const auto &[gram, occurrences] : m_wordGrams[size_t(i)]) {
                wordGrams.emplace_back(m_grams[gram], qint64(i + 1), occurrences);
            }
        }
        std::sort(wordGrams.begin(), wordGrams.end());
        for (const auto &[gram, word, occurrences] : wordGrams) {
            SQLiteStatement &insert = m_db.statement(
                QStringLiteral("INSERT INTO word_grams(gram, word, occurrences) VALUES (?, ?, ?)"));
            insert.bindText(1, gram);
            insert.bind(2, word);
            insert.bind(3, qint64(occurrences));
            insert.step();
        }
    }

    void writeGrams()
    {
        std::vector<qsizetype> order(size_t(m_grams.size()));
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = qsizetype(i);
        }
        std::sort(order.begin(), order.end(),
                  [this](qsizetype a, qsizetype b) { return m_grams[a] < m_grams[b]; });
        for (const qsizetype gram : order) {
            SQLiteStatement &insert =
                m_db.statement(QStringLiteral("INSERT INTO grams(gram, rows) VALUES (?, ?)"));
            insert.bindText(1, m_grams[gram]);
            insert.bind(2, m_gramRows[size_t(gram)]);
            insert.step();
        }
    }

    SQLiteConnection &m_db;
    const BuildRows &m_rows;
    QIODevice &m_out;
    const QByteArray &m_stamp;
    std::vector<qint64> m_wordIDs; // by the rows' word number; 0 before its first row
    QList<QByteArray> m_words;
    std::vector<std::vector<std::pair<int, int>>> m_wordGrams; // gram number, occurrences
    QHash<QByteArray, int> m_gramIDs;
    QList<QByteArray> m_grams;
    std::vector<qint64> m_gramRows;
    std::vector<qint64> m_gramSeen;  // the last row that counted it
    std::vector<quint32> m_wordRows; // by word id - 1: the rows holding it
    qint64 m_rowNumber = 0;
};

} // namespace

BuildRows::BuildRows(sqlite3 *handle)
    : m_folding(handle)
{}

BuildRows::~BuildRows() = default;

// As SearchTextAnalysis::row(), numbering each word as it comes: a word
// is looked up once per occurrence and copied only when it is new.
void BuildRows::add(qint64 entry, const QString &body)
{
    const std::u32string folded = m_folding.fold(body);
    const auto first = quint32(m_rowWords.size());
    ++m_rowStamp;
    SearchTextAnalysis::forEachWord(folded, [&](std::u32string_view codes) {
        m_word.resize(0); // keeps its buffer
        SearchTextAnalysis::appendUtf8(m_word, codes);
        auto found = m_numbers.constFind(m_word);
        if (found == m_numbers.cend()) {
            found = m_numbers.insert(QByteArray(m_word.constData(), m_word.size()),
                                     quint32(m_words.size()));
            m_words.append(found.key());
            m_seen.push_back({0, 0});
        }
        auto &[stamp, at] = m_seen[*found];
        if (stamp != m_rowStamp) {
            stamp = m_rowStamp;
            at = quint32(m_rowWords.size());
            m_rowWords.emplace_back(*found, 1);
        } else {
            ++m_rowWords[at].second;
        }
    });
    m_live.insert(entry, m_added.size());
    m_added.push_back(
        {entry, SearchTextAnalysis::sizeOf(folded), first, quint32(m_rowWords.size()) - first});
}

void BuildRows::remove(qint64 entry)
{
    m_live.remove(entry);
}

std::vector<BuildRows::Stored> BuildRows::rows() const
{
    std::vector<Stored> live;
    live.reserve(size_t(m_live.size()));
    for (const size_t at : m_live) {
        live.push_back(m_added[at]);
    }
    std::sort(live.begin(), live.end(),
              [](const Stored &a, const Stored &b) { return a.entry < b.entry; });
    return live;
}

void build(SQLiteConnection &db, const BuildRows &rows, QIODevice &out, const QByteArray &stamp)
{
    Builder(db, rows, out, stamp).run();
}

namespace {

// bm25 as the trigram table computes it, operation for operation, so that
// the scores are the same to the last bit.
const double k1 = 1.2;
const double b = 0.75;

double termScore(double frequency, double size, double averageSize)
{
    return (frequency * (k1 + 1.0)) / (frequency + k1 * (1 - b + b * size / averageSize));
}

void throwIfCancelled(const std::atomic<bool> *cancelled)
{
    if (cancelled && cancelled->load()) {
        throw SQLiteConnection::Failure(SQLITE_INTERRUPT, QStringLiteral("interrupted"));
    }
}

struct Totals
{
    qint64 rows = 0;
    qint64 tokens = 0;
};

// The table's own counts of rows and tokens, from its averages record.
std::optional<Totals> totals(SQLiteConnection &db)
{
    SQLiteStatement &select =
        db.statement(QStringLiteral("SELECT block FROM entries_data WHERE id = 1"));
    std::optional<Totals> result;
    if (select.step()) {
        const QByteArray record = select.columnBlob(0);
        const auto *at = reinterpret_cast<const uchar *>(record.constData());
        const uchar *end = at + record.size();
        const auto next = [&at, end] {
            quint64 value = 0;
            for (int i = 0; i < 9 && at < end; ++i) {
                const uchar byte = *at++;
                if (i == 8) {
                    return (value << 8) | byte;
                }
                value = (value << 7) | (byte & 0x7F);
                if (!(byte & 0x80)) {
                    break;
                }
            }
            return value;
        };
        Totals counted;
        counted.rows = qint64(next());
        while (at < end) { // every column's, as the score adds them up
            counted.tokens += qint64(next());
        }
        result = counted;
    }
    select.reset();
    return result;
}

struct Term
{
    QByteArray gram;
    qint64 hits = 0;
    double idf = 0;
    std::optional<QList<std::pair<qint64, int>>> words; // word, occurrences in it
};

// A term's folded text; nothing for one the tables cannot answer. A term
// longer than the pieces they keep is answered through its words.
std::optional<QByteArray> termGram(TrigramFolding &folding, const QString &term)
{
    if (term.contains(QChar(0))) {
        return std::nullopt;
    }
    const std::u32string folded = folding.fold(term);
    if (folded.size() < size_t(SearchTextAnalysis::shortestGram) ||
        std::any_of(folded.begin(), folded.end(), SearchTextAnalysis::isSeparator)) {
        return std::nullopt;
    }
    return SearchTextAnalysis::utf8(folded);
}

qint64 gramRows(SQLiteConnection &db, const QByteArray &gram)
{
    SQLiteStatement &select = db.statement(QStringLiteral("SELECT rows FROM grams WHERE gram = ?"));
    select.bindText(1, gram);
    const qint64 rows = select.step() ? select.columnInt64(0) : 0;
    select.reset();
    return rows;
}

const QList<std::pair<qint64, int>> &wordsOf(SQLiteConnection &db, Term &term)
{
    if (!term.words) {
        term.words.emplace();
        SQLiteStatement &select =
            db.statement(QStringLiteral("SELECT word, occurrences FROM word_grams WHERE gram = ?"));
        select.bindText(1, term.gram);
        while (select.step()) {
            term.words->append({select.columnInt64(0), int(select.columnInt64(1))});
        }
        select.reset();
    }
    return *term.words;
}

using FileBlock = SearchPostingsFile::Block;

// Sorts `items` made of runs in order, each from one of `starts` (the
// first at 0) to the next: merged pairwise, cheaper than sorting them all.
template<typename Item, typename Less>
void mergeRuns(std::vector<Item> &items, std::vector<size_t> starts, Less less)
{
    starts.push_back(items.size());
    while (starts.size() > 2) {
        std::vector<size_t> joined;
        for (size_t i = 0; i + 1 < starts.size(); i += 2) {
            joined.push_back(starts[i]);
            if (i + 2 < starts.size()) {
                std::inplace_merge(items.begin() + qsizetype(starts[i]),
                                   items.begin() + qsizetype(starts[i + 1]),
                                   items.begin() + qsizetype(starts[i + 2]), less);
            }
        }
        joined.push_back(items.size());
        starts = std::move(joined);
    }
}

// A word's blocks as the walk reads them: from the postings file, or for a
// word changed since it was written, its rows as they stand now.
class Lists
{
public:
    Lists(SQLiteConnection &db, const SearchPostingsFile *file)
        : m_db(db)
        , m_file(file)
        , m_anyChanged(db.integer(QStringLiteral("SELECT EXISTS (SELECT 1 FROM postings)")) != 0)
    {}

    struct List
    {
        qint64 word = 0;
        bool fromFile = false;
        std::vector<FileBlock> blocks;
        // The rows of the blocks cut out of sparse ones, one after another
        // in one run, so that a list costs no allocation per block: block
        // b's from cutAt[b].first to cutAt[b].second, none for a block
        // read from the file as it is.
        std::vector<StoredPosting> cutRows;
        std::vector<std::pair<quint32, quint32>> cutAt;

        bool isCut(size_t block) const { return cutAt[block].second > cutAt[block].first; }
        std::span<const StoredPosting> cutRowsOf(size_t block) const
        {
            const auto [from, to] = cutAt[block];
            return std::span(cutRows).subspan(from, to - from);
        }
    };

    List list(qint64 word) const
    {
        List result;
        result.word = word;
        if (!changed(word)) {
            if (m_file) {
                result.fromFile = true;
                cutSparse(m_file->blocks(word), result);
            }
            return result;
        }
        appendRuns(currentRows(m_db, m_file, word), result);
        return result;
    }

    // The rows of a word the file holds in few rows, appended to `out` with
    // their counts multiplied by `times`; false, and nothing appended, for
    // any other word. Such a word is cheaper merged with others than walked
    // as a list of its own, which cuts the owners into more ranges: up to
    // this many rows, decoding and merging them costs less than setting up
    // those ranges.
    bool appendFewRows(qint64 word, int times, std::vector<StoredPosting> &out) const
    {
        constexpr size_t fewest = 32 * SearchPostingsFile::blockRows;
        if (!m_file || changed(word)) {
            return false;
        }
        const std::vector<FileBlock> blocks = m_file->blocks(word);
        size_t rows = 0;
        for (const FileBlock &block : blocks) {
            rows += block.rows;
        }
        if (rows > fewest) {
            return false;
        }
        std::vector<StoredPosting> decoded;
        for (const FileBlock &block : blocks) {
            SearchPostingsFile::decode(block, decoded);
            for (StoredPosting row : decoded) {
                row.count *= times;
                out.push_back(row);
            }
        }
        return true;
    }

    // One list of the rows of several, each row's counts added up. `starts`
    // gives where each list's rows, in rowid order, begin.
    static List merged(std::vector<StoredPosting> rows, std::vector<size_t> starts)
    {
        mergeRuns(rows, std::move(starts),
                  [](const StoredPosting &a, const StoredPosting &b) { return a.entry < b.entry; });
        std::vector<StoredPosting> joined;
        for (const StoredPosting &row : rows) {
            if (!joined.empty() && joined.back().entry == row.entry) {
                joined.back().count += row.count; // one row, so one size
            } else {
                joined.push_back(row);
            }
        }
        List list;
        list.cutRows.reserve(joined.size());
        appendRuns(joined, list);
        return list;
    }

    // The block's rows: those kept in the list, or decoded into `scratch`.
    static std::span<const StoredPosting> rows(const List &list, size_t block,
                                               std::vector<StoredPosting> &scratch)
    {
        if (list.isCut(block)) {
            return list.cutRowsOf(block);
        }
        SearchPostingsFile::decode(list.blocks[block], scratch);
        return scratch;
    }

private:
    // Owners a block's bound may stand for: a block of a rare word's few
    // rows spread over many owners is cut into blocks of runs of this many,
    // each with its own rows' bound.
    static constexpr quint64 ownersNear = 16;

    static void cutSparse(const std::vector<FileBlock> &blocks, List &list)
    {
        std::vector<StoredPosting> rows;
        size_t sparseRows = 0;
        for (const FileBlock &block : blocks) {
            sparseRows += block.lastOwner - block.firstOwner < ownersNear ? 0 : block.rows;
        }
        list.cutRows.reserve(sparseRows);
        list.blocks.reserve(blocks.size());
        list.cutAt.reserve(blocks.size());
        for (const FileBlock &block : blocks) {
            if (block.lastOwner - block.firstOwner < ownersNear) {
                list.blocks.push_back(block);
                list.cutAt.emplace_back(0, 0);
                continue;
            }
            SearchPostingsFile::decode(block, rows);
            appendRuns(rows, list);
        }
    }

    // Rows in rowid order as blocks of runs of owners, each with its rows'
    // bound.
    static void appendRuns(const std::vector<StoredPosting> &rows, List &list)
    {
        for (size_t first = 0; first < rows.size();) {
            const quint64 run = (quint64(rows[first].entry) >> 20) / ownersNear;
            FileBlock part;
            part.sizes.fill(UINT_MAX);
            part.firstOwner = quint64(rows[first].entry) >> 20;
            const auto from = quint32(list.cutRows.size());
            for (; first < rows.size() && (quint64(rows[first].entry) >> 20) / ownersNear == run;
                 ++first) {
                const StoredPosting &row = rows[first];
                const auto kind = size_t(kindOf(row.entry));
                part.counts[kind] = std::max(part.counts[kind], quint32(row.count));
                part.sizes[kind] = std::min(part.sizes[kind], quint32(row.size));
                part.lastOwner = quint64(row.entry) >> 20;
                list.cutRows.push_back(row);
            }
            list.blocks.push_back(part);
            list.cutAt.emplace_back(from, quint32(list.cutRows.size()));
        }
    }

    bool changed(qint64 word) const
    {
        if (!m_anyChanged) {
            return false;
        }
        SQLiteStatement &select =
            m_db.statement(QStringLiteral("SELECT 1 FROM postings WHERE word = ? LIMIT 1"));
        select.bind(1, word);
        const bool found = select.step();
        select.reset();
        return found;
    }

    SQLiteConnection &m_db;
    const SearchPostingsFile *m_file;
    bool m_anyChanged; // none since the file was written: no word to look up
};

// A query's walk over ranges of owners, best bound first, until no range
// left can hold a row that beats the last of the best owners found. The
// ranges are cut where any of the query's words starts or ends a block, so
// that within one each word's bound is one block's; blocks never split an
// owner, so neither do the ranges.
class Walk
{
public:
    // `within`, when given, holds every owner that can match, ascending.
    Walk(SQLiteConnection &db, const Lists &lists, QList<Term> terms, bool all, Rows which,
         double averageSize, const std::vector<quint64> *within = nullptr)
        : m_db(db)
        , m_lists(lists)
        , m_terms(std::move(terms))
        , m_all(all)
        , m_which(which)
        , m_averageSize(averageSize)
        , m_within(within)
    {}

    QList<ScoredRow> run(int owners, const std::atomic<bool> *cancelled);
    // The last run scored every row that holds the terms.
    bool scoredEvery() const { return m_scoredEvery; }

private:
    // One kind of row of a range of owners, or every wanted kind.
    struct Range
    {
        quint64 first = 0; // owners [first, end)
        quint64 end = 0;
        int kind = -1;
        double bound = -1;
        size_t place = 0;  // in m_places
        bool best = false; // the bound from the blocks' best pairs, not their loosest
    };
    // A stretch of owners between two block edges, and the blocks over it.
    struct Place
    {
        quint64 first = 0;
        quint64 end = 0;
        size_t from = 0; // in m_open
        size_t to = 0;
    };
    struct WordList
    {
        Lists::List list;
        QList<std::pair<qsizetype, int>> terms; // scanned term, occurrences
    };
    using OpenBlock = std::pair<const WordList *, const FileBlock *>;
    // The rows of a visited range, in rowid order, with their counts per term.
    struct Found
    {
        qint64 entry = 0;
        int size = 0;
        int count = 0;
        const QList<std::pair<qsizetype, int>> *terms = nullptr;
    };
    struct Candidates
    {
        std::vector<qint64> entries;
        std::vector<int> sizes;
        std::vector<double> counts; // per row, then per term
        std::vector<char> kept;
    };

    // All terms for OR; for AND the one with the fewest rows, the others
    // bounded by the most a term can add and checked per range.
    void chooseScanned();
    void readLists();
    // The term's words' lists, those of few rows merged into one, with how
    // often the term stands in each word.
    std::vector<std::pair<Lists::List, int>> termLists(qsizetype term);
    std::vector<Range> ranges();
    double boundOf(const std::vector<qint64> &counts,
                   const std::array<std::map<quint32, int>, kindCount> &sizes, size_t kind) const;
    double bestBound(const Range &range);
    // Of each checked term, the largest count and smallest size its blocks
    // over the range give rows of the kind; false when a term has none
    // there, so no row of the range holds every term.
    bool checkedBounds(const Range &range);
    double rounded(double score, size_t kind, double unchecked) const;
    const std::vector<std::pair<Lists::List, int>> &checkedLists(qsizetype term);
    bool wanted(const FileBlock &block) const;
    bool isWithin(quint64 owner) const;
    bool holdsOneWithin(const FileBlock &block) const;
    // Appends the range's rows that rank no worse than `worst`; true when
    // it left one out.
    bool visit(const Range &range, QList<ScoredRow> &rows,
               double worst = std::numeric_limits<double>::infinity());
    // False once no row is kept.
    bool keepHolding(const Range &range, Candidates &candidates, qsizetype term);
    // The rows of the block that fall in the range.
    template<typename Each>
    void forRows(const FileBlock &block, const Lists::List &list, const Range &range, Each each);
    std::span<const StoredPosting> decodedRows(const FileBlock &block, const Lists::List &list);

    SQLiteConnection &m_db;
    const Lists &m_lists;
    QList<Term> m_terms;
    bool m_all;
    Rows m_which;
    double m_averageSize;
    const std::vector<quint64> *m_within;
    bool m_scoredEvery = false;
    QList<qsizetype> m_scanned;
    QList<qsizetype> m_checked; // AND terms not scanned, fewest rows first
    double m_uncheckedMost = 0;
    std::vector<WordList> m_words; // of the scanned terms
    // Of each checked term, its words' lists and how often it stands in each.
    std::unordered_map<qsizetype, std::vector<std::pair<Lists::List, int>>> m_checkedLists;
    std::unordered_map<const FileBlock *, std::vector<StoredPosting>> m_decoded;
    // A best pair of an open block, as bestBound() steps through them.
    struct Step
    {
        quint32 size = 0;
        quint32 count = 0;
        size_t block = 0; // in the place's open blocks
    };
    std::vector<Step> m_steps; // bestBound()'s, kept for their storage
    std::vector<quint32> m_reached;
    std::vector<double> m_stepCounts;
    struct CheckedBound
    {
        double idf = 0;
        quint64 count = 0;
        quint32 size = UINT_MAX;
    };
    std::vector<CheckedBound> m_checkedBounds; // checkedBounds()'s, per checked term
    std::vector<Found> m_found;                // visit()'s, kept for their storage
    Candidates m_candidates;
    std::vector<Place> m_places;   // in owner order
    std::vector<OpenBlock> m_open; // the scanned words' blocks of each place
};

void Walk::chooseScanned()
{
    QList<qsizetype> order;
    for (qsizetype i = 0; i < m_terms.size(); ++i) {
        if (m_terms[i].hits > 0) {
            order.append(i);
        }
    }
    if (!m_all) {
        m_scanned = order;
        return;
    }
    std::stable_sort(order.begin(), order.end(), [this](qsizetype x, qsizetype y) {
        return m_terms[x].hits < m_terms[y].hits;
    });
    // The others' rows are looked up only in the ranges the rarest term
    // opens, far fewer than the ranges their own blocks would cut.
    m_scanned = order.mid(0, 1);
    m_checked = order.mid(1);
    for (const qsizetype i : std::as_const(m_checked)) {
        m_uncheckedMost += m_terms[i].idf * (k1 + 1.0);
    }
}

// A term's words with few rows each are walked as one list of them: a list
// of its own for each would cut the owners into many more ranges.
void Walk::readLists()
{
    std::unordered_map<qint64, size_t> index;
    std::vector<StoredPosting> rows;
    for (qsizetype s = 0; s < m_scanned.size(); ++s) {
        const QList<std::pair<qint64, int>> &words = wordsOf(m_db, m_terms[m_scanned[s]]);
        std::vector<StoredPosting> few; // counted as often as the term stands in the word
        std::vector<size_t> starts;     // of each word's rows in `few`
        for (const auto &[word, occurrences] : words) {
            auto found = index.find(word);
            if (found == index.end()) {
                const size_t start = few.size();
                if (words.size() > 1 && m_lists.appendFewRows(word, occurrences, few)) {
                    starts.push_back(start);
                    continue;
                }
                Lists::List list = m_lists.list(word);
                found = index.emplace(word, m_words.size()).first;
                m_words.push_back({std::move(list), {}});
            }
            m_words[found->second].terms.append({s, occurrences});
        }
        if (!few.empty()) {
            m_words.push_back({Lists::merged(std::move(few), std::move(starts)), {{s, 1}}});
        }
    }
}

std::vector<std::pair<Lists::List, int>> Walk::termLists(qsizetype term)
{
    const QList<std::pair<qint64, int>> &words = wordsOf(m_db, m_terms[term]);
    std::vector<std::pair<Lists::List, int>> lists;
    std::vector<StoredPosting> few;
    std::vector<size_t> starts;
    for (const auto &[word, occurrences] : words) {
        const size_t start = few.size();
        if (words.size() > 1 && m_lists.appendFewRows(word, occurrences, few)) {
            starts.push_back(start);
        } else {
            lists.emplace_back(m_lists.list(word), occurrences);
        }
    }
    if (!few.empty()) {
        lists.emplace_back(Lists::merged(std::move(few), std::move(starts)), 1);
    }
    return lists;
}

bool Walk::wanted(const FileBlock &block) const
{
    for (int kind = 0; kind < kindCount; ++kind) {
        if (block.counts[size_t(kind)] > 0 && isWanted(kind, m_which)) {
            return true;
        }
    }
    return false;
}

bool Walk::isWithin(quint64 owner) const
{
    return !m_within || std::binary_search(m_within->begin(), m_within->end(), owner);
}

bool Walk::holdsOneWithin(const FileBlock &block) const
{
    if (!m_within) {
        return true;
    }
    const auto at = std::lower_bound(m_within->begin(), m_within->end(), block.firstOwner);
    return at != m_within->end() && *at <= block.lastOwner;
}

std::vector<Walk::Range> Walk::ranges()
{
    struct Edge
    {
        quint64 at = 0;
        int sign = 0; // -1 a block ends, +1 one starts
        const WordList *word = nullptr;
        const FileBlock *block = nullptr;
    };
    // For AND, only where the term with the fewest rows has blocks can a
    // range hold every term: the other words' blocks elsewhere are left out.
    std::vector<std::pair<quint64, quint64>> spans; // owners, first and last
    if (m_all) {
        for (const WordList &word : m_words) {
            if (std::any_of(word.terms.begin(), word.terms.end(),
                            [](const auto &term) { return term.first == 0; })) {
                for (const FileBlock &block : word.list.blocks) {
                    spans.emplace_back(block.firstOwner, block.lastOwner);
                }
            }
        }
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<quint64, quint64>> merged; // apart, in order
        for (const auto &span : spans) {
            if (!merged.empty() && span.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, span.second);
            } else {
                merged.push_back(span);
            }
        }
        spans = std::move(merged);
    }
    const auto near = [&spans](const FileBlock &block) {
        const auto at = std::lower_bound(spans.begin(), spans.end(), block.firstOwner,
                                         [](const std::pair<quint64, quint64> &span,
                                            quint64 owner) { return span.second < owner; });
        return at != spans.end() && at->first <= block.lastOwner;
    };
    std::vector<Edge> edges;
    for (const WordList &word : m_words) {
        for (const FileBlock &block : word.list.blocks) {
            if (wanted(block) && (!m_all || near(block)) && holdsOneWithin(block)) {
                edges.push_back({block.firstOwner, 1, &word, &block});
                edges.push_back({block.lastOwner + 1, -1, &word, &block});
            }
        }
    }
    std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) {
        return a.at < b.at || (a.at == b.at && a.sign < b.sign);
    });
    const auto scanned = size_t(m_scanned.size());
    std::vector<qint64> counts(kindCount * scanned, 0);
    std::array<std::map<quint32, int>, kindCount> sizes;
    std::vector<Range> result;
    std::vector<OpenBlock> open;
    std::unordered_map<const FileBlock *, size_t> openAt;
    for (size_t i = 0; i < edges.size();) {
        const quint64 at = edges[i].at;
        for (; i < edges.size() && edges[i].at == at; ++i) {
            const Edge &edge = edges[i];
            if (edge.sign > 0) {
                openAt[edge.block] = open.size();
                open.emplace_back(edge.word, edge.block);
            } else {
                const size_t place = openAt[edge.block];
                open[place] = open.back();
                openAt[open[place].second] = place;
                open.pop_back();
                openAt.erase(edge.block);
            }
            for (size_t kind = 0; kind < size_t(kindCount); ++kind) {
                const quint32 count = edge.block->counts[kind];
                if (count == 0 || !isWanted(int(kind), m_which)) {
                    continue;
                }
                for (const auto &[s, occurrences] : edge.word->terms) {
                    counts[kind * scanned + size_t(s)] += edge.sign * qint64(occurrences) * count;
                }
                auto &held = sizes[kind];
                const quint32 size = edge.block->sizes[kind];
                if ((held[size] += edge.sign) == 0) {
                    held.erase(size);
                }
            }
        }
        if (open.empty() || i == edges.size()) {
            continue;
        }
        const size_t place = m_places.size();
        m_places.push_back({at, edges[i].at, m_open.size(), m_open.size() + open.size()});
        m_open.insert(m_open.end(), open.begin(), open.end());
        for (size_t kind = 0; kind < size_t(kindCount); ++kind) {
            const double bound = boundOf(counts, sizes, kind);
            if (bound >= 0) {
                result.push_back({at, edges[i].at, int(kind), bound, place});
            }
        }
    }
    return result;
}

double Walk::boundOf(const std::vector<qint64> &counts,
                     const std::array<std::map<quint32, int>, kindCount> &sizes, size_t kind) const
{
    if (sizes[kind].empty()) {
        return -1;
    }
    const auto scanned = size_t(m_scanned.size());
    const double size = double(sizes[kind].begin()->first);
    double sum = 0;
    bool any = false;
    for (size_t s = 0; s < scanned; ++s) {
        const double count = double(counts[kind * scanned + s]);
        if (count <= 0) {
            if (m_all) {
                return -1;
            }
            continue;
        }
        any = true;
        sum += m_terms[m_scanned[qsizetype(s)]].idf * termScore(count, size, m_averageSize);
    }
    if (!any) {
        return -1;
    }
    return rounded(sum, kind, m_uncheckedMost);
}

// Rounding never lets a row's score pass its bound.
double Walk::rounded(double score, size_t kind, double unchecked) const
{
    const double best = weights[kind] * (score + unchecked);
    return best * (1 + 1e-9) + 1e-12;
}

// The most a row of the range's kind can score: a row of size S holds of
// each word at most the count of the word's best pair with the largest size
// up to S, so the bound is the best score over the pairs' sizes.
const std::vector<std::pair<Lists::List, int>> &Walk::checkedLists(qsizetype term)
{
    auto lists = m_checkedLists.find(term);
    if (lists == m_checkedLists.end()) {
        lists = m_checkedLists.emplace(term, termLists(term)).first;
    }
    return lists->second;
}

bool Walk::checkedBounds(const Range &range)
{
    const auto kind = size_t(range.kind);
    m_checkedBounds.clear();
    for (const qsizetype term : std::as_const(m_checked)) {
        CheckedBound bound;
        bound.idf = m_terms[term].idf;
        for (const auto &[list, occurrences] : checkedLists(term)) {
            const auto &blocks = list.blocks;
            auto at = std::lower_bound(
                blocks.begin(), blocks.end(), range.first,
                [](const FileBlock &block, quint64 owner) { return block.lastOwner < owner; });
            quint32 most = 0;
            for (; at != blocks.end() && at->firstOwner < range.end; ++at) {
                if (at->counts[kind] > 0) {
                    most = std::max(most, at->counts[kind]);
                    bound.size = std::min(bound.size, at->sizes[kind]);
                }
            }
            bound.count += quint64(most) * quint64(occurrences);
        }
        if (bound.count == 0) {
            return false;
        }
        m_checkedBounds.push_back(bound);
    }
    return true;
}

double Walk::bestBound(const Range &range)
{
    if (!checkedBounds(range)) {
        return -1;
    }
    // A row holding every term is as long as the longest of their shortest.
    quint32 longest = 0;
    for (const CheckedBound &bound : m_checkedBounds) {
        longest = std::max(longest, bound.size);
    }
    const Place &place = m_places[range.place];
    std::vector<Step> &steps = m_steps;
    steps.clear();
    for (size_t b = place.from; b < place.to; ++b) {
        SearchPostingsFile::forBest(*m_open[b].second, range.kind,
                                    [&steps, &place, b](const SearchPostingsFile::Best &pair) {
                                        steps.push_back({pair.size, pair.count, b - place.from});
                                    });
    }
    std::sort(steps.begin(), steps.end(),
              [](const Step &a, const Step &x) { return a.size < x.size; });
    std::vector<quint32> &reached = m_reached;
    reached.assign(place.to - place.from, 0);
    std::vector<double> &counts = m_stepCounts;
    counts.assign(size_t(m_scanned.size()), 0.0);
    double most = -1;
    for (size_t i = 0; i < steps.size();) {
        const quint32 size = steps[i].size;
        for (; i < steps.size() && steps[i].size == size; ++i) {
            const Step &step = steps[i];
            // A block's pairs come in ascending count as their sizes ascend.
            const double added = double(step.count) - double(reached[step.block]);
            reached[step.block] = step.count;
            for (const auto &[s, occurrences] : m_open[place.from + step.block].first->terms) {
                counts[size_t(s)] += double(occurrences) * added;
            }
        }
        const double rowSize = double(std::max(size, longest));
        double sum = 0;
        bool any = false;
        bool missing = false;
        for (size_t s = 0; s < counts.size(); ++s) {
            if (counts[s] <= 0) {
                missing = true;
                continue;
            }
            any = true;
            sum +=
                m_terms[m_scanned[qsizetype(s)]].idf * termScore(counts[s], rowSize, m_averageSize);
        }
        for (const CheckedBound &bound : m_checkedBounds) {
            sum += bound.idf * termScore(double(bound.count), rowSize, m_averageSize);
        }
        if (any && !(m_all && missing)) {
            most = std::max(most, sum);
        }
    }
    return most < 0 ? -1 : rounded(most, size_t(range.kind), 0);
}

std::span<const StoredPosting> Walk::decodedRows(const FileBlock &block, const Lists::List &list)
{
    const auto at = size_t(&block - list.blocks.data());
    if (list.isCut(at)) {
        return list.cutRowsOf(at);
    }
    auto decoded = m_decoded.find(&block);
    if (decoded == m_decoded.end()) {
        decoded = m_decoded.emplace(&block, std::vector<StoredPosting>{}).first;
        SearchPostingsFile::decode(block, decoded->second);
    }
    return decoded->second;
}

template<typename Each>
void Walk::forRows(const FileBlock &block, const Lists::List &list, const Range &range, Each each)
{
    const std::span<const StoredPosting> rows = decodedRows(block, list);
    const auto end = qint64(range.end << 20);
    auto row = std::lower_bound(
        rows.begin(), rows.end(), qint64(range.first << 20),
        [](const StoredPosting &posting, qint64 entry) { return posting.entry < entry; });
    for (; row != rows.end() && row->entry < end; ++row) {
        each(*row);
    }
}

bool Walk::keepHolding(const Range &range, Candidates &candidates, qsizetype term)
{
    const auto terms = size_t(m_terms.size());
    const std::vector<qint64> &entries = candidates.entries;
    // The few kept rows are looked up among the term's many, not the other
    // way round.
    for (const auto &[list, occurrences] : checkedLists(term)) {
        const auto &blocks = list.blocks;
        auto block = std::lower_bound(
            blocks.begin(), blocks.end(), range.first,
            [](const FileBlock &each, quint64 owner) { return each.lastOwner < owner; });
        for (; block != blocks.end() && block->firstOwner < range.end; ++block) {
            const std::span<const StoredPosting> rows = decodedRows(*block, list);
            const auto end = qint64((block->lastOwner + 1) << 20);
            auto from = rows.begin();
            for (auto at = std::lower_bound(entries.begin(), entries.end(),
                                            qint64(block->firstOwner << 20));
                 at != entries.end() && *at < end && from != rows.end(); ++at) {
                const auto row = size_t(at - entries.begin());
                if (!candidates.kept[row]) {
                    continue;
                }
                from = std::lower_bound(from, rows.end(), *at,
                                        [](const StoredPosting &posting, qint64 entry) {
                                            return posting.entry < entry;
                                        });
                if (from != rows.end() && from->entry == *at) {
                    candidates.counts[row * terms + size_t(term)] +=
                        double(from->count) * double(occurrences);
                }
            }
        }
    }
    bool any = false;
    for (size_t row = 0; row < entries.size(); ++row) {
        if (candidates.counts[row * terms + size_t(term)] <= 0) {
            candidates.kept[row] = 0;
        }
        any = any || candidates.kept[row];
    }
    return any;
}

bool Walk::visit(const Range &range, QList<ScoredRow> &rows, double worst)
{
    std::vector<Found> &found = m_found;
    found.clear();
    const Place &place = m_places[range.place];
    size_t blocksFound = 0; // one block's rows come in rowid order
    for (size_t b = place.from; b < place.to; ++b) {
        // Named, not bound: clang 14, which builds the fuzz targets, cannot
        // capture a structured binding in a lambda.
        const auto &word = m_open[b].first;
        const auto &block = m_open[b].second;
        const size_t before = found.size();
        forRows(*block, word->list, range, [&](const StoredPosting &posting) {
            const int kind = kindOf(posting.entry);
            if (range.kind < 0 ? isWanted(kind, m_which) : kind == range.kind) {
                found.push_back({posting.entry, posting.size, posting.count, &word->terms});
            }
        });
        blocksFound += found.size() > before ? 1 : 0;
    }
    if (blocksFound > 1) {
        std::sort(found.begin(), found.end(),
                  [](const Found &a, const Found &b) { return a.entry < b.entry; });
    }
    const auto terms = size_t(m_terms.size());
    Candidates &candidates = m_candidates;
    candidates.entries.clear();
    candidates.sizes.clear();
    candidates.counts.clear();
    for (size_t i = 0; i < found.size();) {
        const qint64 entry = found[i].entry;
        if (!isWithin(quint64(entry) >> 20)) {
            for (; i < found.size() && found[i].entry == entry; ++i) {
            }
            continue;
        }
        candidates.entries.push_back(entry);
        candidates.sizes.push_back(found[i].size);
        const size_t base = candidates.counts.size();
        candidates.counts.resize(base + terms, 0.0);
        for (; i < found.size() && found[i].entry == entry; ++i) {
            for (const auto &[s, occurrences] : *found[i].terms) {
                candidates.counts[base + size_t(m_scanned[s])] +=
                    double(found[i].count) * double(occurrences);
            }
        }
    }
    const size_t count = candidates.entries.size();
    candidates.kept.assign(count, 1);
    if (m_all) {
        for (size_t row = 0; row < count; ++row) {
            for (const qsizetype s : std::as_const(m_scanned)) {
                if (candidates.counts[row * terms + size_t(s)] <= 0) {
                    candidates.kept[row] = 0;
                }
            }
        }
        for (const qsizetype term : std::as_const(m_checked)) {
            if (!keepHolding(range, candidates, term)) {
                break;
            }
        }
    }
    bool leftOut = false;
    for (size_t row = 0; row < count; ++row) {
        if (!candidates.kept[row]) {
            continue;
        }
        double score = 0.0;
        for (size_t i = 0; i < terms; ++i) {
            const double frequency = candidates.counts[row * terms + i];
            if (frequency > 0) {
                score += m_terms[qsizetype(i)].idf *
                         termScore(frequency, double(candidates.sizes[row]), m_averageSize);
            }
        }
        const qint64 entry = candidates.entries[row];
        const double rank = (-1.0 * score) * weights[size_t(kindOf(entry))];
        if (rank <= worst) {
            rows.append({entry, rank});
        } else {
            leftOut = true;
        }
    }
    return leftOut;
}

// Ranges are visited one kind of row at a time, so that rows that cannot
// beat the best owners are not scored; the owners that can be among them
// then have all their rows scored.
QList<ScoredRow> Walk::run(int owners, const std::atomic<bool> *cancelled)
{
    chooseScanned();
    readLists();
    std::vector<Range> order = ranges();
    const auto lower = [](const Range &a, const Range &b) { return a.bound < b.bound; };
    std::make_heap(order.begin(), order.end(), lower);
    QList<ScoredRow> rows;
    QHash<qint64, double> best;               // per owner seen, its best rank so far
    std::set<std::pair<double, qint64>> kept; // the best owners, the last of them at the end
    bool cut = false;
    bool leftOut = false; // rows ranked below the last best owner of their time
    while (!order.empty()) {
        std::pop_heap(order.begin(), order.end(), lower);
        Range range = order.back();
        order.pop_back();
        if (qsizetype(kept.size()) == owners && -range.bound > kept.rbegin()->first) {
            cut = true;
            break;
        }
        if (!range.best && (qsizetype(kept.size()) == owners || !m_checked.isEmpty())) {
            // Loose bounds order the ranges cheaply; the best pairs' bound is
            // worked out only for a range that would otherwise be visited,
            // once there is a last best owner for it to fall below, or where
            // the other terms' blocks may show that no row holds them all.
            range.best = true;
            range.bound = bestBound(range);
            if (range.bound >= 0) {
                order.push_back(range);
                std::push_heap(order.begin(), order.end(), lower);
            }
            continue;
        }
        throwIfCancelled(cancelled);
        const qsizetype first = rows.size();
        // A row below the last best owner can neither join them nor be one
        // of their rows; those owners' rows are all scored again below.
        const bool full = qsizetype(kept.size()) == owners;
        leftOut = visit(range, rows,
                        full ? kept.rbegin()->first : std::numeric_limits<double>::infinity()) ||
                  leftOut;
        for (qsizetype i = first; i < rows.size(); ++i) {
            const qint64 owner = rows[i].entry >> 20;
            auto found = best.find(owner);
            if (found == best.end()) {
                found = best.insert(owner, rows[i].rank);
            } else if (rows[i].rank < *found) {
                kept.erase({*found, owner}); // an owner counts once, with its best
                *found = rows[i].rank;
            } else {
                continue;
            }
            kept.insert({*found, owner});
            if (qsizetype(kept.size()) > owners) {
                kept.erase(std::prev(kept.end()));
            }
        }
    }
    m_scoredEvery = !cut && !leftOut;
    if (m_scoredEvery) {
        return rows; // every range of every kind visited: each owner's rows all scored
    }
    QList<ScoredRow> complete;
    for (auto it = best.cbegin(); it != best.cend(); ++it) {
        if (*it <= kept.rbegin()->first) {
            const auto owner = quint64(it.key());
            const auto place = std::upper_bound(
                m_places.begin(), m_places.end(), owner,
                [](quint64 number, const Place &each) { return number < each.first; });
            visit(Range{owner, owner + 1, -1, 0, size_t(place - m_places.begin()) - 1}, complete);
        }
    }
    return complete;
}

} // namespace

namespace {

// One read transaction for all of a query's statements: one snapshot of the
// file, and its locks taken once.
class ReadTransaction
{
public:
    explicit ReadTransaction(SQLiteConnection &db)
        : m_db(db)
    {
        m_db.execute(QStringLiteral("BEGIN"));
    }
    ~ReadTransaction()
    {
        try {
            m_db.execute(QStringLiteral("COMMIT"));
        } catch (const SQLiteConnection::Failure &) {
            sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    SQLiteConnection &m_db;
};

std::optional<QList<ScoredRow>> rowsRead(SQLiteConnection &db, const SearchPostingsFile *file,
                                         const QStringList &terms, bool all, Rows which, int owners,
                                         const std::atomic<bool> *cancelled,
                                         std::optional<Matched> *matched);

} // namespace

std::optional<QList<ScoredRow>> rows(SQLiteConnection &db, const PostingsFor &postings,
                                     const QStringList &terms, bool all, Rows which, int owners,
                                     const std::atomic<bool> *cancelled,
                                     std::optional<Matched> *matched)
{
    const ReadTransaction reading(db);
    return rowsRead(db, postings(db), terms, all, which, owners, cancelled, matched);
}

void writePostings(SQLiteConnection &db, const SearchPostingsFile *file, QIODevice &out,
                   const QByteArray &stamp)
{
    const qint64 words = db.integer(QStringLiteral("SELECT coalesce(max(id), 0) + 1 FROM words"));
    std::set<qint64> changed;
    SQLiteStatement &select = db.statement(QStringLiteral("SELECT DISTINCT word FROM postings"));
    while (select.step()) {
        changed.insert(select.columnInt64(0));
    }
    select.reset();
    qint64 next = 1;
    SearchPostingsFile::write(
        out, stamp, words, [&](qint64 &word, std::vector<StoredPosting> &rows) {
            rows.clear();
            while (rows.empty() && next < words) {
                word = next++;
                rows = changed.count(word) ? currentRows(db, file, word) : fileRows(file, word);
            }
            return !rows.empty();
        });
    db.execute(QStringLiteral("DELETE FROM postings"));
}

namespace {

// A term longer than the pieces the tables keep: the words holding its
// first piece that hold it whole, and for its weight the rows holding any
// of them.
void readLongTerm(SQLiteConnection &db, const Lists &lists, Term &term)
{
    const std::u32string codes = SearchTextAnalysis::codes(term.gram);
    const QByteArray first = SearchTextAnalysis::utf8(
        std::u32string_view(codes).substr(0, size_t(SearchTextAnalysis::longestGram)));
    term.words.emplace();
    SQLiteStatement &select = db.statement(QStringLiteral(
        "SELECT w.id, w.word FROM word_grams g JOIN words w ON w.id = g.word WHERE g.gram = ?"));
    select.bindText(1, first);
    while (select.step()) {
        const int occurrences = SearchTextAnalysis::occurrences(
            SearchTextAnalysis::codes(select.columnText(1).toUtf8()), codes);
        if (occurrences > 0) {
            term.words->append({select.columnInt64(0), occurrences});
        }
    }
    select.reset();
    std::vector<qint64> entries;
    std::vector<StoredPosting> scratch;
    const bool oneWord = term.words->size() == 1;
    qint64 counted = 0; // one word's rows, counted in the file's block headers
    for (const auto &[word, occurrences] : std::as_const(*term.words)) {
        const Lists::List list = lists.list(word);
        for (size_t block = 0; block < list.blocks.size(); ++block) {
            if (oneWord && list.fromFile && !list.isCut(block)) {
                counted += list.blocks[block].rows;
                continue;
            }
            for (const StoredPosting &row : Lists::rows(list, block, scratch)) {
                entries.push_back(row.entry);
            }
        }
    }
    if (!oneWord) {
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }
    term.hits = counted + qint64(entries.size());
}

// The query's terms as the tables answer them, with the rows holding each;
// nothing for a term they cannot answer.
std::optional<QList<Term>> parseTerms(SQLiteConnection &db, const Lists &lists,
                                      const QStringList &terms)
{
    TrigramFolding folding(db.handle());
    QList<Term> parsed;
    for (const QString &text : terms) {
        const std::optional<QByteArray> gram = termGram(folding, text);
        if (!gram) {
            return std::nullopt;
        }
        parsed.append(Term{*gram, 0, 0, std::nullopt});
    }
    for (Term &term : parsed) {
        if (SearchTextAnalysis::codes(term.gram).size() > size_t(SearchTextAnalysis::longestGram)) {
            readLongTerm(db, lists, term);
        } else {
            term.hits = gramRows(db, term.gram);
        }
    }
    return parsed;
}

// Every one of `earlier` stands inside one of `grams`: a row holding all of
// these holds all of those. Typed queries hold a few words; the many of a
// pasted text are not compared, which would cost more than it saves.
bool narrows(const QList<QByteArray> &grams, const QList<QByteArray> &earlier)
{
    constexpr qsizetype comparedMost = 1024;
    if (earlier.size() * grams.size() > comparedMost) {
        return false;
    }
    return std::all_of(earlier.begin(), earlier.end(), [&grams](const QByteArray &gram) {
        return std::any_of(grams.begin(), grams.end(),
                           [&gram](const QByteArray &own) { return own.contains(gram); });
    });
}

std::optional<QList<ScoredRow>> rowsRead(SQLiteConnection &db, const SearchPostingsFile *file,
                                         const QStringList &terms, bool all, Rows which, int owners,
                                         const std::atomic<bool> *cancelled,
                                         std::optional<Matched> *matched)
{
    const Lists lists(db, file);
    constexpr qsizetype orTermsMost = 32;
    if (terms.isEmpty() || (!all && terms.size() > orTermsMost)) {
        return std::nullopt;
    }
    std::optional<QList<Term>> read = parseTerms(db, lists, terms);
    if (!read) {
        return std::nullopt;
    }
    QList<Term> &parsed = *read;
    QList<QByteArray> grams;
    for (const Term &term : parsed) {
        grams.append(term.gram);
    }
    const bool reused = all && matched && *matched && (*matched)->which == which &&
                        narrows(grams, (*matched)->grams);
    const std::vector<quint64> *within = reused ? &(*matched)->owners : nullptr;
    // What every row holding the terms was found to be, for the next query.
    const auto scoredEvery = [&](QList<ScoredRow> rows) {
        if (all && matched) {
            Matched found{which, grams, {}};
            for (const ScoredRow &row : rows) {
                found.owners.push_back(quint64(row.entry) >> 20);
            }
            std::sort(found.owners.begin(), found.owners.end());
            found.owners.erase(std::unique(found.owners.begin(), found.owners.end()),
                               found.owners.end());
            *matched = std::move(found);
        }
        return rows;
    };
    const std::optional<Totals> counted = totals(db);
    if (!counted || counted->rows <= 0 || (within && within->empty())) {
        return scoredEvery({});
    }
    bool anyHeld = false;
    for (Term &term : parsed) {
        if (all && term.hits == 0) {
            return scoredEvery({});
        }
        anyHeld = anyHeld || term.hits > 0;
        // As bm25 weighs a phrase by the rows that hold it.
        double idf = log((counted->rows - term.hits + 0.5) / (term.hits + 0.5));
        if (idf <= 0.0) {
            idf = 1e-6;
        }
        term.idf = idf;
    }
    if (!anyHeld) {
        return QList<ScoredRow>{};
    }
    const double averageSize = double(counted->tokens) / double(counted->rows);
    Walk walk(db, lists, std::move(parsed), all, which, averageSize, within);
    QList<ScoredRow> rows = walk.run(owners, cancelled);
    return walk.scoredEvery() ? scoredEvery(std::move(rows)) : rows;
}

// Calls each(row) for the term's wanted rows, word list after word list,
// in the blocks `wanted` asks for.
template<typename Wanted, typename Each>
void forEachWantedRow(SQLiteConnection &db, const Lists &lists, Term &term, Rows which,
                      const std::atomic<bool> *cancelled, Wanted wanted, Each each)
{
    std::vector<StoredPosting> scratch;
    for (const auto &[word, occurrences] : wordsOf(db, term)) {
        throwIfCancelled(cancelled);
        const Lists::List list = lists.list(word);
        for (size_t block = 0; block < list.blocks.size(); ++block) {
            if (!wanted(list.blocks[block])) {
                continue;
            }
            for (const StoredPosting &row : Lists::rows(list, block, scratch)) {
                if (isWanted(kindOf(row.entry), which)) {
                    each(row);
                }
            }
        }
    }
}

// The wanted rows holding the term, in rowid order.
std::vector<qint64> termEntries(SQLiteConnection &db, const Lists &lists, Term &term, Rows which,
                                const std::atomic<bool> *cancelled)
{
    std::vector<qint64> entries;
    std::vector<size_t> starts; // of each word's rows, in rowid order
    qint64 last = -1;
    const auto everyBlock = [](const FileBlock &) { return true; };
    forEachWantedRow(db, lists, term, which, cancelled, everyBlock, [&](const StoredPosting &row) {
        if (row.entry <= last) {
            starts.push_back(entries.size());
        }
        last = row.entry;
        entries.push_back(row.entry);
    });
    if (!starts.empty()) {
        // Each word's rows are in order already: merged, cheaper than sorted.
        starts.insert(starts.begin(), 0);
        mergeRuns(entries, std::move(starts), std::less<qint64>());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    }
    return entries;
}

struct WantedKinds
{
    bool only = false; // and its owners counted in its header
    bool any = false;
};

WantedKinds wantedKinds(const FileBlock &block, Rows which)
{
    WantedKinds result;
    result.only = block.owners > 0; // none for a block read elsewhere or cut
    for (int kind = 0; kind < kindCount; ++kind) {
        if (block.counts[size_t(kind)] > 0) {
            result.only = result.only && isWanted(kind, which);
            result.any = result.any || isWanted(kind, which);
        }
    }
    return result;
}

// The owners of a term read from one list: a block of rows of wanted kinds
// only counts its owners in its header, blocks never split an owner.
qint64 listOwners(const Lists::List &list, Rows which)
{
    qint64 owners = 0;
    std::vector<StoredPosting> scratch;
    for (size_t b = 0; b < list.blocks.size(); ++b) {
        const FileBlock &block = list.blocks[b];
        const WantedKinds kinds = wantedKinds(block, which);
        if (kinds.only) {
            owners += block.owners;
            continue;
        }
        if (!kinds.any) {
            continue;
        }
        qint64 previous = -1;
        for (const StoredPosting &row : Lists::rows(list, b, scratch)) {
            if (isWanted(kindOf(row.entry), which) && row.entry >> 20 != previous) {
                previous = row.entry >> 20;
                ++owners;
            }
        }
    }
    return owners;
}

// Keeps of `held`, in rowid order, the rows that also hold the term; a
// block is read only when a kept row lies among its owners.
void keepHeld(SQLiteConnection &db, const Lists &lists, Term &term, std::vector<qint64> &held,
              const std::atomic<bool> *cancelled)
{
    std::vector<char> holds(held.size(), 0);
    std::vector<StoredPosting> scratch;
    for (const auto &[word, occurrences] : wordsOf(db, term)) {
        throwIfCancelled(cancelled);
        const Lists::List list = lists.list(word);
        for (size_t block = 0; block < list.blocks.size(); ++block) {
            const FileBlock &bounds = list.blocks[block];
            auto at = std::lower_bound(held.begin(), held.end(), qint64(bounds.firstOwner << 20));
            if (at == held.end() || *at >= qint64((bounds.lastOwner + 1) << 20)) {
                continue;
            }
            for (const StoredPosting &row : Lists::rows(list, block, scratch)) {
                // Both in rowid order: stepped through together.
                while (at != held.end() && *at < row.entry) {
                    ++at;
                }
                if (at == held.end()) {
                    break;
                }
                if (*at == row.entry) {
                    holds[size_t(at - held.begin())] = 1;
                }
            }
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < held.size(); ++i) {
        if (holds[i]) {
            held[kept++] = held[i];
        }
    }
    held.resize(kept);
}

// The owners with a wanted row holding any of the terms: marked per owner
// as the rows are read, without sorting every row of a common term.
qint64 anyOwners(SQLiteConnection &db, const Lists &lists, QList<Term> &terms, Rows which,
                 const std::atomic<bool> *cancelled)
{
    std::vector<char> seen;
    qint64 owners = 0;
    const auto mark = [&seen, &owners](quint64 owner) {
        if (owner >= seen.size()) {
            seen.resize(std::max(size_t(owner) + 1, seen.size() * 2), 0);
        }
        owners += seen[owner] ? 0 : 1;
        seen[owner] = 1;
    };
    // A block whose owners are all counted already cannot add one; one whose
    // header says every owner of its span holds a wanted row adds them all
    // unread.
    const auto mustRead = [&](const FileBlock &block) {
        bool adds = false;
        for (quint64 owner = block.firstOwner; owner <= block.lastOwner && !adds; ++owner) {
            adds = owner >= seen.size() || !seen[owner];
        }
        if (!adds) {
            return false;
        }
        if (block.owners == block.lastOwner - block.firstOwner + 1 &&
            wantedKinds(block, which).only) {
            for (quint64 owner = block.firstOwner; owner <= block.lastOwner; ++owner) {
                mark(owner);
            }
            return false;
        }
        return true;
    };
    for (Term &term : terms) {
        forEachWantedRow(db, lists, term, which, cancelled, mustRead,
                         [&mark](const StoredPosting &row) { mark(quint64(row.entry) >> 20); });
    }
    return owners;
}

std::optional<qint64> ownersRead(SQLiteConnection &db, const SearchPostingsFile *file,
                                 const QStringList &terms, bool all, Rows which,
                                 const std::atomic<bool> *cancelled)
{
    const Lists lists(db, file);
    std::optional<QList<Term>> parsed = parseTerms(db, lists, terms);
    if (!parsed || parsed->isEmpty()) {
        return std::nullopt;
    }
    if (parsed->size() == 1) {
        const QList<std::pair<qint64, int>> &words = wordsOf(db, parsed->first());
        if (words.isEmpty()) {
            return 0;
        }
        if (words.size() == 1) {
            return listOwners(lists.list(words.first().first), which);
        }
    }
    if (!all || parsed->size() == 1) {
        return anyOwners(db, lists, *parsed, which, cancelled);
    }
    // Rarest first: the other terms' rows are only looked up among those kept.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < parsed->size(); ++i) {
        order.append(i);
    }
    std::stable_sort(order.begin(), order.end(), [&parsed](qsizetype x, qsizetype y) {
        return (*parsed)[x].hits < (*parsed)[y].hits;
    });
    std::vector<qint64> held = termEntries(db, lists, (*parsed)[order.first()], which, cancelled);
    for (qsizetype i = 1; i < order.size() && !held.empty(); ++i) {
        keepHeld(db, lists, (*parsed)[order[i]], held, cancelled);
    }
    qint64 owners = 0;
    for (size_t i = 0; i < held.size(); ++i) {
        if (i == 0 || held[i] >> 20 != held[i - 1] >> 20) {
            ++owners;
        }
    }
    return owners;
}

} // namespace

std::optional<qint64> owners(SQLiteConnection &db, const PostingsFor &postings,
                             const QStringList &terms, bool all, Rows which,
                             const std::atomic<bool> *cancelled)
{
    const ReadTransaction reading(db);
    return ownersRead(db, postings(db), terms, all, which, cancelled);
}

} // namespace SearchImpactIndex
