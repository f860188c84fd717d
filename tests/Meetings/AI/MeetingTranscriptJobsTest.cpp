/*
 * Runs the cloud, fix and restore jobs to their end and checks what each one sets off, mainly
 * through the requests that reach the relay. A test first sets the relay's answers and the
 * switches, then stores a meeting with one segment, runs jobs on its id and compares the counters,
 * the requests and the stored rows. The request log and the counters add up over a whole test, so
 * the expected numbers cover the runs made before as well.
 */
#include "MeetingAIFixture.h"

#include "Meetings/AI/MeetingCorrectionProcessor.h"
#include "Meetings/AI/MeetingNotesProcessor.h"
#include "Meetings/AI/MeetingSummarizer.h"
#include "Meetings/AI/MeetingTranscriptCorrector.h"
#include "Meetings/MeetingTranscriptJobs.h"

namespace {

// The jobs over the real correction and notes steps; the cloud step and
// the speaker labels are counted stand-ins.
class MeetingTranscriptJobsTest : public MeetingAIFixture
{
protected:
    // Each call builds new job and processor objects, so two runs within a test share only the
    // database, the relay and the fixture's members. In jobs().cloud(id) the temporary lives until
    // the end of the full expression, so it is still there while TestAwait::run drives the task.
    MeetingTranscriptJobs jobs()
    {
        auto correction = std::make_shared<MeetingCorrectionProcessor>(
            database, std::make_shared<MeetingTranscriptCorrector>(chat(), routeProvider()),
            [this] { return correctionOn; }, [] { return QStringList(); });
        auto notes = std::make_shared<MeetingNotesProcessor>(
            database, std::make_shared<MeetingSummarizer>(chat(), routeProvider()));
        return MeetingTranscriptJobs(
            database,
            [this](QUuid) -> QCoro::Task<bool> {
                ++cloudRuns;
                // False makes the job stop after this step, with no labels, correction or notes.
                const bool replaced = cloudReplaces;
                co_return replaced;
            },
            [this](QUuid) -> QCoro::Task<void> {
                ++speakerRuns;
                co_return;
            },
            correction, notes);
    }

    // Text and original text of the segment differ, so a restore shows in the stored row. Without
    // notes the summary stays unset, and that is what keeps the jobs from asking for new ones.
    MeetingRecord meeting(MeetingStatus status, bool withNotes)
    {
        MeetingRecord m;
        m.title = QStringLiteral("Daily");
        m.status = status;
        if (withNotes) {
            m.summary = QStringLiteral("## Stare");
            m.summaryTemplateID = QStringLiteral("client");
        }
        addMeeting(m);
        MeetingSegmentRecord s =
            addSegment(m, MeetingTrack::them, 1, QStringLiteral("jeden dwa trzy cztery pięć"));
        // The original text is set on the returned record, so it takes a second write to reach the
        // database.
        s.originalText = QStringLiteral("pierwotny tekst z pięciu słów");
        TestAwait::run(database->updateSegments({s}));
        return m;
    }

    // Corrections for transcript lines, notes for the rest.
    void answerBoth()
    {
        // Both kinds of request meet the same handler, so it tells them apart by the task kind in
        // the body. The "1|" in front of the corrected line does not end up in the stored text.
        relay.setHandler([](size_t, const httplib::Request &request, httplib::Response &response) {
            const bool correction = QString::fromStdString(request.body)
                                        .contains(QStringLiteral("transcript_correction"));
            response.set_content(
                FakeChatService::chatBody(correction ? "1|jeden dwa trzy cztery sześć" : "## Nowe",
                                          "stop"),
                "application/json");
        });
    }
    // Comparing this list checks order and number at once: one request too many makes it unequal.
    QStringList kinds()
    {
        QStringList result;
        for (const auto &request : relay.requests()) {
            result.append(body(request)["velmora_task"].toObject()["kind"].toString());
        }
        return result;
    }

    // Read when the correction step asks, and of use to the cloud job only: aiFix corrects with
    // this left at false.
    bool correctionOn = false;
    bool cloudReplaces = true;
    int cloudRuns = 0;
    int speakerRuns = 0;
};

TEST_F(MeetingTranscriptJobsTest, CloudRunsLabelsCorrectionWhenOnAndRefreshesNotes)
{
    answerBoth();
    correctionOn = true;
    const MeetingRecord m = meeting(MeetingStatus::completed, true);
    TestAwait::run(jobs().cloud(m.id));
    EXPECT_EQ(cloudRuns, 1);
    EXPECT_EQ(speakerRuns, 1);
    EXPECT_EQ(kinds(), (QStringList{"transcript_correction", "meeting_notes"}));
    // The second request is the one for notes; its template comes from the stored meeting's
    // summaryTemplateID.
    EXPECT_EQ(body(relay.requests()[1])["velmora_task"].toObject()["template"].toString(),
              QStringLiteral("client"));
    EXPECT_EQ(stored(m.id).summary, QStringLiteral("## Nowe"));
}

TEST_F(MeetingTranscriptJobsTest, ACloudRunThatReplacedNothingEndsThere)
{
    answerBoth();
    correctionOn = true;
    cloudReplaces = false;
    const MeetingRecord m = meeting(MeetingStatus::completed, true);
    TestAwait::run(jobs().cloud(m.id));
    EXPECT_EQ(cloudRuns, 1);
    EXPECT_EQ(speakerRuns, 0);
    EXPECT_EQ(relay.requestCount(), 0u);
}

// Three jobs, one request: the switch is off, so cloud sends no correction, aiFix sends one and
// restore needs none. The restored text is the original from before the fix, so aiFix has not
// overwritten originalText with the line it replaced.
TEST_F(MeetingTranscriptJobsTest, WithoutNotesNoneAreMade)
{
    answerBoth();
    const MeetingRecord m = meeting(MeetingStatus::completed, false);
    TestAwait::run(jobs().cloud(m.id));
    TestAwait::run(jobs().aiFix(m.id));
    TestAwait::run(jobs().restore(m.id));
    EXPECT_EQ(kinds(), (QStringList{"transcript_correction"}));
    EXPECT_FALSE(stored(m.id).summary.has_value());
    EXPECT_EQ(storedSegments(m.id)[0].text, QStringLiteral("pierwotny tekst z pięciu słów"));
}

TEST_F(MeetingTranscriptJobsTest, AiFixIgnoresTheSwitchAndRefreshesOnlyAfterSuccess)
{
    answerBoth();
    const MeetingRecord m = meeting(MeetingStatus::completed, true);
    TestAwait::run(jobs().aiFix(m.id));
    EXPECT_EQ(kinds(), (QStringList{"transcript_correction", "meeting_notes"}));
    EXPECT_EQ(storedSegments(m.id)[0].text, QStringLiteral("jeden dwa trzy cztery sześć"));

    // From here on the relay fails. The two earlier requests and the failed correction make three;
    // a notes request after the failure would make it four.
    relay.reply(500, "{}");
    TestAwait::run(jobs().aiFix(m.id));
    EXPECT_EQ(relay.requestCount(), 3u);
}

// An interrupted meeting is accepted just as a completed one. Putting the text back takes no
// request, and originalText is cleared with it.
TEST_F(MeetingTranscriptJobsTest, RestorePutsTheOriginalBackThenRefreshes)
{
    answerBoth();
    const MeetingRecord m = meeting(MeetingStatus::interrupted, true);
    TestAwait::run(jobs().restore(m.id));
    const MeetingSegmentRecord segment = storedSegments(m.id)[0];
    EXPECT_EQ(segment.text, QStringLiteral("pierwotny tekst z pięciu słów"));
    EXPECT_FALSE(segment.originalText.has_value());
    EXPECT_EQ(kinds(), (QStringList{"meeting_notes"}));
}

TEST_F(MeetingTranscriptJobsTest, AMeetingStillRecordingOrProcessingIsLeftAlone)
{
    answerBoth();
    correctionOn = true;
    for (const MeetingStatus status : {MeetingStatus::recording, MeetingStatus::processing}) {
        SCOPED_TRACE(rawValue(status).toStdString());
        const MeetingRecord m = meeting(status, true);
        const MeetingRecord before = stored(m.id);
        const auto segments = storedSegments(m.id);
        TestAwait::run(jobs().cloud(m.id));
        TestAwait::run(jobs().aiFix(m.id));
        TestAwait::run(jobs().restore(m.id));
        // Whole records are compared, so a change to a field other than the text or the summary
        // would show too.
        EXPECT_EQ(stored(m.id), before);
        EXPECT_EQ(storedSegments(m.id), segments);
    }
    EXPECT_EQ(cloudRuns, 0);
    EXPECT_EQ(relay.requestCount(), 0u);
}

} // namespace
