// Reading the model files: the tokenizer, and damaged files failing cleanly.
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/SafetensorsFile.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperModel.h"
#include "Transcription/Whisper/WhisperPipeline.h"
#include "Transcription/Whisper/WhisperTokenizer.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <map>

using namespace Whisper;

// Writes tiny models, tokenizers and hand-built weight files into scratch folders, then reads them
// back through the tokenizer, SafetensorsFile, createPipeline and checkModelFiles. Sound files
// have to load; damaged ones have to end in a Whisper Error, often with given Polish words. Damage
// comes from a Damage value handed to writeModel, from headers passed to writeSafetensors, or from
// a sound model whose files are then rewritten or replaced. checkMessage turns the outcome of a
// check into a string, empty for a pass, so that it can be compared with a fixed message or with
// what loading said.
TEST(WhisperTokenizerTest, PolishTextRoundTripsThroughByteLevelPairs)
{
    TestSupport::ScratchDir scratch;
    TinyWhisper::writeTokenizer(scratch.file("tokenizer.json"));
    const WhisperTokenizer tokenizer = WhisperTokenizer::load(scratch.file("tokenizer.json"));

    // Between them the texts hold letters of two UTF-8 bytes, a three-byte dash, a leading space,
    // two spaces in a row and a newline, all of which must come back unchanged.
    const QString texts[] = {
        QStringLiteral("Dzień dobry, proszę bardzo."),
        QStringLiteral(" Zażółć gęślą jaźń — 12 razy, ŻÓŁW i źdźbło!"),
        QStringLiteral("Spotkanie jutro o 9:30?  Tak...\nNie."),
    };
    for (const QString &text : texts) {
        const std::vector<int> ids = tokenizer.encode(text);
        EXPECT_EQ(tokenizer.decode(ids), text);
        // One token per byte would give exactly the UTF-8 size, so a smaller count proves that at
        // least one pair was merged. The first text has 27 characters, two of them two bytes long,
        // so it must take fewer than 29 tokens.
        EXPECT_LT(ids.size(), static_cast<std::size_t>(text.toUtf8().size())) << "merges were used";
    }
    // Words the vocabulary holds whole are one token each, space included.
    for (const QString &word : TinyWhisper::vocabularyWords())
        EXPECT_EQ(tokenizer.encode(word).size(), 1u) << qPrintable(word);
    // Special tokens are known by content and never decode to text.
    const int eot = TinyWhisper::specialId("<|endoftext|>");
    EXPECT_EQ(tokenizer.specialId("<|endoftext|>"), eot);
    // The 30.00 timestamp holds the last id, so with the next line this also shows that size()
    // counts the special tokens and not just the ordinary vocabulary.
    EXPECT_EQ(tokenizer.specialId("<|30.00|>"), TinyWhisper::vocabularySize() - 1);
    EXPECT_EQ(tokenizer.size(), TinyWhisper::vocabularySize());
    std::vector<int> withSpecial = tokenizer.encode(QStringLiteral(" tak"));
    // The special id stands before the ordinary ones, so decoding must skip it and go on rather
    // than stop there, and still keep the leading space of the word.
    withSpecial.insert(withSpecial.begin(), eot);
    EXPECT_EQ(tokenizer.decode(withSpecial), QStringLiteral(" tak"));
}

TEST(WhisperFilesTest, DamagedFilesFailWithAClearMessage)
{
    struct Case
    {
        TinyWhisper::Damage damage;
        // Only the start of the message is compared, so details after it may vary. The literals
        // hold Polish letters, hence the conversion from UTF-8 in the check.
        const char *messageStart;
    };
    const Case cases[] = {
        {TinyWhisper::Damage::truncated, "Plik modelu jest uszkodzony"},
        {TinyWhisper::Damage::misSized,
         "Tensor model.encoder.layers.0.fc1.weight ma nieoczekiwany rozmiar"},
        {TinyWhisper::Damage::wrongDtype,
         "Tensor model.encoder.conv2.weight ma nieobsługiwany typ danych I32"},
        {TinyWhisper::Damage::missingTensor,
         "W pliku modelu brakuje tensora model.decoder.layer_norm.bias"},
        {TinyWhisper::Damage::tokenizerMismatch, "Tokenizer nie pasuje do modelu"},
    };
    for (const Case &c : cases) {
        TestSupport::ScratchDir scratch;
        TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"), {},
                                c.damage);
        try {
            createPipeline({scratch.file("model"), scratch.file("tokenizer.json")});
            // Reached only when createPipeline returned. The other expectation sits in the catch
            // block, so without this line a damaged model that loads would pass unnoticed.
            ADD_FAILURE() << "no failure for " << c.messageStart;
        } catch (const Error &error) {
            EXPECT_TRUE(error.localizedDescription().startsWith(QString::fromUtf8(c.messageStart)))
                << qPrintable(error.localizedDescription());
        }
    }
}

namespace {

// A safetensors file of `header` and `dataBytes` bytes of data.
QString writeSafetensors(const TestSupport::ScratchDir &scratch, const QByteArray &header,
                         qsizetype dataBytes)
{
    // A safetensors file opens with the header's length as eight little-endian bytes. The number
    // is copied as it lies in memory, which relies on a little-endian host.
    QByteArray bytes(8, '\0');
    const quint64 length = static_cast<quint64>(header.size());
    memcpy(bytes.data(), &length, 8);
    // The amount of data is independent of what the header claims, which lets a case make the two
    // disagree: offsets [0,8] over 4 bytes, for example.
    bytes += header + QByteArray(dataBytes, '\x01');
    const QString path = scratch.file("m.safetensors");
    TestSupport::writeFile(path, bytes);
    return path;
}

} // namespace

TEST(WhisperFilesTest, HeaderLiesAreCaughtBeforeAnyRead)
{
    // Hand-made files whose header points outside the data or overflows.
    struct Case
    {
        const char *name;
        QByteArray header;
        qsizetype dataBytes;
    };
    // An F16 element takes two bytes, so shape [4] needs 8 bytes while [3] needs 6 against the 8
    // its offsets span. In the first case the header agrees with itself and only the data falls
    // short. 4294967296 is 2^32, so the huge shape has 2^64 elements, one more than the largest
    // unsigned 64-bit number.
    const Case cases[] = {
        {"offsets past the end", R"({"a":{"dtype":"F16","shape":[4],"data_offsets":[0,8]}})", 4},
        {"size not the shape's", R"({"a":{"dtype":"F16","shape":[3],"data_offsets":[0,8]}})", 8},
        {"end before begin", R"({"a":{"dtype":"F16","shape":[0],"data_offsets":[8,0]}})", 8},
        {"unknown dtype", R"({"a":{"dtype":"Q4","shape":[4],"data_offsets":[0,8]}})", 8},
        {"huge shape",
         R"({"a":{"dtype":"F16","shape":[4294967296,4294967296],"data_offsets":[0,8]}})", 8},
        {"not an object", R"([1,2,3])", 8},
    };
    for (const Case &c : cases) {
        TestSupport::ScratchDir scratch;
        // Nothing is asked of the object after it is built, so the constructor itself has to
        // refuse the header, not a later lookup of a tensor.
        EXPECT_THROW(SafetensorsFile file(writeSafetensors(scratch, c.header, c.dataBytes)), Error)
            << c.name;
    }
    TestSupport::ScratchDir scratch;
    QByteArray liar(8, '\0');
    // This claims a header of 1 TiB in a file of ten bytes. Trying to allocate that much and
    // ending in std::bad_alloc would not satisfy the expectation below, which accepts an Error
    // alone.
    const quint64 tooLong = 1ull << 40;
    memcpy(liar.data(), &tooLong, 8);
    TestSupport::writeFile(scratch.file("liar.safetensors"), liar + "{}");
    EXPECT_THROW(SafetensorsFile file(scratch.file("liar.safetensors")), Error);
    EXPECT_THROW(SafetensorsFile file(scratch.file("absent.safetensors")), Error);
}

namespace {

// Content that is not a JSON object gives an empty object and no failure, so call this on files
// known to be sound.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(TestSupport::readFile(path)).object();
}

void writeJson(const QString &path, const QJsonObject &object)
{
    TestSupport::writeFile(path, QJsonDocument(object).toJson());
}

// What reading `configuration` as --check does tells; empty when it passes.
QString checkMessage(const PipelineConfiguration &configuration)
{
    try {
        checkModelFiles(configuration);
        return {};
    } catch (const Error &error) {
        // Only an Error becomes text; an exception of another type leaves the helper and fails the
        // calling test.
        return error.localizedDescription();
    }
}

} // namespace

TEST(WhisperFilesTest, ModelCheckReadsEveryFileAsLoadingDoesButNoWeight)
{
    // The damaged files that loading refuses, the check refuses with the same words.
    for (const auto damage :
         {TinyWhisper::Damage::none, TinyWhisper::Damage::truncated, TinyWhisper::Damage::misSized,
          TinyWhisper::Damage::wrongDtype, TinyWhisper::Damage::missingTensor,
          TinyWhisper::Damage::tokenizerMismatch}) {
        SCOPED_TRACE(static_cast<int>(damage));
        TestSupport::ScratchDir scratch;
        const PipelineConfiguration configuration{scratch.file("model"),
                                                  scratch.file("tokenizer.json")};
        TinyWhisper::writeModel(configuration.modelFolder, configuration.tokenizerFile, {}, damage);
        // Stays empty when loading succeeds, the same convention as checkMessage, so the two
        // strings can be compared directly for the undamaged model too.
        QString loading;
        try {
            createPipeline(configuration);
        } catch (const Error &error) {
            loading = error.localizedDescription();
        }
        EXPECT_EQ(checkMessage(configuration), loading);
        // The comparison above would also hold if loading and checking both let a damaged model
        // through. This line rules that out by asking for a message exactly when there is damage.
        EXPECT_EQ(loading.isEmpty(), damage == TinyWhisper::Damage::none);
    }
    // The shapes the check expects are the tensors the model's files hold.
    TestSupport::ScratchDir scratch;
    TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"));
    const SafetensorsFile file(scratch.file("model/model.safetensors"));
    const ModelDimensions dims = ModelDimensions::load(scratch.file("model/config.json"));
    // Maps order both sides by name, so the order in which tensorShapes and the file list their
    // tensors does not matter.
    std::map<std::string, std::vector<std::int64_t>> expected;
    for (const auto &[name, shape] : WhisperModel::tensorShapes(dims))
        expected.emplace(name, shape);
    std::map<std::string, std::vector<std::int64_t>> held;
    for (const auto &[name, tensor] : file.tensors())
        held.emplace(name, tensor.shape);
    // Equality works both ways: a tensor expected but not held, held but not expected, or of
    // another shape fails the test.
    EXPECT_EQ(expected, held);
}

TEST(WhisperFilesTest, ModelConfigurationValuesOutsideTheirRangeAreRefused)
{
    TestSupport::ScratchDir scratch;
    const PipelineConfiguration configuration{scratch.file("model"),
                                              scratch.file("tokenizer.json")};
    TinyWhisper::writeModel(configuration.modelFolder, configuration.tokenizerFile);
    const QString path = scratch.file("model/config.json");
    // The sound values are kept in memory because the file at this path is overwritten by every
    // case that follows.
    const QJsonObject good = readJson(path);
    const QString refused = QStringLiteral("Plik konfiguracji modelu jest nieprawidłowy.");
    struct Case
    {
        const char *name;
        const char *key;
        QJsonValue value;
    };
    // As a double, 9223372036854775807.0 rounds up to 2^63, which no signed 64-bit integer holds,
    // so converting before checking the range would be undefined. The value 1499 is one short of
    // the 1500 encoder positions Whisper uses for 30 seconds.
    const Case cases[] = {
        {"zero", "d_model", 0},
        {"negative", "encoder_layers", -1},
        {"2^31 - 1", "vocab_size", 2147483647.0},
        {"2^63 - 1", "decoder_ffn_dim", 9223372036854775807.0},
        {"fraction", "num_mel_bins", 128.5},
        {"text", "d_model", "32"},
        {"list", "decoder_layers", QJsonArray{2}},
        {"null", "encoder_attention_heads", QJsonValue::Null},
        {"heads not dividing the width", "decoder_attention_heads", 3},
        {"no 30 s windows", "max_source_positions", 1499},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the sound object, so exactly one value is wrong at a time
        // and an earlier case cannot cause a later refusal.
        QJsonObject damaged = good;
        damaged.insert(QLatin1String(c.key), c.value);
        writeJson(path, damaged);
        EXPECT_EQ(checkMessage(configuration), refused);
    }
    // These fail at different points: an object cut off after 40 bytes does not parse, a list
    // parses but is no object, and an empty file holds no JSON at all.
    const std::pair<const char *, QByteArray> files[] = {
        {"truncated", QJsonDocument(good).toJson().first(40)},
        {"not an object", "[32, 2, 1]"},
        {"empty", ""},
    };
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        TestSupport::writeFile(path, bytes);
        EXPECT_EQ(checkMessage(configuration), refused);
    }
    // A FIFO or a folder in the file's place fails at once instead of waiting.
    QFile::remove(path);
    // The name must be free before a FIFO can be made there, hence the removal above. Nothing ever
    // opens it for writing, so an ordinary blocking open for reading would hang the test instead
    // of failing it.
    TestSupport::makeFifo(path);
    EXPECT_EQ(checkMessage(configuration), refused);
    QFile::remove(path);
    // Asserted, because without the folder the last check would meet a missing file, which is a
    // different case.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(checkMessage(configuration), refused);
}

TEST(WhisperFilesTest, NonRegularModelFilesFailAtOnce)
{
    struct Case
    {
        const char *file;
        const char *message;
    };
    const Case cases[] = {
        {"model/model.safetensors", "Nie można otworzyć pliku modelu."},
        {"model/generation_config.json", "Brak pliku konfiguracji generowania."},
        {"tokenizer.json", "Brak pliku tokenizera."},
    };
    for (const Case &c : cases) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(c.file) + (fifo ? " as a FIFO" : " as a folder"));
            // Every pairing of file and kind gets a fresh model, since the replacement below
            // leaves the old one unusable.
            TestSupport::ScratchDir scratch;
            const PipelineConfiguration configuration{scratch.file("model"),
                                                      scratch.file("tokenizer.json")};
            TinyWhisper::writeModel(configuration.modelFolder, configuration.tokenizerFile);
            const QString path = scratch.file(QString::fromUtf8(c.file));
            QFile::remove(path);
            if (fifo)
                TestSupport::makeFifo(path);
            else
                ASSERT_TRUE(QDir().mkpath(path));
            // The whole message is compared, so the words must belong to the file that was
            // replaced and not to another one read before it.
            EXPECT_EQ(checkMessage(configuration), QString::fromUtf8(c.message));
        }
    }
}

TEST(WhisperFilesTest, SafetensorsHeaderNumbersAreCheckedBeforeUse)
{
    // Hand-made headers: every absurd number or wrong type is refused, and a
    // sound header beside them is read.
    struct Case
    {
        const char *name;
        QByteArray header;
        qsizetype dataBytes;
        bool accepted;
    };
    // Shape and offsets are pasted in as raw JSON text, so a case can give a wrong type as easily
    // as a wrong number: tensor("4", "[0,8]") makes the shape a bare number.
    const auto tensor = [](const char *shape, const char *offsets) {
        return QByteArray(R"({"a":{"dtype":"F16","shape":)") + shape + R"(,"data_offsets":)" +
               offsets + "}}";
    };
    // Several bad headers look right to a careless sum. 1099511627776 x 16777216 is 2^40 x 2^24 =
    // 2^64, which wraps to 0 and would match the empty range [0,0]. The offsets 2147483647 and
    // 2147483655 lie 8 apart, just what shape [4] needs, but start far past the data; [-8,0] and
    // [0.5,8.5] span 8 as well.
    const Case cases[] = {
        {"sound", tensor("[2,2]", "[0,8]"), 8, true},
        {"sound with metadata",
         R"({"__metadata__":{"format":"pt"},"a":{"dtype":"F16","shape":[4],"data_offsets":[0,8]}})",
         8, true},
        {"empty tensor", tensor("[0]", "[0,0]"), 0, true},
        {"negative dimension", tensor("[-4]", "[0,8]"), 8, false},
        {"dimension 2^31 - 1", tensor("[2147483647]", "[0,8]"), 8, false},
        {"dimension 2^63 - 1", tensor("[9223372036854775807]", "[0,8]"), 8, false},
        {"product wrapping to zero", tensor("[1099511627776,16777216]", "[0,0]"), 0, false},
        {"fractional dimension", tensor("[3.5]", "[0,7]"), 8, false},
        {"dimension as text", tensor(R"(["4"])", "[0,8]"), 8, false},
        {"shape not a list", tensor("4", "[0,8]"), 8, false},
        {"negative offset", tensor("[4]", "[-8,0]"), 8, false},
        {"offset 2^31 - 1", tensor("[4]", "[2147483647,2147483655]"), 8, false},
        {"offset 2^63 - 1", tensor("[4]", "[0,9223372036854775807]"), 8, false},
        {"fractional offsets", tensor("[4]", "[0.5,8.5]"), 9, false},
        {"offsets as text", tensor("[4]", R"(["0","8"])"), 8, false},
        {"one offset", tensor("[4]", "[0]"), 8, false},
        {"entry not an object", R"({"a":[1,2]})", 8, false},
        {"dtype a number", R"({"a":{"dtype":2,"shape":[4],"data_offsets":[0,8]}})", 8, false},
        {"truncated JSON", tensor("[4]", "[0,8]").chopped(3), 8, false},
        {"not JSON", "\x01\x02\x03\x04", 8, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::ScratchDir scratch;
        try {
            const SafetensorsFile file(writeSafetensors(scratch, c.header, c.dataBytes));
            // Reached when the constructor returned, so it fails for a header that should have
            // been refused. The catch block holds the opposite check for sound headers.
            EXPECT_TRUE(c.accepted) << "accepted";
        } catch (const Error &error) {
            EXPECT_FALSE(c.accepted) << error.what();
            EXPECT_TRUE(error.localizedDescription().startsWith("Plik modelu jest uszkodzony"))
                << qPrintable(error.localizedDescription());
        }
    }
    // The first eight bytes: a length of 0, past the file, 2^31 - 1, 2^63 - 1, or cut short.
    for (const quint64 length : {quint64(0), quint64(3), quint64(2147483647),
                                 quint64(9223372036854775807ull), ~quint64(0)}) {
        SCOPED_TRACE(length);
        TestSupport::ScratchDir scratch;
        QByteArray bytes(8, '\0');
        memcpy(bytes.data(), &length, 8);
        TestSupport::writeFile(scratch.file("m.safetensors"), bytes + "{}");
        // Two bytes follow the length, so 3 is the first value past the end. The largest value,
        // 2^64 - 1, wraps to 7 when 8 is added, so a reader comparing that sum with the file size
        // of 10 would accept it.
        EXPECT_THROW(SafetensorsFile file(scratch.file("m.safetensors")), Error);
    }
    TestSupport::ScratchDir scratch;
    TestSupport::writeFile(scratch.file("short.safetensors"), "\x02\0\0\0");
    // With fewer than eight bytes there is no whole length to read, so the file must be refused
    // before any header is looked for.
    EXPECT_THROW(SafetensorsFile file(scratch.file("short.safetensors")), Error);
}
