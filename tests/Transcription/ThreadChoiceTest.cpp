#include "support/TestSupport.h"
#include "support/TinyWhisperModel.h"

#include "Transcription/Whisper/MelSpectrogram.h"
#include "Transcription/Whisper/ProductChoice.h"
#include "Transcription/Whisper/ThreadChoice.h"
#include "Transcription/Whisper/WhisperModel.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace Whisper;

TEST(ThreadChoiceTest, TheCandidatesRunFromHalfTheCoresToAllOfThem)
{
    const struct
    {
        int cores;
        std::vector<int> candidates;
    } cases[] = {
        {0, {1}}, {1, {1}}, {2, {1, 2}}, {4, {2, 3, 4}}, {8, {4, 6, 7, 8}}, {15, {7, 11, 14, 15}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ThreadChoice::candidates(c.cores), c.candidates) << c.cores << " cores";
    const int cores = ThreadChoice::physicalCores();
    EXPECT_GE(cores, 1);
    EXPECT_LE(cores, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
}

// A pass takes the free cores when they are at least half of its threads;
// on a machine busier than that its threads share the cores anyway, and it
// keeps them all.
TEST(ThreadChoiceTest, APassRunsOnTheFreeCoresWhenAtLeastHalfItsThreadsAreFree)
{
    const struct
    {
        int chosen, cores, others, threads;
    } cases[] = {
        {15, 15, 0, 15}, {15, 15, 1, 14}, {15, 15, 7, 8}, {15, 15, 8, 15}, {15, 15, 40, 15},
        {13, 15, 1, 13}, {13, 15, 5, 10}, {13, 15, 8, 7}, {13, 15, 9, 13}, {4, 4, 2, 2},
        {4, 4, 3, 4},    {4, 4, 0, 4},    {1, 8, 30, 1},  {8, 15, -3, 8},  {0, 4, 0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ThreadChoice::forLoad(c.chosen, c.cores, c.others), c.threads)
            << c.chosen << " chosen, " << c.cores << " cores, " << c.others << " others running";
}

// Threads of another process kept runnable are seen as others' load; this
// process's own are not. Many of each, so that what the rest of a busy
// machine starts and stops meanwhile cannot hide the difference.
// Each count is read beside whatever else the machine runs, which comes and
// goes between two looks: each check holds however busy the rest is.
TEST(ThreadChoiceTest, OtherProgramsRunnableThreadsAreCountedAndOursAreNot)
{
    using namespace std::chrono_literals;
    constexpr int spinners = 24;
    std::atomic<bool> stop{false};
    std::atomic<int> spinning{0};
    std::vector<std::thread> ours;
    for (int i = 0; i < spinners; ++i)
        ours.emplace_back([&] {
            ++spinning;
            while (!stop.load())
                ;
        });
    // Looked at once every one spins: a thread still starting (under the
    // sanitizer on two cores, many still were after 50 ms) may be waiting,
    // and is then not runnable.
    for (const auto bound = std::chrono::steady_clock::now() + 20s;
         spinning.load() < spinners && std::chrono::steady_clock::now() < bound;)
        std::this_thread::sleep_for(1ms);
    const int ownWhileSpinning = ThreadChoice::ownRunnableThreads();
    stop = true;
    for (auto &spinner : ours)
        spinner.join();
    ASSERT_EQ(spinning.load(), spinners) << "our spinners did not all start";
    EXPECT_GE(ownWhileSpinning, spinners) << "our own spinning threads went unseen as ours";
    // Threads of an engine an earlier test left may spin a while: what is
    // told apart is the spinners' share.
    const int ownAfter = ThreadChoice::ownRunnableThreads();
    EXPECT_LT(ownAfter, ownWhileSpinning - spinners / 2);

    std::vector<pid_t> children;
    for (int i = 0; i < spinners; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            for (;;)
                ;
        children.push_back(child);
    }
    std::this_thread::sleep_for(50ms);
    const int withOthers = ThreadChoice::othersRunning();
    const int ownBeside = ThreadChoice::ownRunnableThreads();
    for (const pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    EXPECT_GE(withOthers, spinners) << "another process's threads went unseen";
    EXPECT_LT(ownBeside, ownWhileSpinning - spinners / 2)
        << "another process's threads were counted as ours";
}

TEST(ThreadChoiceTest, TheFastestRunsDecideAndATieGoesToFewerThreads)
{
    const struct
    {
        const char *name;
        std::map<int, std::vector<double>> times; // per count: warm run, then each round
        int chosen;
    } cases[] = {
        {"more threads faster", {{4, {9, 4.0, 4.1, 4.0}}, {8, {9, 2.0, 2.1, 2.2}}}, 8},
        {"past the cores slower", {{4, {9, 2.0, 2.0, 2.0}}, {8, {9, 3.0, 2.5, 2.6}}}, 4},
        {"within 2 %: fewer", {{4, {9, 2.03, 2.03, 2.03}}, {8, {9, 2.0, 2.0, 2.0}}}, 4},
        {"one slow round ignored", {{4, {9, 2.0, 2.0, 2.0}}, {8, {9, 9.0, 1.5, 9.0}}}, 8},
        {"the warm run ignored", {{4, {0.1, 2.0, 2.0, 2.0}}, {8, {9, 1.0, 1.0, 1.0}}}, 8},
    };
    for (const auto &c : cases) {
        std::map<int, std::size_t> calls;
        std::vector<int> candidates;
        for (const auto &[threads, values] : c.times)
            candidates.push_back(threads);
        const int chosen = ThreadChoice::fastest(candidates, [&](int threads) {
            const std::vector<double> &values = c.times.at(threads);
            return values[std::min(calls[threads]++, values.size() - 1)];
        });
        EXPECT_EQ(chosen, c.chosen) << c.name;
        for (const auto &[threads, count] : calls)
            EXPECT_EQ(count, 4u) << c.name << ": " << threads << " threads timed";
    }
}

TEST(ThreadChoiceTest, ACountIsKeptPerKeyBesideTheProductChoices)
{
    TestSupport::ScratchDir scratch;
    const QString file = scratch.file("data/encoder-products.json");
    EXPECT_FALSE(ThreadChoice::kept(file, "cpu A"));
    ThreadChoice::keep(file, "cpu A", 11);
    ProductChoice::keep(file, "cpu A | threads 11", {EncoderProduct::fc1});
    ThreadChoice::keep(file, "cpu B", 4);
    EXPECT_EQ(ThreadChoice::kept(file, "cpu A"), 11);
    EXPECT_EQ(ThreadChoice::kept(file, "cpu B"), 4);
    EXPECT_EQ(ProductChoice::kept(file, "cpu A | threads 11"),
              ProductChoice::ByOneDnn{EncoderProduct::fc1});
    EXPECT_FALSE(ThreadChoice::kept(file, "cpu A | threads 11")); // a product choice is no count

    for (const QByteArray &content :
         {QByteArray("{\"cpu A\": 0}"), QByteArray("{\"cpu A\": \"8\"}"),
          QByteArray("{\"cpu A\": -2}"), QByteArray("not json")}) {
        TestSupport::writeFile(file, content);
        EXPECT_FALSE(ThreadChoice::kept(file, "cpu A")) << content.constData();
    }
}

TEST(ThreadChoiceTest, AModelMeasuresItsThreadsOnceAndThenLoadsTheKeptCount)
{
    TestSupport::ScratchDir scratch;
    TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"));
    const QString file = scratch.file("encoder-products.json");
    const Arithmetic arithmetic = Arithmetic::exact();
    const auto load = [&](int threads) {
        return std::make_unique<WhisperModel>(
            ModelDimensions::load(scratch.file("model/config.json")),
            scratch.file("model/model.safetensors"), threads, bestIsa(), arithmetic, file);
    };
    const std::string key = ThreadChoice::processorKey(arithmetic.encoder, bestIsa());

    // A count given is used as it is, and nothing is measured for it.
    EXPECT_EQ(load(2)->pool().threads(), 2);
    EXPECT_FALSE(ThreadChoice::kept(file, key));

    const int measured = load(0)->pool().threads();
    const std::vector<int> candidates = ThreadChoice::candidates(ThreadChoice::physicalCores());
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), measured), candidates.end());
    EXPECT_EQ(ThreadChoice::kept(file, key), measured);
    // The products were chosen for the count the model runs.
    EXPECT_TRUE(ProductChoice::kept(
        file, ProductChoice::processorKey(arithmetic.encoder, bestIsa(), measured)));

    // A later load takes what is kept, whatever timing would say now.
    ThreadChoice::keep(file, key, 3);
    EXPECT_EQ(load(0)->pool().threads(), 3);
}

TEST(ThreadChoiceTest, TheEncoderGivesTheSameOutputOnAnyThreadCount)
{
    TestSupport::ScratchDir scratch;
    TinyWhisper::writeModel(scratch.file("model"), scratch.file("tokenizer.json"));
    const ModelDimensions dims = ModelDimensions::load(scratch.file("model/config.json"));
    std::vector<float> audio(480'000);
    for (std::size_t i = 0; i < 64'000; ++i)
        audio[i] = static_cast<float>(0.3 * std::sin(0.07 * static_cast<double>(i)) *
                                      std::sin(0.0003 * static_cast<double>(i)));
    const std::vector<float> features = MelSpectrogram(dims.melBins).compute(audio);
    std::vector<float> first;
    for (const int threads : {1, 2, 5}) {
        const WhisperModel model(dims, scratch.file("model/model.safetensors"), threads);
        const std::vector<float> encoded = model.encode(features);
        if (first.empty())
            first = encoded;
        else
            EXPECT_EQ(encoded, first) << threads << " threads";
    }
}
