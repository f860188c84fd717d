/*
 * Tests the recorder from start to recovery, and with it audio retention, the live transcript, the
 * track feed and the system-audio check. The recorder tests run against a real store in a scratch
 * folder, with fake sources and a fake transcriber whose state the test holds. A typical test sets
 * the fixture's fields, starts a recording, emits samples or segments, stops, and then compares
 * the recorder's properties with the stored rows and files. Post-processing goes on after a stop,
 * so tests wait for the queue to be idle before they look at a final status.
 */
#include "MeetingFakes.h"

#include "Data/Database.h"
#include "Data/Sql.h"
#include "Data/Store.h"
#include "Meetings/Audio/SystemAudioCheck.h"
#include "Meetings/Audio/TrackFileWriter.h"
#include "Meetings/MeetingRecorder.h"
#include "Meetings/MeetingResumeStep.h"
#include "Meetings/MeetingRetention.h"
#include "Meetings/MeetingTrackFeed.h"
#include "Support/Clock/Uptime.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <csignal>
#include <sys/resource.h>

using namespace std::chrono_literals;
using Kind = MeetingRecorder::Phase::Kind;

namespace {

// The constant 0.25 matters only in not being zero: runs of zeros are what the silence tests treat
// as a dead system track.
std::vector<float> sound(size_t n)
{
    return std::vector<float>(n, 0.25f);
}

// Returns the frame count libsndfile reads from the file, or -1 when it cannot be opened, so a
// missing or broken track fails a comparison instead of passing as empty.
sf_count_t framesOf(const QString &path)
{
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    sf_close(file);
    return info.frames;
}

} // namespace

class RecorderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        storePath = dir.file("Velmora.store");
        database = std::make_shared<Database>(Store::openContainer(storePath));
        journal = std::make_shared<QStringList>();
        LogCapture::clear();
    }

    // The lambdas capture the fixture and read its fields when called, so a test can change mic,
    // speakers or modelReady later. The step lists, the database and the choice of having a
    // transcriber are fixed at the moment this runs.
    MeetingEnvironment environment()
    {
        MeetingEnvironment env;
        env.makeMic = [this] { return std::make_unique<FakeSource>(mic); };
        env.makeSystem = [this] { return std::make_unique<FakeSource>(system); };
        // Without a transcriber the factory stays unset, which is how the recorder learns that it
        // has to record the tracks alone.
        if (withTranscriber) {
            env.makeTranscriber = [this](QUuid, std::optional<QString> language,
                                         MeetingTranscribing::Save save) {
                languages.append(language.value_or("auto"));
                transcriber = std::make_shared<FakeTranscriber>(std::move(save));
                return transcriber;
            };
        }
        env.database = database;
        env.trackURL = [this](QUuid id, MeetingTrack track) { return trackPath(id, track); };
        env.expectingSystemAudio = [this] { return othersPlaying.load(); };
        env.language = [] { return std::optional<QString>("pl"); };
        env.setMuteSuppressed = [this](bool on) { muteSuppressed.append(on); };
        env.postProcessors = postProcessors;
        env.resumeProcessors = resumeProcessors;
        env.outputUsesBuiltInSpeakers = [this] { return speakers.load(); };
        env.speechModelReady = [this] { return modelReady; };
        env.currentEvent = [this] {
            ++currentEventAsked;
            return currentEvent;
        };
        return env;
    }
    // Built on first use, so a test must set step lists and withTranscriber before its first call.
    // Resetting m_recorder makes the next call build a fresh one from the current fields.
    MeetingRecorder &recorder()
    {
        if (!m_recorder)
            m_recorder = std::make_unique<MeetingRecorder>(environment());
        return *m_recorder;
    }
    QString trackPath(const QUuid &id, MeetingTrack track) const
    {
        return dir.file("Meetings/" + id.toString(QUuid::WithoutBraces) +
                        (track == MeetingTrack::me ? "/me.caf" : "/them.caf"));
    }
    std::optional<MeetingRecord> stored(const QUuid &id)
    {
        return TestAwait::run(database->meeting(id));
    }
    QList<MeetingRecord> allMeetings()
    {
        return TestAwait::run(database->meetings(QString(), 100));
    }
    void startRecording(std::optional<QString> title = QString("T"))
    {
        TestAwait::run(recorder().start(title));
    }
    void waitIdle() { TestAwait::run(recorder().postProcessingIdle()); }
    // Opens a second connection to the same store file, which lets a test plant a trigger that
    // makes the recorder's own writes fail.
    void addTrigger(const char *sql)
    {
        Sql::Connection raw(storePath, Sql::Connection::Mode::readWrite);
        raw.execute(sql);
    }

    TestSupport::ScratchDir dir;
    QString storePath;
    std::shared_ptr<Database> database;
    std::shared_ptr<QStringList> journal;
    std::shared_ptr<FakeSourceState> mic = std::make_shared<FakeSourceState>();
    std::shared_ptr<FakeSourceState> system = std::make_shared<FakeSourceState>();
    std::shared_ptr<FakeTranscriber> transcriber;
    QStringList languages;
    QList<bool> muteSuppressed;
    // Atomic, so the recorder's query lambdas can read these flags from another thread while the
    // test changes them.
    std::atomic<bool> othersPlaying{false};
    std::atomic<bool> speakers{false};
    bool modelReady = true;
    bool withTranscriber = true;
    int currentEventAsked = 0;
    std::optional<CalendarEvent> currentEvent;
    std::vector<std::shared_ptr<MeetingPostProcessing>> postProcessors;
    std::vector<std::shared_ptr<MeetingPostProcessing>> resumeProcessors;
    // Declared last and therefore destroyed first: its environment lambdas point into the fixture,
    // so the fields above must outlive it.
    std::unique_ptr<MeetingRecorder> m_recorder;
};

// --- guards and starts --------------------------------------------------------

TEST_F(RecorderTest, GuardsLetOneStartAndOneStopThrough)
{
    // A second start while the first is suspended returns at once.
    auto first = recorder().start(QString("A"));
    // True without any waiting, because the coroutine has already run up to its first suspension
    // when the call returns.
    EXPECT_TRUE(recorder().isStarting());
    TestAwait::run(recorder().start(QString("B")));
    TestAwait::run(std::move(first));
    ASSERT_EQ(recorder().phase().kind, Kind::recording);
    EXPECT_FALSE(recorder().isStarting());
    // Recording: a start changes nothing.
    TestAwait::run(recorder().start(QString("C")));
    EXPECT_EQ(allMeetings().size(), 1);
    // The title shows which start won: B came during the starting phase and C during the
    // recording, and neither left a row or renamed the meeting.
    EXPECT_EQ(allMeetings().first().title, "A");

    auto stopping = recorder().stop();
    // The phase changes before stop() first suspends. That is what turns away the second stop,
    // which would otherwise finish the transcriber twice.
    EXPECT_EQ(recorder().phase().kind, Kind::finishing);
    TestAwait::run(recorder().stop()); // finishing: nothing
    TestAwait::run(std::move(stopping));
    EXPECT_EQ(recorder().phase().kind, Kind::idle);
    TestAwait::run(recorder().stop()); // idle: nothing
    EXPECT_EQ(mic->stops, 1);
    EXPECT_EQ(transcriber->finishes, 1);
}

// The refusal has to come before anything is created: no row, no started microphone. Once the
// model is there, the same recorder starts normally and drops the flag.
TEST_F(RecorderTest, MissingSpeechModelRefusesTheStart)
{
    LogCapture log;
    modelReady = false;
    TestAwait::run(recorder().start());
    EXPECT_TRUE(recorder().needsSpeechModel());
    EXPECT_EQ(recorder().lastError(), "Brakuje modelu mowy. Pobierz go w zakładce Modele.");
    EXPECT_FALSE(recorder().isStarting());
    EXPECT_EQ(recorder().phase().kind, Kind::idle);
    EXPECT_TRUE(allMeetings().isEmpty());
    EXPECT_EQ(mic->starts, 0);
    EXPECT_EQ(LogCapture::count("Meeting not started: the speech model is not downloaded"), 1);

    modelReady = true;
    startRecording();
    EXPECT_FALSE(recorder().needsSpeechModel());
}

TEST_F(RecorderTest, TitleApplicationAndEvent)
{
    CalendarEvent planning;
    planning.id = "event-1";
    planning.title = "Planowanie";
    planning.callApp = "Zoom";
    planning.participants = {"Ala", "Olek", "Iza"};
    CalendarEvent untitled;
    untitled.id = "event-2";
    struct Case
    {
        const char *name;
        std::optional<QString> title;
        std::optional<QString> appName;
        // The event is what the caller passes to start(), while current is what the calendar would
        // answer if asked.
        std::optional<CalendarEvent> event;
        std::optional<CalendarEvent> current;
        QString titleStart;
        std::optional<QString> storedApp;
        std::optional<QString> eventID;
        qsizetype participants;
        bool asksCalendar;
    };
    const Case cases[] = {
        {"nothing given, the calendar has a match",
         {},
         {},
         {},
         planning,
         "Planowanie",
         "Zoom",
         "event-1",
         3,
         true},
        {"a title given", QString("Mój"), {}, {}, planning, "Mój", {}, {}, 0, false},
        {"an untitled event without an app",
         {},
         {},
         untitled,
         {},
         "Spotkanie, ",
         {},
         "event-2",
         0,
         false},
        {"an empty app name", {}, QString(""), {}, {}, "Spotkanie, ", QString(""), {}, 0, true},
        {"an app name", {}, QString("Teams"), {}, {}, "Spotkanie w Teams, ", "Teams", {}, 0, true},
    };
    // A title or an event given by the caller keeps the calendar from being asked. With neither,
    // the calendar is asked and a match supplies title, app, event id and participants. An empty
    // app name is stored as it is, yet the title takes the form without an app.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that no linked event or error is carried over from the
        // case before.
        m_recorder.reset();
        currentEventAsked = 0;
        currentEvent = c.current;
        TestAwait::run(recorder().start(c.title, c.appName, c.event));
        ASSERT_EQ(recorder().phase().kind, Kind::recording);
        const auto meeting = stored(recorder().phase().meetingID);
        ASSERT_TRUE(meeting);
        // Only the beginning is compared, since the generated titles go on after the comma with a
        // part the table does not fix.
        EXPECT_TRUE(meeting->title.startsWith(c.titleStart)) << meeting->title.toStdString();
        EXPECT_EQ(meeting->appName, c.storedApp);
        EXPECT_EQ(meeting->calendarEventID, c.eventID);
        EXPECT_EQ(meeting->participants.size(), c.participants);
        EXPECT_EQ(meeting->status, MeetingStatus::recording);
        EXPECT_EQ(currentEventAsked > 0, c.asksCalendar);
        // An event is linked when it was passed in, or when the calendar had one and no title was
        // given. The case "Mój" has a calendar match but a title as well, so nothing is linked.
        EXPECT_EQ(recorder().linkedEvent().has_value(), c.event || (c.current && !c.title));
        TestAwait::run(recorder().stop());
        waitIdle();
    }
}

TEST_F(RecorderTest, OneWorkingSourceIsEnoughAndNoneUndoesTheStart)
{
    struct Case
    {
        const char *name;
        bool micFails;
        bool systemFails;
    };
    const Case cases[] = {
        {"microphone fails", true, false},
        {"system audio fails", false, true},
        {"both fail", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture::clear();
        LogCapture log;
        m_recorder.reset();
        // Fresh states for each case, because the start counts and the planned failures live in
        // them and would leak into the next case.
        mic = std::make_shared<FakeSourceState>();
        system = std::make_shared<FakeSourceState>();
        if (c.micFails)
            mic->failStart = MeetingAudioError::engine("brak urządzenia");
        if (c.systemFails)
            system->failStart = MeetingAudioError::tap(-1);
        // Earlier cases may have left folders behind, so the undone start is checked against this
        // listing and not against an empty directory.
        const QStringList foldersBefore =
            QDir(dir.file("Meetings")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        startRecording();
        const bool recording = recorder().phase().kind == Kind::recording;
        EXPECT_EQ(recording, !(c.micFails && c.systemFails));
        // The two failures are reported in different places: a microphone failure sets lastError,
        // a system-audio failure sets only systemAudioIssue. With the system source alone failing,
        // lastError must therefore stay empty.
        if (c.micFails)
            EXPECT_EQ(recorder().lastError(), "Nie udało się uruchomić mikrofonu: brak urządzenia");
        else
            EXPECT_FALSE(recorder().lastError());
        if (c.systemFails) {
            ASSERT_TRUE(recorder().systemAudioIssue());
            EXPECT_EQ(recorder().systemAudioIssue()->kind,
                      MeetingRecorder::SystemAudioIssue::Kind::unavailable);
            EXPECT_EQ(recorder().systemAudioIssue()->text,
                      MeetingAudioError::tap(-1).description());
        }
        // The fake source reports 0.5 at all times, so a 0 here means that the recorder no longer
        // asks the source that failed.
        EXPECT_EQ(recorder().level(MeetingTrack::me), c.micFails ? 0.0f : 0.5f);
        EXPECT_EQ(recorder().level(MeetingTrack::them), c.systemFails ? 0.0f : 0.5f);
        if (recording) {
            const QUuid meetingID = recorder().phase().meetingID;
            // Both files exist, whichever source failed.
            EXPECT_TRUE(QFile::exists(trackPath(meetingID, MeetingTrack::me)));
            EXPECT_TRUE(QFile::exists(trackPath(meetingID, MeetingTrack::them)));
            TestAwait::run(recorder().stop());
            waitIdle();
            // The microphone error shown during the recording is cleared by the time the meeting
            // has been stopped and processed.
            EXPECT_FALSE(recorder().lastError());
        } else {
            EXPECT_FALSE(recorder().isStarting());
            EXPECT_TRUE(allMeetings().isEmpty());
            EXPECT_EQ(QDir(dir.file("Meetings")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                      foldersBefore);
            EXPECT_EQ(LogCapture::count("Meeting recording could not start: no audio source"), 1);
            // An undone start still has to give back what it took: the transcriber is finished
            // once, and mute suppression goes on and then off again.
            EXPECT_EQ(transcriber->finishes, 1);
            EXPECT_EQ(muteSuppressed, (QList<bool>{true, false}));
        }
        // Both are cleaned for the next case, whose checks expect exactly one on/off pair and an
        // empty list of meetings.
        muteSuppressed.clear();
        for (const MeetingRecord &m : allMeetings())
            TestAwait::run(database->deleteMeeting(m.id));
    }
}

// --- stop, updates, mends -------------------------------------------------------

TEST_F(RecorderTest, StopSavesTheMeetingAndQueuesIt)
{
    // Must be set before the first recorder() call, which copies the list into the environment.
    postProcessors = {std::make_shared<RecordingStep>("step", journal, database)};
    startRecording();
    const QUuid id = recorder().phase().meetingID;
    EXPECT_EQ(languages, QStringList{"pl"});
    EXPECT_TRUE(recorder().showsConsentReminder());
    mic->emit(sound(16000));
    system->emit(sound(8000));

    MeetingSegmentRecord spoken;
    spoken.meetingID = id;
    spoken.track = MeetingTrack::me;
    spoken.text = "dzień dobry";
    spoken.start = 0.2;
    spoken.end = 1.0;
    // Copied from the spoken segment but given its own id, so the store holds two rows. Its span
    // of 0.5 to 1.0 lies within the 0.2 to 1.0 of the original.
    MeetingSegmentRecord echo = spoken;
    echo.id = QUuid::createUuid();
    echo.text = "echo";
    echo.start = 0.5;
    TestAwait::run(transcriber->produce(spoken));
    TestAwait::run(transcriber->produce(echo));
    // The last of these three partials is empty and removes the entry for the "me" track, so only
    // the "them" text is left to be seen below.
    transcriber->push(MeetingLiveUpdate{MeetingLiveUpdate::Partial{MeetingTrack::them, "coś"}});
    transcriber->push(MeetingLiveUpdate{MeetingLiveUpdate::Partial{MeetingTrack::me, "ja"}});
    transcriber->push(MeetingLiveUpdate{MeetingLiveUpdate::Partial{MeetingTrack::me, ""}});
    // Updates reach the recorder through the stream and not within the call that pushes them,
    // hence the wait.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return recorder().liveSegments().size() == 2; }));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return recorder().partials() == QMap<MeetingTrack, QString>{{MeetingTrack::them, "coś"}};
    }));

    MeetingSegmentRecord markedEcho = echo;
    markedEcho.isEcho = true;
    // The final result brings back the second segment marked as echo. After the stop it vanishes
    // from the live list, while the store keeps both rows.
    transcriber->result = {{spoken, markedEcho}, {markedEcho}};
    TestAwait::run(recorder().stop());
    EXPECT_EQ(recorder().liveSegments(), (QList<MeetingSegmentRecord>{spoken}));
    EXPECT_TRUE(recorder().partials().isEmpty());
    EXPECT_EQ(recorder().lastFinishedMeetingID(), id);
    EXPECT_FALSE(recorder().showsConsentReminder());
    EXPECT_EQ(muteSuppressed, (QList<bool>{true, false}));
    EXPECT_EQ(transcriber->fed(MeetingTrack::me), 16000);

    const auto segments = TestAwait::run(database->segments(id));
    ASSERT_EQ(segments.size(), 2);
    waitIdle();
    const auto meeting = stored(id);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->status, MeetingStatus::completed);
    EXPECT_GE(meeting->duration, 0.0);
    EXPECT_EQ(recorder().processedCount(), 1);
    ASSERT_EQ(journal->size(), 2);
    // The step read "processing" from the store, so the meeting becomes completed only after its
    // chain has run, not already at the stop.
    EXPECT_TRUE(journal->first().endsWith("processing"));
    EXPECT_EQ(framesOf(trackPath(id, MeetingTrack::me)), 16000);
}

// With no transcriber there is nothing to finish at the stop, yet the meeting must still reach
// completed and the file must hold at least the 16,000 samples emitted.
TEST_F(RecorderTest, WithoutATranscriberTheTracksAreStillRecorded)
{
    withTranscriber = false;
    startRecording();
    const QUuid id = recorder().phase().meetingID;
    mic->emit(sound(16000));
    TestAwait::run(recorder().stop());
    waitIdle();
    EXPECT_EQ(stored(id)->status, MeetingStatus::completed);
    EXPECT_GE(framesOf(trackPath(id, MeetingTrack::me)), 16000);
}

TEST_F(RecorderTest, ASegmentTheStoreRefusedIsSavedAgainAtStop)
{
    LogCapture log;
    startRecording();
    const QUuid id = recorder().phase().meetingID;
    // The trigger refuses only rows with the text "lost", so other segments could still be
    // written.
    addTrigger("CREATE TRIGGER refuse BEFORE INSERT ON meeting_segments "
               "WHEN NEW.text = 'lost' BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    MeetingSegmentRecord lost;
    lost.meetingID = id;
    lost.text = "lost";
    lost.start = 1;
    lost.end = 2;
    TestAwait::run(transcriber->produce(lost));
    // During the recording the refusal is only logged; the recording goes on and the store stays
    // empty.
    EXPECT_EQ(LogCapture::count("Meeting segment could not be saved"), 1);
    EXPECT_TRUE(TestAwait::run(database->segments(id)).isEmpty());
    // Dropped before the stop, since the stop is the second chance to save and would meet the same
    // refusal.
    addTrigger("DROP TRIGGER refuse");

    transcriber->result = {{lost}, {}};
    TestAwait::run(recorder().stop());
    const auto segments = TestAwait::run(database->segments(id));
    ASSERT_EQ(segments.size(), 1);
    // The same id shows that the segment was stored as itself and not as a new one made at the
    // stop.
    EXPECT_EQ(segments.first().id, lost.id);
}

TEST_F(RecorderTest, AFailedTrackWriteShowsAsTheLastError)
{
    startRecording();
    const QUuid id = recorder().phase().meetingID;
    mic->emit(sound(16000));
    const qint64 written = QFileInfo(trackPath(id, MeetingTrack::me)).size();
    // Writing past the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error that the recorder can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limit = previous;
    // Leaves room for 1,000 more bytes, while the next block has 16,000 samples and cannot fit
    // even at one byte each.
    limit.rlim_cur = rlim_t(written + 1000);
    setrlimit(RLIMIT_FSIZE, &limit);
    mic->emit(sound(16000));
    // The limit holds for the whole process, so it is lifted right after the one write that has to
    // fail; the store and later track writes need it gone.
    setrlimit(RLIMIT_FSIZE, &previous);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return recorder().lastError().has_value(); }));
    EXPECT_TRUE(recorder().lastError()->startsWith("Nie udało się zapisać nagrania ścieżki Ja"));
    TestAwait::run(recorder().stop());
    // The second of audio written before the failure must still be readable after the stop.
    EXPECT_GE(framesOf(trackPath(id, MeetingTrack::me)), 16000);
}

// The abort is an ordinary call and not a task: when it returns, both sources are stopped and the
// phase is idle. The transcriber is not finished and the stored status stays recording, the state
// in which a later launch recovery finds a meeting that was cut off.
TEST_F(RecorderTest, QuitCutsTheRecordingShort)
{
    LogCapture log;
    recorder().abortForTermination(); // idle: nothing
    EXPECT_EQ(LogCapture::count("cut short by quit"), 0);
    startRecording();
    const QUuid id = recorder().phase().meetingID;
    recorder().abortForTermination();
    EXPECT_EQ(recorder().phase().kind, Kind::idle);
    EXPECT_FALSE(mic->isRunning());
    EXPECT_FALSE(system->isRunning());
    EXPECT_EQ(stored(id)->status, MeetingStatus::recording);
    EXPECT_EQ(transcriber->finishes, 0);
    EXPECT_EQ(LogCapture::count("Meeting recording cut short by quit"), 1);
    EXPECT_EQ(muteSuppressed, (QList<bool>{true, false}));
}

// --- system track ---------------------------------------------------------------

TEST_F(RecorderTest, ASilentSystemTrackIsRebuiltWarnedAndItsGapKeptAtStop)
{
    LogCapture log;
    startRecording();
    // Makes expectingSystemAudio answer yes: other programs are playing, so a track of pure zeros
    // is suspicious and not just quiet.
    othersPlaying = true;
    system->emit(sound(16000));
    // These 61 blocks hold a second of zeros each but are sent at once. The test does not sit out
    // a minute, so the silence has to be measured by the audio delivered.
    for (int second = 0; second < 61; ++second)
        system->emit(std::vector<float>(16000, 0.0f));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return recorder().systemAudioIssue() && recorder().systemAudioIssue()->kind ==
                                                    MeetingRecorder::SystemAudioIssue::Kind::silent;
    }));
    // Three starts are the original one plus two rebuilds, matching the two log lines below.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return system->starts == 3; }));
    EXPECT_EQ(LogCapture::count("rebuilding the tap"), 2);
    const QUuid id = recorder().phase().meetingID;
    TestAwait::run(recorder().stop());
    // Two rebuilds still leave a single interruption, because they belong to one continuous gap,
    // which is written to the meeting at the stop.
    EXPECT_EQ(stored(id)->interruptions.size(), 1);
}

TEST_F(RecorderTest, AFailedRebuildShowsUnavailableAndKeepsTheGapOnce)
{
    startRecording();
    othersPlaying = true;
    // Affects the second start onwards, so the recording begins normally and only the rebuild
    // throws.
    system->failRestart = MeetingAudioError::tap(7);
    system->emit(sound(16000));
    // With 31 seconds of zeros, half of what the test above sends, the first rebuild is already
    // due.
    for (int second = 0; second < 31; ++second)
        system->emit(std::vector<float>(16000, 0.0f));
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        return recorder().systemAudioIssue() &&
               recorder().systemAudioIssue()->kind ==
                   MeetingRecorder::SystemAudioIssue::Kind::unavailable;
    }));
    EXPECT_EQ(recorder().systemAudioIssue()->text, MeetingAudioError::tap(7).description());
    // Checked while the meeting is still being recorded: the gap is noted as soon as the rebuild
    // fails, and only once.
    EXPECT_EQ(recorder().interruptions().size(), 1);
}

TEST_F(RecorderTest, TheOutputRouteIsWatchedWhileRecording)
{
    speakers = true;
    startRecording();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return recorder().usesBuiltInSpeakers(); }));
    speakers = false;
    // The explicit limit gives the recorder time to look at the output route again; the change is
    // not pushed to it.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !recorder().usesBuiltInSpeakers(); }, 10000));
    speakers = true;
    ASSERT_TRUE(TestSupport::waitUntil([&] { return recorder().usesBuiltInSpeakers(); }, 10000));
    TestAwait::run(recorder().stop());
    // The speakers flag is still true here, so the false comes from the stop itself and not from a
    // change of route.
    EXPECT_FALSE(recorder().usesBuiltInSpeakers());
}

// --- post-processing and recovery ---------------------------------------------

TEST_F(RecorderTest, ChainsRunOneAtATime)
{
    // Two steps for each meeting, each with a pause between its two lines, so overlapping chains
    // or steps would show up as mixed lines.
    postProcessors = {std::make_shared<RecordingStep>("cloud", journal, database),
                      std::make_shared<RecordingStep>("retention", journal, database)};
    startRecording(QString("first"));
    const QString first = recorder().phase().meetingID.toString(QUuid::WithoutBraces).left(4);
    TestAwait::run(recorder().stop());
    // The second recording starts without waiting for the first chain. Its own chain has to queue
    // behind that one, and recording must be possible while the queue is at work.
    startRecording(QString("second"));
    const QString second = recorder().phase().meetingID.toString(QUuid::WithoutBraces).left(4);
    TestAwait::run(recorder().stop());
    waitIdle();
    const QStringList expected = {
        "cloud begins " + first + " processing",      "cloud ends " + first,
        "retention begins " + first + " processing",  "retention ends " + first,
        "cloud begins " + second + " processing",     "cloud ends " + second,
        "retention begins " + second + " processing", "retention ends " + second,
    };
    EXPECT_EQ(*journal, expected);
    EXPECT_EQ(recorder().processedCount(), 2);
}

TEST_F(RecorderTest, RecoveryMarksInterruptedAndResumesWhatWasProcessing)
{
    LogCapture log;
    auto correction = std::make_shared<RecordingStep>("correction", journal, database);
    auto notes = std::make_shared<RecordingStep>("notes", journal, database);
    // Each wrapper gets a test for whether its work is already present in the record: a stored AI
    // model for the correction, a summary for the notes. When the test says yes, the wrapped step
    // is skipped.
    resumeProcessors = {
        std::make_shared<MeetingResumeStep>(
            database, [](const MeetingRecord &m) { return m.transcriptAIModel.has_value(); },
            correction),
        std::make_shared<MeetingResumeStep>(
            database, [](const MeetingRecord &m) { return m.summary.has_value(); }, notes)};

    MeetingRecord left;
    left.title = "left recording";
    // Created 300 seconds ago, far from the 4 seconds of audio below, so the two possible sources
    // of a duration cannot be confused.
    left.createdAt = QDateTime::currentDateTimeUtc().addSecs(-300);
    TestAwait::run(database->createMeeting(left));
    {
        // The writer sits in its own block so that the file is closed before the recovery reads
        // it. 16,000 × 4 samples make the 4.0 seconds expected later.
        TrackFileWriter them(trackPath(left.id, MeetingTrack::them));
        them.append(sound(16000 * 4));
    }
    MeetingRecord corrected;
    corrected.title = "corrected";
    corrected.status = MeetingStatus::processing;
    corrected.transcriptAIModel = "model";
    corrected.createdAt = left.createdAt.addSecs(1);
    TestAwait::run(database->createMeeting(corrected));
    // A copy under a new id with the AI model removed, so this meeting needs both steps, whereas
    // the corrected one needs only the notes.
    MeetingRecord untouched = corrected;
    untouched.id = QUuid::createUuid();
    untouched.title = "untouched";
    untouched.transcriptAIModel.reset();
    // The creation times are one second apart, which gives the resumed meetings a definite order:
    // corrected first, then untouched.
    untouched.createdAt = left.createdAt.addSecs(2);
    TestAwait::run(database->createMeeting(untouched));

    recorder().recoverInterruptedMeetings();
    recorder().recoverInterruptedMeetings(); // once per process
    // A start waits for the recovery.
    startRecording();
    // This third chain adds nothing to the journal, as postProcessors is empty and the journal
    // steps belong to the resume list only.
    TestAwait::run(recorder().stop());
    waitIdle();

    const auto interrupted = stored(left.id);
    EXPECT_EQ(interrupted->status, MeetingStatus::interrupted);
    EXPECT_NEAR(interrupted->duration, 4.0, 0.01);
    // A count of one covers two things: the second recovery call did nothing, and the recording
    // started afterwards was not taken for an interrupted one.
    EXPECT_EQ(LogCapture::count("Marked 1 interrupted meeting(s)"), 1);
    EXPECT_EQ(LogCapture::count("Resuming the post-processing of 2 meeting(s)"), 1);
    const QString c = corrected.id.toString(QUuid::WithoutBraces).left(4);
    const QString u = untouched.id.toString(QUuid::WithoutBraces).left(4);
    // The resumed meeting is still processing when its steps run.
    const QStringList expected = {"notes begins " + c + " processing",      "notes ends " + c,
                                  "correction begins " + u + " processing", "correction ends " + u,
                                  "notes begins " + u + " processing",      "notes ends " + u};
    EXPECT_EQ(*journal, expected);
    EXPECT_EQ(stored(corrected.id)->status, MeetingStatus::completed);
    EXPECT_EQ(stored(untouched.id)->status, MeetingStatus::completed);
}

// An empty store must produce neither log line; a message reporting zero meetings would fail here.
TEST_F(RecorderTest, ARecoveryWithNothingToDoLogsNothing)
{
    LogCapture log;
    recorder().recoverInterruptedMeetings();
    TestAwait::run(recorder().recovery());
    EXPECT_EQ(LogCapture::count("interrupted meeting"), 0);
    EXPECT_EQ(LogCapture::count("Resuming"), 0);
}

// --- retention --------------------------------------------------------------------

class RetentionTest : public RecorderTest
{
protected:
    // The extra 60 seconds put a meeting clearly past its day mark: with 8 it is 8 days and a
    // minute old. A short real track is written too, so that there is a folder to remove.
    QUuid meetingAged(int days, MeetingStatus status)
    {
        MeetingRecord m;
        m.title = "m";
        m.status = status;
        m.createdAt = now.addDays(-days).addSecs(-60);
        TestAwait::run(database->createMeeting(m));
        TrackFileWriter writer(trackPath(m.id, MeetingTrack::me));
        writer.append(sound(160));
        return m.id;
    }
    QString folderOf(const QUuid &id) const
    {
        return QFileInfo(trackPath(id, MeetingTrack::me)).path();
    }
    // The policy, the folder lookup and the clock are all passed in. The clock returns the
    // fixture's fixed time, so ages do not drift while a test runs.
    MeetingRetention retention(MeetingAudioRetention policy)
    {
        return MeetingRetention(
            database, [policy] { return policy; }, [this](QUuid id) { return folderOf(id); },
            [this] { return now; });
    }
    // Asks for the flag in the store and the folder on disk together, so false alone does not tell
    // which of them is gone. The meeting must exist, as the record is read without a check.
    bool keepsAudio(const QUuid &id) { return stored(id)->hasAudio && QDir(folderOf(id)).exists(); }

    QDateTime now = QDateTime::currentDateTimeUtc();
};

TEST_F(RetentionTest, Policies)
{
    struct Case
    {
        MeetingAudioRetention policy;
        // Kept: today, 8 days, 31 days old (all completed).
        bool keeps[3];
    };
    // For the 8-day meeting, 8 is over 7 but under 30, so days7 removes its audio and days30 keeps
    // it. With none, even the audio of a meeting one minute old goes.
    const Case cases[] = {
        {MeetingAudioRetention::none, {false, false, false}},
        {MeetingAudioRetention::days7, {true, false, false}},
        {MeetingAudioRetention::days30, {true, true, false}},
        {MeetingAudioRetention::forever, {true, true, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.policy).toStdString());
        // The oldest one is interrupted and not completed, which shows that both statuses fall
        // under the same age rule.
        const QUuid ids[] = {meetingAged(0, MeetingStatus::completed),
                             meetingAged(8, MeetingStatus::completed),
                             meetingAged(31, MeetingStatus::interrupted)};
        auto step = retention(c.policy);
        TestAwait::run(step.sweep());
        // Only the ids made in this round are checked; meetings from earlier rounds remain in the
        // store and are swept along with them.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(keepsAudio(ids[i]), c.keeps[i]) << i;
    }
}

TEST_F(RetentionTest, OnlyFinishedMeetingsAreSweptAndTheChainEndRemovesItsOwn)
{
    const QUuid recording = meetingAged(40, MeetingStatus::recording);
    const QUuid processing = meetingAged(40, MeetingStatus::processing);
    const QUuid failed = meetingAged(40, MeetingStatus::failed);
    const QUuid current = meetingAged(0, MeetingStatus::processing);
    auto step = retention(MeetingAudioRetention::days7);
    // Running as a chain step also sweeps the other meetings. The failed one, 40 days old, loses
    // its audio, while those still recording or processing keep theirs at the same age. The
    // current one is too young for the 7-day limit.
    TestAwait::run(step.process(current));
    EXPECT_TRUE(keepsAudio(recording));
    EXPECT_TRUE(keepsAudio(processing));
    EXPECT_FALSE(keepsAudio(failed));
    EXPECT_TRUE(keepsAudio(current));

    // Under this policy the step removes the audio of the very meeting it was called for, although
    // that is still processing. The other processing meeting is left alone, as its own chain has
    // yet to end.
    auto none = retention(MeetingAudioRetention::none);
    TestAwait::run(none.process(current));
    EXPECT_FALSE(keepsAudio(current));
    EXPECT_TRUE(keepsAudio(processing));
}

TEST_F(RetentionTest, AFolderDeletedByHandCountsAsRemoved)
{
    LogCapture log;
    const QUuid gone = meetingAged(10, MeetingStatus::completed);
    // Only the folder goes; the stored record still claims to have audio, which makes the meeting
    // a candidate for the sweep.
    QDir(folderOf(gone)).removeRecursively();
    auto step = retention(MeetingAudioRetention::days7);
    TestAwait::run(step.sweep());
    EXPECT_FALSE(stored(gone)->hasAudio);
    EXPECT_EQ(LogCapture::count("removed the audio of 1 meeting(s)"), 1);

    LogCapture::clear();
    // The first sweep cleared the flag, so this meeting is no candidate any more and is not
    // counted a second time.
    TestAwait::run(step.sweep()); // no candidates: nothing logged
    EXPECT_TRUE(LogCapture::lines().filter("retention").isEmpty());
}

// --- live transcript and feed ---------------------------------------------------

TEST(LiveTranscriptTest, InsertsInOrderAndHidesEcho)
{
    // Builds a segment with just the fields that ordering and echo handling look at.
    const auto segment = [](MeetingTrack track, double start, double end, QString text) {
        MeetingSegmentRecord s;
        s.track = track;
        s.start = start;
        s.end = end;
        s.text = std::move(text);
        return s;
    };
    // Echo: a microphone segment whose text is "echo".
    const MeetingRecorder::EchoTest isEcho = [](const MeetingSegmentRecord &s,
                                                const QList<MeetingSegmentRecord> &) {
        return s.text == "echo";
    };
    const auto them = segment(MeetingTrack::them, 10, 12, "a");
    auto list = MeetingRecorder::liveTranscript(them, {}, isEcho);
    EXPECT_EQ(list.size(), 1);
    // A microphone segment judged to be echo is not inserted, and the list comes back unchanged.
    EXPECT_EQ(
        MeetingRecorder::liveTranscript(segment(MeetingTrack::me, 3, 4, "echo"), list, isEcho),
        list);
    // Starts at 10 like the segment already there. On a tie the newcomer goes behind it, so the
    // order of arrival is kept.
    const auto same = segment(MeetingTrack::me, 10, 11, "same start");
    list = MeetingRecorder::liveTranscript(same, list, isEcho);
    EXPECT_EQ(list.last().text, "same start");
    // A "them" segment removes echo that ends 1.5 s before it, not 1.6 s.
    QList<MeetingSegmentRecord> withEcho = {segment(MeetingTrack::me, 0, 18.5, "echo"),
                                            segment(MeetingTrack::me, 0, 18.4, "echo")};
    withEcho =
        MeetingRecorder::liveTranscript(segment(MeetingTrack::them, 20, 21, "b"), withEcho, isEcho);
    // The margin includes its limit: 20 − 18.5 is 1.5 and that echo goes, 20 − 18.4 is 1.6 and
    // that one stays. With the new segment this makes two.
    ASSERT_EQ(withEcho.size(), 2);
    EXPECT_EQ(withEcho.first().end, 18.4);
}

TEST(MeetingTrackFeedTest, KeepsTheTrackOnTheMeetingClock)
{
    TestSupport::ScratchDir dir;
    const QString path = dir.file("me.caf");
    auto writer = std::make_shared<TrackFileWriter>(path);
    // An empty save operation will do here, because the feed only passes samples on and the test
    // never calls produce().
    auto transcriber = std::make_shared<FakeTranscriber>(nullptr);
    // The meeting begins at 1000 on a clock in seconds, against which the arrival times below are
    // measured.
    MeetingTrackFeed feed(MeetingTrack::me, writer, transcriber, 1000);
    feed.deliver({}, 0, 1003); // nothing, not even the session
    // First audio 3 s late: 48,000 zeros first.
    feed.deliver(sound(1600), 0, 1003.1);
    EXPECT_EQ(feed.delivered(), 48000 + 1600);
    // Within the session a jump ahead fills nothing.
    feed.deliver(sound(1600), 0, 1010);
    EXPECT_EQ(feed.delivered(), 48000 + 3200);
    // A new session after 20 minutes: 600 s at most.
    feed.deliver(sound(1600), 1, 1010 + 1200.1);
    EXPECT_EQ(feed.delivered(), 48000 + 4800 + 9600000);
    // The transcriber is given the filled-in zeros as well, which keeps its position equal to that
    // of the file.
    EXPECT_EQ(transcriber->fed(MeetingTrack::me), feed.delivered());
    feed.close();
    // Samples arriving after the close are ignored, in the count as well as in the file.
    feed.deliver(sound(1600), 1, 2300);
    EXPECT_EQ(feed.delivered(), 48000 + 4800 + 9600000);
    EXPECT_EQ(framesOf(path), 48000 + 4800 + 9600000);
}

// --- system-audio self-check --------------------------------------------------------

namespace {

// Hands its script of blocks to the callback as soon as it starts.
class ScriptedSource final : public MeetingAudioSource
{
public:
    std::vector<std::vector<float>> blocks;
    std::optional<MeetingAudioError> failure;
    // All blocks are delivered inside start(), on the thread of the caller, so the callback must
    // be ready to run before start() returns. A planned failure is thrown before the first block.
    void start(OnSamples onSamples) override
    {
        if (failure)
            throw *failure;
        for (const auto &block : blocks)
            onSamples(block);
    }
    void stop() override {}
    float level() const override { return 0; }
};

} // namespace

TEST(SystemAudioCheckTest, Outcomes)
{
    using Kind = SystemAudioCheck::Outcome::Kind;
    const std::vector<std::vector<float>> zeros(20, std::vector<float>(1600, 0.0f));
    std::vector<std::vector<float>> heard = zeros;
    // One faint sample among 32,000, placed in the very last block. A check that gave up early, or
    // that asked for more than 0.001, would miss it.
    heard.back()[800] = 0.001f;
    struct Case
    {
        const char *name;
        std::vector<std::vector<float>> blocks;
        bool playing;
        Kind kind;
    };
    // Whether something is playing decides only what the lack of sound means: no access if so,
    // nothing playing if not. Receiving no block at all counts the same as receiving zeros.
    const Case cases[] = {
        {"zeros while a call plays", zeros, true, Kind::noAccess},
        {"zeros while nothing plays", zeros, false, Kind::nothingPlaying},
        {"no block while a call plays", {}, true, Kind::noAccess},
        {"no block while nothing plays", {}, false, Kind::nothingPlaying},
        {"one non-zero sample after a second of zeros", heard, true, Kind::works},
    };
    SerialExecutor queue(QStringLiteral("com.velmora.app.meeting.audio-check"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source;
        source.blocks = c.blocks;
        const bool playing = c.playing;
        // Waited for within the loop, so the source, a local of this round, outlives the check
        // that uses it.
        const auto outcome = TestAwait::run(SystemAudioCheck::run(
            source, 50ms, [playing] { return playing; }, queue));
        EXPECT_EQ(outcome.kind, c.kind);
    }
    ScriptedSource broken;
    broken.failure = MeetingAudioError::tap(-10);
    const auto failed = TestAwait::run(SystemAudioCheck::run(
        broken, 50ms, [] { return true; }, queue));
    // A source that cannot start is an outcome of its own, with the readable description as its
    // message, and is not reported as missing access even though something is playing.
    EXPECT_EQ(failed.kind, Kind::failed);
    EXPECT_EQ(failed.message, MeetingAudioError::tap(-10).description());
}

// The user reads what failed and what to try; the status is only for the log.
TEST(MeetingAudioErrorTest, ATapStatusIsToldByItsMeaningNotItsNumber)
{
    const QString unshared =
        QStringLiteral("Nie udało się nagrać dźwięku systemu, bo serwer dźwięku nie udostępnia "
                       "tego, co grają inne aplikacje. Sprawdź w ustawieniach dźwięku, czy "
                       "wyjście dźwięku jest włączone.");
    const QString denied =
        QStringLiteral("Nie udało się nagrać dźwięku systemu, bo serwer dźwięku odmówił dostępu. "
                       "Zezwól Velmorze na nagrywanie dźwięku w ustawieniach systemu.");
    const struct
    {
        int32_t status;
        QString text;
    } cases[] = {
        {-1, unshared},
        {-50, unshared},
        {7, unshared},
        {MeetingAudioError::accessDeniedStatus, denied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        const MeetingAudioError error = MeetingAudioError::tap(c.status);
        EXPECT_EQ(error.description(), c.text);
        // The number is kept in what(), so the log can still tell apart failures that read the
        // same to the user.
        EXPECT_THAT(error.what(), testing::HasSubstr(std::to_string(c.status)));
    }
}
