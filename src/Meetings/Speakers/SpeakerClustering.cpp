/*
 * Unit vectors are grouped by average-linkage clustering, done in blocks so that the distance
 * matrix stays small. Each level replaces the groups of a block by weighted means and clusters
 * those again, until one block holds them all or nothing merges. The groups found this way serve
 * just as centroids: in the end each original point is assigned afresh to the closest one.
 */
#include "Meetings/Speakers/SpeakerClustering.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

constexpr float infinite = std::numeric_limits<float>::infinity();

void normalize(float *row, std::size_t dimensions)
{
    const float length = std::sqrt(cblas_sdot(int(dimensions), row, 1, row, 1));
    if (length > 0)
        cblas_sscal(int(dimensions), 1.0f / length, row, 1);
}

// Cosine distances of a against b: rows x columns, 1 - a . b.
std::vector<float> distances(const float *a, std::size_t rows, const float *b, std::size_t columns,
                             std::size_t dimensions)
{
    // Starts at 1 because the product is added to it with a factor of -1. Equal directions give 0
    // and opposite ones 2.
    std::vector<float> result(rows * columns, 1.0f);
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, int(rows), int(columns), int(dimensions),
                -1.0f, a, int(dimensions), b, int(dimensions), 1.0f, result.data(), int(columns));
    return result;
}

// The weighted means of the rows per cluster. For unit vectors the average
// cosine distance between two clusters is 1 - (mean a . mean b), so the
// means stand in for their members exactly at the next level.
std::vector<float> means(const float *rows, const std::vector<float> &weights,
                         const std::vector<int> &labels, int clusters, std::size_t dimensions)
{
    std::vector<float> result(std::size_t(clusters) * dimensions, 0.0f);
    std::vector<float> totals(std::size_t(clusters), 0.0f);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        cblas_saxpy(int(dimensions), weights[i], rows + i * dimensions, 1,
                    result.data() + std::size_t(labels[i]) * dimensions, 1);
        totals[std::size_t(labels[i])] += weights[i];
    }
    // The division needs each cluster to hold some weight, which dense labels and positive weights
    // ensure.
    for (int c = 0; c < clusters; ++c)
        cblas_sscal(int(dimensions), 1.0f / totals[std::size_t(c)],
                    result.data() + std::size_t(c) * dimensions, 1);
    return result;
}

// Renumbers labels from 0 in order of first appearance, without gaps: 3, 1, 3, 0 becomes 0, 1, 0,
// 2. The labels must not be negative or larger than their number, as they index the map.
std::vector<int> dense(const std::vector<int> &labels, int &count)
{
    std::vector<int> map(labels.size() + 1, -1);
    std::vector<int> result(labels.size());
    count = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        int &slot = map[std::size_t(labels[i])];
        if (slot < 0)
            slot = count++;
        result[i] = slot;
    }
    return result;
}

} // namespace

// A block of 0 would keep the loop in cluster from advancing, and a block of 1 could never merge
// anything, so 2 is the least.
SpeakerClustering::SpeakerClustering(float threshold, std::size_t block)
    : m_threshold(threshold)
    , m_block(std::max<std::size_t>(block, 2))
{}

// Merges the closest pair again and again until the smallest average distance exceeds the
// threshold. Each row caches its nearest active row, so that finding the pair is one pass over the
// rows and not over the whole matrix.
std::vector<int> SpeakerClustering::clusterBlock(const float *rows,
                                                 const std::vector<float> &weights,
                                                 std::size_t count, std::size_t dimensions) const
{
    std::vector<float> d = distances(rows, count, rows, count, dimensions);
    std::vector<float> size(weights.begin(), weights.begin() + std::ptrdiff_t(count));
    std::vector<int> parent(count);
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<char> active(count, 1);
    std::vector<std::size_t> nearest(count, 0);
    std::vector<float> nearestDistance(count, infinite);
    const auto findNearest = [&](std::size_t i) {
        nearestDistance[i] = infinite;
        for (std::size_t k = 0; k < count; ++k) {
            if (k != i && active[k] && d[i * count + k] < nearestDistance[i]) {
                nearestDistance[i] = d[i * count + k];
                nearest[i] = k;
            }
        }
    };
    for (std::size_t i = 0; i < count; ++i)
        findNearest(i);
    for (;;) {
        std::size_t i = count;
        float best = infinite;
        for (std::size_t k = 0; k < count; ++k) {
            if (active[k] && nearestDistance[k] < best) {
                best = nearestDistance[k];
                i = k;
            }
        }
        // No candidate is left when a single cluster remains, as its nearest distance is infinite.
        // A distance equal to the threshold still merges.
        if (i == count || best > m_threshold)
            break;
        const std::size_t j = nearest[i];
        const float si = size[i], sj = size[j];
        for (std::size_t k = 0; k < count; ++k) {
            if (!active[k] || k == i || k == j)
                continue;
            // The average is weighted by size: with weights 3 and 1, distances 0.4 and 0.8 give
            // 0.5. Both halves of the matrix are written, because findNearest reads whole rows.
            const float merged = (si * d[i * count + k] + sj * d[j * count + k]) / (si + sj);
            d[i * count + k] = d[k * count + i] = merged;
        }
        size[i] = si + sj;
        // Row j has to be inactive before the rescan below, or it could be picked as a nearest row
        // again.
        active[j] = 0;
        parent[j] = int(i);
        for (std::size_t k = 0; k < count; ++k) {
            // Other rows keep their cached neighbour: the merged distance lies between the two old
            // ones, so it can't come closer than what they already had.
            if (active[k] && (k == i || nearest[k] == i || nearest[k] == j))
                findNearest(k);
        }
    }
    std::vector<int> labels(count);
    for (std::size_t k = 0; k < count; ++k) {
        std::size_t root = k;
        // A cluster that took in others may later be absorbed itself, so the parents form chains
        // that end at a row that is its own parent.
        while (parent[root] != int(root))
            root = std::size_t(parent[root]);
        labels[k] = int(root);
    }
    int clusters = 0;
    return dense(labels, clusters);
}

std::vector<int> SpeakerClustering::cluster(const std::vector<float> &points,
                                            std::size_t dimensions) const
{
    // Zero dimensions count as no points, which avoids a division by 0.
    const std::size_t count = dimensions ? points.size() / dimensions : 0;
    if (count == 0)
        return {};
    // The representatives of the current level, with their weights.
    std::vector<float> reps = points;
    std::vector<float> weights(count, 1.0f);
    for (;;) {
        const std::size_t repCount = weights.size();
        std::vector<float> nextReps;
        std::vector<float> nextWeights;
        for (std::size_t from = 0; from < repCount; from += m_block) {
            // The last block may be shorter: 1200 representatives with a block of 512 are taken as
            // 512, 512 and 176.
            const std::size_t n = std::min(m_block, repCount - from);
            const std::vector<float> blockWeights(weights.begin() + std::ptrdiff_t(from),
                                                  weights.begin() + std::ptrdiff_t(from + n));
            const float *rows = reps.data() + from * dimensions;
            const std::vector<int> labels = clusterBlock(rows, blockWeights, n, dimensions);
            const int clusters = *std::max_element(labels.begin(), labels.end()) + 1;
            const std::vector<float> made = means(rows, blockWeights, labels, clusters, dimensions);
            // Labels start at 0 in each block, so the offset moves them past the clusters of the
            // blocks before.
            const int offset = int(nextWeights.size());
            nextReps.insert(nextReps.end(), made.begin(), made.end());
            nextWeights.resize(nextWeights.size() + std::size_t(clusters), 0.0f);
            // A cluster carries the weight of all the points below it, so the averages at the next
            // level count points and not representatives.
            for (std::size_t k = 0; k < n; ++k)
                nextWeights[std::size_t(offset + labels[k])] += blockWeights[k];
        }
        // A single block has compared all its pairs. If nothing merged, another level would see
        // the same blocks and change nothing, so the loop would not end without this test.
        const bool settled = repCount <= m_block || nextWeights.size() == repCount;
        reps = std::move(nextReps);
        weights = std::move(nextWeights);
        if (settled)
            break;
    }
    // Every point joins the nearest final centroid, a few thousand at a time.
    const std::size_t clusters = weights.size();
    // The means had to keep their shorter lengths for the averages between levels. Now they are
    // compared with single points by direction, where a shorter mean would seem farther away.
    for (std::size_t c = 0; c < clusters; ++c)
        normalize(reps.data() + c * dimensions, dimensions);
    std::vector<int> labels(count);
    constexpr std::size_t chunk = 4096;
    // Working in chunks holds the matrix to 4096 rows, however long the recording is.
    for (std::size_t from = 0; from < count; from += chunk) {
        const std::size_t n = std::min(chunk, count - from);
        const std::vector<float> d =
            distances(points.data() + from * dimensions, n, reps.data(), clusters, dimensions);
        for (std::size_t k = 0; k < n; ++k) {
            const float *row = d.data() + k * clusters;
            labels[from + k] = int(std::min_element(row, row + clusters) - row);
        }
    }
    int used = 0;
    // A centroid can end up without points once they are assigned afresh, so the labels are
    // renumbered to close such gaps.
    return dense(labels, used);
}
