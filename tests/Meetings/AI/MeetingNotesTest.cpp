/*
 * Runs meeting notes at three depths. The summarizer turns a meeting and template into one relay
 * request and returns the reply or throws; the notes processor chooses the template, calls the
 * summarizer and stores either the notes or an error text; MeetingNotesRuns keeps one run per
 * meeting. The first two are judged by the relay's requests and the stored meeting, the third by a
 * hand-made coroutine that needs neither. Several tests return to one rule: a failed attempt
 * leaves earlier notes as they were.
 */
#include "MeetingAIFixture.h"

#include "Meetings/AI/BuiltInMeetingTemplates.h"
#include "Meetings/AI/MeetingNotesProcessor.h"
#include "Meetings/AI/MeetingNotesRuns.h"
#include "Meetings/AI/MeetingSummarizer.h"
#include "Meetings/AI/MeetingSummaryError.h"
#include "support/LogCapture.h"

#include <QCoroTimer>

namespace {

class MeetingNotesTest : public MeetingAIFixture
{
protected:
    // Built anew on each call, so a test that swaps the session does so before it asks for a
    // summarizer.
    std::shared_ptr<MeetingSummarizer> summarizer()
    {
        return std::make_shared<MeetingSummarizer>(chat(), routeProvider());
    }
    // Waits for the run to end and returns nothing: a failure shows up as summaryError in the
    // stored meeting. Without a templateID the title decides.
    void regenerate(const QUuid &id, std::optional<QString> templateID = {})
    {
        MeetingNotesProcessor processor(database, summarizer());
        TestAwait::run(processor.regenerate(id, std::move(templateID)));
    }
    // Gives the meeting exactly the stated number of countable words. The five-word echo and the
    // line of bare punctuation are bait: if either were counted, a meeting of 4 words would pass
    // the minimum, which lies at 5.
    MeetingRecord meetingWithWords(const QString &title, int words)
    {
        MeetingRecord m;
        m.title = title;
        m.status = MeetingStatus::completed;
        addMeeting(m);
        QStringList text;
        for (int i = 0; i < words; ++i) {
            text.append(QStringLiteral("słowo"));
        }
        addSegment(m, MeetingTrack::them, 1, text.join(' '));
        addSegment(m, MeetingTrack::me, 1, QStringLiteral("echo echo echo echo echo"), true);
        addSegment(m, MeetingTrack::me, 2, QStringLiteral("- ... –"));
        return m;
    }
};

TEST_F(MeetingNotesTest, SummarizeSendsTheNotesTaskAndReturnsTheReply)
{
    const MeetingRecord m = meetingWithWords(QStringLiteral("Daily"), 5);
    // The reply tests three things at once: the think block is removed, the blanks around the rest
    // are trimmed, and a "length" finish is logged rather than treated as an error.
    relay.replyChat("<think>plan</think>\n## Podsumowanie\n- ustalono [0:01]\n", "length");
    LogCapture log;
    // Name and keywords are altered while the id stays. The request must carry the id "client" and
    // nothing of the altered name.
    MeetingTemplate custom = BuiltInMeetingTemplates::client();
    custom.name = QStringLiteral("inna nazwa");
    custom.keywords = {QStringLiteral("cokolwiek")};
    const auto result = TestAwait::run(summarizer()->summarize(m, storedSegments(m.id), custom));
    EXPECT_EQ(result.markdown, QStringLiteral("## Podsumowanie\n- ustalono [0:01]"));
    EXPECT_EQ(result.model, QStringLiteral("velmora-ai"));
    ASSERT_EQ(relay.requestCount(), 1u);
    const QJsonObject sent = body(relay.requests()[0]);
    EXPECT_EQ(sent["velmora_task"].toObject(),
              (QJsonObject{{"kind", QStringLiteral("meeting_notes")},
                           {"template", QStringLiteral("client")}}));
    EXPECT_EQ(sent["max_tokens"].toInt(), 4000);
    EXPECT_FALSE(userMessage(relay.requests()[0]).contains(QStringLiteral("inna nazwa")));
    EXPECT_FALSE(userMessage(relay.requests()[0]).contains(QStringLiteral("echo")));
    EXPECT_EQ(LogCapture::count(QStringLiteral("Meeting notes reached the 4000 token cap")), 1);
}

TEST_F(MeetingNotesTest, TooLittleTranscriptAndNoRouteFailBeforeAnyRequest)
{
    const MeetingRecord four = meetingWithWords(QStringLiteral("a"), 4);
    const auto expectError = [this](const MeetingRecord &m, MeetingSummaryError expected) {
        try {
            TestAwait::run(summarizer()->summarize(m, storedSegments(m.id),
                                                   BuiltInMeetingTemplates::general()));
            // Without this, a call that throws nothing would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const MeetingSummaryError &error) {
            EXPECT_EQ(error, expected);
        }
    };
    expectError(four, MeetingSummaryError::noTranscript());
    route = std::nullopt;
    // This meeting has no words either, yet the error is noKey: the route is checked before the
    // transcript.
    MeetingRecord empty;
    addMeeting(empty);
    expectError(empty, MeetingSummaryError::noKey());
    EXPECT_EQ(relay.requestCount(), 0u);
}

TEST_F(MeetingNotesTest, RegenerationStoresNotesOrTheReasonBesideEarlierNotes)
{
    // The title decides the template here, since "Rekrutacja" leads to "interview".
    const MeetingRecord m = meetingWithWords(QStringLiteral("Rekrutacja: backend"), 6);
    relay.replyChat("## Notatki");
    regenerate(m.id);
    MeetingRecord after = stored(m.id);
    EXPECT_EQ(after.summary, QStringLiteral("## Notatki"));
    EXPECT_EQ(after.summaryTemplateID, QStringLiteral("interview"));
    EXPECT_EQ(after.summaryModel, QStringLiteral("velmora-ai"));
    EXPECT_FALSE(after.summaryError.has_value());
    EXPECT_EQ(body(relay.requests()[0])["velmora_task"].toObject()["template"].toString(),
              QStringLiteral("interview"));

    struct Case
    {
        const char *name;
        int status;
        std::string body;
        QString expected;
    };
    // A 401 from the relay reads the same to the user as having no route at all. A 200 with an
    // unreadable body is an error too.
    for (const Case &c : {Case{"server", 500, "{}", "Błąd AI (kod 500). Spróbuj ponownie."},
                          Case{"signed out by the relay", 401, "{}", "Brak dostępu do AI spotkań."},
                          Case{"garbage", 200, "]]", "Nieoczekiwana odpowiedź AI."}}) {
        SCOPED_TRACE(c.name);
        relay.reply(c.status, c.body);
        regenerate(m.id, QStringLiteral("lecture"));
        after = stored(m.id);
        EXPECT_EQ(after.summaryError, c.expected);
        EXPECT_EQ(after.summary, QStringLiteral("## Notatki"));
        // "lecture" was asked for, but the id stays with the notes it describes, and those are
        // still the earlier ones.
        EXPECT_EQ(after.summaryTemplateID, QStringLiteral("interview"));
    }

    relay.replyChat("## Nowe");
    // An unknown id falls back to "general". It doesn't go back to the title, which would give
    // "interview" again.
    regenerate(m.id, QStringLiteral("from-another-version"));
    after = stored(m.id);
    EXPECT_EQ(after.summary, QStringLiteral("## Nowe"));
    EXPECT_EQ(after.summaryTemplateID, QStringLiteral("general"));
    EXPECT_FALSE(after.summaryError.has_value());
}

TEST_F(MeetingNotesTest, ARelayThatDoesNotAnswerInTimeIsStoredAsATimeOut)
{
    // A whole-transfer limit of one second stands in for the real three minutes.
    session = std::make_shared<HttpSession>(HttpProfile{
        QStringLiteral("short"), std::chrono::seconds(150), std::chrono::seconds(1), 2});
    relay.setHandler([this](size_t, const httplib::Request &, httplib::Response &response) {
        // Holds well past the one-second limit, so the client gives up first. The 30 s bound lets
        // the server thread end even if release() is never reached.
        relay.holdUntilReleased(std::chrono::seconds(30));
        response.set_content(FakeChatService::chatBody("## Za późno", "stop"), "application/json");
    });
    const MeetingRecord m = meetingWithWords(QStringLiteral("Plan"), 6);
    regenerate(m.id);
    // Comes after regenerate() has returned, so the late answer can't be what was stored.
    relay.release();
    EXPECT_EQ(stored(m.id).summaryError,
              QStringLiteral("AI nie odpowiedziało na czas. Spróbuj ponownie."));
    EXPECT_FALSE(stored(m.id).summary.has_value());
}

TEST_F(MeetingNotesTest, TooLittleConversationIsStoredAsTheNotesError)
{
    MeetingRecord m = meetingWithWords(QStringLiteral("Kawa"), 4);
    // Notes are planted first to show that the error is stored beside them and doesn't replace
    // them.
    TestAwait::run(database->modifyMeeting(
        m.id, [](MeetingRecord &r) { r.summary = QStringLiteral("stare notatki"); }));
    regenerate(m.id);
    EXPECT_EQ(stored(m.id).summaryError, QStringLiteral("Za mało rozmowy, żeby zrobić notatki."));
    EXPECT_EQ(stored(m.id).summary, QStringLiteral("stare notatki"));
    EXPECT_EQ(relay.requestCount(), 0u);
}

TEST_F(MeetingNotesTest, EditsDuringTheCallSurviveAndADeletedMeetingStaysDeleted)
{
    const MeetingRecord m = meetingWithWords(QStringLiteral("Plan"), 6);
    const auto holdReplies = [this] {
        relay.setHandler([this](size_t, const httplib::Request &, httplib::Response &response) {
            relay.holdUntilReleased(std::chrono::seconds(30));
            response.set_content(FakeChatService::chatBody("## Notatki", "stop"),
                                 "application/json");
        });
    };
    holdReplies();
    // Both coroutines below reach the processor by pointer, so it has to outlive them. Waiting for
    // done before the test ends sees to that.
    MeetingNotesProcessor processor(database, summarizer());
    bool done = false;
    auto running = [](MeetingNotesProcessor *p, QUuid id, bool *out) -> QCoro::Task<void> {
        auto task = p->regenerate(id, std::nullopt);
        co_await task;
        *out = true;
    }(&processor, m.id, &done);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return relay.requestCount() == 1; }, 30000));
    // The title changes while the reply is held back. Writing back the whole record as read before
    // the call would restore "Plan", so the notes have to be merged into the current record.
    TestAwait::run(database->modifyMeeting(
        m.id, [](MeetingRecord &r) { r.title = QStringLiteral("Nowy tytuł"); }));
    relay.release();
    ASSERT_TRUE(TestSupport::waitUntil([&done] { return done; }, 30000));
    EXPECT_EQ(stored(m.id).title, QStringLiteral("Nowy tytuł"));
    EXPECT_EQ(stored(m.id).summary, QStringLiteral("## Notatki"));

    const MeetingRecord gone = meetingWithWords(QStringLiteral("Plan"), 6);
    holdReplies();
    done = false;
    auto second = [](MeetingNotesProcessor *p, QUuid id, bool *out) -> QCoro::Task<void> {
        auto task = p->regenerate(id, std::nullopt);
        co_await task;
        *out = true;
    }(&processor, gone.id, &done);
    // The relay's count runs on from the first half, so the second call is request 2.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return relay.requestCount() == 2; }, 30000));
    // Deleted while the call is open: storing the result must not bring the meeting back.
    TestAwait::run(database->deleteMeeting(gone.id));
    relay.release();
    ASSERT_TRUE(TestSupport::waitUntil([&done] { return done; }, 30000));
    EXPECT_FALSE(TestAwait::run(database->meeting(gone.id)).has_value());
}

TEST(MeetingNotesRuns, OneRunPerMeetingAndEveryEndCounted)
{
    QList<std::pair<QUuid, std::optional<QString>>> calls;
    bool hold = true;
    // Stands in for the processor and stays unfinished while hold is true. It captures by
    // reference, so calls and hold are declared before runs and outlive it.
    MeetingNotesRuns runs([&](QUuid id, std::optional<QString> templateID) -> QCoro::Task<void> {
        calls.append({id, templateID});
        while (hold) {
            auto waiting = QCoro::sleepFor(std::chrono::milliseconds(10));
            co_await waiting;
        }
    });
    int runningSignals = 0;
    QObject::connect(&runs, &MeetingNotesRuns::runningChanged, [&] { ++runningSignals; });
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // The body runs at once up to its first wait, which is why calls already holds two entries
    // below although no task has been awaited.
    auto first = runs.regenerate(a, QStringLiteral("standup"));
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(runs.regenerate(a, std::nullopt).has_value());
    auto other = runs.regenerate(b, std::nullopt);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(runs.running(), (QSet<QUuid>{a, b}));
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].second, QStringLiteral("standup"));
    // The waiting bodies see this on their next wake-up, within about 10 ms.
    hold = false;
    TestAwait::run(std::move(*first));
    TestAwait::run(std::move(*other));
    EXPECT_TRUE(runs.running().isEmpty());
    EXPECT_EQ(runs.finishedCount(), 2);
    // Two starts and two ends; the refused run sends no signal.
    EXPECT_EQ(runningSignals, 4);
    // Once its run has ended, a meeting can be started again. hold is false, so this body ends
    // without waiting.
    EXPECT_TRUE(runs.regenerate(a, std::nullopt).has_value());
}

} // namespace
