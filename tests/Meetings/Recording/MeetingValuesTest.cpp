/*
 * Checks the value logic behind meeting recording against fixed inputs: placing audio blocks on a
 * timeline, judging runs of zero samples, choosing log lines, titles and dates, and writing track
 * files. Audio runs at 16 kHz, so 16000 samples make one second. Times and sessions are passed in
 * rather than read from a clock, so minutes of silence take no waiting. The watch tests share a
 * driver that feeds blocks, moves its own clock and notes the reports by second. The track file
 * tests write to a scratch directory and read back through libsndfile.
 */
#include "Data/MeetingRecord.h"
#include "Meetings/Audio/SilenceWatchdog.h"
#include "Meetings/Audio/TrackFileWriter.h"
#include "Meetings/Audio/TrackTimeline.h"
#include "Meetings/Audio/VoiceProcessingSetup.h"
#include "Meetings/MeetingDateText.h"
#include "Meetings/SystemTrackWatch.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <csignal>
#include <sys/resource.h>

namespace {

std::vector<float> zeros(size_t n)
{
    return std::vector<float>(n, 0.0f);
}

std::vector<float> sound(size_t n)
{
    return std::vector<float>(n, 0.25f);
}

} // namespace

// --- timeline ---------------------------------------------------------------

TEST(TrackTimelineTest, GapsAreClampedAndRounded)
{
    struct Case
    {
        std::optional<double> from;
        double to;
        int64_t samples;
    };
    // 601 s is held to 600 s, giving 9600000. Rounding goes to the nearest sample: 0.00003 s is
    // 0.48 samples and gives 0, 0.0000313 s is 0.5008 and gives 1. A missing start, a backward
    // span, NaN and infinity give 0.
    const Case cases[] = {
        {std::nullopt, 5, 0}, {10, 9, 0},      {0, 601, 9600000},    {0, 0.00003, 0},
        {0, 0.0000313, 1},    {0, 2.5, 40000}, {0, std::nan(""), 0}, {0, INFINITY, 0},
    };
    const TrackTimeline timeline;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(timeline.samples(c.from, c.to), c.samples);
    }
}

TEST(TrackTimelineTest, SilenceComesInPiecesOfOneSecond)
{
    EXPECT_EQ(TrackTimeline::silenceChunks(16000), (std::vector<int64_t>{16000}));
    EXPECT_EQ(TrackTimeline::silenceChunks(16001), (std::vector<int64_t>{16000, 1}));
    EXPECT_EQ(TrackTimeline::silenceChunks(40000), (std::vector<int64_t>{16000, 16000, 8000}));
    EXPECT_TRUE(TrackTimeline::silenceChunks(0).empty());
    EXPECT_TRUE(TrackTimeline::silenceChunks(-3).empty());
}

TEST(TrackTimelineTest, OnlyAnInterruptionIsFilled)
{
    TrackTimeline timeline;
    timeline.end = 100;
    timeline.interrupt();
    // A first block 2.5 s after the start.
    EXPECT_EQ(timeline.place(102.5, 0.1), 40000);
    // Scheduling jitter inside one run fills nothing.
    EXPECT_EQ(timeline.place(102.65, 0.1), 0);

    timeline.interrupt();
    // The end stands at 102.75, the last block's start of 102.65 plus its 0.1 s, so filling to
    // 104.6 takes 1.85 s, or 29600 samples.
    EXPECT_EQ(timeline.fill(104.6), 29600);
    timeline.interrupt(); // again within the same outage: the count goes on
    EXPECT_EQ(timeline.place(105.0, 0.1), 6400);
    // 29600 from fill and 6400 from place belong to one hole. The 40000 of the earlier hole are
    // not included.
    EXPECT_EQ(timeline.filledInHole, 36000);
    EXPECT_FALSE(timeline.isInterrupted);
}

// --- watchdog and system-track watch ----------------------------------------

TEST(SilenceWatchdogTest, VerdictsFollowTheZeroCount)
{
    // With these settings zeros mean no access after 1 s if nothing was heard yet, and a stall per
    // 6 s once something was.
    SilenceWatchdog dog{1, 6, false, 0};
    EXPECT_EQ(dog.observe({}, true, 16000), SilenceWatchdog::Verdict::ok);
    // With the second argument false, zeros are not counted, so the next two half-second blocks
    // alone reach the 1 s limit.
    EXPECT_EQ(dog.observe(zeros(8000), false, 16000), SilenceWatchdog::Verdict::ok);
    EXPECT_EQ(dog.zeroSamples, 0);
    EXPECT_EQ(dog.observe(zeros(8000), true, 16000), SilenceWatchdog::Verdict::ok);
    EXPECT_EQ(dog.observe(zeros(8000), true, 16000), SilenceWatchdog::Verdict::noAccess);
    // Once per run of zeros.
    EXPECT_EQ(dog.observe(zeros(8000), true, 16000), SilenceWatchdog::Verdict::ok);

    std::vector<float> one = zeros(100);
    // One sample off zero makes the whole block count as sound, which resets the count and turns
    // later verdicts from noAccess to stalled.
    one[50] = 0.001f;
    EXPECT_EQ(dog.observe(one, true, 16000), SilenceWatchdog::Verdict::ok);
    EXPECT_TRUE(dog.heardAudio);
    EXPECT_EQ(dog.zeroSamples, 0);
    int stalls = 0;
    // The 6 s limit is reached at blocks 12 and 24, so a stall, unlike noAccess, is reported again
    // as the zeros go on.
    for (int i = 0; i < 24; ++i) // 12 s of zeros
        stalls += dog.observe(zeros(8000), true, 16000) == SilenceWatchdog::Verdict::stalled;
    EXPECT_EQ(stalls, 2);
}

namespace {

// Feeds the watch one-second blocks and notes, per second of zeros, what
// the reports asked for.
struct WatchRun
{
    SystemTrackWatch watch;
    QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    int64_t session = 1;
    std::vector<int> rebuildsAt;
    std::vector<int> warningsAt;
    std::vector<int> noAccessAt;
    int second = 0;

    SystemTrackWatch::Report block(const std::vector<float> &samples, bool expecting)
    {
        // The clock moves first, so the watch gets the time at the block's end. It moves one
        // second whatever the block's length.
        now = now.addMSecs(1000);
        ++second;
        const auto report =
            watch.observe(samples, session, SilenceWatchdog::allZero(samples), expecting, now);
        if (report.rebuild) {
            rebuildsAt.push_back(second);
            // Later blocks must carry the new session, or their zeros would be taken for leftovers
            // of the old source.
            ++session;
        }
        // The warning has three states: true raises it, false clears it, no value changes nothing.
        // Only raising is noted.
        if (report.warning == true)
            warningsAt.push_back(second);
        if (report.noAccess)
            noAccessAt.push_back(second);
        return report;
    }
    void zerosFor(int seconds, bool expecting = true)
    {
        for (int i = 0; i < seconds; ++i)
            block(zeros(16000), expecting);
    }
};

} // namespace

TEST(SystemTrackWatchTest, Schedules)
{
    struct Case
    {
        const char *name;
        bool heardFirst;
        int seconds;
        std::vector<int> rebuilds;
        std::vector<int> warnings;
        std::vector<int> noAccess;
    };
    // Before any sound the first rebuild comes after 8 s of zeros and the intervals grow to 120 s.
    // After sound, rebuilds come at 30, 60, 120, 240 and 360 s of zeros, and the warning at 60 s.
    const Case cases[] = {
        {"before any sound", false, 330, {8, 20, 40, 80, 200, 320}, {}, {30}},
        // Counted after the one second of sound that opened the meeting.
        {"outage after sound", true, 361, {31, 61, 121, 241, 361}, {61}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WatchRun run;
        if (c.heardFirst)
            run.block(sound(16000), true);
        run.zerosFor(c.heardFirst ? c.seconds - 1 : c.seconds);
        EXPECT_EQ(run.rebuildsAt, c.rebuilds);
        EXPECT_EQ(run.warningsAt, c.warnings);
        EXPECT_EQ(run.noAccessAt, c.noAccess);
    }
}

TEST(SystemTrackWatchTest, NothingPlayingNeverReports)
{
    WatchRun run;
    // Silence is normal while nothing plays, so 400 s of it must not count towards the first
    // rebuild, due at 8 s.
    for (int i = 0; i < 400; ++i)
        EXPECT_TRUE(run.block(zeros(16000), false).isEmpty());
    // The pre-audio count started again: 7 s of zeros while playing do not rebuild.
    run.zerosFor(7);
    EXPECT_TRUE(run.rebuildsAt.empty());
}

TEST(SystemTrackWatchTest, GapRules)
{
    struct Case
    {
        const char *name;
        // Seconds of zeros while others play after sound.
        int outage;
        // Zeros the rebuilt source delivered before the end (in samples).
        int64_t zerosAfterRebuild;
        // The outage ends with sound (else the others stop playing).
        bool endsWithSound;
        bool gap;
        std::optional<bool> warning;
    };
    // The rebuild comes at 30 s of zeros, the warning at 60 s. If the rebuilt source gives sound
    // after 2 s of zeros, the rebuild is credited and the silence is a gap; after 3 s it is not.
    // When the others stop at 40 s no warning stands, so it passes as plain silence; at 66 s one
    // does, so the gap is reported and the warning cleared.
    const Case cases[] = {
        {"cured by one rebuild within 3 s", 30, 32000, true, true, std::nullopt},
        {"rebuilt source silent 3 s or more", 30, 48000, true, false, std::nullopt},
        {"sound back without a rebuild", 20, 0, true, false, std::nullopt},
        {"others stop without a warning", 40, 0, false, false, std::nullopt},
        {"others stop while warned", 66, 0, false, true, false},
        {"sound back while warned, cured", 60, 16000, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WatchRun run;
        run.block(sound(16000), true);
        // The end of the sound block, one second before the time passed with the first zero block.
        // The gap must start here, not at that later time.
        const QDateTime outageStart = run.now;
        run.zerosFor(c.outage);
        if (c.zerosAfterRebuild > 0)
            run.block(zeros(size_t(c.zerosAfterRebuild)), true);
        const auto report =
            c.endsWithSound ? run.block(sound(1600), true) : run.block(zeros(1600), false);
        EXPECT_EQ(report.gap.has_value(), c.gap);
        if (c.gap) {
            EXPECT_EQ(*report.gap, outageStart);
        }
        EXPECT_EQ(report.warning, c.warning);
        EXPECT_FALSE(run.watch.run.has_value());
    }
}

TEST(SystemTrackWatchTest, OldSessionZerosDoNotCountAfterARebuild)
{
    WatchRun run;
    run.block(sound(16000), true);
    run.zerosFor(30); // the rebuild at 31 raises the session
    ASSERT_EQ(run.rebuildsAt, (std::vector<int>{31}));
    const int64_t old = run.session - 1;
    // These late blocks bypass the driver, so its clock and session stay put. Counted against the
    // new source they would make 5 s of zeros, past the 3 s limit, and the gap below would be
    // lost.
    for (int i = 0; i < 5; ++i)
        run.watch.observe(zeros(16000), old, true, true, run.now);
    EXPECT_EQ(run.watch.run->sinceRebuild, 0);
    const auto report = run.block(sound(1600), true);
    EXPECT_TRUE(report.gap.has_value());
}

TEST(SystemTrackWatchTest, KeepGapHandsTheDateOutOnce)
{
    WatchRun run;
    run.block(sound(16000), true);
    EXPECT_FALSE(run.watch.keepGap());
    run.zerosFor(3);
    const auto first = run.watch.keepGap();
    ASSERT_TRUE(first);
    EXPECT_FALSE(run.watch.keepGap());
    // That makes 63 s of zeros, past the 60 s warning, so the run's end would report a gap had it
    // not been handed out already.
    run.zerosFor(60);
    // The run's own end reports no gap either.
    EXPECT_FALSE(run.block(zeros(10), false).gap);
}

// --- voice processing, titles, dates ------------------------------------------

TEST(VoiceProcessingSetupTest, LogsOnlyChanges)
{
    using VoiceProcessingSetup::Outcome;
    struct Case
    {
        Outcome outcome;
        std::optional<Outcome> previous;
        std::optional<QString> line;
    };
    // A new reason counts as a change: unavailable (b) after unavailable (a) gets a line, the same
    // reason twice does not.
    const Case cases[] = {
        {Outcome::on(), Outcome::on(), std::nullopt},
        {Outcome::on(), std::nullopt, "Meeting mic voice processing: on"},
        {Outcome::unavailable("b"), Outcome::unavailable("a"),
         "Meeting mic voice processing: unavailable (b)"},
        {Outcome::unavailable("a"), Outcome::unavailable("a"), std::nullopt},
        {Outcome::off(), Outcome::on(), "Meeting mic voice processing: off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.value_or("nothing").toStdString());
        EXPECT_EQ(VoiceProcessingSetup::logMessage(c.outcome, c.previous), c.line);
    }
}

TEST(MeetingRecordTest, EditedTitle)
{
    struct Case
    {
        QString typed;
        QString current;
        std::optional<QString> result;
    };
    // Line breaks become spaces and the ends are trimmed before comparing, so the first entry
    // equals the current title and is no edit. Blank input cannot erase a title. U+2028 and U+2029
    // are Unicode's line and paragraph separators.
    const Case cases[] = {
        {"  Plan\nQ3 ", "Plan Q3", std::nullopt},
        {" \n\t \r\n ", "Old", std::nullopt},
        {"A\nB", "Old", "A B"},
        {QString("A") + QChar(0x2028) + "B" + QChar(0x2029) + "C", "Old", "A B C"},
        {"\tNew title  ", "Old", "New title"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(MeetingRecord::editedTitle(c.typed, c.current), c.result);
    }
}

TEST(MeetingDateTextTest, LocalePatternsAndTheYear)
{
    const QTimeZone zone("Europe/Warsaw");
    const QDateTime date(QDate(2026, 3, 5), QTime(14, 7), zone);
    const QDateTime sameYear(QDate(2026, 12, 1), QTime(9, 0), zone);
    const QDateTime nextYear(QDate(2027, 1, 2), QTime(9, 0), zone);
    struct Case
    {
        const char *locale;
        bool shortForm;
        QDateTime now;
        QString text;
    };
    // The year appears when it differs from that of now: December 2026 leaves it out, January 2027
    // adds it. U+202F is a narrow no-break space, and an ordinary space before PM would not
    // compare equal.
    const Case cases[] = {
        {"pl_PL", true, sameYear, "5 mar, 14:07"},
        {"pl_PL", false, sameYear, "5 marca 14:07"},
        {"pl_PL", false, nextYear, "5 marca 2026 14:07"},
        {"en_US", true, sameYear, QString("Mar 5, 2:07") + QChar(0x202F) + "PM"},
        {"en_US", false, sameYear, QString("March 5 at 2:07") + QChar(0x202F) + "PM"},
        {"en_US", true, nextYear, QString("Mar 5, 2026, 2:07") + QChar(0x202F) + "PM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.shortForm ? " short " : " long ") +
                     c.now.toString(Qt::ISODate).toStdString());
        const QLocale locale(QString::fromLatin1(c.locale));
        const QString text = c.shortForm ? MeetingDateText::shortText(date, c.now, locale, zone)
                                         : MeetingDateText::longText(date, c.now, locale, zone);
        EXPECT_EQ(text, c.text);
    }
}

// --- track files ------------------------------------------------------------

namespace {

// Returns -1 when the file cannot be opened, and then leaves info untouched.
sf_count_t framesOf(const QString &path, SF_INFO *info = nullptr)
{
    // Zeroed because libsndfile wants the format field to be 0 when it opens such a file for
    // reading.
    SF_INFO local{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &local);
    if (!file)
        return -1;
    sf_close(file);
    if (info)
        *info = local;
    return local.frames;
}

} // namespace

TEST(TrackFileWriterTest, WritesCafThatReadsWholeWhileOpen)
{
    TestSupport::ScratchDir dir;
    const QString path = dir.file("Meetings/ID/me.caf");
    TrackFileWriter writer(path);
    writer.append({});
    EXPECT_EQ(writer.count(), 0);
    writer.append(sound(16000));
    writer.append(std::vector<float>(8000, 2.0f)); // clipped, not wrapped
    // Read before close, as after a crash: the header is already current.
    SF_INFO info{};
    EXPECT_EQ(framesOf(path, &info), 24000);
    EXPECT_EQ(info.samplerate, 16000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.format, SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE);
    writer.close();
    // Appending after close is ignored: neither the count nor the file grows.
    writer.append(sound(100));
    EXPECT_EQ(writer.count(), 24000);
    EXPECT_EQ(framesOf(path), 24000);
}

TEST(TrackFileWriterTest, FolderThatCannotBeMadeThrows)
{
    TestSupport::ScratchDir dir;
    // A plain file stands where a directory is needed, so the folder cannot be created.
    TestSupport::writeFile(dir.file("file"), "x");
    EXPECT_THROW(TrackFileWriter(dir.file("file/sub/me.caf")), TrackFileError);
}

TEST(TrackFileWriterTest, FirstWriteFailureIsReportedOnceAndTheAudioBeforeItKept)
{
    TestSupport::ScratchDir dir;
    const QString path = dir.file("them.caf");
    // Declared before the writer so that it outlives the callback's reference to it.
    QStringList failures;
    TrackFileWriter writer(path, [&failures](const QString &error) { failures.append(error); });
    writer.append(sound(16000));
    // A file size limit stands in for a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    // Only the soft limit drops, to the file's present size, so the next write that grows it
    // fails. An unprivileged process could not raise a lowered hard limit again. With SIGXFSZ
    // ignored, the write returns an error instead of the signal ending the process.
    limit.rlim_cur = rlim_t(QFileInfo(path).size());
    setrlimit(RLIMIT_FSIZE, &limit);
    writer.append(sound(16000));
    writer.append(sound(16000));
    // The limit holds for the whole process, so it is lifted before close, which may still write.
    setrlimit(RLIMIT_FSIZE, &previous);
    writer.close();
    // Must hold before first() is called, which needs a non-empty list.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_FALSE(failures.first().isEmpty());
    EXPECT_GE(framesOf(path), 16000);
    // Three blocks of 16000 were handed over, so a count of 48000 would include audio that never
    // reached the file.
    EXPECT_LT(writer.count(), 48000);
}
