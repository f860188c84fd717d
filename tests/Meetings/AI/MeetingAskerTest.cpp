/*
 * Drives a question about one meeting from the call to the stored record, with the relay standing
 * in for the AI service. Three outcomes are told apart: an answer, a refusal stored as an error
 * without a request, and no result at all, which leaves the meeting untouched. Further tests cover
 * the limit of fifty stored questions, the earlier answers sent along as context, and a meeting
 * deleted while its answer is pending.
 */
#include "MeetingAIFixture.h"

#include "Meetings/AI/MeetingAsker.h"

namespace {

class MeetingAskerTest : public MeetingAIFixture
{
protected:
    // Builds a new asker for each question, so anything carried from one question to the next has
    // to come from the database.
    std::optional<MeetingQuestion> ask(const QUuid &id, const QString &question)
    {
        MeetingAsker asker(database, chat(), routeProvider());
        return TestAwait::run(asker.ask(id, question));
    }
    // No id is assigned here: the record must have one from construction, because addSegment and
    // the tests use m.id after addMeeting got its own copy.
    MeetingRecord meeting(MeetingStatus status, const QString &notes, const QString &transcript,
                          bool echo = false)
    {
        MeetingRecord m;
        m.title = QStringLiteral("Spotkanie");
        m.status = status;
        m.notes = notes;
        addMeeting(m);
        addSegment(m, MeetingTrack::them, 1, transcript, echo);
        return m;
    }
};

TEST_F(MeetingAskerTest, AnswersAreStoredWithTheQuestionCutToAThousandCharacters)
{
    const MeetingRecord m =
        meeting(MeetingStatus::completed, QString(), QStringLiteral("jeden dwa trzy cztery pięć"));
    // A reply that finished with "length" still counts as an answer and sets no error.
    relay.replyChat("Odpowiedź [0:01]", "length");
    // The order of trimming and cutting shows in the result. Trimming first leaves 999 q, a blank
    // and 200 r; the cut at 1000 keeps the q and the blank, and a second trim drops that blank,
    // giving 999. Cutting first would leave only 998 q after the two leading blanks.
    const QString longQuestion = QStringLiteral("  ") + QString(999, QLatin1Char('q')) +
                                 QStringLiteral(" ") + QString(200, QLatin1Char('r'));
    const auto asked = ask(m.id, longQuestion);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->question, QString(999, QLatin1Char('q')));
    EXPECT_EQ(asked->answer, QStringLiteral("Odpowiedź [0:01]"));
    EXPECT_EQ(asked->model, QStringLiteral("velmora-ai"));
    EXPECT_FALSE(asked->error.has_value());
    // The returned question must equal the stored one in full, so a caller can show it without
    // reading the meeting again.
    EXPECT_EQ(stored(m.id).questions, QList<MeetingQuestion>{*asked});

    ASSERT_EQ(relay.requestCount(), 1u);
    const QJsonObject sent = body(relay.requests()[0]);
    EXPECT_EQ(sent["velmora_task"].toObject(),
              (QJsonObject{{"kind", QStringLiteral("meeting_ask")}}));
    EXPECT_EQ(sent["max_tokens"].toInt(), 1500);
    // The question has to close the message, so the check is endsWith and not contains.
    EXPECT_TRUE(userMessage(relay.requests()[0])
                    .endsWith(QStringLiteral("<question>\n") + QString(999, QLatin1Char('q')) +
                              QStringLiteral("\n</question>")));
}

TEST_F(MeetingAskerTest, RefusalsAreStoredAsErrorsWithoutARequest)
{
    struct Case
    {
        const char *name;
        MeetingStatus status;
        QString notes;
        QString transcript;
        bool echo;
        bool signedIn;
        QString expected;
    };
    // The second case fails two conditions at once and fixes their order: the recording state is
    // reported before the missing access. In the third, notes and transcript are counted together,
    // 2 + 2 = 4 words, one short of the five that are enough in the other tests.
    const QList<Case> cases{
        {"still recording", MeetingStatus::recording, QString(), "jeden dwa trzy cztery pięć",
         false, true, QStringLiteral("Zapytaj działa po zakończeniu spotkania.")},
        {"recording and signed out", MeetingStatus::recording, QString(),
         "jeden dwa trzy cztery pięć", false, false,
         QStringLiteral("Zapytaj działa po zakończeniu spotkania.")},
        {"four words in all", MeetingStatus::completed, "jeden dwa", "trzy cztery", false, true,
         QStringLiteral("W tym spotkaniu jest za mało rozmowy, żeby odpowiedzieć.")},
        {"signed out", MeetingStatus::completed, QString(), "jeden dwa trzy cztery pięć", false,
         false, QStringLiteral("Brak dostępu do AI spotkań.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before ask(), which gets the route through the provider; an empty route
        // means signed out.
        route = c.signedIn
                    ? std::optional(AIRoute{relay.baseURL(), QStringLiteral("t"), std::nullopt})
                    : std::nullopt;
        const MeetingRecord m = meeting(c.status, c.notes, c.transcript, c.echo);
        const auto asked = ask(m.id, QStringLiteral("Co dalej?"));
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(asked->error, c.expected);
        EXPECT_FALSE(asked->answer.has_value());
        // Each case creates its own meeting, so the list holds this one refusal and nothing from
        // earlier cases.
        EXPECT_EQ(stored(m.id).questions, QList<MeetingQuestion>{*asked});
    }
    EXPECT_EQ(relay.requestCount(), 0u);
}

TEST_F(MeetingAskerTest, FiveWordsOfNotesAloneAreEnoughAndProcessingIsAnswered)
{
    relay.replyChat("Tak.");
    // The only segment is an echo, so the five words of the notes must carry the question alone.
    // The echo text must not reach the relay either.
    const MeetingRecord m =
        meeting(MeetingStatus::processing, QStringLiteral("jeden dwa trzy cztery pięć"),
                QStringLiteral("echo echo echo echo echo"), true);
    const auto asked = ask(m.id, QStringLiteral("Co?"));
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->answer, QStringLiteral("Tak."));
    EXPECT_FALSE(userMessage(relay.requests()[0]).contains(QStringLiteral("echo")));
}

TEST_F(MeetingAskerTest, BlankQuestionsAndUnreadableMeetingsStoreNothing)
{
    const MeetingRecord m =
        meeting(MeetingStatus::completed, QString(), QStringLiteral("jeden dwa trzy cztery pięć"));
    // An empty result differs from a refusal: a blank question or an unknown meeting leaves no
    // entry behind, not even an error.
    EXPECT_FALSE(ask(m.id, QStringLiteral(" \n\t ")).has_value());
    EXPECT_FALSE(ask(QUuid::createUuid(), QStringLiteral("Co?")).has_value());
    EXPECT_TRUE(stored(m.id).questions.isEmpty());
    EXPECT_EQ(relay.requestCount(), 0u);
}

TEST_F(MeetingAskerTest, TheFiftyFirstQuestionDropsTheOldest)
{
    MeetingRecord m =
        meeting(MeetingStatus::completed, QString(), QStringLiteral("jeden dwa trzy cztery pięć"));
    QList<MeetingQuestion> earlier;
    for (int i = 0; i < 50; ++i) {
        earlier.append({QUuid::createUuid(), QStringLiteral("p%1").arg(i),
                        QStringLiteral("o%1").arg(i), std::nullopt, QStringLiteral("velmora-ai"),
                        QDateTime::currentDateTimeUtc()});
    }
    // Written straight into the record instead of asked one by one, so the relay sees a single
    // request and requests()[0] is the one for question 51.
    TestAwait::run(
        database->modifyMeeting(m.id, [earlier](MeetingRecord &r) { r.questions = earlier; }));
    relay.replyChat("Nowa");
    const auto asked = ask(m.id, QStringLiteral("Pytanie 51"));
    const QList<MeetingQuestion> questions = stored(m.id).questions;
    // 50 + 1 = 51 is one over the limit, so p0 goes, p1 moves to the front and the new question is
    // last.
    ASSERT_EQ(questions.size(), 50);
    EXPECT_EQ(questions.front().question, QStringLiteral("p1"));
    EXPECT_EQ(questions.back(), *asked);
    // Only the last three answered ones went along.
    const QString sent = userMessage(relay.requests()[0]);
    // Of p0 to p49 the last three are p47, p48 and p49, given oldest first; p46 is the first one
    // that must be missing.
    EXPECT_TRUE(sent.contains(QStringLiteral("Pytanie: p47\nOdpowiedź: o47\n\nPytanie: p48")));
    EXPECT_FALSE(sent.contains(QStringLiteral("Pytanie: p46\n")));
}

TEST_F(MeetingAskerTest, AMeetingDeletedDuringTheAnswerIsNotRecreated)
{
    const MeetingRecord m =
        meeting(MeetingStatus::completed, QString(), QStringLiteral("jeden dwa trzy cztery pięć"));
    // The reply is held back until release(), which opens a window for deleting the meeting while
    // its answer is under way.
    relay.setHandler([this](size_t, const httplib::Request &, httplib::Response &response) {
        relay.holdUntilReleased(std::chrono::seconds(30));
        response.set_content(FakeChatService::chatBody("Późno", "stop"), "application/json");
    });
    MeetingAsker asker(database, chat(), routeProvider());
    // The outer optional tells whether the coroutine has finished, the inner one is what ask()
    // returned. With a single optional, an empty result would look like one still running.
    std::optional<std::optional<MeetingQuestion>> result;
    // The closure is a temporary that is gone after this statement while the coroutine goes on. It
    // therefore captures nothing and takes its inputs as parameters, which are copied into the
    // coroutine frame; captures would dangle after the first suspension.
    auto running = [](MeetingAsker *a, QUuid id,
                      std::optional<std::optional<MeetingQuestion>> *out) -> QCoro::Task<void> {
        auto task = a->ask(id, QStringLiteral("Co?"));
        *out = co_await task;
    }(&asker, m.id, &result);
    // Deleting before the request has arrived could make ask() find no meeting, which is a
    // different case.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return relay.requestCount() == 1; }, 30000));
    TestAwait::run(database->deleteMeeting(m.id));
    relay.release();
    ASSERT_TRUE(TestSupport::waitUntil([&result] { return result.has_value(); }, 30000));
    ASSERT_TRUE(result->has_value());
    // The caller still gets the answer, although there is no longer a record to store it in.
    EXPECT_EQ((*result)->answer, QStringLiteral("Późno"));
    EXPECT_FALSE(TestAwait::run(database->meeting(m.id)).has_value());
}

} // namespace
