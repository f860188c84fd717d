// Feeds arbitrary bytes to the dictionary file's readers: the store's own
// decoding and the import of a file the user picks. Each reads or refuses
// with its own error; what is read writes a file that reads back to itself.
#include "Text/DictionaryData.h"

#include "FuzzFiles.h"

#include <QJsonDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FuzzFiles files;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    try {
        const QByteArray written = QJsonDocument(DictionaryData::decode(bytes).toJson()).toJson();
        if (QJsonDocument(DictionaryData::decode(written).toJson()).toJson() != written)
            std::abort();
    } catch (const DictionaryDecodeError &) {
    }
    try {
        const DictionaryImportCandidates candidates =
            DictionaryImport::read(files.write("import.json", data, size));
        // The same bytes, parsed without the file, give the same offer (an
        // older file's rules get new ids each time).
        const DictionaryImportCandidates parsed = DictionaryImport::parse(bytes);
        if (parsed.vocabulary != candidates.vocabulary ||
            parsed.rules.size() != candidates.rules.size())
            std::abort();
        for (qsizetype i = 0; i < parsed.rules.size(); ++i) {
            if (parsed.rules[i].triggers != candidates.rules[i].triggers ||
                parsed.rules[i].replacement != candidates.rules[i].replacement)
                std::abort();
        }
    } catch (const DictionaryImportError &error) {
        if (error.kind() == DictionaryImportError::Kind::unreadable)
            std::abort(); // a regular file of at most the limit is always read
    }
    return 0;
}
