/*
 * Checks that RecordingReader turns audio files into 16 kHz mono samples and reports unusable
 * files by kind. Inputs come from writeTake, from the sox program, which must be installed for the
 * conversion test, or from bytes written by hand, all inside a scratch folder. A successful load
 * is judged by its sample count, duration and signal, and a failed one by the ReadError it throws.
 */
#include "HistoryFakes.h"

#include "Data/RecordingReader.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Writes a test tone with sox; `effects` shape the channels.
void sox(const QString &path, int rate, int channels, int bits, const QStringList &effects)
{
    // With -n sox reads no input and the effects create the sound. The rate, bits and channels
    // stand before the path, so they describe the file written. The function returns void because
    // the ASSERT macros require it.
    QStringList arguments{QStringLiteral("-n"),      QStringLiteral("-r"),
                          QString::number(rate),     QStringLiteral("-b"),
                          QString::number(bits),     QStringLiteral("-c"),
                          QString::number(channels), path};
    arguments << effects;
    QProcess process;
    process.start(QStringLiteral("sox"), arguments);
    // The wait is bounded at 30 seconds, so a sox that is missing or hangs fails the test instead
    // of blocking it.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

double energy(const std::vector<float> &samples)
{
    // The mean of the squares: a steady 0.5 gives 0.25 and silence gives 0. No samples also give
    // 0, which avoids a division by zero.
    double sum = 0;
    for (const float s : samples) {
        sum += double(s) * s;
    }
    return samples.empty() ? 0 : sum / double(samples.size());
}

class RecordingReaderTest : public ::testing::Test
{
protected:
    TestSupport::ScratchDir scratch;
};

TEST_F(RecordingReaderTest, ReadsTheCapturesOwnTakeUnchanged)
{
    const QUuid id = QUuid::createUuid();
    // The loader takes the recording's id from the file name, here in upper case and without
    // braces.
    const QString path =
        scratch.file(id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav"));
    writeTake(path, 48000);

    const CapturedAudio audio = RecordingReader::load(path);
    EXPECT_EQ(audio.id, id);
    EXPECT_EQ(audio.fileURL, path);
    ASSERT_EQ(audio.samples.size(), 48000u);
    // 48000 samples at 16000 per second make exactly 3 seconds.
    EXPECT_DOUBLE_EQ(audio.duration, 3.0);
    // A step of 997 checks 49 samples spread over the take instead of all 48000.
    for (size_t i = 0; i < audio.samples.size(); i += 997) {
        // The tolerance equals two steps of a 16-bit sample (2 / 32768), enough for rounding but
        // not for a change of gain.
        EXPECT_NEAR(audio.samples[i], 0.5 * std::sin(double(i) * 0.05), 1.0 / 16384) << i;
    }

    const QString other = scratch.file(QStringLiteral("not-an-id.wav"));
    writeTake(other, 160);
    // A name that holds no id must not make the load fail; the recording still gets a usable id.
    EXPECT_FALSE(RecordingReader::load(other).id.isNull());
}

TEST_F(RecordingReaderTest, ConvertsSoxFilesToSixteenKilohertzMonoFromTheFirstChannel)
{
    const struct
    {
        const char *name;
        int rate;
        int channels;
        int bits;
        QStringList effects;
        // Whether the first channel carries the tone, and so whether the result may be silent.
        bool signal;
    } cases[] = {
        {"mono 16 kHz 24 bit", 16000, 1, 24, {"synth", "1", "sine", "440"}, true},
        {"mono 48 kHz 16 bit", 48000, 1, 16, {"synth", "1", "sine", "440"}, true},
        {"stereo 44.1 kHz 16 bit, tone left",
         44100,
         2,
         16,
         {"synth", "1", "sine", "440", "remix", "1", "0"},
         true},
        {"stereo 44.1 kHz 24 bit, tone right",
         44100,
         2,
         24,
         {"synth", "1", "sine", "440", "remix", "0", "1"},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratch.file(QString::fromUtf8(c.name) + QStringLiteral(".wav"));
        sox(path, c.rate, c.channels, c.bits, c.effects);
        const CapturedAudio audio = RecordingReader::load(path);
        // One second of sound gives about 16000 samples whatever the source rate. The margin of 40
        // samples, or 2.5 ms, leaves room for the resampler's edges.
        EXPECT_NEAR(double(audio.samples.size()), 16000, 40);
        EXPECT_NEAR(audio.duration, 1.0, 0.003);
        if (c.signal) {
            EXPECT_GT(energy(audio.samples), 0.1);
        } else {
            // The tone is only in the second channel here. Averaging the channels would halve its
            // amplitude and leave a quarter of its energy, far above this bound, so near silence
            // proves that the first channel alone is used.
            EXPECT_LT(energy(audio.samples), 1e-6);
        }
    }
}

TEST_F(RecordingReaderTest, BrokenFilesGiveTheirErrors)
{
    const QString take = scratch.file(QStringLiteral("take.wav"));
    writeTake(take, 16000);
    const QByteArray whole = TestSupport::readFile(take);

    const QString headerOnly = scratch.file(QStringLiteral("header.wav"));
    // A complete header with no samples after it opens properly and must be reported as empty, not
    // as a failure to open.
    writeTake(headerOnly, 0);
    const QString cutInHeader = scratch.file(QStringLiteral("cut.wav"));
    // 20 bytes end inside the 44-byte header, so the file cannot be opened as audio.
    TestSupport::writeFile(cutInHeader, whole.left(20));
    const QString notAudio = scratch.file(QStringLiteral("text.wav"));
    TestSupport::writeFile(notAudio, "not a recording at all, just words");

    const struct
    {
        QString path;
        RecordingReader::ReadError::Kind kind;
    } cases[] = {
        {headerOnly, RecordingReader::ReadError::Kind::empty},
        {cutInHeader, RecordingReader::ReadError::Kind::openFailed},
        {notAudio, RecordingReader::ReadError::Kind::openFailed},
        {scratch.file(QStringLiteral("missing.wav")), RecordingReader::ReadError::Kind::openFailed},
    };
    for (const auto &c : cases) {
        try {
            RecordingReader::load(c.path);
            // Reached only when load returns, which for these files is itself the failure.
            ADD_FAILURE() << "loaded " << c.path.toStdString();
        } catch (const RecordingReader::ReadError &error) {
            EXPECT_EQ(error.kind(), c.kind) << c.path.toStdString();
            EXPECT_FALSE(error.userMessage().isEmpty());
        }
    }
    try {
        // The loop above already demands the exception; this part pins the exact text shown to the
        // user.
        RecordingReader::load(headerOnly);
    } catch (const RecordingReader::ReadError &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("Nagranie jest puste."));
    }

    // Cut inside the samples: what is there is read.
    const QString cutInData = scratch.file(QStringLiteral("short.wav"));
    // Keeps the 44 header bytes and 8000 samples of 2 bytes each, 16044 bytes in all, while the
    // header still announces 16000 samples.
    TestSupport::writeFile(cutInData, whole.left(44 + 2 * 8000));
    EXPECT_EQ(RecordingReader::load(cutInData).samples.size(), 8000u);
}

TEST_F(RecordingReaderTest, ARecordingBeyondA32BitFrameCountIsRefused)
{
    // An AU header of unknown length over a sparse file of 9 GB of 8-bit
    // frames: more frames than one read can hold, and nothing is allocated.
    const QString path = scratch.file(QStringLiteral("huge.au"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const unsigned char header[24] = {'.', 's', 'n', 'd', 0, 0, 0,    24,   0xFF, 0xFF, 0xFF, 0xFF,
                                      0,   0,   0,   2,   0, 0, 0x3E, 0x80, 0,    0,    0,    1};
    ASSERT_EQ(file.write(reinterpret_cast<const char *>(header), 24), 24);
    // At one byte per frame this gives 9,000,000,000 frames, more than the 4,294,967,295 an
    // unsigned 32-bit count can hold. A file system that refuses the size skips the test instead
    // of failing it.
    if (!file.resize(qint64(9) * 1000 * 1000 * 1000)) {
        GTEST_SKIP() << "no sparse files here";
    }
    // Closing first makes sure the header has left the buffer before the reader opens the file.
    file.close();

    try {
        RecordingReader::load(path);
        ADD_FAILURE() << "a 9 GB recording was loaded";
    } catch (const RecordingReader::ReadError &error) {
        EXPECT_EQ(error.kind(), RecordingReader::ReadError::Kind::tooLong);
    }
}

} // namespace
