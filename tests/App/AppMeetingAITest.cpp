// The meeting AI as the application state wires it: one relay client on
// the meeting session, the account's relay route, and the correction and
// notes steps of a meeting resumed after a crash.
#include "Account/AccountClient.h"
#include "Account/AccountSettings.h"
#include "App/AppState.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Meetings/MeetingRecorder.h"
#include "Networking/KeyStore.h"
#include "Support/Settings/UserDefaults.h"

#include "../Enhancement/FakeChatService.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A keychain that holds the account's session token only.
class TokenKeychain : public SecretStorage
{
public:
    // The service name is ignored, so the account name alone decides the answer. Any other account
    // reads as notFound with no value.
    SecretReadResult read(const QString &, const QString &account) override
    {
        if (account == QLatin1String(KeyStore::velmoraAccount))
            return {QStringLiteral("tok-meetings"), SecretStatus::success};
        return {std::nullopt, SecretStatus::notFound};
    }
    // Accepts the value and drops it, so a later read still returns the fixed token that
    // requests() looks for in the Authorization header.
    SecretWriteResult write(const QString &, const QString &, const QString &) override
    {
        return {};
    }
    SecretWriteResult remove(const QString &, const QString &) override { return {}; }
};

// What the tests compare of one relay call: kind is the string under velmora_task, user the
// content of the first message.
struct Request
{
    QString kind;
    QString user;
};

// Parses the recorded bodies in the order the relay holds them. A body without velmora_task gives
// an empty kind, not an error, and so shows up in the caller's comparison. The body must hold at
// least one message.
QList<Request> requests(const FakeChatService &relay)
{
    QList<Request> result;
    for (const auto &recorded : relay.requests()) {
        const QJsonObject body =
            QJsonDocument::fromJson(QByteArray::fromStdString(recorded.body)).object();
        result.append({body["velmora_task"].toObject()["kind"].toString(),
                       body["messages"].toArray()[0].toObject()["content"].toString()});
        // Checked here so that a test that lists the calls also proves that each carried the token
        // from TokenKeychain. It is an EXPECT because GoogleTest allows ASSERT only in functions
        // that return void.
        EXPECT_EQ(recorded.header("Authorization"), "Bearer tok-meetings");
    }
    return result;
}

// Builds a meeting whose processing was cut short. Each flag marks a step as already finished: a
// set transcriptAIModel stands for the correction, a set summary for the notes.
MeetingRecord processing(const QString &title, bool corrected, bool withNotes)
{
    MeetingRecord m;
    m.title = title;
    m.status = MeetingStatus::processing;
    if (corrected)
        m.transcriptAIModel = QStringLiteral("velmora-ai");
    if (withNotes)
        m.summary = QStringLiteral("## Już są");
    // A failure alone is no notes.
    m.summaryError = QStringLiteral("Błąd AI (kod 500). Spróbuj ponownie.");
    return m;
}

class AppMeetingAITest : public ::testing::Test
{
protected:
    // Works on a database of its own, which is gone when this returns, before resume() opens the
    // same path for the state. Each meeting gets one segment of five words, added after the
    // meeting it points to.
    void seed(const QList<MeetingRecord> &meetings)
    {
        Database database(Store::openContainer(storePath));
        for (const MeetingRecord &m : meetings) {
            TestAwait::run(database.createMeeting(m));
            MeetingSegmentRecord segment;
            segment.meetingID = m.id;
            segment.track = MeetingTrack::them;
            segment.text = QStringLiteral("jeden dwa trzy cztery pięć");
            TestAwait::run(database.appendSegment(segment));
        }
    }

    // A new process: the state over the store, its meetings left
    // processing resumed, and every chain run to its end.
    AppState &resume()
    {
        // The state takes the relay's address from the environment while it is being built. The
        // variable must therefore be set before the constructor runs, and can be removed right
        // after it.
        qputenv("VELMORA_API_BASE", relay.baseURL("").toString().toUtf8());
        defaults =
            std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("settings.json")));
        // The cached account goes into the same defaults that the settings and the state use,
        // before either of them is built.
        UserDefaultsAccountSettings(*defaults).setAccountCache(AccountClient::encodeCache(
            {QStringLiteral("anna@example.com"), {QStringLiteral("2026-12"), 5400, 36000, 1, 3}}));
        settings = std::make_unique<AppSettings>(defaults);
        // Switched on explicitly, since both tests count on a correction call for a meeting that
        // has none yet.
        settings->setMeetingsAICorrection(true);
        AppStateOverrides overrides;
        overrides.modelContainer = Store::openContainer(storePath);
        overrides.dictionaryURL = scratch.file("dictionary.json");
        overrides.systemMuteDefaults = defaults;
        overrides.keyStore = std::make_shared<KeyStore>(
            QString::fromLatin1(KeyStore::applicationService), QHash<QString, QString>{},
            std::make_shared<TokenKeychain>(), true);
        overrides.pinnedAccessibilityTrust = false;
        state = std::make_unique<AppState>(*settings, overrides);
        qunsetenv("VELMORA_API_BASE");

        // The waits follow the work: first the recovery, then the AI steps it set going. Once this
        // returns, the tests read the relay's calls and the stored rows without waits of their
        // own.
        state->meetings().recorder->recoverInterruptedMeetings();
        TestAwait::run(state->meetingRecorder().recovery());
        TestAwait::run(state->meetingRecorder().postProcessingIdle());
        return *state;
    }

    // Reads through the state, so resume() must have run. The result is dereferenced unchecked, so
    // the id must be one that seed() stored.
    MeetingRecord stored(const QUuid &id) { return *TestAwait::run(state->database().meeting(id)); }

    // Members are destroyed in reverse order: the state first, then the settings it was built on,
    // then the scratch folder with the store, and the relay last. storePath has to stay below
    // scratch, which its initializer uses.
    FakeChatService relay;
    const TestSupport::ScratchDir scratch;
    const QString storePath = scratch.file("Velmora.store");
    std::shared_ptr<UserDefaults> defaults;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AppState> state;
};

TEST_F(AppMeetingAITest, AResumedMeetingGetsOnlyTheCorrectionAndNotesItHasNot)
{
    relay.setHandler([](size_t, const httplib::Request &request, httplib::Response &response) {
        // The task name is looked up in the raw body. A correction is answered as number, bar,
        // text, so "1|jeden dwa trzy cztery sześć" rewrites the meeting's only segment.
        const bool correction =
            QString::fromStdString(request.body).contains(QStringLiteral("transcript_correction"));
        response.set_content(
            FakeChatService::chatBody(correction ? "1|jeden dwa trzy cztery sześć" : "## Notatki",
                                      "stop"),
            "application/json");
    });
    const MeetingRecord fresh = processing(QStringLiteral("Pierwsze"), false, false);
    const MeetingRecord corrected = processing(QStringLiteral("Drugie"), true, false);
    const MeetingRecord done = processing(QStringLiteral("Trzecie"), true, true);
    seed({fresh, corrected, done});
    AppState &app = resume();

    QStringList sent;
    for (const Request &request : requests(relay)) {
        // Keeps the kind and the first line of the message, which carries the title, as in
        // "meeting_notes Tytuł: Drugie".
        sent.append(request.kind + QLatin1Char(' ') + request.user.section('\n', 0, 0));
    }
    // Order counts: a meeting's correction comes before its notes, and the meetings follow the
    // order they were seeded in. That makes two calls for the first, one for the second and none
    // for the third.
    EXPECT_EQ(sent, (QStringList{"transcript_correction Tytuł spotkania: Pierwsze",
                                 "meeting_notes Tytuł: Pierwsze", "meeting_notes Tytuł: Drugie"}));
    const MeetingRecord first = stored(fresh.id);
    EXPECT_EQ(first.status, MeetingStatus::completed);
    EXPECT_EQ(first.transcriptAIModel, QStringLiteral("velmora-ai"));
    EXPECT_EQ(first.summary, QStringLiteral("## Notatki"));
    // processing() planted an error in the record, and notes that succeed have to clear it.
    EXPECT_FALSE(first.summaryError.has_value());
    EXPECT_EQ(TestAwait::run(app.database().segments(fresh.id))[0].text,
              QStringLiteral("jeden dwa trzy cztery sześć"));
    EXPECT_EQ(stored(corrected.id).summary, QStringLiteral("## Notatki"));
    const MeetingRecord third = stored(done.id);
    // The relay would have answered "## Notatki", so the seeded text shows that finished notes are
    // not written again.
    EXPECT_EQ(third.summary, QStringLiteral("## Już są"));
    EXPECT_EQ(third.status, MeetingStatus::completed);
}

TEST_F(AppMeetingAITest, RelayFailuresAreStoredInPolishAndTheChainCompletes)
{
    struct Case
    {
        // Used both as the meeting's title and as the text by which the handler finds the case in
        // a request.
        const char *name;
        int status;
        std::string body;
        QString error;
    };
    // One answer fails by its status, the other arrives with status 200 but a body that does not
    // parse. Each leads to its own message.
    const QList<Case> cases{
        {"server error", 500, R"({"error":{"message":"boom"}})",
         QStringLiteral("Błąd AI (kod 500). Spróbuj ponownie.")},
        {"garbage", 200, "\x01 to nie jest JSON", QStringLiteral("Nieoczekiwana odpowiedź AI.")},
    };
    QList<MeetingRecord> meetings;
    for (const Case &c : cases) {
        meetings.append(processing(QString::fromLatin1(c.name), false, false));
    }
    seed(meetings);
    // The cases are captured by value because the relay belongs to the fixture and outlives this
    // test's local variables.
    relay.setHandler([cases](size_t, const httplib::Request &request, httplib::Response &response) {
        for (const Case &c : cases) {
            if (QString::fromStdString(request.body).contains(QString::fromLatin1(c.name))) {
                response.status = c.status;
                response.set_content(c.body, "application/json");
            }
        }
    });
    AppState &app = resume();
    // Two meetings with two calls each: a failed correction does not keep the notes from being
    // asked for, and no failed call is repeated.
    EXPECT_EQ(relay.requestCount(), 4u);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const MeetingRecord m = stored(meetings[i].id);
        EXPECT_EQ(m.status, MeetingStatus::completed);
        // The correction's failure is stored with a prefix that names the step, the notes' failure
        // as the bare message.
        EXPECT_EQ(m.transcriptError, QStringLiteral("Poprawki AI: ") + cases[i].error);
        EXPECT_EQ(m.summaryError, cases[i].error);
        // Both fields stay empty, so neither step counts as done, by the same marks that
        // processing() sets.
        EXPECT_FALSE(m.transcriptAIModel.has_value());
        EXPECT_FALSE(m.summary.has_value());
        const auto segments = TestAwait::run(app.database().segments(m.id));
        ASSERT_EQ(segments.size(), 1);
        EXPECT_EQ(segments[0].text, QStringLiteral("jeden dwa trzy cztery pięć"));
        // No original is kept beside the text, because nothing replaced it.
        EXPECT_FALSE(segments[0].originalText.has_value());
    }
}

} // namespace
