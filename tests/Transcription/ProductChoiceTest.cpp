/*
 * Checks how the encoder's products are shared out between oneDNN and the project's own kernels.
 * Timed runs decide, and the outcome is kept in a JSON file under a key for the processor and the
 * way it is used. A loading model looks its key up there, and measures and keeps a choice when it
 * finds none. The first three tests take storage, timing and key one by one, and the last runs
 * them together through a real model.
 */
#include "support/TestSupport.h"
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/ProductChoice.h"
#include "Transcription/Whisper/WhisperModel.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Whisper;

namespace {

using ByOneDnn = ProductChoice::ByOneDnn;

// A timer that answers the given times in turn.
ProductChoice::Timer times(std::vector<double> values)
{
    // Each call moves on one value and the last one repeats: {9, 8} answers 9, 8, 8. The list must
    // not be empty, or size() - 1 would wrap round.
    return [values, at = size_t(0)]() mutable { return values[std::min(at++, values.size() - 1)]; };
}

} // namespace

TEST(ProductChoiceTest, AChoiceIsKeptPerKeyBesideTheOthers)
{
    TestSupport::ScratchDir scratch;
    const QString file = scratch.file("cache/encoder-products.json");
    // No entry is an empty optional, which is not the same as a kept choice with no products in
    // it, as for "cpu B" below.
    EXPECT_FALSE(ProductChoice::kept(file, "cpu A"));
    ProductChoice::keep(file, "cpu A", {EncoderProduct::fc1, EncoderProduct::attention});
    ProductChoice::keep(file, "cpu B", {});
    EXPECT_EQ(ProductChoice::kept(file, "cpu A"),
              (ByOneDnn{EncoderProduct::attention, EncoderProduct::fc1}));
    EXPECT_EQ(ProductChoice::kept(file, "cpu B"), ByOneDnn{}); // ours throughout, still kept
    EXPECT_FALSE(ProductChoice::kept(file, "cpu C"));

    // What cannot be read is measured again.
    TestSupport::writeFile(file, R"({"cpu A": ["fc1", "fc9"], "cpu B": "fc1"})");
    // One unknown name, "fc9", drops the whole entry, the valid "fc1" with it; a string in place
    // of a list is dropped too.
    EXPECT_FALSE(ProductChoice::kept(file, "cpu A"));
    EXPECT_FALSE(ProductChoice::kept(file, "cpu B"));
    TestSupport::writeFile(file, "not json");
    EXPECT_FALSE(ProductChoice::kept(file, "cpu A"));
}

TEST(ProductChoiceTest, TheFastestRunsDecideAndATieStaysOurs)
{
    const struct
    {
        const char *name;
        // Four times each: one warm-up and three that count. The smallest counted times are
        // compared, so {9, 30, 8, 30} stands for 8 and beats 10, while 9.9 against 10 gains only 1
        // % and stays ours.
        std::vector<double> ours, theirs; // the first run of each only warms
        bool oneDnn;
    } cases[] = {
        {"theirs faster", {9, 10, 10, 10}, {9, 8, 8, 8}, true},
        {"ours faster", {9, 8, 8, 8}, {9, 10, 10, 10}, false},
        {"within 2 %: ours", {9, 10, 10, 10}, {9, 9.9, 9.9, 9.9}, false},
        {"one slow run of theirs counts not", {9, 10, 10, 10}, {9, 30, 8, 30}, true},
        {"the warm-up counts not", {1, 10, 10, 10}, {9, 9, 9, 9}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProductChoice::oneDnnFaster(times(c.ours), times(c.theirs), 3), c.oneDnn);
    }
}

TEST(ProductChoiceTest, TheKeyNamesTheProcessorPathKernelsAndThreads)
{
    const std::string key = ProductChoice::processorKey(EncoderArithmetic::f32, Isa::avx2, 8);
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly));
    const QByteArray info = cpuinfo.readAll();
    const qsizetype at = info.indexOf("model name");
    // Not every processor's cpuinfo has this line; without it only the check of the name is left
    // out.
    if (at >= 0) {
        const QByteArray line = info.mid(at, info.indexOf('\n', at) - at);
        EXPECT_NE(key.find(line.mid(line.indexOf(':') + 1).trimmed().toStdString()),
                  std::string::npos);
    }
    // Equal inputs give the same key, and a change in any one of the three gives another.
    // Otherwise a choice timed with 8 threads would be taken for 4.
    EXPECT_EQ(key, ProductChoice::processorKey(EncoderArithmetic::f32, Isa::avx2, 8));
    EXPECT_NE(key, ProductChoice::processorKey(EncoderArithmetic::f32, Isa::avx2, 4));
    EXPECT_NE(key, ProductChoice::processorKey(EncoderArithmetic::f32, Isa::portable, 8));
    EXPECT_NE(key, ProductChoice::processorKey(EncoderArithmetic::int8, Isa::avx2, 8));
}

TEST(ProductChoiceTest, AModelMeasuresOnceAndThenLoadsTheKeptChoice)
{
    TestSupport::ScratchDir scratch;
    TinyWhisper::Dimensions dims;
    TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"), dims);
    const QString file = scratch.file("encoder-products.json");
    Arithmetic arithmetic = Arithmetic::exact();
    // Captures `arithmetic` by reference, so the change to it at the end reaches the next load.
    const auto load = [&] {
        return std::make_unique<WhisperModel>(
            ModelDimensions::load(scratch.file("model/config.json")),
            scratch.file("model/model.safetensors"), 2, bestIsa(), arithmetic, file);
    };
    // Must be made from the same arithmetic, instruction set and thread count as `load` uses, or
    // the lookups below would miss the model's entry.
    const std::string key = ProductChoice::processorKey(arithmetic.encoder, bestIsa(), 2);

    const ByOneDnn measured = load()->oneDnnProducts();
    EXPECT_EQ(ProductChoice::kept(file, key), measured);

    // A later load takes what is kept, whatever timing would say now.
    const ByOneDnn other = measured.empty() ? ByOneDnn{EncoderProduct::fc2} : ByOneDnn{};
    // `other` is picked to differ from what was measured, so getting it back shows that the file
    // decided.
    ProductChoice::keep(file, key, other);
    EXPECT_EQ(load()->oneDnnProducts(), other);

    // Without oneDNN nothing is asked of it, nor of the file.
    arithmetic.oneDnn = false;
    EXPECT_EQ(load()->oneDnnProducts(), ByOneDnn{});
}
