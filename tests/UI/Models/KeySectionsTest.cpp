// The two key sections against the providers' fakes on 127.0.0.1, with the
// in-memory key store.
#include "ModelsPageFixture.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Main/ConfirmAlert.h"

#include "support/LogCapture.h"

#include "Enhancement/OpenRouterError.h"
#include "Transcription/STTError.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassSecureField.h"
#include "UI/Main/Models/KeySections.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolCaption.h"

#include <QAccessible>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// Builds key sections on the fixture's key store, settings and fake servers, and works them
// through their own buttons. Tests then read the outcome from the section, the key store, the
// settings and the requests the fakes received.
class KeySectionsTest : public ModelsPageFixture
{
protected:
    ElevenLabsSection *speechSection(bool relay)
    {
        auto *section = new ElevenLabsSection(
            *keys, *stt, settings, relay, [this](bool has) { presence.push_back(has); },
            [this](const QUrl &url) { opened.append(url); });
        showLoaded(section);
        return section;
    }
    OpenRouterKeySection *aiSection(bool relay)
    {
        auto *section = new OpenRouterKeySection(
            *keys, *enhancer, *models, settings, relay,
            [this](bool has) { presence.push_back(has); },
            [this](const QUrl &url) { opened.append(url); });
        showLoaded(section);
        return section;
    }
    // Connects before showing, so that a `loaded` emitted while the section is being shown is not
    // missed. A failed ASSERT leaves this helper alone: the caller still returns the section, and
    // the test goes on with the failure recorded.
    void showLoaded(KeySection *section)
    {
        bool loaded = false;
        QObject::connect(section, &KeySection::loaded, section, [&] { loaded = true; });
        show(section);
        ASSERT_TRUE(TestSupport::waitUntil([&] { return loaded; }));
    }
    // Clears the entry and sends key events, so the field reacts as it does to a user. Text with a
    // line break is given through setTypedKey in these tests instead.
    static void type(KeySection *section, const QString &text)
    {
        QLineEdit *entry = section->field()->field()->entry();
        entry->selectAll();
        entry->del();
        QTest::keyClicks(entry, text);
    }
    // A check that ends inside the click, as one without a usable key may, passes the wait at
    // once. The limit is for checks that go to the fake server.
    static void verifyAndWait(KeySection *section)
    {
        section->field()->verifyButton()->click();
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !section->isChecking(); }, 20000));
    }
    // Picks the button by its visible text, so `answer` must match the Polish label exactly. A
    // text that fits neither button clicks nothing and reports nothing here; the checks after the
    // call have to show the effect.
    static void removeConfirmed(KeySection *section, const QString &answer)
    {
        section->field()->removeButton()->click();
        ConfirmSheet *alert = section->findChild<ConfirmSheet *>();
        ASSERT_NE(alert, nullptr);
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(alert->destructiveButton()),
                                        static_cast<QAbstractButton *>(alert->cancelButton())}) {
            if (button->text() == answer)
                button->click();
        }
        // Lets work that the click queued run before the caller looks at the result.
        QCoreApplication::processEvents();
    }
    // No status becomes nullopt, so comparing it with an expected text fails as a normal check
    // instead of reading through an empty status.
    static std::optional<QString> statusText(KeySection *section)
    {
        return section->status() ? std::optional(section->status()->text) : std::nullopt;
    }
    QString stored(const char *account)
    {
        return keys->read(QString::fromLatin1(account)).value.value_or("(none)");
    }

    // Every section made by the two helpers appends here, in the order of the reports. With two
    // sections alive, `back()` is the latest report of either one.
    std::vector<bool> presence;
};

} // namespace

TEST_F(KeySectionsTest, TheFieldsButtonsFollowTheTypedText)
{
    ElevenLabsSection *section = speechSection(false);
    APIKeyField *field = section->field();
    EXPECT_FALSE(field->saveButton()->isEnabled());
    EXPECT_FALSE(field->verifyButton()->isEnabled());
    EXPECT_FALSE(field->removeButton()->isVisibleTo(field)) << "no key stored";

    type(section, QStringLiteral(" \t "));
    EXPECT_FALSE(field->saveButton()->isEnabled());
    // Whitespace of this kind passes the button check but holds no key, which is the input
    // ALineBreakOnlyKeyFailsWithoutARequest relies on to get its clicks through.
    field->setTypedKey(QStringLiteral("\n"));
    EXPECT_TRUE(field->saveButton()->isEnabled()) << "a line break counts as text here";
    EXPECT_TRUE(field->verifyButton()->isEnabled());
}

TEST_F(KeySectionsTest, SaveTrimsAndKeepsTheTypedText)
{
    ElevenLabsSection *section = speechSection(false);
    type(section, QStringLiteral("  sk_live  "));
    section->field()->saveButton()->click();
    EXPECT_EQ(stored(KeyStore::elevenLabsAccount), "sk_live");
    // Only the stored copy is trimmed: the field still holds the spaces the user typed.
    EXPECT_EQ(section->field()->key(), "  sk_live  ");
    EXPECT_EQ(statusText(section), "Klucz zapisany w pęku kluczy.");
    EXPECT_TRUE(section->isSaved());
    // The false comes from loading with an empty store and the true from the save, so each step
    // reports exactly once.
    EXPECT_EQ(presence, (std::vector<bool>{false, true}));
    EXPECT_TRUE(section->field()->removeButton()->isVisibleTo(section));
    EXPECT_FALSE(section->relayCaption()->isVisibleTo(section)) << "signed out: no route caption";
}

TEST_F(KeySectionsTest, ALineBreakOnlyKeyFailsWithoutARequest)
{
    ElevenLabsSection *speechKey = speechSection(false);
    speechKey->field()->setTypedKey(QStringLiteral("\n"));
    // The click reaches the section because a line break enables the button; the missing key must
    // then be found before a request is sent.
    verifyAndWait(speechKey);
    EXPECT_EQ(statusText(speechKey), STTError::missingKey().userMessage());
    EXPECT_EQ(speechKey->status()->tone, InlineStatus::Tone::error);

    OpenRouterKeySection *aiKey = aiSection(false);
    aiKey->field()->setTypedKey(QStringLiteral("\n"));
    verifyAndWait(aiKey);
    EXPECT_EQ(statusText(aiKey), OpenRouterError::missingKey().userMessage());

    // Saving takes the same way out as checking: the error text stays and nothing reaches the
    // store.
    aiKey->field()->saveButton()->click();
    EXPECT_EQ(statusText(aiKey), OpenRouterError::missingKey().userMessage())
        << "a blank key is not stored as a key";
    EXPECT_FALSE(aiKey->isSaved());
    // Counted at the end, so the zeros cover loading, checking and the refused save of both
    // sections.
    EXPECT_EQ(speech.requestCount(), 0u);
    EXPECT_EQ(ai.requestCount(), 0u);
}

TEST_F(KeySectionsTest, ProviderAnswersBecomeTheirTexts)
{
    struct Case
    {
        int status;
        QString speechText;
        QString aiText;
    };
    // An empty speechText means that the exact sentence is not compared: for 503 the speech
    // section has to show an error tone, while the AI section must show the text made for that
    // status.
    const Case cases[] = {
        {200, QStringLiteral("OK, klucz działa."), QStringLiteral("OK, klucz działa.")},
        {401, STTError::unauthorized().userMessage(),
         OpenRouterError::unauthorized().userMessage()},
        {429, STTError::rateLimited().userMessage(), OpenRouterError::rateLimited().userMessage()},
        {503, QString(), OpenRouterError::server(503).userMessage()},
    };
    ElevenLabsSection *speechKey = speechSection(false);
    OpenRouterKeySection *aiKey = aiSection(false);
    type(speechKey, QStringLiteral("sk_typed"));
    type(aiKey, QStringLiteral("sk-or-typed"));
    // The keys are typed once, before the loop. Each round tests the same text again, so a check
    // must leave the typed key in place.
    for (const Case &c : cases) {
        // Both replies are set before either click, since a check may be answered as soon as it
        // starts. The two sections talk to separate fakes and cannot take each other's reply.
        speech.reply(c.status, R"({"detail":{"message":"x"}})");
        ai.reply(c.status, R"({"data":{}})");
        verifyAndWait(speechKey);
        verifyAndWait(aiKey);
        if (!c.speechText.isEmpty())
            EXPECT_EQ(statusText(speechKey), c.speechText) << c.status;
        else
            EXPECT_EQ(speechKey->status()->tone, InlineStatus::Tone::error) << c.status;
        EXPECT_EQ(statusText(aiKey), c.aiText) << c.status;
    }
    // Read after the last round, so the typed text was still the one sent on the fourth check.
    EXPECT_EQ(speech.requests().back().header("xi-api-key"), "sk_typed")
        << "an unsaved, typed key is tested";
    EXPECT_EQ(speech.requests().back().path, "/v1/user");
    EXPECT_EQ(ai.requests().back().header("Authorization"), "Bearer sk-or-typed");
    EXPECT_FALSE(speechKey->isSaved());
}

TEST_F(KeySectionsTest, ACheckThatGetsNoAnswerEndsWithTheTimeOutText)
{
    // Keeps the request open without an answer until `release` or for 15 s, whichever comes first.
    // The wait for the check below allows 20 s, longer than the hold.
    auto hold = [this](size_t, const httplib::Request &, httplib::Response &res) {
        ai.holdUntilReleased(15s);
        res.status = 200;
    };
    ai.setHandler(hold);
    OpenRouterKeySection *aiKey = aiSection(false);
    type(aiKey, QStringLiteral("sk-or-slow"));
    aiKey->field()->verifyButton()->click();
    // Read straight after the click, with no events processed in between: the button must be
    // locked and the outcome line hidden by the click itself.
    EXPECT_FALSE(aiKey->field()->verifyButton()->isEnabled());
    EXPECT_FALSE(aiKey->field()->outcomeLine()->isVisibleTo(aiKey));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !aiKey->isChecking(); }, 20000));
    // Frees the server's handler thread, which would otherwise sit out the rest of its 15 s.
    ai.release();
    ASSERT_TRUE(aiKey->status());
    EXPECT_EQ(aiKey->status()->tone, InlineStatus::Tone::error);
    EXPECT_TRUE(aiKey->field()->verifyButton()->isEnabled());
    EXPECT_TRUE(aiKey->field()->outcomeLine()->isVisibleTo(aiKey));
}

TEST_F(KeySectionsTest, RemoveTurnsTheRelayOnOnlyWhenSignedIn)
{
    struct Case
    {
        bool signedIn;
        bool relayAfter;
        const char *speechText;
        const char *aiText;
    };
    // The signed-out case has to come first: signIn is not undone between rounds, so in the
    // reverse order both rounds would run signed in.
    for (const Case &c : {Case{false, false, "Klucz usunięty.", "Klucz usunięty."},
                          Case{true, true, "Klucz usunięty. Działa Chmura Velmora.",
                               "Klucz usunięty. Działa Velmora AI."}}) {
        if (c.signedIn)
            signIn();
        // Stored before the sections are made, because a section reads its key while it loads.
        keys->set(QStringLiteral("sk_a"), QString::fromLatin1(KeyStore::elevenLabsAccount));
        keys->set(QStringLiteral("sk-or-a"), QString::fromLatin1(KeyStore::openRouterAccount));
        // Both switches start off, so a true at the end of the signed-in round was set by the
        // removal.
        settings.setSttVelmora(false);
        settings.setAiVelmora(false);
        ElevenLabsSection *speechKey = speechSection(c.signedIn);
        OpenRouterKeySection *aiKey = aiSection(c.signedIn);
        EXPECT_EQ(speechKey->relayCaption()->isVisibleTo(speechKey), c.signedIn);

        // Cancelling first shows that the key goes with the confirmation and not with the click on
        // the remove button.
        removeConfirmed(speechKey, QStringLiteral("Anuluj"));
        EXPECT_EQ(stored(KeyStore::elevenLabsAccount), "sk_a") << "cancel keeps the key";
        removeConfirmed(speechKey, QStringLiteral("Usuń klucz"));
        removeConfirmed(aiKey, QStringLiteral("Usuń klucz"));
        EXPECT_EQ(stored(KeyStore::elevenLabsAccount), "(none)");
        EXPECT_EQ(stored(KeyStore::openRouterAccount), "(none)");
        EXPECT_EQ(statusText(speechKey), QString::fromUtf8(c.speechText));
        EXPECT_EQ(statusText(aiKey), QString::fromUtf8(c.aiText));
        EXPECT_EQ(settings.sttVelmora(), c.relayAfter);
        EXPECT_EQ(settings.aiVelmora(), c.relayAfter);
        EXPECT_EQ(speechKey->field()->key(), QString());
        EXPECT_FALSE(speechKey->relayCaption()->isVisibleTo(speechKey));
        EXPECT_FALSE(speechKey->field()->removeButton()->isVisibleTo(speechKey));
        // The last report comes from the AI section, whose key was removed second.
        EXPECT_EQ(presence.back(), false);
        // The next round builds its own pair with the other relay argument.
        delete speechKey;
        delete aiKey;
    }
}

TEST_F(KeySectionsTest, ASaveWhoseFreshListLacksTheModelWarns)
{
    settings.setAiModel(QStringLiteral("gone/model"));
    // The fake's list holds one model and not the chosen one; this is the answer to the refresh
    // that the save starts.
    ai.reply(200, modelList({{"openai/gpt-4.1-mini", "GPT-4.1 Mini"}}));
    OpenRouterKeySection *aiKey = aiSection(false);
    type(aiKey, QStringLiteral("sk-or-new"));
    aiKey->field()->saveButton()->click();
    // The save reports success at once, before the list is back; the warning replaces this text
    // later.
    EXPECT_EQ(statusText(aiKey), "Klucz zapisany w pęku kluczy.");
    // "Not loading" alone would also hold for a refresh that failed or had not begun. A filled
    // list shows that the answer arrived.
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return !models->isLoading() && !models->models().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(statusText(aiKey),
              "Klucz zapisany, ale model gone/model nie jest już dostępny. Wybierz inny.");
    EXPECT_EQ(aiKey->status()->tone, InlineStatus::Tone::error);
    EXPECT_TRUE(aiKey->isSaved()) << "the key stays saved";

    // An offline save with no list: no warning.
    settings.setOpenRouterModelsCache(std::nullopt);
    // Nothing is expected to listen on this port, so the refresh fails and the model list stays
    // empty.
    OpenRouterModels empty(settings, OpenRouterClient(QUrl("http://127.0.0.1:1/api/v1")), &llm);
    auto *offline = new OpenRouterKeySection(
        *keys, *enhancer, empty, settings, false, [](bool) {}, [](const QUrl &) {});
    showLoaded(offline);
    type(offline, QStringLiteral("sk-or-offline"));
    offline->field()->saveButton()->click();
    // Waits until the refresh has failed. Before that, an unchanged status would prove nothing
    // about how the failure is handled.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return empty.errorMessage().has_value(); }, 15000));
    QCoreApplication::processEvents();
    EXPECT_EQ(statusText(offline), "Klucz zapisany w pęku kluczy.");
}

TEST_F(KeySectionsTest, OfTestAndRefreshTheLaterWins)
{
    settings.setAiModel(QStringLiteral("gone/model"));
    const std::string list = modelList({{"a/one", "One"}});
    // Holds the answers of one kind of request until `open`.
    std::mutex mutex;
    // `holdLists` picks the kind that waits: true holds model lists and lets key tests through,
    // false does the reverse. `open` lets the held ones go. The handler reads both on the server's
    // threads, hence the mutex.
    std::condition_variable changed;
    bool holdLists = true;
    bool open = false;
    // The flag is changed under the lock, so a handler cannot check it, miss the change and then
    // sleep through the notification.
    auto release = [&] {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    };
    ai.setHandler([&](size_t, const httplib::Request &req, httplib::Response &res) {
        const bool isList = req.path.ends_with("/models");
        {
            std::unique_lock lock(mutex);
            // With holdLists true, a path ending in "/models" gives true == true and waits, while
            // a key test gives false == true and passes. The 15 s limit keeps a failed test from
            // blocking the server for good.
            if (isList == holdLists)
                changed.wait_for(lock, 15s, [&] { return open; });
        }
        res.status = 200;
        res.set_content(isList ? list : std::string(R"({"data":{}})"), "application/json");
    });
    OpenRouterKeySection *aiKey = aiSection(false);
    type(aiKey, QStringLiteral("sk-or-race"));

    // The refresh ends after the test: its warning stays.
    aiKey->field()->saveButton()->click();
    // The save's refresh hangs in the handler while this check runs to its end, so the check's
    // text is written over the save's.
    verifyAndWait(aiKey);
    EXPECT_EQ(statusText(aiKey), "OK, klucz działa.");
    release();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return statusText(aiKey) != "OK, klucz działa."; }));
    EXPECT_TRUE(statusText(aiKey)->contains("gone/model"));

    // The test ends after the refresh: its answer stays.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !models->isLoading(); }));
    {
        // Reset together, and only after the first refresh is over: a handler still waiting would
        // otherwise see the gate close again. With `open` left true nothing would be held in the
        // second half.
        std::lock_guard lock(mutex);
        holdLists = false;
        open = false;
    }
    aiKey->field()->saveButton()->click();
    aiKey->field()->verifyButton()->click();
    // The refresh ends here while the key test is still held, which gives the opposite order to
    // the first half.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !models->isLoading(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(aiKey->isChecking());
    // The warning is already in the status although a check is running, so the check's answer has
    // something to replace.
    EXPECT_TRUE(aiKey->status() && aiKey->status()->text.contains("gone/model"))
        << "the refresh's warning, hidden while the test runs";
    release();
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !aiKey->isChecking(); }));
    EXPECT_EQ(statusText(aiKey), "OK, klucz działa.");
}

TEST_F(KeySectionsTest, AStoredKeyIsNeverShownNorLogged)
{
    // Debug lines are switched on so that the search of the log at the end covers them too. The
    // rules apply to the whole process.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    LogCapture log;
    const QString secret = QStringLiteral("sk_secretvalue123");
    keys->set(secret, QString::fromLatin1(KeyStore::elevenLabsAccount));
    // A refused key sends the check down its error path, where a message about the failed request
    // could carry the key.
    speech.reply(401, "{}");

    ElevenLabsSection *section = speechSection(false);
    GlassSecureField *field = section->field()->field();
    EXPECT_TRUE(field->holdsStoredText());
    EXPECT_EQ(field->entry()->echoMode(), QLineEdit::Password);
    // The eye is locked as long as the field stands for a stored key; the click after this
    // confirms that a disabled button reveals nothing.
    EXPECT_FALSE(field->eyeButton()->isEnabled());
    field->eyeButton()->click();
    EXPECT_FALSE(field->isRevealed());
    EXPECT_FALSE(field->entry()->text().contains(QStringLiteral("secret")));
    // Screen readers get the entry's text by this separate way, so hiding it on screen would not
    // be enough.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field->entry());
    ASSERT_NE(accessible, nullptr);
    EXPECT_FALSE(accessible->text(QAccessible::Value).contains(QStringLiteral("secret")));
    EXPECT_FALSE(accessible->text(QAccessible::Name).contains(QStringLiteral("secret")));

    verifyAndWait(section); // the stored key is tested
    // The section does send the real key, so the field's text is a placeholder and the key is read
    // from the store.
    EXPECT_EQ(speech.requests().back().header("xi-api-key"), secret.toStdString());
    // Save and remove are run for the log lines they may write, not for their results.
    section->field()->saveButton()->click();
    removeConfirmed(section, QStringLiteral("Usuń klucz"));

    // Typing replaces the stored key; only what was typed can be shown.
    keys->set(secret, QString::fromLatin1(KeyStore::elevenLabsAccount));
    ElevenLabsSection *again = speechSection(false);
    QLineEdit *entry = again->field()->field()->entry();
    entry->setFocus();
    // Puts the cursor after the placeholder without selecting it. The result "ab" then shows that
    // typing drops the placeholder as a whole and is not appended to it.
    entry->end(false);
    QTest::keyClicks(entry, QStringLiteral("ab"));
    EXPECT_FALSE(again->field()->field()->holdsStoredText());
    EXPECT_EQ(again->field()->key(), "ab");
    again->field()->field()->eyeButton()->click();
    EXPECT_TRUE(again->field()->field()->isRevealed());
    EXPECT_EQ(entry->text(), "ab");

    QLoggingCategory::setFilterRules(QString());
    // An empty capture would let the two searches below pass without having looked at anything.
    ASSERT_FALSE(LogCapture::all().isEmpty());
    EXPECT_FALSE(LogCapture::contains(secret));
    // Also catches a key that was logged in part, for instance without its "sk_" prefix.
    EXPECT_FALSE(LogCapture::contains(QStringLiteral("secretvalue")));
}
