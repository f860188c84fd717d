/*
 * Drives transcript correction from stored segments through a fake chat relay and back into the
 * database, then checks what was sent, written and logged. Most tests set a reply on the relay,
 * call run() or process(), and compare the stored records with a snapshot taken before. The
 * concurrency tests swap the canned reply for a handler that blocks until allow() hands out
 * permits, so the test decides when calls end. The glossary is checked on its own, without relay
 * or database.
 */
#include "MeetingAIFixture.h"

#include "Meetings/AI/MeetingCorrectionProcessor.h"
#include "Meetings/AI/MeetingSummaryError.h"
#include "Meetings/AI/MeetingTranscriptCorrector.h"
#include "support/LogCapture.h"

#include <QRegularExpression>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Adds a vocabulary and a ready-made meeting to the base fixture. Relay, database and route are
// shared by all the meetings a test adds, so relay.requestCount() keeps growing over several runs
// within one test.
class MeetingCorrectionTest : public MeetingAIFixture
{
protected:
    // The switch is off by default, so the tests that go through run() also show that a run on
    // request ignores it. The vocabulary is read through this when the processor asks for it, so
    // the fixture must outlive the processor.
    MeetingCorrectionProcessor processor(bool enabled = false)
    {
        return MeetingCorrectionProcessor(
            database, std::make_shared<MeetingTranscriptCorrector>(chat(), routeProvider()),
            [enabled] { return enabled; }, [this] { return vocabulary; });
    }
    // Blocks until the correction ends and returns its success flag. The temporary processor lives
    // to the end of the full expression, which covers the whole wait.
    bool run(const QUuid &id) { return TestAwait::run(processor().run(id)); }

    // A meeting of six lines: two to correct, one echo, one blank.
    MeetingRecord fixtureMeeting()
    {
        MeetingRecord m;
        m.title = QStringLiteral("Przegląd sprintu");
        m.status = MeetingStatus::completed;
        m.speakerNames = {{QStringLiteral("1"), QStringLiteral("Zofia")}};
        m.participants = {QStringLiteral("Adam")};
        addMeeting(m);
        // Kept in a variable because word times are added and written back. The other lines have
        // no timed words, so a correction there has to work out its times another way.
        MeetingSegmentRecord first =
            addSegment(m, MeetingTrack::me, 1, QStringLiteral("ala ma kota"));
        first.words = {{"ala", 1.0, 1.3}, {"ma", 1.4, 1.5}, {"kota", 1.6, 2.0}};
        TestAwait::run(database->updateSegments({first}));
        addSegment(m, MeetingTrack::them, 3, QStringLiteral("wdrożenie na kubernetis"));
        addSegment(m, MeetingTrack::me, 3.5, QStringLiteral("wdrożenie na kubernetis"), true);
        addSegment(m, MeetingTrack::them, 5, QStringLiteral("   "));
        addSegment(m, MeetingTrack::me, 7, QStringLiteral("bez zmian tutaj"));
        addSegment(m, MeetingTrack::them, 9, QStringLiteral("krótko"));
        return m;
    }

    QStringList vocabulary{QStringLiteral("Kubernetes")};
};

TEST_F(MeetingCorrectionTest, OnlyAcceptedLinesChangeAndTheRestStaysByteIdentical)
{
    const MeetingRecord m = fixtureMeeting();
    const QList<MeetingSegmentRecord> before = storedSegments(m.id);
    // Line numbers of the batch: 1 ala, 2 kubernetis, 3 bez zmian, 4 krótko.
    relay.replyChat("1|ala ma psa\n"
                    "2 | wdrożenie na Kubernetes \n"
                    "2|drugi raz dla dwójki\n"
                    "3.|kropka\n"
                    "x|litera\n"
                    "bez kreski\n"
                    "4|\n"
                    "4|krótko i zupełnie inaczej niż było wcześniej mówione\n"
                    "9|poza partią\n"
                    "0|zero");
    // Two of the ten reply lines count; the others are passed over without failing the run: a
    // second answer for 2, "3." and "x" as numbers, a line with no bar, an empty text for 4, one
    // far longer than the word it would replace, and 9 and 0, which lie outside 1 to 4. Blanks
    // around the number and the text are trimmed.
    EXPECT_TRUE(run(m.id));

    const QList<MeetingSegmentRecord> after = storedSegments(m.id);
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(before[i].text.toStdString());
        // Starting from the old record means that a change to a field not set below makes the
        // final comparison fail.
        MeetingSegmentRecord expected = before[i];
        if (i == 0) {
            expected.originalText = QStringLiteral("ala ma kota");
            expected.text = QStringLiteral("ala ma psa");
            // Three words for three: the old times stay.
            expected.words = {{"ala", 1.0, 1.3}, {"ma", 1.4, 1.5}, {"psa", 1.6, 2.0}};
        } else if (i == 1) {
            expected.originalText = QStringLiteral("wdrożenie na kubernetis");
            expected.text = QStringLiteral("wdrożenie na Kubernetes");
            // No timed words: the segment's 2 s shared by length, 9 + 2 + 10.
            const double a = 3 + 2.0 * 9 / 21;
            // a is 3 + 18/21, about 3.857, and b is a + 4/21, about 4.048. The last word ends at
            // 5.0, so the words fill the segment without gaps.
            const double b = a + 2.0 * 2 / 21;
            expected.words = {{"wdrożenie", 3.0, a}, {"na", a, b}, {"Kubernetes", b, 5.0}};
        }
        if (i == 1) {
            ASSERT_EQ(after[i].words.size(), 3);
            for (int w = 0; w < 3; ++w) {
                EXPECT_EQ(after[i].words[w].text, expected.words[w].text);
                EXPECT_NEAR(after[i].words[w].start, expected.words[w].start, 1e-9);
                EXPECT_NEAR(after[i].words[w].end, expected.words[w].end, 1e-9);
            }
            // The times have already passed within 1e-9. Copying them in lets the exact comparison
            // below cover the remaining fields without tripping over rounding.
            expected.words = after[i].words;
        }
        EXPECT_EQ(after[i], expected);
    }
    const MeetingRecord updated = stored(m.id);
    EXPECT_EQ(updated.transcriptAIModel, QStringLiteral("velmora-ai"));
    EXPECT_FALSE(updated.transcriptError.has_value());

    ASSERT_EQ(relay.requestCount(), 1u);
    const auto request = relay.requests()[0];
    EXPECT_EQ(request.path, "/api/v1/chat/completions");
    EXPECT_EQ(request.header("Authorization"), "Bearer session-token");
    const QJsonObject sent = body(request);
    EXPECT_EQ(sent["velmora_task"].toObject(),
              (QJsonObject{{"kind", QStringLiteral("transcript_correction")}}));
    EXPECT_EQ(sent["max_tokens"].toInt(), 1000);
    // Pinned as one string because the numbers given here are what ties a reply line back to its
    // segment.
    EXPECT_EQ(userMessage(request),
              QStringLiteral("Tytuł spotkania: Przegląd sprintu\n\n"
                             "Słownik (pisownia nazw i terminów): Kubernetes, Zofia, Adam\n\n"
                             "Transkrypt:\n1|ala ma kota\n2|wdrożenie na kubernetis\n"
                             "3|bez zmian tutaj\n4|krótko"));
}

// originalText is filled by the first correction and then left alone, so it still holds the text
// from before any correction.
TEST_F(MeetingCorrectionTest, ASecondRunKeepsTheFirstOriginalText)
{
    const MeetingRecord m = fixtureMeeting();
    relay.replyChat("1|ala ma psa");
    ASSERT_TRUE(run(m.id));
    relay.replyChat("1|Ala ma psa.");
    ASSERT_TRUE(run(m.id));
    const MeetingSegmentRecord first = storedSegments(m.id)[0];
    EXPECT_EQ(first.text, QStringLiteral("Ala ma psa."));
    EXPECT_EQ(first.originalText, QStringLiteral("ala ma kota"));
    // Field 5 is the first transcript line, since title, blank, glossary, blank and heading take 0
    // to 4. The second request carries the already corrected text, not the original.
    EXPECT_EQ(userMessage(relay.requests()[1]).section('\n', 5, 5), QStringLiteral("1|ala ma psa"));
}

TEST_F(MeetingCorrectionTest, AReplyCutAtTheTokenLimitGivesTheLinesItHolds)
{
    const MeetingRecord m = fixtureMeeting();
    // "length" is the finish reason of a reply stopped by the token limit. The run still succeeds,
    // and the last line is taken as far as it goes.
    relay.replyChat("1|ala ma psa\n2|wdrożenie na Kuber", "length");
    EXPECT_TRUE(run(m.id));
    const auto after = storedSegments(m.id);
    EXPECT_EQ(after[0].text, QStringLiteral("ala ma psa"));
    EXPECT_EQ(after[1].text, QStringLiteral("wdrożenie na Kuber"));
}

TEST_F(MeetingCorrectionTest, FailuresAreStoredWithThePrefixAndTheTranscriptIsIntact)
{
    struct Case
    {
        const char *name;
        int status;
        std::string body;
        QString expected;
    };
    // The think block in the last case is never closed, so no answer remains once it is taken out.
    // That gives the empty-answer error, not the one for an unreadable body.
    const QList<Case> cases{
        {"server error", 500, R"({"error":{"message":"x"}})",
         QStringLiteral("Poprawki AI: Błąd AI (kod 500). Spróbuj ponownie.")},
        {"quota", 402, "{}",
         QStringLiteral("Poprawki AI: Limit AI w tym miesiącu jest wyczerpany.")},
        {"garbage", 200, "<html>nie json</html>",
         QStringLiteral("Poprawki AI: Nieoczekiwana odpowiedź AI.")},
        {"empty answer", 200, FakeChatService::chatBody("<think>tylko myśli", "stop"),
         QStringLiteral("Poprawki AI: AI zwróciło pustą odpowiedź.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new meeting for each case, so an error stored by the case before can't satisfy the
        // check.
        const MeetingRecord m = fixtureMeeting();
        const auto before = storedSegments(m.id);
        relay.reply(c.status, c.body);
        LogCapture log;
        // Counting starts from zero here, so the single log line expected below belongs to this
        // case.
        LogCapture::clear();
        EXPECT_FALSE(run(m.id));
        EXPECT_EQ(stored(m.id).transcriptError, c.expected);
        EXPECT_FALSE(stored(m.id).transcriptAIModel.has_value());
        EXPECT_EQ(storedSegments(m.id), before);
        EXPECT_EQ(LogCapture::count(QStringLiteral("Meeting transcript fix failed: ")), 1);
    }
}

TEST_F(MeetingCorrectionTest, NothingToSendStillSucceedsUnlessSignedOut)
{
    MeetingRecord m;
    // The old error bears this step's own prefix, which is why a success may clear it.
    m.transcriptError = QStringLiteral("Poprawki AI: stary błąd");
    addMeeting(m);
    addSegment(m, MeetingTrack::me, 1, QStringLiteral("echo"), true);
    addSegment(m, MeetingTrack::them, 2, QStringLiteral(" \n "));
    EXPECT_TRUE(run(m.id));
    EXPECT_EQ(relay.requestCount(), 0u);
    EXPECT_EQ(stored(m.id).transcriptAIModel, QStringLiteral("velmora-ai"));
    EXPECT_FALSE(stored(m.id).transcriptError.has_value());

    MeetingRecord other;
    addMeeting(other);
    // The route is checked before the lines: this meeting has no segments and would otherwise
    // succeed without a request, like the one above.
    route = std::nullopt;
    EXPECT_FALSE(run(other.id));
    EXPECT_EQ(stored(other.id).transcriptError,
              QStringLiteral("Poprawki AI: Brak dostępu do AI spotkań."));
    // A route of the user's own key is no relay route either.
    route = AIRoute{relay.baseURL(), QStringLiteral("own-key"), QStringLiteral("some/model")};
    // The own-key route points at the same relay, so the request count would reveal a call made
    // through it.
    EXPECT_FALSE(run(other.id));
    EXPECT_EQ(relay.requestCount(), 0u);
}

TEST_F(MeetingCorrectionTest, AnotherStepsErrorSurvivesASuccess)
{
    MeetingRecord m = fixtureMeeting();
    // An error without the "Poprawki AI: " prefix belongs to another step, so a successful
    // correction must leave it in place.
    TestAwait::run(database->modifyMeeting(m.id, [](MeetingRecord &r) {
        r.transcriptError = QStringLiteral("Transkrypcja w chmurze: błąd");
    }));
    relay.replyChat("1|ala ma psa");
    EXPECT_TRUE(run(m.id));
    EXPECT_EQ(stored(m.id).transcriptError, QStringLiteral("Transkrypcja w chmurze: błąd"));
    // An id with no stored meeting gives false.
    EXPECT_FALSE(run(QUuid::createUuid()));
}

TEST_F(MeetingCorrectionTest, TheStepObeysItsSwitchWhileARunOnRequestDoesNot)
{
    const MeetingRecord m = fixtureMeeting();
    const MeetingRecord before = stored(m.id);
    relay.replyChat("1|ala ma psa");
    // With the switch off, process() neither calls the relay nor touches the record. The reply set
    // above then serves the second call.
    TestAwait::run(processor(false).process(m.id));
    EXPECT_EQ(relay.requestCount(), 0u);
    EXPECT_EQ(stored(m.id), before);
    TestAwait::run(processor(true).process(m.id));
    EXPECT_EQ(relay.requestCount(), 1u);
    EXPECT_EQ(storedSegments(m.id)[0].text, QStringLiteral("ala ma psa"));
}

TEST(MeetingCorrectionGlossary, VocabularyThenSortedNamesThenParticipants)
{
    MeetingRecord m;
    m.speakerNames = {{QStringLiteral("1"), QStringLiteral("Z")},
                      {QStringLiteral("2"), QStringLiteral("A")}};
    m.participants = {QStringLiteral("A"), QStringLiteral("E"), QStringLiteral("a")};
    // Names are sorted by their text, A before Z, though their keys run the other way. The second
    // K and the participant A are duplicates and drop out, while "a" stays because the comparison
    // heeds case.
    EXPECT_EQ(MeetingCorrectionProcessor::glossary({QStringLiteral("K"), QStringLiteral("K")}, m),
              (QStringList{"K", "A", "Z", "E", "a"}));
}

// Ten one-segment batches against a relay that answers only when let.
class MeetingCorrectionConcurrencyTest : public MeetingCorrectionTest
{
protected:
    // The handler runs on the relay's server threads: it counts itself in, waits for a permit,
    // then answers according to the message it was sent.
    void SetUp() override
    {
        relay.setHandler([this](size_t, const httplib::Request &request,
                                httplib::Response &response) {
            const int now = ++open;
            int seen = maxOpen.load();
            // Raises maxOpen to now without a lock. A failed exchange reloads seen, so the loop
            // ends once the value is stored or another thread has stored one at least as high.
            while (now > seen && !maxOpen.compare_exchange_weak(seen, now)) {
            }
            {
                std::unique_lock lock(gate);
                // After 60 s the handler answers even without a permit, so a failed test can't
                // hang the relay for good. permits is then still 0, and the check below keeps it
                // from going negative.
                permitted.wait_for(lock, std::chrono::seconds(60), [this] { return permits > 0; });
                if (permits > 0) {
                    --permits;
                }
            }
            const QString user = userMessage(request);
            if (user.contains(QStringLiteral("FAIL"))) {
                response.status = 500;
                response.set_content(R"({"error":{}})", "application/json");
            } else {
                // Finds the batch's one transcript line, such as "1|b0 ok xxx", to send back "1|b0
                // OK XXX". The text changes but keeps its length and first word, so it is accepted
                // as a correction.
                static const QRegularExpression line(QStringLiteral("1\\|(\\S+) (.*)$"));
                const auto match = line.match(user);
                response.set_content(FakeChatService::chatBody(("1|" + match.captured(1) + " " +
                                                                match.captured(2).toUpper())
                                                                   .toStdString(),
                                                               "stop"),
                                     "application/json");
            }
            // Counted out before the reply leaves, so a call that the client starts on receiving
            // this answer can't overlap it in the count.
            --open;
        });
    }
    // Frees handlers still waiting after a failed assertion, which would otherwise sit out their
    // 60 s.
    void TearDown() override { allow(1000); }

    // The count changes under the lock, so a handler can't check it, miss the notification and go
    // to sleep. All are woken because count may cover several.
    void allow(int count)
    {
        {
            std::lock_guard lock(gate);
            permits += count;
        }
        permitted.notify_all();
    }

    // Makes one batch per segment and marks the chosen ones with FAIL, which the handler turns
    // into a 500. The index is also the start time, so stored segment i belongs to batch i.
    MeetingRecord meetingOf(int batches, QList<int> failing = {})
    {
        MeetingRecord m;
        addMeeting(m);
        for (int i = 0; i < batches; ++i) {
            // 4000 characters each: no two fit one batch.
            const QString marker =
                failing.contains(i) ? QStringLiteral("FAIL") : QStringLiteral("ok");
            addSegment(m, MeetingTrack::them, i,
                       QStringLiteral("b%1 %2 ").arg(i).arg(marker) +
                           QString(3990, QLatin1Char('x')));
        }
        return m;
    }

    // Atomic because several handler threads change them at once. permits is a plain int and is
    // touched with gate held.
    std::atomic<int> open{0};
    std::atomic<int> maxOpen{0};
    std::mutex gate;
    std::condition_variable permitted;
    int permits = 0;
};

TEST_F(MeetingCorrectionConcurrencyTest, NeverMoreThanThreeCallsOpenAndTheFourthFollowsAnEnd)
{
    const MeetingRecord m = meetingOf(10);
    std::optional<bool> result;
    // This lambda is a temporary that dies with the statement while its coroutine runs on, so it
    // captures nothing. Processor and id are passed by value and live in the coroutine frame.
    auto running = [](MeetingCorrectionProcessor p, QUuid id,
                      std::optional<bool> *out) -> QCoro::Task<void> {
        auto task = p.run(id);
        *out = co_await task;
    }(processor(), m.id, &result);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return relay.requestCount() == 3; }, 30000));
    // Time for a fourth call to show up, were it allowed.
    TestSupport::waitUntil([this] { return relay.requestCount() > 3; }, 500);
    EXPECT_EQ(relay.requestCount(), 3u);
    // One permit ends one call, and a fourth must follow while two are still open. Slots are
    // refilled one at a time, not in groups of three.
    allow(1);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return relay.requestCount() == 4; }, 30000));
    allow(1000);
    ASSERT_TRUE(TestSupport::waitUntil([&result] { return result.has_value(); }, 60000));
    EXPECT_TRUE(*result);
    // Equality checks both sides: the limit is reached and not passed.
    EXPECT_EQ(maxOpen.load(), 3);
    EXPECT_EQ(relay.requestCount(), 10u);
    for (const MeetingSegmentRecord &segment : storedSegments(m.id)) {
        EXPECT_TRUE(segment.originalText.has_value());
    }
}

TEST_F(MeetingCorrectionConcurrencyTest, SomeFailedBatchesKeepTheirLinesAndAreReported)
{
    // Permits go out first, because run() blocks this thread and none could be given later.
    allow(1000);
    const MeetingRecord m = meetingOf(5, {1, 3});
    LogCapture log;
    LogCapture::clear();
    // Three good batches out of five make the run a success: the model is recorded, and the error
    // is stored beside it.
    EXPECT_TRUE(run(m.id));
    const auto segments = storedSegments(m.id);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].originalText.has_value(), i != 1 && i != 3);
    }
    const MeetingRecord updated = stored(m.id);
    EXPECT_EQ(updated.transcriptAIModel, QStringLiteral("velmora-ai"));
    EXPECT_EQ(updated.transcriptError,
              QStringLiteral("Poprawki AI: Błąd AI (kod 500). Spróbuj ponownie."));
    EXPECT_EQ(LogCapture::count(QStringLiteral("Meeting transcript fix: 2 of 5 batches failed")),
              1);
}

TEST_F(MeetingCorrectionConcurrencyTest, EveryBatchFailingWritesNoSegment)
{
    allow(1000);
    const MeetingRecord m = meetingOf(4, {0, 1, 2, 3});
    const auto before = storedSegments(m.id);
    // With no batch answered the run fails as a whole, and the error reads the same as for a
    // single failed call.
    EXPECT_FALSE(run(m.id));
    EXPECT_EQ(storedSegments(m.id), before);
    EXPECT_EQ(stored(m.id).transcriptError,
              QStringLiteral("Poprawki AI: Błąd AI (kod 500). Spróbuj ponownie."));
}

} // namespace
