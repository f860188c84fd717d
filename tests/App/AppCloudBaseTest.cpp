// The application state reaches the own-key services at the bases the
// environment names: the chat and its model list, and the cloud speech
// service with its key check, here fakes on 127.0.0.1.
#include "App/AppState.h"
#include "App/AppStateOverrides.h"
#include "App/Settings/AppSettings.h"
#include "Enhancement/OpenRouterModels.h"
#include "Networking/KeyStore.h"
#include "Networking/ServiceBase.h"
#include "Transcription/ElevenLabsSTT.h"
#include "Transcription/STTError.h"

#include "../Enhancement/FakeChatService.h"
#include "../Meetings/Cloud/CloudFixtures.h"
#include "../Meetings/Cloud/FakeSpeechService.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The two keys differ, so a request sent with the wrong service's key would show in the
// comparisons below.
const QString chatKey = QStringLiteral("sk-or-own-key");
const QString speechKey = QStringLiteral("xi-own-key");

// Builds an AppState whose two own-key services point at local fakes, with settings and keys that
// belong to the test alone.
class AppCloudBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the AppState is built in this function, so the bases are in place whenever it
        // reads them.
        qputenv(ServiceBase::aiVariable, chat.baseURL().toString().toUtf8());
        qputenv(ServiceBase::speechVariable, speech.base().toString().toUtf8());
        auto [isolated, overrides] =
            AppStateOverrides::isolated(QStringLiteral("com.velmora.app.cloud-base-test"),
                                        QStringLiteral("velmora-cloud-base-test"));
        settings = std::move(isolated);
        // Own keys only: the relay is neither preferred nor signed in.
        settings->setAiEnabled(true);
        settings->setAiVelmora(false);
        settings->setSttVelmora(false);
        // Keys held in memory stand in for the user's key store; both tests expect exactly these
        // on the wire.
        overrides.keyStore =
            KeyStore::inMemory({{QString::fromLatin1(KeyStore::openRouterAccount), chatKey},
                                {QString::fromLatin1(KeyStore::elevenLabsAccount), speechKey}});
        // Pinned to signed out, so the outcome does not depend on an account on the machine.
        overrides.pinnedAccount = AccountStore::State::signedOut();
        state = std::make_unique<AppState>(*settings, std::move(overrides));
    }
    void TearDown() override
    {
        // The state goes first, while the fakes and the settings still exist. The variables are
        // process-wide and are unset so that later tests do not inherit them.
        state.reset();
        qunsetenv(ServiceBase::aiVariable);
        qunsetenv(ServiceBase::speechVariable);
    }

    FakeChatService chat;
    FakeSpeechService speech;
    std::unique_ptr<AppSettings> settings;
    // Declared last and so destroyed first, even if TearDown has not reset it.
    std::unique_ptr<AppState> state;
};

} // namespace

TEST_F(AppCloudBaseTest, TheChatAndItsModelListGoToTheNamedBase)
{
    // One handler serves both routes and tells them apart by the end of the path; whatever is not
    // the model list gets a chat answer.
    chat.setHandler([](size_t, const httplib::Request &request, httplib::Response &response) {
        if (request.path.ends_with("/models")) {
            response.set_content(R"({"data":[{"id":"b/beta","name":"Beta","architecture":)"
                                 R"({"input_modalities":["text"],"output_modalities":["text"]}}]})",
                                 "application/json");
            return;
        }
        response.set_content(FakeChatService::chatBody("Krótko i rzeczowo.", "stop"),
                             "application/json");
    });

    TestAwait::run(state->openRouterModels().refresh(true));
    // Asserted, not expected, because first() on an empty list is not allowed.
    ASSERT_EQ(state->openRouterModels().models().size(), 1);
    EXPECT_EQ(state->openRouterModels().models().first().id, QStringLiteral("b/beta"));

    const std::optional<QString> distilled =
        TestAwait::run(state->distill(QStringLiteral("Opisz styl."), QStringLiteral("tekst")));
    EXPECT_EQ(distilled, QStringLiteral("Krótko i rzeczowo."));

    const std::vector<FakeChatService::Recorded> requests = chat.requests();
    // Exactly one request per step, in the order made: the refresh is requests[0] and the
    // distilling requests[1]. A repeat or an extra fetch would fail here before the indexing.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    // The "/api/v1" comes from the fake's base, so the whole path shows that the named base was
    // kept and only "/models" added.
    EXPECT_EQ(requests[0].path, "/api/v1/models");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].path, "/api/v1/chat/completions");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + chatKey.toStdString());
}

TEST_F(AppCloudBaseTest, SpeechAndItsKeyCheckGoToTheNamedBase)
{
    // The fake is told which key to accept, so the first check passes and the one with another key
    // must end in an STTError.
    speech.acceptKey(speechKey.toStdString());
    ElevenLabsSTT &cloud = state->elevenLabs();
    EXPECT_NO_THROW(TestAwait::run(cloud.verify(speechKey)));
    EXPECT_THROW(TestAwait::run(cloud.verify(QStringLiteral("xi-someone-else"))), STTError);

    const TestSupport::ScratchDir scratch;
    const QString take = scratch.file(QStringLiteral("take.caf"));
    CloudFixtures::writeTrack(take, 2.0, {{0.5, 1.5}});
    STTRequest request;
    request.wav = TestSupport::readFile(take);
    request.fileName = QStringLiteral("take.caf");
    // The same length as the track written above.
    request.audioSeconds = 2.0;
    TestAwait::run(cloud.transcribe(request));

    const std::vector<FakeSpeechService::Seen> seen = speech.seen();
    // Only the transcription is expected here; the two key checks before it leave no entry.
    ASSERT_EQ(seen.size(), 1u);
    // The request itself was given no key, so this one must have come from the key store set up
    // for the state.
    EXPECT_EQ(seen[0].apiKey, speechKey.toStdString());
    EXPECT_EQ(seen[0].fileName, "take.caf");
}
