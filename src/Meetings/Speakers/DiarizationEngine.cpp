/*
 * A recording is reduced to loudness and cepstra per frame, loud frames are joined into regions,
 * and regions are cut into overlapping windows. Each window becomes one row of statistics, which
 * is standardized, projected if a model was loaded, scaled to unit length and clustered into
 * voices. The labels are then cleaned up and turned back into times. Windows, rows and labels run
 * in parallel by index throughout, so no step may drop or reorder one without the others.
 */
#include "Meetings/Speakers/DiarizationEngine.h"

#include "Meetings/Speakers/SpeakerClustering.h"
#include "Meetings/Speakers/SpeakerFeatures.h"

#include <QDir>
#include <QFile>

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr double frameSeconds = double(SpeakerFeatures::frameHop) / 16000.0;
constexpr std::size_t statistics = 2 * SpeakerFeatures::coefficients; // means, deviations
// Quieter than this is never speech; louder than the loud end minus the
// range counts as speech.
constexpr float quietestSpeech = -55.0f;
constexpr float speechRange = 30.0f;
// Windows that hold less than this share of all are folded into their
// nearest larger voice: a cough or a click is not a speaker.
constexpr double smallestVoiceShare = 0.02;

// Half open: end is the first frame after the region, so end - start is its length.
struct Region
{
    std::size_t start; // frames
    std::size_t end;
};

// Half open like Region. The region field is an index into the region list, and it keeps smoothing
// and the joining of turns from reaching across a pause.
struct Window
{
    std::size_t start;
    std::size_t end;
    std::size_t region;
};

// The threshold follows the recording's own level. A loud end of -10 gives -40, while one of -30
// would give -60 and is held at -55. With no frame above the floor, the floor itself is returned.
float speechLoudness(const std::vector<float> &loudness)
{
    std::vector<float> sounding;
    for (float value : loudness) {
        if (value > quietestSpeech)
            sounding.push_back(value);
    }
    if (sounding.empty())
        return quietestSpeech;
    // The loud end is the 95th percentile, not the maximum, so a few very loud frames don't raise
    // the threshold. With 11 sounding frames it is index 9 in ascending order.
    const auto loud = sounding.begin() + std::ptrdiff_t(0.95 * double(sounding.size() - 1));
    // Puts just this one element in its sorted place, which is all that is read and costs less
    // than a full sort.
    std::nth_element(sounding.begin(), loud, sounding.end());
    return std::max(quietestSpeech, *loud - speechRange);
}

// Loud frames closer together than the pause share a region, quiet frames between them included.
// With a pause of 3 and a region ending at 10, frame 12 extends it and frame 13 opens a new one.
std::vector<Region> speechRegions(const std::vector<float> &loudness, float threshold,
                                  std::size_t pause, std::size_t shortest)
{
    std::vector<Region> regions;
    for (std::size_t f = 0; f < loudness.size(); ++f) {
        if (loudness[f] < threshold)
            continue;
        if (!regions.empty() && f - regions.back().end < pause)
            regions.back().end = f + 1;
        else
            regions.push_back({f, f + 1});
    }
    // Short regions go after the joining, so that brief sounds close together can first add up to
    // a region long enough to keep.
    std::erase_if(regions, [shortest](const Region &r) { return r.end - r.start < shortest; });
    return regions;
}

// A region no longer than one window becomes a single window. Longer ones are covered in steps of
// hop, which must be above 0 for the loop to end. With length 4 and hop 2, the region 0 to 9 gives
// 0-4, 2-6, 4-8 and 5-9.
std::vector<Window> windowsOf(const std::vector<Region> &regions, std::size_t length,
                              std::size_t hop)
{
    std::vector<Window> windows;
    for (std::size_t r = 0; r < regions.size(); ++r) {
        const Region &region = regions[r];
        if (region.end - region.start <= length) {
            windows.push_back({region.start, region.end, r});
            continue;
        }
        std::size_t start = region.start;
        for (; start + length <= region.end; start += hop)
            windows.push_back({start, start + length, r});
        // The steps may stop short of the region's end, so a last full-length window is set
        // against it and overlaps the one before by more than usual. The loop has added at least
        // one window of this region, so back() is one of its own.
        if (windows.back().end < region.end)
            windows.push_back({region.end - length, region.end, r});
    }
    return windows;
}

// Means and deviations of the cepstra of a window's speech frames.
void describeWindow(const SpeakerFeatures &features, const Window &window, float threshold,
                    float *out)
{
    constexpr std::size_t n = SpeakerFeatures::coefficients;
    std::fill(out, out + statistics, 0.0f);
    std::size_t used = 0;
    // The second pass runs when no frame of the window reached the threshold, and then takes them
    // all. That keeps used above 0 for the divisions below, given that a window holds at least one
    // frame.
    for (int pass = 0; pass < 2 && used == 0; ++pass) {
        for (std::size_t f = window.start; f < window.end; ++f) {
            if (pass == 0 && features.loudness[f] < threshold)
                continue;
            const float *c = features.cepstrum(f);
            for (std::size_t k = 0; k < n; ++k) {
                out[k] += c[k];
                out[n + k] += c[k] * c[k];
            }
            ++used;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const float mean = out[k] / float(used);
        out[k] = mean;
        // The second half of out holds sums of squares until here. Rounding can push the variance
        // of nearly constant values slightly below 0, and its square root would be NaN without the
        // clamp.
        out[n + k] = std::sqrt(std::max(0.0f, out[n + k] / float(used) - mean * mean));
    }
}

// Every dimension to zero mean and unit deviation over the file.
void standardize(std::vector<float> &rows, std::size_t dimensions)
{
    const std::size_t count = rows.size() / dimensions;
    for (std::size_t k = 0; k < dimensions; ++k) {
        double sum = 0, squares = 0;
        for (std::size_t i = 0; i < count; ++i) {
            sum += rows[i * dimensions + k];
            squares += double(rows[i * dimensions + k]) * rows[i * dimensions + k];
        }
        const double mean = sum / double(count);
        // The floor keeps a dimension that is the same in every window from dividing by 0. With a
        // single window each value equals its mean, so the whole row becomes 0.
        const double deviation = std::sqrt(std::max(1e-12, squares / double(count) - mean * mean));
        for (std::size_t i = 0; i < count; ++i)
            rows[i * dimensions + k] = float((rows[i * dimensions + k] - mean) / deviation);
    }
}

// Unit rows make a plain dot product the cosine similarity, which the clustering and
// foldSmallVoices both rely on. A row of zeros has no direction and is left as it is.
void normalizeRows(std::vector<float> &rows, std::size_t dimensions)
{
    for (std::size_t i = 0; i < rows.size() / dimensions; ++i) {
        float *row = rows.data() + i * dimensions;
        const float length = std::sqrt(cblas_sdot(int(dimensions), row, 1, row, 1));
        if (length > 0)
            cblas_sscal(int(dimensions), 1.0f / length, row, 1);
    }
}

// Folds voices with too few windows into the nearest of the others.
void foldSmallVoices(std::vector<int> &labels, const std::vector<float> &rows,
                     std::size_t dimensions)
{
    const int voices = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
    std::vector<std::size_t> counts(std::size_t(voices), 0);
    for (int label : labels)
        ++counts[std::size_t(label)];
    // With 210 windows the share is 4.2, so a voice needs 5 windows. With 30 it would be 1, and
    // the minimum of 2 used below takes over.
    const auto smallest = std::size_t(std::ceil(smallestVoiceShare * double(labels.size())));
    std::vector<char> kept(std::size_t(voices), 0);
    bool anyKept = false;
    for (int v = 0; v < voices; ++v) {
        kept[std::size_t(v)] = counts[std::size_t(v)] >= std::max<std::size_t>(smallest, 2);
        anyKept = anyKept || kept[std::size_t(v)];
    }
    // With no voice large enough there is nothing to fold into, so the labels stay as the
    // clustering made them.
    if (!anyKept)
        return;
    // The centres are summed from the labels before any folding, so the result doesn't depend on
    // the order in which windows move. Dividing by the counts is not needed, as normalizing leaves
    // just the direction.
    std::vector<float> centres(std::size_t(voices) * dimensions, 0.0f);
    for (std::size_t i = 0; i < labels.size(); ++i)
        cblas_saxpy(int(dimensions), 1.0f, rows.data() + i * dimensions, 1,
                    centres.data() + std::size_t(labels[i]) * dimensions, 1);
    normalizeRows(centres, dimensions);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (kept[std::size_t(labels[i])])
            continue;
        // Below the lowest possible cosine of -1, so the first kept voice is accepted however
        // unlike it is. Folded voices leave gaps in the numbering, which is harmless because
        // turnsOf uses the number just as a name.
        float best = -2.0f;
        for (int v = 0; v < voices; ++v) {
            if (!kept[std::size_t(v)])
                continue;
            const float similarity = cblas_sdot(int(dimensions), rows.data() + i * dimensions, 1,
                                                centres.data() + std::size_t(v) * dimensions, 1);
            if (similarity > best) {
                best = similarity;
                labels[i] = v;
            }
        }
    }
}

// A window whose neighbours in the same region agree with each other takes
// their voice.
void smooth(std::vector<int> &labels, const std::vector<Window> &windows)
{
    // Neighbours are read from this copy, so that a label changed in one step can't decide the
    // next one.
    const std::vector<int> before = labels;
    // The first and last windows lack a neighbour on one side. Writing the bound as i + 1 also
    // keeps it from wrapping round on an empty list.
    for (std::size_t i = 1; i + 1 < labels.size(); ++i) {
        if (windows[i - 1].region == windows[i].region &&
            windows[i + 1].region == windows[i].region && before[i - 1] == before[i + 1])
            labels[i] = before[i - 1];
    }
}

// Overlapping windows are cut at the midpoint between neighbouring centres, so the turns of a
// region meet without gaps or overlaps. Windows 0-4 and 2-6 have centres 2 and 4 and meet at frame
// 3. The outer windows reach to the region's edges.
std::vector<SpeakerTurn> turnsOf(const std::vector<Window> &windows, const std::vector<int> &labels,
                                 const std::vector<Region> &regions)
{
    std::vector<SpeakerTurn> turns;
    const auto seconds = [](double frames) { return frames * frameSeconds; };
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const Region &region = regions[windows[i].region];
        const bool opensRegion = i == 0 || windows[i - 1].region != windows[i].region;
        const bool closesRegion =
            i + 1 == windows.size() || windows[i + 1].region != windows[i].region;
        // A window answers for the frames closer to its centre than to its
        // neighbours' centres.
        const double centre = 0.5 * double(windows[i].start + windows[i].end);
        const double from =
            opensRegion ? double(region.start)
                        : 0.5 * (centre + 0.5 * double(windows[i - 1].start + windows[i - 1].end));
        const double to =
            closesRegion ? double(region.end)
                         : 0.5 * (centre + 0.5 * double(windows[i + 1].start + windows[i + 1].end));
        const QString speaker = QStringLiteral("speaker_%1").arg(labels[i]);
        // A run of windows with one voice extends the last turn. A new region opens a new turn
        // even for the same voice, so the pause between them stays outside both.
        if (!opensRegion && !turns.empty() && turns.back().speaker == speaker)
            turns.back().end = seconds(to);
        else
            turns.push_back({speaker, seconds(from), seconds(to)});
    }
    return turns;
}

// The file is two 32-bit integers, rows and columns, followed by the matrix as floats in row-major
// order. The numbers are copied as stored, in the machine's own byte order.
std::vector<float> readProjection(const QString &folder, std::size_t &columns)
{
    QFile file(QDir(folder).filePath(QStringLiteral("speaker-projection.bin")));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("speaker model not readable: " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    qint32 shape[2] = {0, 0};
    if (bytes.size() < qsizetype(sizeof shape))
        throw std::runtime_error("speaker model truncated");
    std::memcpy(shape, bytes.constData(), sizeof shape);
    // The column count is bounded before it enters the size calculation, which keeps both the
    // product and the allocation small. The size has to match exactly, so missing and surplus
    // bytes are both refused.
    if (shape[0] != qint32(statistics) || shape[1] <= 0 || shape[1] > 4096 ||
        bytes.size() !=
            qsizetype(sizeof shape + sizeof(float) * std::size_t(shape[0]) * std::size_t(shape[1])))
        throw std::runtime_error("speaker model has the wrong shape");
    columns = std::size_t(shape[1]);
    std::vector<float> projection(statistics * columns);
    std::memcpy(projection.data(), bytes.constData() + sizeof shape,
                projection.size() * sizeof(float));
    return projection;
}

} // namespace

DiarizationEngine::DiarizationEngine(DiarizationConfiguration configuration)
    : m_config(std::move(configuration))
{}

DiarizationEngine DiarizationEngine::prepare(DiarizationConfiguration configuration)
{
    DiarizationEngine engine(std::move(configuration));
    // Without a model folder the projection stays empty, which is how process knows to cluster the
    // plain statistics.
    if (!engine.m_config.modelFolder.isEmpty())
        engine.m_projection =
            readProjection(engine.m_config.modelFolder, engine.m_projectedDimensions);
    return engine;
}

std::vector<SpeakerTurn> DiarizationEngine::process(const QString &path) const
{
    const SpeakerFeatures features = SpeakerFeatures::read(path);
    const float threshold = speechLoudness(features.loudness);
    const auto frames = [](double seconds) {
        // At least one frame, since a hop of 0 would keep windowsOf from advancing and a window of
        // 0 would hold nothing to average.
        return std::max<std::size_t>(1, std::size_t(std::lround(seconds / frameSeconds)));
    };
    const std::vector<Region> regions =
        speechRegions(features.loudness, threshold, frames(m_config.pauseSeconds),
                      frames(m_config.shortestRegionSeconds));
    const std::vector<Window> windows =
        windowsOf(regions, frames(m_config.windowSeconds), frames(m_config.hopSeconds));
    // A silent recording ends here, before standardize would divide by a window count of 0.
    if (windows.empty())
        return {};

    std::vector<float> rows(windows.size() * statistics);
    for (std::size_t i = 0; i < windows.size(); ++i)
        describeWindow(features, windows[i], threshold, rows.data() + i * statistics);
    // Standardizing evens out the scales, so a coefficient with large numbers doesn't outweigh the
    // rest in the products that follow.
    standardize(rows, statistics);
    std::size_t dimensions = statistics;
    if (!m_projection.empty()) {
        std::vector<float> projected(windows.size() * m_projectedDimensions);
        // Windows x statistics times statistics x projected gives one projected row per window,
        // still in window order.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, int(windows.size()),
                    int(m_projectedDimensions), int(statistics), 1.0f, rows.data(), int(statistics),
                    m_projection.data(), int(m_projectedDimensions), 0.0f, projected.data(),
                    int(m_projectedDimensions));
        rows = std::move(projected);
        dimensions = m_projectedDimensions;
    }
    // Normalizing comes after the projection, which changes the lengths; the clustering measures
    // distance as 1 minus the dot product.
    normalizeRows(rows, dimensions);

    std::vector<int> labels =
        SpeakerClustering(m_config.threshold, m_config.blockWindows).cluster(rows, dimensions);
    // Small voices are folded first, so that smoothing compares neighbours by the voices that
    // remain.
    foldSmallVoices(labels, rows, dimensions);
    smooth(labels, windows);
    return turnsOf(windows, labels, regions);
}
