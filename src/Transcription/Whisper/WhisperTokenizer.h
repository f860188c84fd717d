#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace Whisper {

// The byte-level BPE of tokenizer.json: text to ids through the merges, ids
// back to bytes through the byte-to-character table, special tokens from
// "added_tokens".
class WhisperTokenizer
{
public:
    // Throws Whisper::Error when the file is missing or not a byte-level BPE.
    static WhisperTokenizer load(const QString &path);

    std::vector<int> encode(const QString &text) const;
    // The bytes of the ordinary tokens among `ids`; special tokens are skipped.
    QByteArray decodeBytes(const std::vector<int> &ids) const;
    QString decode(const std::vector<int> &ids) const
    {
        return QString::fromUtf8(decodeBytes(ids));
    }

    std::optional<int> specialId(const QString &content) const;
    bool isSpecial(int id) const;
    // One more than the largest id, ordinary or special.
    int size() const { return static_cast<int>(m_bytes.size()); }

private:
    std::vector<QString> bytePairEncode(const QString &word) const;

    QHash<QString, int> m_vocab;
    QHash<QString, int> m_mergeRanks;
    QHash<QString, int> m_special;
    std::vector<QByteArray> m_bytes;
    std::vector<bool> m_isSpecial;
    QHash<QChar, char> m_charToByte;
    QString m_byteToChar[256];
};

} // namespace Whisper
