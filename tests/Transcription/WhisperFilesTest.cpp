// Reading the model files: the tokenizer, and damaged files failing cleanly.
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/SafetensorsFile.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperPipeline.h"
#include "Transcription/Whisper/WhisperTokenizer.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace Whisper;

TEST(WhisperTokenizerTest, PolishTextRoundTripsThroughByteLevelPairs)
{
    TestSupport::ScratchDir scratch;
    TinyWhisper::writeTokenizer(scratch.file("tokenizer.json"));
    const WhisperTokenizer tokenizer = WhisperTokenizer::load(scratch.file("tokenizer.json"));

    const QString texts[] = {
        QStringLiteral("Dzień dobry, proszę bardzo."),
        QStringLiteral(" Zażółć gęślą jaźń — 12 razy, ŻÓŁW i źdźbło!"),
        QStringLiteral("Spotkanie jutro o 9:30?  Tak...\nNie."),
    };
    for (const QString &text : texts) {
        const std::vector<int> ids = tokenizer.encode(text);
        EXPECT_EQ(tokenizer.decode(ids), text);
        EXPECT_LT(ids.size(), static_cast<std::size_t>(text.toUtf8().size())) << "merges were used";
    }
    // Words the vocabulary holds whole are one token each, space included.
    for (const QString &word : TinyWhisper::vocabularyWords())
        EXPECT_EQ(tokenizer.encode(word).size(), 1u) << qPrintable(word);
    // Special tokens are known by content and never decode to text.
    const int eot = TinyWhisper::specialId("<|endoftext|>");
    EXPECT_EQ(tokenizer.specialId("<|endoftext|>"), eot);
    EXPECT_EQ(tokenizer.specialId("<|30.00|>"), TinyWhisper::vocabularySize() - 1);
    EXPECT_EQ(tokenizer.size(), TinyWhisper::vocabularySize());
    std::vector<int> withSpecial = tokenizer.encode(QStringLiteral(" tak"));
    withSpecial.insert(withSpecial.begin(), eot);
    EXPECT_EQ(tokenizer.decode(withSpecial), QStringLiteral(" tak"));
}

TEST(WhisperFilesTest, DamagedFilesFailWithAClearMessage)
{
    struct Case
    {
        TinyWhisper::Damage damage;
        const char *messageStart;
    };
    const Case cases[] = {
        {TinyWhisper::Damage::truncated, "Plik modelu jest uszkodzony"},
        {TinyWhisper::Damage::misSized,
         "Tensor model.encoder.layers.0.fc1.weight ma nieoczekiwany rozmiar"},
        {TinyWhisper::Damage::wrongDtype,
         "Tensor model.encoder.conv2.weight ma nieobsługiwany typ danych F32"},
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
            ADD_FAILURE() << "no failure for " << c.messageStart;
        } catch (const Error &error) {
            EXPECT_TRUE(error.localizedDescription().startsWith(QString::fromUtf8(c.messageStart)))
                << qPrintable(error.localizedDescription());
        }
    }
}

TEST(WhisperFilesTest, HeaderLiesAreCaughtBeforeAnyRead)
{
    // Hand-made files whose header points outside the data or overflows.
    struct Case
    {
        const char *name;
        QByteArray header;
        qsizetype dataBytes;
    };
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
        QByteArray bytes(8, '\0');
        const quint64 length = static_cast<quint64>(c.header.size());
        memcpy(bytes.data(), &length, 8);
        bytes += c.header + QByteArray(c.dataBytes, '\x01');
        TestSupport::writeFile(scratch.file("m.safetensors"), bytes);
        EXPECT_THROW(SafetensorsFile file(scratch.file("m.safetensors")), Error) << c.name;
    }
    TestSupport::ScratchDir scratch;
    QByteArray liar(8, '\0');
    const quint64 tooLong = 1ull << 40;
    memcpy(liar.data(), &tooLong, 8);
    TestSupport::writeFile(scratch.file("liar.safetensors"), liar + "{}");
    EXPECT_THROW(SafetensorsFile file(scratch.file("liar.safetensors")), Error);
    EXPECT_THROW(SafetensorsFile file(scratch.file("absent.safetensors")), Error);
}
