/*
 * Clusters generated points whose true voice is known and checks that SpeakerClustering recovers
 * the grouping, both in one go and in blocks, and that the threshold decides whether two voices
 * merge. Results are compared as partitions, so it does not matter which number a voice is given.
 */
#include "Meetings/Speakers/SpeakerClustering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

// Unit vectors scattered around `voices` well separated directions, the
// voices taking turns.
std::vector<float> scattered(std::size_t count, std::size_t voices, std::size_t dimensions,
                             std::vector<int> &truth)
{
    // A fixed seed gives the same points on each run.
    std::mt19937 random(5);
    std::normal_distribution<float> noise(0.0f, 0.15f);
    std::vector<float> points(count * dimensions);
    truth.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Seven points in a row share a voice: with 4 voices, 0 to 6 are voice 0, 7 to 13 voice 1,
        // and 28 starts again at 0. Each voice has an axis of its own, so `voices` must not exceed
        // `dimensions`.
        const std::size_t voice = (i / 7) % voices;
        truth[i] = int(voice);
        float *row = points.data() + i * dimensions;
        double length = 0;
        for (std::size_t k = 0; k < dimensions; ++k) {
            row[k] = (k == voice ? 1.0f : 0.0f) + noise(random);
            length += double(row[k]) * row[k];
        }
        for (std::size_t k = 0; k < dimensions; ++k)
            row[k] = float(row[k] / std::sqrt(length));
    }
    return points;
}

// Whether two labellings are the same partition.
bool samePartition(const std::vector<int> &a, const std::vector<int> &b)
{
    std::map<int, int> forward, backward;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // emplace keeps an entry that is already there, so this compares with the first pairing
        // seen. Both directions are needed: {0, 1} against {5, 5} passes forward and fails
        // backward.
        if (forward.emplace(a[i], b[i]).first->second != b[i] ||
            backward.emplace(b[i], a[i]).first->second != a[i])
            return false;
    }
    return true;
}

TEST(SpeakerClusteringTest, blocksFindTheSameVoicesAsOneMatrix)
{
    std::vector<int> truth;
    const std::size_t dimensions = 8;
    const std::vector<float> points = scattered(1500, 4, dimensions, truth);
    // 2000 exceeds the 1500 points, so they stay in one block; 64 and 300 below split them.
    const std::vector<int> whole = SpeakerClustering(0.7f, 2000).cluster(points, dimensions);
    EXPECT_TRUE(samePartition(whole, truth));
    for (const std::size_t block : {std::size_t(64), std::size_t(300)}) {
        SCOPED_TRACE(block);
        EXPECT_TRUE(
            samePartition(SpeakerClustering(0.7f, block).cluster(points, dimensions), truth));
    }
}

TEST(SpeakerClusteringTest, thresholdDecidesWhetherVoicesJoin)
{
    std::vector<int> truth;
    const std::vector<float> points = scattered(200, 2, 4, truth);
    const std::vector<int> apart = SpeakerClustering(0.7f, 64).cluster(points, 4);
    // Labels count from 0, so a maximum of 1 means two voices, and 0 means one.
    EXPECT_EQ(*std::max_element(apart.begin(), apart.end()), 1);
    const std::vector<int> joined = SpeakerClustering(1.5f, 64).cluster(points, 4);
    EXPECT_EQ(*std::max_element(joined.begin(), joined.end()), 0);
    EXPECT_TRUE(SpeakerClustering(0.7f, 64).cluster({}, 4).empty());
}

} // namespace
