#pragma once

#include <cstddef>
#include <vector>

// Agglomerative clustering of unit vectors by cosine distance, average
// linkage, stopped at a distance threshold. Memory stays bounded: points are
// clustered in blocks of at most `block`, then the blocks' clusters, as
// weighted representatives, until one block holds them all; every point
// then joins its nearest final centroid. Pure; any thread.
class SpeakerClustering
{
public:
    SpeakerClustering(float threshold, std::size_t block);

    // `points` holds count x dimensions floats, each row of length one.
    // Returns one cluster index per point, 0-based and dense.
    std::vector<int> cluster(const std::vector<float> &points, std::size_t dimensions) const;

    // Average-linkage clustering of weighted rows in one block; returns the
    // cluster of each row.
    std::vector<int> clusterBlock(const float *rows, const std::vector<float> &weights,
                                  std::size_t count, std::size_t dimensions) const;

private:
    float m_threshold;
    std::size_t m_block;
};
