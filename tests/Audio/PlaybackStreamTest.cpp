// The player's reading side without a sound card: the streaming reader, the
// read-ahead queue and the feed that stretches time, on files made with sox.
#include "Audio/AudioDecoder.h"
#include "Audio/AudioReadAhead.h"
#include "Audio/AudioStreamReader.h"
#include "Audio/PlaybackFeed.h"

#include "AudioTestSupport.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <numbers>

namespace {

using TestSupport::waitUntil;

constexpr int rate16k = 16000;

class PlaybackStream : public ::testing::Test
{
protected:
    QString wav16k(const QString &name, const std::vector<float> &samples)
    {
        const QString path = scratch.file(name);
        TestSupport::writeFile(path, AudioDecoder::wavData16k(samples));
        return path;
    }

    // `source` converted by ffmpeg to `name` at 48 kHz stereo.
    QString converted(const QString &source, const QString &name)
    {
        const QString path = scratch.file(name);
        EXPECT_TRUE(AudioTestSupport::run(QStringLiteral("ffmpeg"),
                                          {QStringLiteral("-loglevel"), QStringLiteral("error"),
                                           QStringLiteral("-i"), source, QStringLiteral("-ar"),
                                           QStringLiteral("48000"), QStringLiteral("-ac"),
                                           QStringLiteral("2"), path}));
        return path;
    }

    // Opens `path` in its own format and waits until the first block is in.
    std::unique_ptr<AudioReadAhead> openAhead(const QString &path)
    {
        auto ahead = std::make_unique<AudioReadAhead>();
        // The signal comes from the worker, again after every seek: it is
        // taken on this thread, and into a flag that outlives this call.
        auto primed = std::make_shared<bool>(false);
        QObject::connect(ahead.get(), &AudioReadAhead::primed, ahead.get(),
                         [primed] { *primed = true; });
        ahead->open(path, {});
        EXPECT_TRUE(waitUntil([&] { return *primed; }, 10000));
        return ahead;
    }

    // Reads `seconds` of output from `feed` in the sound card's small pieces,
    // waiting for the decoder when it is behind.
    static void read(PlaybackFeed &feed, int channels, double seconds, std::vector<float> &out)
    {
        const auto wanted = qint64(seconds * rate16k);
        qint64 got = 0;
        std::vector<float> piece(256 * size_t(channels));
        const QDeadlineTimer deadline(10000);
        while (got < wanted) {
            const qint64 n = feed.read(piece.data(), std::min<qint64>(256, wanted - got));
            if (n == 0 && feed.atEnd())
                break;
            if (n == 0) {
                ASSERT_FALSE(deadline.hasExpired()) << "the decoder never caught up";
                QThread::msleep(1);
                continue;
            }
            out.insert(out.end(), piece.begin(), piece.begin() + qptrdiff(n * channels));
            got += n;
        }
    }

    TestSupport::ScratchDir scratch;
};

// --- the reader: formats, lengths and exact seeks ---------------------------

// Silence with 20 ms of a loud tone at `seconds`.

std::vector<float> burstAt(double seconds, double length)
{
    std::vector<float> samples(size_t(length * rate16k), 0.0f);
    const auto start = size_t(seconds * rate16k);
    for (size_t i = 0; i < size_t(0.02 * rate16k); ++i)
        samples[start + i] =
            0.8f * float(std::sin(2 * std::numbers::pi * 2000 * double(i) / rate16k));
    return samples;
}

qint64 firstLoud(const std::vector<float> &frames, int channels, float level)
{
    for (size_t i = 0; i < frames.size(); ++i) {
        if (std::abs(frames[i]) > level)
            return qint64(i) / channels;
    }
    return -1;
}

TEST_F(PlaybackStream, EachFormatOpensInItsOwnRateAndSeeksToTheFrame)
{
    const QString source = wav16k(QStringLiteral("burst.wav"), burstAt(1.5, 3.0));
    // Lossy codecs smear the burst's start a little.
    const struct
    {
        QString path;
        int rate;
        int channels;
        double toleranceSeconds;
    } cases[] = {
        {source, 16000, 1, 0.001},
        {converted(source, QStringLiteral("burst48.wav")), 48000, 2, 0.001},
        {converted(source, QStringLiteral("burst.flac")), 48000, 2, 0.001},
        {converted(source, QStringLiteral("burst.ogg")), 48000, 2, 0.005},
        {converted(source, QStringLiteral("burst.mp3")), 48000, 2, 0.015},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const std::unique_ptr<AudioStreamReader> reader = AudioStreamReader::open(c.path);
        const AudioStreamReader::Format format = reader->fileFormat();
        EXPECT_EQ(format.sampleRate, c.rate);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_NEAR(format.duration, 3.0, 0.06);

        for (const double from : {1.0, 0.25, 1.0}) {
            SCOPED_TRACE(from);
            reader->seek(qint64(from * c.rate));
            std::vector<float> frames;
            while (qint64(frames.size()) < 2 * qint64(c.rate) * c.channels &&
                   reader->read(frames)) {
            }
            const qint64 burst = firstLoud(frames, c.channels, 0.1f);
            ASSERT_GE(burst, 0);
            EXPECT_NEAR(double(burst) / c.rate, 1.5 - from, c.toleranceSeconds);
        }
    }
}

TEST_F(PlaybackStream, WhatCannotBeReadFailsAtOnce)
{
    const QString text = scratch.file(QStringLiteral("notes.wav"));
    TestSupport::writeFile(text, QByteArray("not a recording at all, only words"));
    const QString pipe = scratch.file(QStringLiteral("pipe.wav"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString &path :
         {scratch.file(QStringLiteral("missing.wav")), scratch.path(), pipe, text}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(AudioStreamReader::open(path), AudioDecoderError);
    }

    // Through the queue, an empty recording is a failure too.
    const QString empty = wav16k(QStringLiteral("empty.wav"), {});
    AudioReadAhead ahead;
    std::optional<QString> failure;
    QObject::connect(&ahead, &AudioReadAhead::failed, &ahead,
                     [&](const QString &why) { failure = why; });
    ahead.open(empty, {});
    EXPECT_TRUE(waitUntil([&] { return failure.has_value(); }, 10000));
}

TEST_F(PlaybackStream, TheQueueHoldsAFewSecondsWhateverTheLength)
{
    const QString path =
        wav16k(QStringLiteral("long.wav"), std::vector<float>(60 * rate16k, 0.25f));
    const std::unique_ptr<AudioReadAhead> ahead = openAhead(path);
    EXPECT_NEAR(ahead->fileFormat().duration, 60, 0.01);
    const qint64 capacity = 4 * rate16k;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(waitUntil([&] { return ahead->queuedFrames() >= capacity; }, 10000));
        EXPECT_LE(ahead->queuedFrames(), capacity + rate16k);
        EXPECT_FALSE(ahead->ended());
        // Taking makes room, and the worker fills it again.
        std::vector<float> taken(size_t(2 * rate16k));
        EXPECT_EQ(ahead->take(taken.data(), qint64(taken.size())), qint64(taken.size()));
    }
}

// --- the feed: speed changes keep the pitch and take effect at once ---------

// A rising tone whose frequency tells the file time: 200 Hz + 1000 Hz a second.
constexpr double chirpStart = 200;
constexpr double chirpSlope = 1000;

std::vector<float> chirp(double seconds)
{
    std::vector<float> samples(size_t(seconds * rate16k));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate16k;
        const double phase = 2 * std::numbers::pi * (chirpStart * t + chirpSlope * t * t / 2);
        samples[i] = 0.5f * float(std::sin(phase));
    }
    return samples;
}

// The file time the output carries around `seconds`, from the frequency of
// 40 ms of it (zero crossings).
double fileTimeHeardAt(const std::vector<float> &out, double seconds)
{
    constexpr double window = 0.04;
    const auto start = size_t((seconds - window / 2) * rate16k);
    const auto length = size_t(window * rate16k);
    int crossings = 0;
    for (size_t i = start + 1; i < start + length; ++i)
        crossings += (out[i - 1] < 0) != (out[i] < 0) ? 1 : 0;
    const double hz = crossings / 2.0 / window;
    return (hz - chirpStart) / chirpSlope;
}

TEST_F(PlaybackStream, ASpeedChangeIsHeardWithin100MsWithoutAGapAndThePitchStays)
{
    const std::unique_ptr<AudioReadAhead> ahead =
        openAhead(wav16k(QStringLiteral("chirp.wav"), chirp(6)));
    PlaybackFeed feed(*ahead, rate16k, 1);
    std::vector<float> out;
    read(feed, 1, 0.5, out);
    feed.setRate(2);
    read(feed, 1, 1.0, out);
    // Back to 1x from what was heard, not from what the stretcher swallowed.
    feed.setRate(1);
    read(feed, 1, 1.0, out);
    ASSERT_EQ(out.size(), size_t(2.5 * rate16k));

    const struct
    {
        double outputSeconds;
        double fileSeconds;
    } heard[] = {
        {0.25, 0.25},
        {0.45, 0.45},
        // 100 ms after the change, two file seconds go by in each second.
        {0.6, 0.5 + 2 * 0.1},
        {0.8, 0.5 + 2 * 0.3},
        {1.3, 0.5 + 2 * 0.8},
        // And 100 ms after the return, one again.
        {1.6, 2.5 + 0.1},
        {2.2, 2.5 + 0.7},
    };
    for (const auto &h : heard) {
        SCOPED_TRACE(h.outputSeconds);
        EXPECT_NEAR(fileTimeHeardAt(out, h.outputSeconds), h.fileSeconds, 0.03);
        // The position the player shows agrees with what is heard.
        EXPECT_NEAR(feed.fileSecondsAt(qint64(h.outputSeconds * rate16k)), h.fileSeconds, 0.05);
    }
    // No silent 10 ms anywhere, the changes included.
    for (size_t start = 0; start + 160 <= out.size(); start += 160) {
        double sum = 0;
        for (size_t i = start; i < start + 160; ++i)
            sum += double(out[i]) * out[i];
        ASSERT_GT(std::sqrt(sum / 160), 0.1) << "a gap at " << double(start) / rate16k << " s";
    }
}

TEST_F(PlaybackStream, TheFeedPlaysToTheEndAtEverySpeedAndStartsOverWhereSought)
{
    const QString path = wav16k(QStringLiteral("chirp.wav"), chirp(3));
    for (const double rate : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(rate);
        const std::unique_ptr<AudioReadAhead> ahead = openAhead(path);
        PlaybackFeed feed(*ahead, rate16k, 1);
        feed.setRate(rate);
        std::vector<float> out;
        read(feed, 1, 10, out);
        EXPECT_TRUE(feed.atEnd());
        EXPECT_NEAR(double(out.size()) / rate16k, 3.0 / rate, 3.0 / rate * 0.05);
        EXPECT_NEAR(feed.fileSecondsAt(feed.framesOut()), 3.0, 0.1);

        ahead->seek(2 * rate16k);
        feed.restart(2 * rate16k);
        EXPECT_FALSE(feed.atEnd());
        std::vector<float> again;
        read(feed, 1, 0.05, again);
        ASSERT_EQ(again.size(), size_t(0.05 * rate16k));
        EXPECT_NEAR(fileTimeHeardAt(again, 0.025), 2.0 + 0.025 * rate, 0.03);
    }
}

} // namespace
