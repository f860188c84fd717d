/*
 * Checks AudioDecoder from the outside: how it names a format, how it writes a 16 kHz mono WAV
 * image, and what it gives or throws for good, damaged and unsuitable files. The sniffing and WAV
 * image tests mostly work on bytes in memory. The file tests share one scratch directory, filled
 * once by sox and ffmpeg before the first of them runs; later recipes read files made by earlier
 * ones, so their order matters. The header tests instead patch one field of a sound WAV and decode
 * the result. Decoding is asynchronous, so TestAwait::run waits for its result or rethrows its
 * error.
 */
#include "Audio/AudioDecoder.h"
#include "Support/Cancellation.h"

#include "AudioTestSupport.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stop_token>

using namespace AudioTestSupport;
using Kind = AudioDecoderError::Kind;

namespace {

// --- content sniffing and extensions -------------------------------------

TEST(AudioDecoderSniffTest, RecognisesFirstBytes)
{
    struct Case
    {
        QByteArray bytes;
        std::optional<QString> expected;
    };
    // A plain literal becomes a QByteArray up to its first zero byte, so the first entry is just
    // the four bytes "OggS". Entries whose later bytes matter pass their length, 12, explicitly.
    // The M4A literal is split because "\x20f" would be read as one longer hex escape, swallowing
    // the "f" of "ftyp". RIFF and FORM are shared containers, so the tag at offset 8 decides: WAVE
    // is accepted and "AVI " is not.
    const Case cases[] = {
        {"OggS\0\0\0\0", "ogg"},
        {"fLaC", "flac"},
        {"caff\0\1\0\0", "caf"},
        {QByteArray("RIFF\x24\0\0\0WAVE", 12), "wav"},
        {QByteArray("RIFF\x24\0\0\0AVI ", 12), std::nullopt},
        {"RIFF", std::nullopt},
        {QByteArray("FORM\0\0\0\0AIFF", 12), "aiff"},
        {QByteArray("FORM\0\0\0\0AIFC", 12), "aiff"},
        {QByteArray("\0\0\0\x20"
                    "ftypM4A ",
                    12),
         "m4a"},
        {"ID3", "mp3"},
        {"\xFF\xF1", "aac"},
        {"\xFF\xF9", "aac"},
        {"\xFF\xFB", "mp3"},
        {"\xFF\xE3", "mp3"},
        {"\xFF\xDF", std::nullopt},
        {"\xFF", std::nullopt},
        {"", std::nullopt},
        {"plain text here", std::nullopt},
    };
    // The bytes are printed in hex on failure, since many of them are not printable.
    for (const auto &c : cases)
        EXPECT_EQ(AudioDecoder::sniffedExtension(c.bytes), c.expected) << c.bytes.toHex().data();
}

// Five zero bytes instead of four push the tag to offsets 9 to 12, so the place where it is looked
// for, offsets 8 to 11, holds a zero and "WAV".
TEST(AudioDecoderSniffTest, LooksAtTwelveBytesAtMost)
{
    // "WAVE" beyond the twelfth byte does not count.
    EXPECT_EQ(AudioDecoder::sniffedExtension(QByteArray("RIFF\0\0\0\0\0WAVE", 13)), std::nullopt);
}

// A supported suffix wins over the content and is matched without regard to case, so LOUD.MP3 is
// "mp3" though its bytes say nothing. An absent or unsupported suffix leaves the decision to the
// first bytes, which is why ogg.bin is still "ogg".
TEST(AudioDecoderSniffTest, FormatComesFromNameElseContent)
{
    TestSupport::ScratchDir dir;
    TestSupport::writeFile(dir.file("LOUD.MP3"), "anything");
    TestSupport::writeFile(dir.file("riff"), QByteArray("RIFF\0\0\0\0WAVEfmt ", 16));
    TestSupport::writeFile(dir.file("notes.txt"), "just text");
    TestSupport::writeFile(dir.file("ogg.bin"), "OggS and more");
    EXPECT_EQ(AudioDecoder::formatExtension(dir.file("LOUD.MP3")), "mp3");
    EXPECT_EQ(AudioDecoder::formatExtension(dir.file("riff")), "wav");
    EXPECT_EQ(AudioDecoder::formatExtension(dir.file("notes.txt")), std::nullopt);
    EXPECT_EQ(AudioDecoder::formatExtension(dir.file("ogg.bin")), "ogg");
    // A file that cannot be read has no format; the lookup returns nullopt and does not throw.
    EXPECT_EQ(AudioDecoder::formatExtension(dir.file("missing.bin")), std::nullopt);
    EXPECT_EQ(AudioDecoder::supportedExtensions().size(), 13);
}

// --- WAV image -------------------------------------------------------------

quint32 u32(const QByteArray &data, int offset)
{
    // Reads through an untyped pointer, so the offset needs no alignment. There is no bounds
    // check: offset + 4 must not exceed the size of the data.
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

TEST(AudioDecoderWavTest, EmptyImageIsTheBareHeader)
{
    const QByteArray image = AudioDecoder::wavData16k({});
    // Fatal on failure, because the reads below reach up to byte 43 without checking the size.
    ASSERT_EQ(image.size(), 44);
    EXPECT_EQ(image.first(4), "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36 when there are no samples.
    EXPECT_EQ(u32(image, 4), 36u);
    EXPECT_EQ(image.sliced(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(image, 16), 16u);
    // From here the fields are coding 1 (PCM), 1 channel, 16000 samples a second, 16000 * 2 =
    // 32000 bytes a second, 2 bytes a frame and 16 bits a sample. The rate, byte rate and frame
    // size must agree, or a reader would misjudge the length.
    EXPECT_EQ(qFromLittleEndian<quint16>(image.constData() + 20), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(image.constData() + 22), 1);
    EXPECT_EQ(u32(image, 24), 16000u);
    EXPECT_EQ(u32(image, 28), 32000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(image.constData() + 32), 2);
    EXPECT_EQ(qFromLittleEndian<quint16>(image.constData() + 34), 16);
    EXPECT_EQ(image.sliced(36, 4), "data");
    EXPECT_EQ(u32(image, 40), 0u);
}

TEST(AudioDecoderWavTest, SamplesAreScaledAndClipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Full scale is 32767 on both sides, so -1 gives -32767 and -32768 is not used. 0.5 * 32767 =
    // 16383.5 rounds to 16384, while the last sample scales to 0.25 and rounds to 0. NaN becomes
    // silence; 2 and -3 are clipped to full scale instead of wrapping round.
    const std::vector<float> samples{1.0f, -1.0f, 0.5f, nan, 2.0f, -3.0f, 0.25f / 32767};
    const QByteArray image = AudioDecoder::wavData16k(samples);
    ASSERT_EQ(image.size(), 44 + 2 * 7);
    // Seven samples of two bytes make 14 bytes of data, which both size fields must count: 36 + 14
    // = 50 here and 14 in the data chunk.
    EXPECT_EQ(u32(image, 4), 36u + 14);
    EXPECT_EQ(u32(image, 40), 14u);
    const qint16 expected[] = {32767, -32767, 16384, 0, 32767, -32767, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(qFromLittleEndian<qint16>(image.constData() + 44 + 2 * i), expected[i]) << i;
    // sox reads it as 16 kHz mono 16-bit.
    TestSupport::ScratchDir dir;
    TestSupport::writeFile(dir.file("image.wav"),
                           AudioDecoder::wavData16k(std::vector<float>(1600)));
    QByteArray out;
    // With -s soxi prints the number of samples, so an independent reader confirms the sizes in
    // the header.
    ASSERT_TRUE(run("soxi", {"-s", dir.file("image.wav")}, &out));
    EXPECT_EQ(out.trimmed(), "1600");
}

TEST(AudioDecoderWavTest, RefusesMoreSamplesThanTheHeaderDescribes)
{
    // The 32-bit RIFF size is 36 + 2 * count. 0xFFFFFFFE is its highest even value, reached at
    // 2147483629 samples; one sample more would make it 2^32, which wraps to 0.
    EXPECT_EQ(u32(AudioDecoder::wavHeader16k(AudioDecoder::maxWavSamples), 4), 0xFFFFFFFEu);
    // The other two counts would also wrap into believable headers: 2^32 samples come to a size of
    // 36, the same as an empty image, and -1 comes to 34.
    for (const qint64 count : {AudioDecoder::maxWavSamples + 1, qint64(1) << 32, qint64(-1)}) {
        try {
            AudioDecoder::wavHeader16k(count);
            // Reached when nothing was thrown. An exception of another type is not caught here and
            // fails the test through the framework.
            ADD_FAILURE() << count << " samples got a header";
        } catch (const AudioDecoderError &e) {
            EXPECT_EQ(e.kind(), Kind::CannotWrite);
            EXPECT_TRUE(e.message().startsWith("Nie udało się zapisać pliku WAV: "));
        }
    }
}

TEST(AudioDecoderWavTest, SanitizeReplacesNonFiniteSamples)
{
    // Infinities become 0 here and are not clipped to full scale. The vector is changed in place,
    // keeps its length, and its finite samples stay bit for bit the same, so exact comparison is
    // fine.
    std::vector<float> samples{0.5f, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(), -0.25f};
    AudioDecoder::sanitize(samples);
    EXPECT_EQ(samples, (std::vector<float>{0.5f, 0, 0, 0, -0.25f}));
}

// --- decoding files made with sox and ffmpeg -------------------------------

class AudioDecoderFileTest : public ::testing::Test
{
protected:
    // Runs once for the whole suite, because starting sox and ffmpeg before each test would be
    // slow. The tests therefore share these files and must not change them.
    static void SetUpTestSuite()
    {
        dir = new TestSupport::ScratchDir;
        // makeFiles calls file(), which goes through dir, so the directory has to exist first.
        ok = makeFiles();
    }
    static void TearDownTestSuite()
    {
        // If the suite is repeated in one process, SetUpTestSuite makes a new directory and fills
        // it again.
        delete dir;
        dir = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so a missing tool shows up as
    // this message and not as a string of decoding errors.
    void SetUp() override { ASSERT_TRUE(ok) << "the fixture files could not be made"; }

    static QString file(const QString &name) { return dir->file(name); }

    static bool sox(const QStringList &arguments) { return run("sox", arguments); }
    static bool ffmpeg(QStringList arguments)
    {
        // Each prepend goes in front of the one before, so the command starts with "-loglevel
        // error -y". -y overwrites an existing output without asking, which would otherwise wait
        // for an answer.
        arguments.prepend("-y");
        arguments.prepend("error");
        arguments.prepend("-loglevel");
        return run("ffmpeg", arguments);
    }

    // Two seconds of a tone in many containers, codecs, rates and layouts.
    static bool makeFiles()
    {
        // sox applies format options to the file named after them, so rate, channels and encoding
        // must come before the output name and the effects after it. -n stands for no input file;
        // synth makes the sound.
        const auto tone = [](const QString &name, int rate, int channels, QStringList encoding) {
            QStringList arguments{"-n", "-r", QString::number(rate), "-c",
                                  QString::number(channels)};
            arguments += encoding;
            arguments += {file(name), "synth", "2", "sine", "440", "gain", "-6"};
            return sox(arguments);
        };
        // The chain stops at the first failure. The two source files made at its end are the input
        // of the ffmpeg commands that follow.
        bool made = tone("u8-8k-mono.wav", 8000, 1, {"-b", "8", "-e", "unsigned-integer"}) &&
                    tone("s16-44k-stereo.wav", 44100, 2, {"-b", "16"}) &&
                    tone("s24-48k-mono.wav", 48000, 1, {"-b", "24"}) &&
                    tone("f32-22k-stereo.wav", 22050, 2, {"-b", "32", "-e", "floating-point"}) &&
                    tone("16k-mono.flac", 16000, 1, {"-b", "16"}) &&
                    tone("44k-stereo.ogg", 44100, 2, {}) &&
                    tone("source-48k-stereo.wav", 48000, 2, {"-b", "16"}) &&
                    tone("source-32k-mono.wav", 32000, 1, {"-b", "16"});
        // SHOUT.MP3 keeps the 32 kHz mono layout of its source, while the other MP3 is resampled
        // to 44.1 kHz stereo; the joined file below relies on that difference. silent-video.mp4
        // gets no audio input at all.
        made =
            made &&
            ffmpeg({"-i", file("source-48k-stereo.wav"), "-c:a", "libopus",
                    file("48k-stereo.opus")}) &&
            ffmpeg({"-i", file("source-48k-stereo.wav"), "-c:a", "libmp3lame", "-ar", "44100",
                    file("44k-stereo.mp3")}) &&
            ffmpeg({"-i", file("source-32k-mono.wav"), "-c:a", "aac", file("32k-mono.m4a")}) &&
            ffmpeg({"-i", file("source-32k-mono.wav"), "-c:a", "libmp3lame", file("SHOUT.MP3")}) &&
            ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-i",
                    file("source-48k-stereo.wav"), "-c:v", "mpeg4", "-c:a", "aac",
                    file("video.mp4")}) &&
            ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "mpeg4",
                    file("silent-video.mp4")});
        if (!made)
            return false;
        // A WAV without a suffix, which can be recognised by its content alone.
        QFile::copy(file("s16-44k-stereo.wav"), file("no-extension"));
        // Two recordings joined byte for byte: the stream turns from stereo
        // 44.1 kHz to mono 32 kHz part way.
        TestSupport::writeFile(file("stereo-then-mono.mp3"),
                               TestSupport::readFile(file("44k-stereo.mp3")) +
                                   TestSupport::readFile(file("SHOUT.MP3")));
        const QByteArray m4a = TestSupport::readFile(file("32k-mono.m4a"));
        // ffmpeg writes the index of an M4A at the end unless told otherwise, so the first third
        // has sound data but no index to find it by.
        TestSupport::writeFile(file("truncated.m4a"), m4a.first(m4a.size() / 3));
        const QByteArray wav = TestSupport::readFile(file("s16-44k-stereo.wav"));
        // 12 bytes of RIFF header and 8 of chunk header make 20, so the cut falls just before the
        // contents of the format chunk.
        TestSupport::writeFile(file("truncated-header.wav"), wav.first(20));
        TestSupport::writeFile(file("empty.wav"), {});
        // These four pass or fail the format check in different ways: text.mp3 by its suffix,
        // broken.ogg by suffix and first bytes, while notes.txt and unknown have neither a
        // supported suffix nor known bytes.
        TestSupport::writeFile(file("text.mp3"), "To jest zwykły tekst, a nie nagranie.\n");
        TestSupport::writeFile(file("broken.ogg"), "OggS but nothing an Ogg reader accepts");
        TestSupport::writeFile(file("notes.txt"), "plain text");
        TestSupport::writeFile(file("unknown"), "no recognisable bytes");
        // makeCutFiles reads files made above, so it can run only after they exist.
        return made && makeCutFiles() && makeHostileFiles();
    }

    // Copies that stopped part way: 60 % of each file's bytes.
    static bool makeCutFiles()
    {
        // The page duration is in microseconds, so a page holds about 0.1 s. +faststart moves the
        // M4A index to the front, where it survives the cut, unlike in truncated.m4a.
        const bool made =
            // Short pages, as a long recording has many: a page cut short is lost whole.
            ffmpeg({"-i", file("source-48k-stereo.wav"), "-c:a", "libvorbis", "-page_duration",
                    "100000", file("whole-vorbis.ogg")}) &&
            ffmpeg({"-i", file("source-32k-mono.wav"), "-c:a", "aac", "-movflags", "+faststart",
                    file("whole-faststart.m4a")});
        if (!made)
            return false;
        const std::pair<const char *, const char *> cuts[] = {
            {"whole-vorbis.ogg", "cut-vorbis.ogg"}, {"48k-stereo.opus", "cut-opus.opus"},
            {"44k-stereo.mp3", "cut.mp3"},          {"16k-mono.flac", "cut.flac"},
            {"whole-faststart.m4a", "cut.m4a"},     {"s16-44k-stereo.wav", "cut.wav"},
        };
        for (const auto &[whole, cut] : cuts) {
            const QByteArray bytes = TestSupport::readFile(file(whole));
            // Multiplying comes first because 6 / 10 alone is 0 in integers; 1001 bytes, for
            // example, give 600.
            TestSupport::writeFile(file(cut), bytes.first(bytes.size() * 6 / 10));
        }
        return true;
    }

    // Things that are not files, in a file's place.
    static bool makeHostileFiles()
    {
        // One FIFO has a supported suffix and the other has none, so the second tempts the decoder
        // to open it for its first bytes.
        TestSupport::makeFifo(file("fifo.wav"));
        TestSupport::makeFifo(file("fifo-without-extension"));
        // device.wav is a symbolic link, so the check has to look at what the link leads to.
        // Reading it would give zeros without end.
        return QDir().mkpath(file("folder.mp3")) &&
               QFile::link(QStringLiteral("/dev/zero"), file("device.wav"));
    }

    // Null outside the suite's set-up and tear-down, so file() may be called only between them.
    static inline TestSupport::ScratchDir *dir = nullptr;
    static inline bool ok = false;
};

TEST_F(AudioDecoderFileTest, DecodesEveryFormatToTheRightLength)
{
    const char *names[] = {
        "u8-8k-mono.wav", "s16-44k-stereo.wav", "s24-48k-mono.wav", "f32-22k-stereo.wav",
        "16k-mono.flac",  "44k-stereo.ogg",     "48k-stereo.opus",  "44k-stereo.mp3",
        "32k-mono.m4a",   "SHOUT.MP3",          "video.mp4",        "no-extension",
    };
    // The level check also settles how channels are mixed: the stereo files carry the same tone on
    // both sides, so averaging keeps the RMS at about 0.354 while summing would double it to about
    // 0.71.
    for (const char *name : names) {
        SCOPED_TRACE(name);
        try {
            const auto decoded = TestAwait::run(AudioDecoder::decode16kMono(file(name)));
            // Two seconds at 16000 samples a second make 32000; the margin of 160 samples is 10
            // ms, room for resampling and codec padding.
            EXPECT_NEAR(double(decoded.samples.size()), 32000, 160);
            // The duration must follow from the samples delivered, not from what the container
            // claims.
            EXPECT_DOUBLE_EQ(decoded.duration, double(decoded.samples.size()) / 16000);
            // A -6 dB sine: RMS about 0.35, whatever the channel count.
            EXPECT_NEAR(rms(decoded.samples), 0.354, 0.06);
        } catch (const AudioDecoderError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(AudioDecoderFileTest, AStreamThatChangesItsLayoutKeepsBothParts)
{
    const auto decoded = TestAwait::run(AudioDecoder::decode16kMono(file("stereo-then-mono.mp3")));
    // Each part keeps its two seconds, give or take a frame's padding.
    ASSERT_NEAR(double(decoded.samples.size()), 64000, 1200);
    // 30000 samples are 1.875 s, less than the two seconds of a part, so neither slice reaches the
    // join. The length check above must be fatal, as these iterators would run out of range on a
    // short result.
    const std::vector<float> first(decoded.samples.begin(), decoded.samples.begin() + 30000);
    const std::vector<float> second(decoded.samples.end() - 30000, decoded.samples.end());
    EXPECT_NEAR(rms(first), 0.354, 0.06);
    EXPECT_NEAR(rms(second), 0.354, 0.06);
}

TEST_F(AudioDecoderFileTest, ReportsTheErrorOfEachBadFile)
{
    struct Case
    {
        const char *name;
        AudioDecoderError expected;
        // True where the payload is detail text that can vary; the test then wants it merely
        // non-empty. Otherwise the whole error is compared, payload included, such as "txt" for
        // notes.txt.
        bool anyPayload;
    };
    const Case cases[] = {
        {"truncated.m4a", AudioDecoderError(Kind::CannotRead), true},
        {"truncated-header.wav", AudioDecoderError(Kind::CannotRead), true},
        {"empty.wav", AudioDecoderError(Kind::CannotRead), true},
        {"text.mp3", AudioDecoderError(Kind::CannotRead), true},
        {"silent-video.mp4", AudioDecoderError(Kind::NoAudioTrack), false},
        {"broken.ogg", AudioDecoderError(Kind::UnsupportedBySystem), false},
        {"notes.txt", AudioDecoderError(Kind::UnsupportedFormat, "txt"), false},
        {"unknown", AudioDecoderError(Kind::UnsupportedFormat, ""), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const auto decoded = TestAwait::run(AudioDecoder::decode16kMono(file(c.name)));
            // Decoding any of these files without an error is itself a failure.
            ADD_FAILURE() << "decoded " << decoded.samples.size() << " samples";
        } catch (const AudioDecoderError &e) {
            EXPECT_EQ(e.kind(), c.expected.kind()) << e.what();
            if (c.anyPayload) {
                EXPECT_FALSE(e.payload().isEmpty());
            } else {
                EXPECT_EQ(e, c.expected) << e.what();
            }
        }
    }
    try {
        TestAwait::run(AudioDecoder::decode16kMono(file("notes.txt")));
    } catch (const AudioDecoderError &e) {
        EXPECT_EQ(e.message(), "Nieobsługiwany format pliku (.txt).");
    }
}

TEST_F(AudioDecoderFileTest, FileReaderServesAsFallback)
{
    // The file reader alone reads what the media reader reads, so it can stand in.
    const auto viaFile = AudioDecoder::readWithAudioFile(file("s24-48k-mono.wav"));
    const auto viaMedia = AudioDecoder::readWithMediaReader(file("s24-48k-mono.wav"));
    // The two readers may differ by 10 ms at the ends, yet must agree closely in level, so a
    // switch to the fallback changes neither length nor loudness noticeably.
    EXPECT_NEAR(double(viaFile.size()), double(viaMedia.size()), 160);
    EXPECT_NEAR(rms(viaFile), rms(viaMedia), 0.01);
}

TEST_F(AudioDecoderFileTest, CutFilesGiveTheirFirstPart)
{
    // Each copy holds the first 60 % of the bytes of two seconds of tone;
    // what exists of it is decoded (less a cut Ogg page and the headers),
    // never more, and at the tone's level.
    for (const char *name :
         {"cut-vorbis.ogg", "cut-opus.opus", "cut.mp3", "cut.flac", "cut.m4a", "cut.wav"}) {
        SCOPED_TRACE(name);
        try {
            const auto decoded = TestAwait::run(AudioDecoder::decode16kMono(file(name)));
            // 60 % of two seconds is about 1.2 s, or 19200 samples. The bounds are 8000 and 22400,
            // wide enough for variable bit rates and lost pages but well short of the full 32000.
            EXPECT_GT(decoded.samples.size(), 16000u / 2);
            EXPECT_LT(decoded.samples.size(), 16000u * 14 / 10);
            EXPECT_NEAR(rms(decoded.samples), 0.354, 0.06);
        } catch (const AudioDecoderError &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

TEST_F(AudioDecoderFileTest, WhatIsNotAFileIsRefusedAtOnce)
{
    // A FIFO no one writes to would block a reader for ever, a device read
    // for ever: both are refused before any reader opens them.
    const std::pair<const char *, Kind> cases[] = {
        {"fifo.wav", Kind::NotAFile},   {"fifo-without-extension", Kind::NotAFile},
        {"folder.mp3", Kind::NotAFile}, {"device.wav", Kind::NotAFile},
        {"absent.wav", Kind::Missing},
    };
    for (const auto &[name, kind] : cases) {
        SCOPED_TRACE(name);
        try {
            // A path that does not exist is told apart from one that exists but is no regular
            // file: Missing against NotAFile.
            const auto decoded = TestAwait::run(AudioDecoder::decode16kMono(file(name)));
            ADD_FAILURE() << "decoded " << decoded.samples.size() << " samples";
        } catch (const AudioDecoderError &e) {
            EXPECT_EQ(e.kind(), kind) << e.what();
        }
        // formatExtension is the first operand, so it runs for every name. A blocking open of the
        // FIFO without a suffix would hang the test here.
        EXPECT_FALSE(AudioDecoder::formatExtension(file(name)).has_value() &&
                     !QFileInfo(file(name)).suffix().isEmpty() &&
                     !AudioDecoder::supportedExtensions().contains(QFileInfo(name).suffix()));
    }
    EXPECT_EQ(AudioDecoderError(Kind::NotAFile).message(),
              "To nie jest plik z nagraniem, tylko folder, kolejka lub urządzenie.");
}

TEST_F(AudioDecoderFileTest, StopRequestEndsEveryReader)
{
    // A stop request cannot be withdrawn, so one source serves all three calls, and each reader
    // finds the request already made when it starts. Cancelling has its own exception type and is
    // not reported as an AudioDecoderError.
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(AudioDecoder::readWithMediaReader(file("44k-stereo.mp3"), stop.get_token()),
                 CancelledError);
    EXPECT_THROW(AudioDecoder::readWithAudioFile(file("44k-stereo.ogg"), stop.get_token()),
                 CancelledError);
    EXPECT_THROW(
        TestAwait::run(AudioDecoder::decode16kMono(file("44k-stereo.ogg"), stop.get_token())),
        CancelledError);
}

// --- WAV headers that lie --------------------------------------------------

class AudioDecoderWavHeaderTest : public ::testing::Test
{
protected:
    // One second of a -6 dB tone, 16-bit mono 16 kHz, with one header field
    // (a 16- or 32-bit value at `offset`) replaced.
    QString wavWith(int offset, int width, quint32 value) const
    {
        // An amplitude of 0.5 is about -6 dB. The image is built sound first, so whatever the
        // decoder does differently comes from the one field overwritten after it.
        std::vector<float> samples(16000);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * float(std::sin(2 * M_PI * 440 * double(i) / 16000));
        QByteArray bytes = AudioDecoder::wavData16k(samples);
        // Any other width leaves the image as it is, which the "sound header" case uses with width
        // 0. The offset plus the width must stay within the image, as nothing checks it here.
        if (width == 2)
            qToLittleEndian(quint16(value), bytes.data() + offset);
        else if (width == 4)
            qToLittleEndian(value, bytes.data() + offset);
        // Offset and value form the name, as in "24-1.wav" for a sample rate of 1, so cases that
        // differ in either do not overwrite each other's file.
        const QString path = scratch.file(QStringLiteral("%1-%2.wav").arg(offset).arg(value));
        TestSupport::writeFile(path, bytes);
        return path;
    }

    TestSupport::ScratchDir scratch;
};

TEST_F(AudioDecoderWavHeaderTest, LyingFieldsGiveAnErrorOrNoMoreThanTheFileHolds)
{
    struct Case
    {
        const char *name;
        int offset;
        int width;
        quint32 value;
        bool decodes; // else a clear error
    };
    // Wrong sizes for the RIFF and data chunks are survivable, since the file itself limits what
    // can be read. A data size of 2^31 - 1 claims over 18 hours, but 32000 bytes are there. Wrong
    // format fields leave the samples without a usable meaning, so they must end in an error.
    const Case cases[] = {
        {"sound header", 0, 0, 0, true},
        {"RIFF size 0", 4, 4, 0, true},
        {"RIFF size 2^31 - 1", 4, 4, 0x7FFFFFFF, true},
        {"RIFF size 2^32 - 1", 4, 4, 0xFFFFFFFF, true},
        {"format chunk size 0", 16, 4, 0, false},
        {"format chunk size 2^31 - 1", 16, 4, 0x7FFFFFFF, false},
        {"unknown coding", 20, 2, 0x7777, false},
        {"no channels", 22, 2, 0, false},
        {"65535 channels", 22, 2, 0xFFFF, false},
        {"sample rate 0", 24, 4, 0, false},
        {"sample rate 1 Hz", 24, 4, 1, false},
        {"sample rate 1.6 GHz", 24, 4, 0x5F6E6900, false},
        {"sample rate 2^31 - 1", 24, 4, 0x7FFFFFFF, false},
        {"sample rate 2^32 - 1", 24, 4, 0xFFFFFFFF, false},
        {"0 bits", 34, 2, 0, false},
        {"data size 2^31 - 1", 40, 4, 0x7FFFFFFF, true},
        {"data size 2^32 - 1", 40, 4, 0xFFFFFFFF, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = wavWith(c.offset, c.width, c.value);
        try {
            const auto decoded = TestAwait::run(AudioDecoder::decode16kMono(path));
            // The flag is checked on both paths, so a case fails whether it decodes against
            // expectation or throws against it.
            EXPECT_TRUE(c.decodes) << "decoded " << decoded.samples.size() << " samples";
            // Never more than the file's one second, whatever the header says.
            EXPECT_NEAR(double(decoded.samples.size()), 16000, 160);
        } catch (const AudioDecoderError &e) {
            EXPECT_FALSE(c.decodes) << e.what();
            EXPECT_FALSE(e.message().isEmpty());
            // TooLarge would mean that an inflated number in the header was believed, although the
            // file is about 32 kB.
            EXPECT_NE(e.kind(), Kind::TooLarge) << e.what();
        }
    }
}

} // namespace
