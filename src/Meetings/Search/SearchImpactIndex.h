#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QIODevice;
class SQLiteConnection;
class SearchPostingsFile;
struct sqlite3;
struct Fts5Tokenizer;

// Text as the trigram table sees it: the code points of its UTF-8, each
// case-folded by the table's own tokenizer, up to the first NUL. Folding
// through the tokenizer keeps the impact tables matching exactly what the
// trigram table matches. One per connection and operation; not shared.
class TrigramFolding
{
public:
    // Throws SQLiteConnection::Failure when the tokenizer is unavailable.
    explicit TrigramFolding(sqlite3 *handle);
    ~TrigramFolding();
    TrigramFolding(const TrigramFolding &) = delete;
    TrigramFolding &operator=(const TrigramFolding &) = delete;

    std::u32string fold(const QString &text);

private:
    char32_t foldOne(char32_t code);

    struct Api;
    std::unique_ptr<Api> m_api;
    Fts5Tokenizer *m_tokenizer = nullptr;
    QHash<char32_t, char32_t> m_folded;
};

// Words and their substrings, the units the impact tables keep.
namespace SearchTextAnalysis {

// Query terms the tables answer: 3 to 6 folded code points, no separator.
constexpr int shortestGram = 3;
constexpr int longestGram = 6;

// Code points that never stand in a term: an occurrence of a term never
// crosses one, so it lies inside one word.
bool isSeparator(char32_t code);

struct Word
{
    QByteArray text; // UTF-8 of the folded code points
    int count = 0;   // occurrences in the row
};

struct Row
{
    int size = 0; // trigrams, as the table counts the row's size
    QList<Word> words;
};

// The row's distinct words of at least 3 code points, in first-seen order.
Row row(const std::u32string &folded);

struct Gram
{
    QByteArray text;
    int occurrences = 0; // overlapping, as phrase instances count
};

// The distinct substrings of `word` of 3 to 6 code points.
QList<Gram> grams(std::u32string_view word);

// Overlapping occurrences of `needle` in `text`.
int occurrences(std::u32string_view text, std::u32string_view needle);

QByteArray utf8(std::u32string_view codes);
std::u32string codes(const QByteArray &utf8);

} // namespace SearchTextAnalysis

// Tables beside the trigram table that let a query score only the rows
// that can reach its best owners, with the very scores the table's bm25
// gives. Each row's words are kept with their counts and the row's size,
// in the postings file, whose blocks' best pairs bound what their rows can
// score; the `postings` table keeps only the blocks written since the file,
// in blocks of a few owners, which the file's rows give way to. Per
// substring of a word, the number of rows holding it gives each term its
// weight. All of it is written in the transaction that writes the rows.
namespace SearchImpactIndex {

// The tables, for creating, dropping and copying them whole.
QString schemaScript();
QStringList tableNames();

// A word's rows in one block: rowid to its count in the row and the row's
// size.
struct Posting
{
    int count = 0;
    int size = 0;
};
using Block = std::map<qint64, Posting>;

// One write transaction's changes, kept in memory and written by flush(),
// which the transaction calls before it commits. An inactive one changes
// nothing: the rows' tables are then filled later by build(). `file` is the
// postings file the index's record names (none before the first); reading
// a damaged word of it throws SearchPostingsFile::Damaged.
class Changes
{
public:
    Changes(SQLiteConnection &db, bool active, const SearchPostingsFile *file = nullptr);

    // `body` as the trigram table holds it, before it is inserted or after
    // it is deleted.
    void add(qint64 entry, const QString &body);
    void remove(qint64 entry, const QString &body);
    void flush();

private:
    Block &block(qint64 word, qint64 number);
    std::optional<qint64> wordID(const QByteArray &word, bool create);
    void countGrams(const SearchTextAnalysis::Row &row, int delta);

    SQLiteConnection &m_db;
    bool m_active;
    const SearchPostingsFile *m_file;
    TrigramFolding m_folding;
    QHash<QByteArray, qint64> m_wordIDs;
    QHash<QByteArray, qint64> m_gramDeltas;
    std::map<std::pair<qint64, qint64>, Block> m_blocks;
};

// The rows a rebuild writes, analysed as they come and kept in memory
// (words as numbers), so that build() needs no second read of their text.
// A row added again replaces the earlier one.
class BuildRows
{
public:
    explicit BuildRows(sqlite3 *handle);
    ~BuildRows();
    BuildRows(const BuildRows &) = delete;
    BuildRows &operator=(const BuildRows &) = delete;

    // `body` as the trigram table holds it.
    void add(qint64 entry, const QString &body);
    void remove(qint64 entry);

    struct Stored
    {
        qint64 entry = 0;
        int size = 0;
        quint32 first = 0; // into words()
        quint32 count = 0;
    };
    // The rows held now, in rowid order.
    std::vector<Stored> rows() const;
    // Word number and count, for each row its `count` from `first`.
    const std::vector<std::pair<quint32, quint32>> &words() const { return m_rowWords; }
    const QByteArray &word(quint32 number) const { return m_words[qsizetype(number)]; }

private:
    TrigramFolding m_folding;
    QHash<QByteArray, quint32> m_numbers;
    QList<QByteArray> m_words;
    std::vector<std::pair<quint32, quint32>> m_rowWords;
    QByteArray m_word; // the word being looked up
    // Per word number, the last row that held it and its place in m_rowWords.
    std::vector<std::pair<quint32, quint32>> m_seen;
    quint32 m_rowStamp = 0;
    std::vector<Stored> m_added;  // in the order added, replaced ones too
    QHash<qint64, size_t> m_live; // rowid to its row in m_added
};

// Fills the tables anew from `rows` in one pass, written in the order the
// tables keep them, and writes the postings file of their words named with
// `stamp`: what a rebuild does once its rows are in, instead of changing the
// tables row by row. Inside the caller's transaction.
void build(SQLiteConnection &db, const BuildRows &rows, QIODevice &out, const QByteArray &stamp);

// Which rows a query scores: a meeting's title, notes and segments, or a
// note's title and body.
enum class Rows { meetings, notes };

struct ScoredRow
{
    qint64 entry = 0;
    double rank = 0; // as the trigram table's bm25 with the row's weight
};

// What an every-term query matched, kept for the next query typed: its
// terms folded and every owner with a row of `which` holding them all.
struct Matched
{
    Rows which = Rows::meetings;
    QList<QByteArray> grams;
    std::vector<quint64> owners; // ascending
};

// Every row of the owners that can be among the `owners` best, and of
// others on the way; nothing when the tables cannot answer these terms
// exactly (a term shorter than three letters or holding a separator) or
// would answer them slower (more than 32 terms of any), and the caller then
// asks the trigram table.
// `postings` gives the postings file inside the query's read transaction
// (none before the first is written); the blocks the tables changed since
// it was written take the place of its rows.
// A raised `cancelled` stops the walk with SQLite's interrupt failure; a
// damaged word in the file throws SearchPostingsFile::Damaged.
// `matched`, when given, is what an earlier query found with the tables as
// they are now, or none: an every-term query of the same rows each of whose
// terms stands inside one of this query's can only match among its owners,
// so only their blocks are read. It is then replaced by what this query
// matched, when this one scored every row that holds its terms.
using PostingsFor = std::function<const SearchPostingsFile *(SQLiteConnection &)>;
std::optional<QList<ScoredRow>> rows(SQLiteConnection &db, const PostingsFor &postings,
                                     const QStringList &terms, bool all, Rows which, int owners,
                                     const std::atomic<bool> *cancelled = nullptr,
                                     std::optional<Matched> *matched = nullptr);

// The number of owners with a row of `which` holding the terms (all of them
// in one row, or any), as the trigram table counts them; nothing when the
// tables cannot answer these terms. `postings` and `cancelled` as for rows().
std::optional<qint64> owners(SQLiteConnection &db, const PostingsFor &postings,
                             const QStringList &terms, bool all, Rows which,
                             const std::atomic<bool> *cancelled = nullptr);

// A new postings file of every word's rows as they stand now, from `file`
// (the one the record names, or none) and the blocks changed since, named
// with `stamp`; the tables then keep no block. Inside the caller's
// transaction, which must also name the new file, so that the file and the
// tables agree. Throws SearchPostingsFile::Damaged.
void writePostings(SQLiteConnection &db, const SearchPostingsFile *file, QIODevice &out,
                   const QByteArray &stamp);

} // namespace SearchImpactIndex
