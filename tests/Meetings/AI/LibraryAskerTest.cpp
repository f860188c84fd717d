/*
 * Runs LibraryAsker from question to parsed answer against an in-memory store, a search index and
 * a fake chat service that records requests and returns prepared replies. A test first stores
 * meetings, then sets the reply, then asks, and finally inspects both the answer and the request
 * that was sent. The fixture shares its index, database and route with each asker it creates, so a
 * test can replace them before asking. Async calls are waited for, so stored data is in place
 * before the question runs.
 */
#include "Meetings/AI/LibraryAsker.h"

#include "../../Enhancement/FakeChatService.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/AI/MeetingSummaryError.h"
#include "Meetings/Search/MeetingSearchIndex.h"
#include "Networking/HTTP.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

class LibraryAskerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The index has to exist before the database, which receives it and must share it with the
        // asker for stored segments to be found by search.
        index = std::make_shared<MeetingSearchIndex>(std::nullopt, false);
        database = std::make_shared<Database>(Store::makeInMemoryContainer(), index);
        session = std::make_shared<HttpSession>(HTTP::meetingLLMSession());
    }

    // Stores a completed meeting whose segments start 5 seconds apart and last 2 seconds, so the
    // second text is at 0:05 and the third at 0:10. The tests rely on these times in prompts and
    // citations.
    MeetingRecord addMeeting(const QString &title, const QString &summary, const QStringList &texts,
                             QDateTime createdAt = QDateTime::currentDateTime())
    {
        MeetingRecord meeting;
        meeting.title = title;
        // An empty summary is stored as no summary at all, which marks a meeting without AI notes.
        meeting.summary = summary.isEmpty() ? std::nullopt : std::optional(summary);
        meeting.createdAt = createdAt;
        meeting.status = MeetingStatus::completed;
        TestAwait::run(database->createMeeting(meeting));
        double start = 0;
        for (const QString &text : texts) {
            MeetingSegmentRecord segment;
            segment.meetingID = meeting.id;
            segment.text = text;
            segment.start = start;
            segment.end = start + 2;
            start += 5;
            TestAwait::run(database->appendSegment(segment));
        }
        return meeting;
    }

    // Builds a new asker for each question from the current members. The route is read when the
    // callback runs, so changing the member affects the next question. Waiting here keeps the
    // asker alive until its coroutine has finished.
    std::optional<LibraryAnswer> ask(const QString &question)
    {
        LibraryAsker asker(database, index, MeetingChat(session),
                           [this]() -> QCoro::Task<std::optional<AIRoute>> {
                               co_return std::optional<AIRoute>(route);
                           });
        return QCoro::waitFor(asker.ask(question));
    }

    TestSupport::ScratchDir scratch;
    // Must stay declared before route, whose initializer calls baseURL() on it; members are
    // initialized in declaration order.
    FakeChatService relay;
    std::shared_ptr<MeetingSearchIndex> index;
    std::shared_ptr<Database> database;
    std::shared_ptr<HttpSession> session;
    // Without a third value this is the relay route. The failure test fills in a model name there
    // to get an own-key route.
    std::optional<AIRoute> route =
        AIRoute{relay.baseURL(), QStringLiteral("session-token"), std::nullopt};
};

TEST_F(LibraryAskerTest, TopicQuestionSendsNumberedSourcesAndReadsCitations)
{
    // The question should match the middle segment, which starts at 5 seconds. The reply cites
    // that same moment, so the citation can be traced back to this meeting.
    const auto budget =
        addMeeting(QStringLiteral("Budżet"), QString(),
                   {QStringLiteral("Wstęp"), QStringLiteral("Budżet kampanii to sto tysięcy."),
                    QStringLiteral("Koniec")});
    addMeeting(QStringLiteral("Kawa"), QString(), {QStringLiteral("nic")});
    // The think part must be removed from the answer, while the citation stays in the text and is
    // also parsed into seconds.
    relay.replyChat("<think>liczę</think>Sto tysięcy [S1 0:05].");

    const auto answer = ask(QStringLiteral("  Jaki jest budżet kampanii?  "));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->question, QStringLiteral("Jaki jest budżet kampanii?"));
    EXPECT_EQ(answer->answer, QStringLiteral("Sto tysięcy [S1 0:05]."));
    EXPECT_EQ(answer->model, QStringLiteral("velmora-ai"));
    EXPECT_FALSE(answer->error.has_value());
    // The meeting about coffee does not match the question, so it must not become a source.
    ASSERT_EQ(answer->sources.size(), 1);
    EXPECT_EQ(answer->sources[0].meetingID, budget.id);
    ASSERT_EQ(answer->citations().size(), 1);
    EXPECT_EQ(answer->citations()[0].seconds, 5);

    // Also guards the access to the first request below.
    ASSERT_EQ(relay.requestCount(), 1u);
    const auto request = relay.requests()[0];
    EXPECT_EQ(request.header("Authorization"), "Bearer session-token");
    const QJsonObject body =
        QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    EXPECT_EQ(body["velmora_task"].toObject()["kind"].toString(), "library_ask");
    EXPECT_FALSE(body["velmora_task"].toObject().contains("template"));
    EXPECT_EQ(body["max_tokens"].toInt(), 1500);
    // The whole prompt travels as the content of the first message, with the meeting numbered S1
    // so that the reply can refer to it.
    const QString user = body["messages"].toArray()[0].toObject()["content"].toString();
    EXPECT_TRUE(user.contains(QStringLiteral("S1: Budżet, ")));
    EXPECT_TRUE(user.contains(QStringLiteral("[0:05] Ja: Budżet kampanii to sto tysięcy.")));
    EXPECT_TRUE(
        user.endsWith(QStringLiteral("<question>\nJaki jest budżet kampanii?\n</question>")));
}

TEST_F(LibraryAskerTest, NothingFoundNeedsNoRelay)
{
    addMeeting(QStringLiteral("Kawa"), QString(), {QStringLiteral("nic")});
    // With no matching meeting, the asker returns a fixed sentence itself: no model is named and
    // no request goes out.
    const auto answer = ask(QStringLiteral("gdzie jest kosmodrom?"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->answer, QStringLiteral("Nie znalazłem tego w spotkaniach."));
    EXPECT_FALSE(answer->model.has_value());
    EXPECT_EQ(relay.requestCount(), 0u);
    // A blank question gives no answer object at all, unlike a question without results.
    EXPECT_FALSE(ask(QStringLiteral(" \n ")).has_value());
}

// A failed request still returns an answer: it carries the error text and the sources found, but
// no answer text.
TEST_F(LibraryAskerTest, FailuresBecomeAnswersWithTheSourcesKept)
{
    addMeeting(QStringLiteral("Sprint"), QString(), {QStringLiteral("sprint planowanie")});
    struct Case
    {
        int status;
        QString error;
    };
    // 402 is reported as an exceeded quota and 401 as a missing key; 500 keeps its status in the
    // message.
    const Case cases[] = {
        {402, MeetingSummaryError::quotaExceeded().errorDescription()},
        {500, MeetingSummaryError::server(500).errorDescription()},
        {401, MeetingSummaryError::noKey().errorDescription()},
    };
    for (const Case &c : cases) {
        relay.reply(c.status, "{}");
        const auto answer = ask(QStringLiteral("sprint"));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->error, c.error) << c.status << " requests " << relay.requestCount();
        EXPECT_FALSE(answer->answer.has_value());
        EXPECT_EQ(answer->sources.size(), 1);
    }
    // No relay route: the own-key route is refused before anything is sent.
    const size_t sent = relay.requestCount();
    route = AIRoute{relay.baseURL(), QStringLiteral("own"), QStringLiteral("openai/gpt-4.1-mini")};
    const auto refused = ask(QStringLiteral("sprint"));
    EXPECT_EQ(refused->error, MeetingSummaryError::noKey().errorDescription());
    EXPECT_EQ(relay.requestCount(), sent);
}

TEST_F(LibraryAskerTest, IndexNotReadyUsesMeetingsWithAINotesOnly)
{
    // This index is never prepared, so search cannot be used. The database is rebuilt with it
    // because it would otherwise keep the index from SetUp, while ask() passes on the current
    // members.
    index = std::make_shared<MeetingSearchIndex>(scratch.file("never-prepared.sqlite"), false);
    database = std::make_shared<Database>(Store::makeInMemoryContainer(), index);
    addMeeting(QStringLiteral("Z notatkami"), QStringLiteral("Ustalono termin."), {});
    // Its segment contains the word asked about, yet it must not become a source: without search,
    // meetings need AI notes to be considered.
    addMeeting(QStringLiteral("Bez notatek"), QString(), {QStringLiteral("termin")});
    relay.replyChat("Termin ustalono [S1].");
    const auto answer = ask(QStringLiteral("Jaki termin?"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->notesOnly);
    ASSERT_EQ(answer->sources.size(), 1);
    EXPECT_EQ(answer->sources[0].title, QStringLiteral("Z notatkami"));
    EXPECT_TRUE(answer->noteSources.isEmpty());
}

TEST_F(LibraryAskerTest, DateQuestionTakesTheClosingSegmentsAndNotes)
{
    // Based on the real clock because ask() passes no time of its own; the question about
    // yesterday is resolved against the current date.
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    addMeeting(QStringLiteral("Wczorajsze"), QString(),
               {QStringLiteral("pierwsze"), QStringLiteral("drugie")}, yesterday);
    // Twenty days old, so it lies outside the period and must not appear among the sources.
    addMeeting(QStringLiteral("Stare"), QString(), {QStringLiteral("dawno")},
               QDateTime::currentDateTime().addDays(-20));
    // Created on the same day as the meeting, so the period selects it too, and the reply can cite
    // it as N1.
    NoteRecord note;
    note.title = QStringLiteral("Notatka");
    note.body = QStringLiteral("kupić mleko");
    note.createdAt = yesterday;
    TestAwait::run(database->createNote(note));
    relay.replyChat("Było [S1] i [N1].");
    const auto answer = ask(QStringLiteral("Co było wczoraj?"));
    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->sources.size(), 1);
    EXPECT_EQ(answer->sources[0].title, QStringLiteral("Wczorajsze"));
    ASSERT_EQ(answer->noteSources.size(), 1);
    EXPECT_EQ(answer->citedNotes().size(), 1);
    const QString user =
        QJsonDocument::fromJson(QByteArray::fromStdString(relay.requests()[0].body))
            .object()["messages"]
            .toArray()[0]
            .toObject()["content"]
            .toString();
    // The question names a day and no topic, so the segments are there without matching any word:
    // both appear in time order, as the end of the meeting.
    EXPECT_TRUE(user.contains(QStringLiteral("[0:00] Ja: pierwsze\n[0:05] Ja: drugie")));
    EXPECT_TRUE(user.contains(QStringLiteral("<notes>\nN1: Notatka, ")));
}

} // namespace
