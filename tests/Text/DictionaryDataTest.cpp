/*
 * Checks how dictionary JSON turns into DictionaryData and back, and how the more lenient import
 * parser turns files in two formats into candidates. Decoding the store's own file fills in
 * missing members but throws on a wrong type, while an import reports its failures as a
 * DictionaryImportError with a kind. The cases are inline JSON or fixture files read as raw bytes,
 * and no test here builds a store.
 */
#include "Text/DictionaryData.h"
#include "Text/DictionaryStore.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QByteArray fixture(const char *name)
{
    return TestSupport::readFile(QStringLiteral(VELMORA_FIXTURES "/Text/") + name);
}

// Returns the kind of the error that parse throws. When parse succeeds, the test is marked failed
// and saveFailed is returned only to give the caller a value; the failure tables below do not
// expect that kind.
DictionaryImportError::Kind importFailure(const QByteArray &bytes)
{
    try {
        DictionaryImport::parse(bytes);
    } catch (const DictionaryImportError &error) {
        return error.kind();
    }
    ADD_FAILURE() << "no failure for " << bytes.toStdString();
    return DictionaryImportError::Kind::saveFailed;
}

} // namespace

TEST(DictionaryFileFormat, WritesExactlyPrettySortedAndUpperCaseIds)
{
    DictionaryData data;
    data.vocabulary = {"Velmora", QString::fromUtf8("Żółw")};
    data.fillerWords = {"eee", "hmm"};
    data.replacements = {{QUuid::fromString(QStringLiteral("0f8e5c2a-4b1d-4e7a-9c3b-2d6f8a1e5b7c")),
                          {"krakow", "w krakowie"},
                          QString::fromUtf8("Kraków")}};
    // Compared byte for byte, so indentation, key order and the case of the id all count. Decoding
    // the same bytes must give back equal data, which also shows that the id's letter case does
    // not matter when reading.
    const QByteArray expected = fixture("dictionary-written.json");
    EXPECT_EQ(DictionaryStore::encoded(data), expected);
    EXPECT_EQ(DictionaryData::decode(expected), data);
}

TEST(DictionaryFileFormat, MissingAndNullMembersTakeDefaults)
{
    const DictionaryData onlyVocabulary = DictionaryData::decode(R"({"vocabulary":["kot"]})");
    EXPECT_EQ(onlyVocabulary.version, 1);
    EXPECT_EQ(onlyVocabulary.vocabulary, QStringList{"kot"});
    EXPECT_TRUE(onlyVocabulary.replacements.isEmpty());
    EXPECT_EQ(onlyVocabulary.fillerWords, DictionaryData::defaultFillerWords());
    EXPECT_EQ(DictionaryData::defaultFillerWords().size(), 10);

    // An empty list is a choice the user made and stays empty. Only a missing or null member
    // brings back the ten default filler words.
    EXPECT_TRUE(DictionaryData::decode(R"({"fillerWords":[]})").fillerWords.isEmpty());
    EXPECT_EQ(DictionaryData::decode(R"({"fillerWords":null,"version":null})"),
              DictionaryData::defaultData());
    EXPECT_EQ(DictionaryData::decode(R"({"version":7,"extra":{"a":1}})").version, 7);

    // A rule without an id gets a random one at each decode, so decoding the same bytes twice
    // gives two different ids.
    const QByteArray noId = R"({"replacements":[{"triggers":["a"],"replacement":"b"}]})";
    const DictionaryData first = DictionaryData::decode(noId);
    const DictionaryData second = DictionaryData::decode(noId);
    ASSERT_EQ(first.replacements.size(), 1);
    EXPECT_FALSE(first.replacements.first().id.isNull());
    EXPECT_NE(first.replacements.first().id, second.replacements.first().id);
    EXPECT_EQ(DictionaryData::decode(R"({"replacements":[{}]})").replacements.first().replacement,
              QString());
}

TEST(DictionaryFileFormat, WrongTypesMakeTheFileUnreadable)
{
    // One wrong type anywhere rejects the whole file, even a single number among the words.
    // Version must be an integer, so both "1" and 1.5 fail. An id must be a bare UUID: the form in
    // braces is refused, although QUuid itself can parse it.
    const char *cases[] = {
        "not json",
        "[]",
        R"({"vocabulary":"kot"})",
        R"({"vocabulary":["kot",1]})",
        R"({"fillerWords":{}})",
        R"({"version":"1"})",
        R"({"version":1.5})",
        R"({"replacements":{}})",
        R"({"replacements":["x"]})",
        R"({"replacements":[{"id":"nie-uuid"}]})",
        R"({"replacements":[{"id":"{0f8e5c2a-4b1d-4e7a-9c3b-2d6f8a1e5b7c}"}]})",
        R"({"replacements":[{"id":7}]})",
        R"({"replacements":[{"triggers":"a"}]})",
        R"({"replacements":[{"replacement":["a"]}]})",
    };
    for (const char *bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_THROW(DictionaryData::decode(bytes), DictionaryDecodeError);
    }
}

TEST(DictionaryImportFormat, RecognisesCurrentFormatAndRejectsOthers)
{
    using Kind = DictionaryImportError::Kind;
    // Valid JSON is not enough: an object needs at least one member the importer knows, so a lone
    // version is refused just like broken text.
    const struct
    {
        const char *bytes;
        Kind kind;
    } failures[] = {
        {"{}", Kind::invalidFormat},
        {R"({"version":1})", Kind::invalidFormat},
        {"[1]", Kind::invalidFormat},
        {"{", Kind::invalidFormat},
        {R"({"vocabulary":"kot"})", Kind::invalidFormat},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(importFailure(c.bytes), c.kind);
    }

    const DictionaryImportCandidates withoutFillers =
        DictionaryImport::parse(R"({"vocabulary":["kot"]})");
    // The optional keeps a file that says nothing about filler words apart from one that lists
    // them, so the importer does not take defaults for imported words.
    EXPECT_EQ(withoutFillers.vocabulary, QStringList{"kot"});
    EXPECT_FALSE(withoutFillers.fillerWords.has_value());
    EXPECT_EQ(DictionaryImport::parse(R"({"fillerWords":["um"]})").fillerWords, QStringList{"um"});

    try {
        DictionaryImport::read(QStringLiteral("/nonexistent/dictionary.json"));
        ADD_FAILURE() << "a missing file was read";
    } catch (const DictionaryImportError &error) {
        EXPECT_EQ(error.kind(), Kind::unreadable);
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8("Nie udało się odczytać pliku."));
    }
}

TEST(DictionaryImportFormat, ReadsTheOlderFormatOnly)
{
    // The parser passes triggers on as written, including the empty one between "jot es" and "js".
    // Blank triggers are dropped later, when the store merges the rules.
    const DictionaryImportCandidates older = DictionaryImport::parse(fixture("older-format.json"));
    EXPECT_TRUE(older.olderFormat);
    EXPECT_EQ(older.vocabulary, (QStringList{"Kubernetes", QString::fromUtf8("Łódź")}));
    EXPECT_FALSE(older.fillerWords.has_value());
    ASSERT_EQ(older.rules.size(), 2);
    EXPECT_EQ(older.rules.at(0).triggers, (QStringList{"jot es", "", "js"}));
    EXPECT_EQ(older.rules.at(0).replacement, "JS");
    EXPECT_EQ(older.rules.at(1).triggers, QStringList{"ce plus plus"});
    EXPECT_NE(older.rules.at(0).id, older.rules.at(1).id);
}

TEST(DictionaryImportFormat, OlderRuleShapes)
{
    // Older rules come as a list of objects or as a map from triggers to replacement. In the map a
    // key is split at commas and keys arrive sorted, so "a, c" gives the triggers a and c and
    // comes before "b". One entry of the wrong type drops all the rules, as with {"a":"1","b":2},
    // but the import itself still succeeds.
    const struct
    {
        const char *bytes;
        QList<QPair<QStringList, QString>> rules;
    } cases[] = {
        {R"({"wordReplacements":[{"originalText":"a","replacementText":"b"},"x"]})", {}},
        {R"({"wordReplacements":{"b":"2","a, c":"1"}})", {{{"a", "c"}, "1"}, {{"b"}, "2"}}},
        {R"({"wordReplacements":{"a":"1","b":2}})", {}},
        {R"({"wordReplacements":"a=b"})", {}},
        {R"({"vocabularyWords":["x"],"wordReplacements":null})", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        QList<QPair<QStringList, QString>> rules;
        for (const ReplacementRule &rule : DictionaryImport::parse(c.bytes).rules)
            rules.append({rule.triggers, rule.replacement});
        EXPECT_EQ(rules, c.rules);
    }
    // A wrong type in the older format counts as an empty list, while the current format's
    // vocabulary member would raise invalidFormat.
    EXPECT_TRUE(DictionaryImport::parse(R"({"vocabularyWords":"x"})").vocabulary.isEmpty());
}
