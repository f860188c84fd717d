/*
 * Runs TrackUploadEncoder over generated audio, then decodes the file it wrote and measures
 * length, loudest sample and tone bursts. The fixture supplies a 60 s track and a target folder
 * path in a scratch directory, and each encode takes time ranges, or nullopt for the whole track.
 * The failure tests also pass their own list of writer factories, one or more of them breaking off
 * mid-file, and then look at what is left in the folder. AAC lengths are compared within one
 * frame, WAV lengths exactly.
 */
#include "Meetings/Audio/TrackUploadEncoder.h"
#include "CloudFixtures.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sndfile.h>

namespace {

using CloudFixtures::Burst;

constexpr int rate = 16000;
// AAC codes samples in blocks of 1024, so a decoded file may be longer or shorter than the exact
// length. One block is 1024 / 16000 = 0.064 s.
constexpr int aacFrame = 1024;

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// A writer that passes the first block on to a real one, then fails, so a
// real partial file is left for the encoder to clean up.
class FailingAfterFirstWrite final : public UploadFileWriter
{
public:
    explicit FailingAfterFirstWrite(std::unique_ptr<UploadFileWriter> inner)
        : m_inner(std::move(inner))
    {}
    void write(const float *samples, std::size_t count) override
    {
        // Throws before the block reaches the inner writer, so the failure needs at least two
        // write calls. A track handed over in a single block would pass without an error.
        if (m_written)
            throw TrackUploadError("disk full");
        m_inner->write(samples, count);
        m_written = true;
    }
    // Passed on unchanged: the simulated failure comes from write() and not from closing the file.
    void finish() override { m_inner->finish(); }

private:
    std::unique_ptr<UploadFileWriter> m_inner;
    bool m_written = false;
};

// Wraps a factory instead of a writer, because the encoder picks the path and opens the writer
// itself. The lambda holds its own copy of the real factory, so it can outlive this call.
TrackUploadEncoder::MakeWriter failingAfterFirstWrite(TrackUploadEncoder::MakeWriter real)
{
    return [real](const QString &path) -> std::unique_ptr<UploadFileWriter> {
        return std::make_unique<FailingAfterFirstWrite>(real(path));
    };
}

class TrackUploadEncoderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        track = scratch.file(QStringLiteral("them.caf"));
        // A click at 12.000 s, speech-like tone between 50 and 52 s.
        CloudFixtures::writeTrack(track, 60, {{50, 52}}, {12.0});
        folder = scratch.file(QStringLiteral("upload"));
    }

    TestSupport::ScratchDir scratch;
    QString track;
    QString folder;
};

TEST_F(TrackUploadEncoderTest, rangesAreJoinedWithSilenceAndLineUpWhenDecoded)
{
    const auto encoded = TrackUploadEncoder::encode(track, folder, {{{10, 20}, {50, 55}}});
    EXPECT_EQ(encoded.mimeType, QStringLiteral("audio/mp4"));
    // 10 s, a 0.6 s separator and 5 s make 15.6 s; no separator follows the last range.
    EXPECT_NEAR(encoded.seconds, 15.6, 1e-9);
    // The name is the track's base name plus a UUID, so repeated encodes of one track into one
    // folder do not overwrite each other.
    EXPECT_TRUE(
        QFileInfo(encoded.url)
            .fileName()
            .contains(QRegularExpression(QStringLiteral(
                "^them-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.m4a$"))))
        << encoded.url.toStdString();
    EXPECT_EQ(QFileInfo(encoded.url).absolutePath(), QFileInfo(folder).absoluteFilePath());
    ASSERT_TRUE(encoded.timeMap);
    EXPECT_EQ(*encoded.timeMap, UploadTimeMap({{10, 20}, {50, 55}}, 0.6));

    const std::vector<float> samples = CloudFixtures::decoded(encoded.url);
    EXPECT_NEAR(double(samples.size()), 15.6 * rate, aacFrame);
    // The click at 12.000 s of the track is 2.000 s into the first range.
    EXPECT_NEAR(double(CloudFixtures::loudest(samples)) / rate, 2.0, 0.001);
    // The tone from 50 s starts right after the 10 s range and its separator.
    const std::vector<Burst> heard = CloudFixtures::bursts(samples);
    // back() on an empty vector is undefined, so the test has to stop here if nothing was heard.
    ASSERT_FALSE(heard.empty());
    // The click may show up as a burst of its own, so the tone is taken from the last one. It runs
    // from 50 to 52 s of the track, which becomes 10.6 to 12.6 s of the upload.
    EXPECT_NEAR(heard.back().start, 10.6, 0.05);
    EXPECT_NEAR(heard.back().end, 12.6, 0.05);
    EXPECT_NEAR(TrackUploadEncoder::duration(encoded.url), 15.6, double(aacFrame) / rate);
}

TEST_F(TrackUploadEncoderTest, wholeTrackWithoutRangesHasNoTimeMap)
{
    const auto encoded = TrackUploadEncoder::encode(track, folder, std::nullopt);
    EXPECT_NEAR(encoded.seconds, 60.0, 1e-9);
    EXPECT_FALSE(encoded.timeMap);
    const std::vector<float> samples = CloudFixtures::decoded(encoded.url);
    EXPECT_NEAR(double(samples.size()), 60.0 * rate, aacFrame);
    EXPECT_NEAR(double(CloudFixtures::loudest(samples)) / rate, 12.0, 0.001);
}

TEST_F(TrackUploadEncoderTest, rangesPastTheEndAreCutOrLeftOut)
{
    struct Case
    {
        const char *name;
        std::vector<TimeRange> ranges;
        double seconds;
    };
    // A range is cut at 60 s, so 55 to 70 gives 5 s. A range without audio adds no separator of
    // its own: 60 to 65 leaves the total at 10 s. A later range keeps its separator even when the
    // first one gave nothing, hence 0.6 + 2. The empty list differs from nullopt: it sends no
    // audio, while nullopt sends the whole track.
    const std::vector<Case> cases{
        {"endsBeyondTheFile", {{10, 20}, {55, 70}}, 10 + 0.6 + 5},
        {"startsAtTheEnd", {{10, 20}, {60, 65}}, 10},
        {"startsBeyondTheEnd", {{61, 65}, {10, 12}}, 0.6 + 2},
        {"noRanges", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = TrackUploadEncoder::encode(track, folder, c.ranges);
        EXPECT_NEAR(encoded.seconds, c.seconds, 1e-9);
        EXPECT_TRUE(QFileInfo::exists(encoded.url));
        // With no ranges the file must exist, but there are no samples in it to compare.
        if (c.seconds > 0) {
            EXPECT_NEAR(double(CloudFixtures::decoded(encoded.url).size()), c.seconds * rate,
                        aacFrame);
        }
        ASSERT_TRUE(encoded.timeMap);
        // The map has one piece per requested range, including those that gave no audio:
        // startsAtTheEnd yields 10 s of sound but two pieces.
        EXPECT_EQ(encoded.timeMap->pieces().size(), c.ranges.size());
    }
}

TEST_F(TrackUploadEncoderTest, aacFailureSendsWavAndLeavesNoPartialCopy)
{
    LogCapture log;
    // The factories are tried in order. AAC breaks on its second block, and WAV then has to encode
    // both ranges again from the beginning.
    const auto encoded = TrackUploadEncoder::encode(
        track, folder, {{{10, 20}, {50, 55}}},
        {failingAfterFirstWrite(TrackUploadEncoder::openAac), TrackUploadEncoder::openWav});
    EXPECT_EQ(encoded.mimeType, QStringLiteral("audio/wav"));
    EXPECT_EQ(QFileInfo(encoded.url).suffix(), QStringLiteral("wav"));
    EXPECT_NEAR(encoded.seconds, 15.6, 1e-9);
    // The result is the sole file in the folder, which shows that the partial AAC file was
    // removed.
    EXPECT_EQ(filesIn(folder), QStringList{QFileInfo(encoded.url).fileName()});
    EXPECT_EQ(LogCapture::count(QStringLiteral("AAC encoding of a meeting track failed, sending "
                                               "WAV: disk full")),
              1);
    EXPECT_NEAR(TrackUploadEncoder::duration(encoded.url), 15.6, 1e-9);
    const std::vector<float> samples = CloudFixtures::decoded(encoded.url);
    // WAV has no frame rounding, so the counts are exact: 15.6 * 16000 = 249600 samples, with the
    // click at sample 32000.
    EXPECT_EQ(samples.size(), std::size_t(15.6 * rate));
    EXPECT_EQ(CloudFixtures::loudest(samples), std::size_t(2 * rate));
}

// When the last factory fails too there is nothing left to fall back on, and the error reaches the
// caller.
TEST_F(TrackUploadEncoderTest, failingWavLeavesNothingBehind)
{
    EXPECT_THROW(TrackUploadEncoder::encode(track, folder, std::nullopt,
                                            {failingAfterFirstWrite(TrackUploadEncoder::openAac),
                                             failingAfterFirstWrite(TrackUploadEncoder::openWav)}),
                 TrackUploadError);
    // Checked separately because filesIn() returns an empty list for a missing folder as well.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(QLatin1Char(' ')).toStdString();
}

TEST_F(TrackUploadEncoderTest, unreadableTrackThrowsAndLeavesNothing)
{
    TestSupport::writeFile(scratch.file(QStringLiteral("me.caf")), "not audio");
    EXPECT_THROW(TrackUploadEncoder::encode(scratch.file(QStringLiteral("me.caf")), folder, {}),
                 TrackUploadError);
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_THROW(TrackUploadEncoder::duration(scratch.file(QStringLiteral("missing.caf"))),
                 TrackUploadError);
}

TEST_F(TrackUploadEncoderTest, otherRatesAndChannelsComeOut16kHzMono)
{
    // Two seconds of 48 kHz stereo with a click on both channels at 1.000 s.
    const QString source = scratch.file(QStringLiteral("them.wav"));
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(source).constData(), SFM_WRITE, &info);
    ASSERT_TRUE(file);
    // Stereo samples are interleaved: frame n sits at 2n and 2n + 1. 96000 frames at 48 kHz last 2
    // s, and frame 48000 is the one at 1.000 s.
    std::vector<float> frames(2 * 96000, 0.0f);
    frames[2 * 48000] = frames[2 * 48000 + 1] = 0.9f;
    sf_writef_float(file, frames.data(), 96000);
    // Closing completes the WAV file, so it has to happen before the encoder opens it.
    sf_close(file);

    EXPECT_NEAR(TrackUploadEncoder::duration(source), 2.0, 1e-9);
    const auto encoded = TrackUploadEncoder::encode(source, folder, {{{0.5, 1.5}}});
    // Resampling from 48 to 16 kHz may gain or lose a sample at the edges, so one output sample of
    // difference is allowed.
    EXPECT_NEAR(encoded.seconds, 1.0, 1.0 / rate);
    const std::vector<float> samples = CloudFixtures::decoded(encoded.url);
    EXPECT_NEAR(double(samples.size()), 1.0 * rate, aacFrame);
    // The click at 1.0 s lies 0.5 s after the start of the range.
    EXPECT_NEAR(double(CloudFixtures::loudest(samples)) / rate, 0.5, 0.001);
}

TEST_F(TrackUploadEncoderTest, durationOfACafTrack)
{
    const QString shortTrack = scratch.file(QStringLiteral("short.caf"));
    CloudFixtures::writeTrack(shortTrack, 1.5, {});
    EXPECT_EQ(TrackUploadEncoder::duration(shortTrack), 1.5);
}

} // namespace
