/*
 * Turns text into model token ids and ids back into bytes, using the tables of a JSON tokenizer
 * file. Loading fills every table once, and the const methods then only read them. Encoding cuts
 * text into pieces with a regular expression, spells each piece's UTF-8 bytes in a printable
 * alphabet, joins neighbours by merge rank and looks the results up in the vocabulary. Decoding
 * needs no alphabet, because loading already stored each token's real bytes under its id.
 */
#include "Transcription/Whisper/WhisperTokenizer.h"

#include "Transcription/Whisper/ModelJson.h"
#include "Transcription/Whisper/WhisperError.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <climits>

namespace Whisper {
namespace {

// Every malformed file gives the same translated message; only the untranslated second text tells
// the causes apart.
Error unreadable(const std::string &why)
{
    return Error(QCoreApplication::translate("Whisper", "Plik tokenizera jest nieprawidłowy."),
                 "Invalid tokenizer: " + why);
}

const QRegularExpression &pretokenPattern()
{
    // Alternatives are tried in order. The one with the lookahead leaves the last space of a run
    // to the word after it, so "a  b" splits into "a", " " and " b". The option makes \s match
    // Unicode whitespace too.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"('s|'t|'re|'ve|'m|'ll|'d| ?\p{L}+| ?\p{N}+| ?[^\s\p{L}\p{N}]+|\s+(?!\S)|\s+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

WhisperTokenizer WhisperTokenizer::load(const QString &path)
{
    bool missing = false;
    const std::optional<QJsonObject> root = readModelJson(path, &missing);
    if (missing)
        throw Error(QCoreApplication::translate("Whisper", "Brak pliku tokenizera."),
                    "Cannot open tokenizer " + path.toStdString());
    if (!root)
        throw unreadable("not a JSON object");
    // A missing "model" gives an empty object, which the type check then rejects.
    const QJsonObject model = root->value("model").toObject();
    if (model.value("type").toString() != QLatin1String("BPE"))
        throw unreadable("not a BPE model");

    WhisperTokenizer tokenizer;
    // The GPT-2 table: printable bytes stand for themselves, the rest from U+0100 on.
    int next = 0;
    for (int b = 0; b < 256; ++b) {
        const bool printable = (b >= '!' && b <= '~') || (b >= 0xA1 && b <= 0xAC) || b >= 0xAE;
        // Bytes 0 to 0x20 come first among the unprintable ones, so a space becomes U+0120. No
        // symbol can thus contain a real space.
        const QChar ch = printable ? QChar(b) : QChar(256 + next++);
        tokenizer.m_byteToChar[b] = QString(ch);
        tokenizer.m_charToByte.insert(ch, static_cast<char>(b));
    }

    const QJsonObject vocab = model.value("vocab").toObject();
    // Both lists are scanned for the highest id before anything is stored, so the id-indexed
    // tables are sized once and later writes stay in range. Ids that neither list uses keep empty
    // bytes.
    int largest = -1;
    for (auto it = vocab.begin(); it != vocab.end(); ++it)
        largest = std::max(largest, it.value().toInt(-1));
    const QJsonArray added = root->value("added_tokens").toArray();
    for (const QJsonValue entry : added)
        largest = std::max(largest, entry.toObject().value("id").toInt(-1));
    // Still -1 when neither list holds a usable id; the upper limit bounds what a damaged file can
    // make the resize allocate.
    if (largest < 0 || largest > 10'000'000)
        throw unreadable("no vocabulary");
    tokenizer.m_bytes.resize(static_cast<std::size_t>(largest) + 1);
    tokenizer.m_isSpecial.assign(static_cast<std::size_t>(largest) + 1, false);
    for (auto it = vocab.begin(); it != vocab.end(); ++it) {
        const int id = it.value().toInt(-1);
        if (id < 0)
            throw unreadable("negative id");
        QByteArray bytes;
        for (const QChar ch : it.key()) {
            const auto found = tokenizer.m_charToByte.constFind(ch);
            if (found == tokenizer.m_charToByte.constEnd())
                throw unreadable("token outside the byte table");
            bytes.append(found.value());
        }
        // The key stays in the printable alphabet, as encode looks it up, while m_bytes gets the
        // decoded bytes.
        tokenizer.m_vocab.insert(it.key(), id);
        tokenizer.m_bytes[static_cast<std::size_t>(id)] = bytes;
    }
    for (const QJsonValue entry : added) {
        const QJsonObject token = entry.toObject();
        const int id = token.value("id").toInt(-1);
        const QString content = token.value("content").toString();
        if (id < 0 || content.isEmpty())
            throw unreadable("bad added token");
        // Added tokens run after the vocabulary, so they replace its bytes where an id is in both.
        // Their content is plain text and doesn't go through the byte table.
        tokenizer.m_special.insert(content, id);
        tokenizer.m_bytes[static_cast<std::size_t>(id)] = content.toUtf8();
        tokenizer.m_isSpecial[static_cast<std::size_t>(id)] = true;
    }
    int rank = 0;
    for (const QJsonValue merge : model.value("merges").toArray()) {
        QString key;
        // Both spellings of a merge, a pair or one string, end as "left right", the key
        // bytePairEncode builds. An earlier position means a lower rank, which is joined first.
        if (merge.isArray())
            key = merge.toArray().at(0).toString() + u' ' + merge.toArray().at(1).toString();
        else
            key = merge.toString();
        tokenizer.m_mergeRanks.insert(key, rank++);
    }
    return tokenizer;
}

std::vector<QString> WhisperTokenizer::bytePairEncode(const QString &word) const
{
    std::vector<QString> symbols;
    for (const char byte : word.toUtf8())
        symbols.push_back(m_byteToChar[static_cast<unsigned char>(byte)]);
    // Each round joins the pair with the lowest rank wherever it occurs, until one symbol is left
    // or no neighbours have a rank.
    while (symbols.size() > 1) {
        int bestRank = INT_MAX;
        std::size_t best = 0;
        for (std::size_t i = 0; i + 1 < symbols.size(); ++i) {
            const auto found = m_mergeRanks.constFind(symbols[i] + u' ' + symbols[i + 1]);
            if (found != m_mergeRanks.constEnd() && found.value() < bestRank) {
                bestRank = found.value();
                best = i;
            }
        }
        if (bestRank == INT_MAX)
            break;
        const QString first = symbols[best], second = symbols[best + 1];
        std::vector<QString> merged;
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            if (i + 1 < symbols.size() && symbols[i] == first && symbols[i + 1] == second) {
                merged.push_back(first + second);
                // Skips the right half just joined, so pairs don't overlap: "a a a" becomes "aa
                // a".
                ++i;
            } else {
                merged.push_back(symbols[i]);
            }
        }
        symbols = std::move(merged);
    }
    return symbols;
}

std::vector<int> WhisperTokenizer::encode(const QString &text) const
{
    std::vector<int> ids;
    auto matches = pretokenPattern().globalMatch(text);
    while (matches.hasNext()) {
        for (const QString &symbol : bytePairEncode(matches.next().captured())) {
            // Symbols absent from the vocabulary are dropped without an error. Special tokens
            // aren't recognised here: their text is split like any other, and their ids come from
            // specialId.
            const auto found = m_vocab.constFind(symbol);
            if (found != m_vocab.constEnd())
                ids.push_back(found.value());
        }
    }
    return ids;
}

// Returns bytes rather than a string because one UTF-8 character may be spread over several
// tokens. Special and out-of-range ids add nothing.
QByteArray WhisperTokenizer::decodeBytes(const std::vector<int> &ids) const
{
    QByteArray bytes;
    for (const int id : ids) {
        if (id < 0 || id >= size() || m_isSpecial[static_cast<std::size_t>(id)])
            continue;
        bytes.append(m_bytes[static_cast<std::size_t>(id)]);
    }
    return bytes;
}

std::optional<int> WhisperTokenizer::specialId(const QString &content) const
{
    const auto found = m_special.constFind(content);
    if (found == m_special.constEnd())
        return std::nullopt;
    return found.value();
}

bool WhisperTokenizer::isSpecial(int id) const
{
    return id >= 0 && id < size() && m_isSpecial[static_cast<std::size_t>(id)];
}

} // namespace Whisper
