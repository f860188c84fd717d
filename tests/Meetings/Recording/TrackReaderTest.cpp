// Reading a meeting's track: every format the file page takes, as the
// decoder reads it, and broken files refused with an error.
#include "Meetings/Audio/TrackReader.h"

#include "Audio/AudioDecoder.h"
#include "Meetings/Audio/TrackUploadEncoder.h"

#include "AudioTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Makes one set of audio files for the whole suite with sox and ffmpeg, then checks TrackReader
// against AudioDecoder on the good ones and expects TrackUploadError for the broken ones. The
// folder and the result of making the files are static, so the tests share them and must not
// change a file; SetUp stops a test before its body when the making failed. A test opens a reader
// on a file by name and drains it through readAll or seeks in it, with positions counted in
// samples at 16 kHz mono.
class TrackReaderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<TestSupport::ScratchDir>();
        ok = makeFiles();
    }
    static void TearDownTestSuite() { dir.reset(); }
    void SetUp() override { ASSERT_TRUE(ok) << "the fixture files could not be made"; }

    static QString file(const char *name) { return dir->file(QString::fromUtf8(name)); }

    static bool ffmpeg(const QStringList &arguments)
    {
        return AudioTestSupport::run("ffmpeg", QStringList{"-loglevel", "error", "-y"} + arguments);
    }

    // Two seconds of a tone at 44.1 kHz stereo in the formats a meeting's
    // track may come in.
    static bool makeFiles()
    {
        const QString source = file("source.wav");
        bool made =
            AudioTestSupport::run("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", source,
                                          "synth", "2", "sine", "440", "gain", "-6"});
        // The page duration is in microseconds, so 100000 asks for Ogg pages of about 0.1 s, and
        // the file cut short below still holds complete pages before the cut.
        const std::pair<const char *, QStringList> encodings[] = {
            {"track.caf", {"-ar", "16000", "-ac", "1", "-c:a", "pcm_s16le"}},
            {"track.flac", {}},
            {"track.m4a", {"-c:a", "aac"}},
            {"track.mp3", {"-c:a", "libmp3lame"}},
            {"track.ogg", {"-c:a", "libvorbis", "-page_duration", "100000"}},
            {"track.opus", {"-c:a", "libopus"}},
        };
        for (const auto &[name, encoding] : encodings)
            made = made && ffmpeg(QStringList{"-i", source} + encoding + QStringList{file(name)});
        if (!made)
            return false;
        const QByteArray ogg = TestSupport::readFile(file("track.ogg"));
        TestSupport::writeFile(file("cut.ogg"), ogg.first(ogg.size() * 6 / 10));
        const QByteArray wav = TestSupport::readFile(source);
        // A plain WAV has 12 bytes of RIFF header and 8 of the format chunk's id and size, so 20
        // bytes end before the sample rate is known.
        TestSupport::writeFile(file("header-only.wav"), wav.first(20));
        TestSupport::writeFile(file("text.wav"), "To nie jest nagranie.\n");
        // Opening a FIFO for reading blocks while nobody writes to it, so a reader that opened it
        // like a plain file would hang here.
        TestSupport::makeFifo(file("fifo.wav"));
        return QDir().mkpath(file("folder.m4a"));
    }

    static std::vector<float> readAll(TrackReader &reader)
    {
        std::vector<float> all, block;
        // The whole block is appended, which relies on read() leaving it exactly as long as the
        // count it returns; zero ends the loop.
        while (reader.read(block, 4000) > 0)
            all.insert(all.end(), block.begin(), block.end());
        return all;
    }

    static inline std::unique_ptr<TestSupport::ScratchDir> dir;
    static inline bool ok = false;
};

TEST_F(TrackReaderTest, EveryFormatReadsAsTheDecoderReadsIt)
{
    for (const char *name : {"source.wav", "track.caf", "track.flac", "track.m4a", "track.mp3",
                             "track.ogg", "track.opus", "cut.ogg"}) {
        SCOPED_TRACE(name);
        try {
            TrackReader reader(file(name));
            const std::vector<float> read = readAll(reader);
            const std::vector<float> decoded =
                AudioDecoder::decode16kMonoBlocking(file(name)).samples;
            EXPECT_EQ(double(read.size()), double(reader.frames()));
            // 160 samples are 10 ms at 16 kHz, room for the two ways of reading to differ at the
            // ends.
            EXPECT_NEAR(double(read.size()), double(decoded.size()), 160);
            EXPECT_NEAR(AudioTestSupport::rms(read), AudioTestSupport::rms(decoded), 0.01);
            // Half a second, not nearly two, because cut.ogg is in the list too.
            EXPECT_GT(read.size(), 16000u / 2);
            // A sine at -6 dB peaks at about 0.501, and 0.501 divided by the square root of 2
            // gives 0.354.
            EXPECT_NEAR(AudioTestSupport::rms(read), 0.354, 0.06);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(TrackReaderTest, SeekingLandsOnTheSameSampleInEitherWay)
{
    // Block by block (CAF) and decoded whole (M4A) alike.
    for (const char *name : {"track.caf", "track.m4a"}) {
        SCOPED_TRACE(name);
        TrackReader reader(file(name));
        const std::vector<float> all = readAll(reader);
        reader.seek(8000);
        std::vector<float> block;
        ASSERT_EQ(reader.read(block, 100), 100);
        for (int i = 0; i < 100; ++i)
            EXPECT_NEAR(block[std::size_t(i)], all[std::size_t(8000 + i)], 1e-3);
        reader.seek(reader.frames() + 1000);
        EXPECT_EQ(reader.read(block, 100), 0);
    }
}

TEST_F(TrackReaderTest, BrokenFilesAndNonFilesAreRefused)
{
    for (const char *name :
         {"header-only.wav", "text.wav", "fifo.wav", "folder.m4a", "absent.m4a"}) {
        SCOPED_TRACE(name);
        try {
            TrackReader reader(file(name));
            ADD_FAILURE() << "opened with " << reader.frames() << " frames";
        } catch (const TrackUploadError &error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith("cannot read")) << error.what();
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

} // namespace
