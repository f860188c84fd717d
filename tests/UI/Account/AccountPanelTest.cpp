/*
 * Drives the account panel with a real store, HTTP client and window against a fake local service,
 * and checks what the user sees during sign-in, refresh and sign-out. A test seeds an earlier
 * sign-in if it needs one, calls build, then sends keys and clicks to whichever of form or card
 * the panel shows. Requests finish asynchronously, so waitIdle stands between an action and the
 * checks on its outcome. Clock, locale and link opener are injected, which keeps ages, texts and
 * clicks predictable.
 */
#include "Account/AccountError.h"
#include "Account/AccountSettings.h"
#include "Account/AccountStore.h"
#include "Account/FakeAccountService.h"
#include "Account/MemoryAccountSettings.h"
#include "Networking/FakeSecretStorage.h"
#include "Networking/HTTP.h"
#include "Networking/KeyStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassTextFieldStyle.h"
#include "UI/Main/Account/AccountCard.h"
#include "UI/Main/Account/AccountSettingsPanel.h"
#include "UI/Main/Account/AccountSignInForm.h"
#include "UI/Main/Account/AccountTextButton.h"
#include "UI/Main/OptionalStatusLine.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolProgressTrack.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Kind = AccountError::Kind;
using State = AccountStore::State;

// Built from the store's own constant, so the entry that tests seed and read back is the one the
// store uses.
const QString tokenAccount = QString::fromLatin1(AccountStore::tokenAccount);

// Expected texts come from AccountError itself, so a test pins the kind of error shown and
// survives a change of wording.
QString messageOf(Kind kind)
{
    return AccountError(kind).errorDescription();
}

// A base URL on 127.0.0.1 that refuses every connection.
QUrl closedBase()
{
    // The system picks a free port for the probe, and the URL is formed while it still listens.
    // Its destructor then closes the port, which leaves nobody to accept a connection.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QUrl(QStringLiteral("http://127.0.0.1:%1/v1").arg(probe.serverPort()));
}

struct AccountPanelTest : ::testing::Test
{
    void TearDown() override { storage->release(); }

    // Call it after any seeding, because the store is constructed here from the keys and settings.
    // The store precedes the panel, which is built on it. The clock lambda reads `now` at every
    // call instead of copying it once.
    void build(const QUrl &base)
    {
        store = std::make_unique<AccountStore>(
            AccountClient(base, std::make_shared<HttpSession>(HTTP::accountSession())), keys,
            settings, std::nullopt, [this] { return now; });
        window = std::make_unique<QWidget>();
        window->resize(640, 420);
        GlassEnvironment::install(window.get());
        auto *column = new QVBoxLayout(window.get());
        // The Polish locale is fixed whatever the machine uses, and opened links land in a list
        // instead of a browser.
        panel = new AccountSettingsPanel({*store, QLocale(QStringLiteral("pl_PL")),
                                          [this](const QUrl &url) { opened.append(url); }});
        column->addWidget(panel);
        column->addStretch(1);
        window->show();
        QCoreApplication::processEvents();
    }
    // Signed in earlier as `email`: the token kept, the account cached.
    void signedInBefore(const QString &email, AccountUsage usage, const QDateTime &readAt)
    {
        // The same token goes to the service and the key store, and the same address to the
        // service and the cache, so the sign-in is consistent on both sides. The age of the cached
        // account is `now` minus readAt.
        fake.issue("tok-old", email.toStdString());
        keys->set(QStringLiteral("tok-old"), tokenAccount);
        settings->cache = AccountClient::encodeCache({email, usage});
        settings->refreshedAt = readAt;
    }

    // Null while the card is shown, so errorText and the other uses of the form need the form on
    // screen.
    AccountSignInForm *form() const { return panel->form(); }
    QString errorText() const
    {
        // A missing status gives a null string, which Qt compares equal to an empty one, so one
        // check against QString() covers both.
        const auto &status = form()->errorLine()->status();
        return status ? status->text : QString();
    }
    void waitIdle()
    {
        // A failed ASSERT leaves only this helper and not the calling test. The events processed
        // afterwards let the panel catch up with the store's final state.
        ASSERT_TRUE(TestSupport::waitUntil([this] { return !store->isBusy(); }));
        QCoreApplication::processEvents();
    }
    void type(QLineEdit *field, const QString &text)
    {
        // Typing appends at the cursor, so without the clear a repeated call would add to the text
        // left by the previous one.
        field->clear();
        QTest::keyClicks(field, text);
    }
    void press(QWidget *widget, Qt::Key key)
    {
        QTest::keyClick(widget, key);
        QCoreApplication::processEvents();
    }
    std::vector<std::string> codeRequestAddresses() const
    {
        // Addresses stay in call order with duplicates, so a resend appears as a second entry. A
        // body without an email adds an empty string instead of dropping the call.
        std::vector<std::string> addresses;
        for (const auto &call : fake.calls()) {
            if (call.path == "/v1/auth/code")
                addresses.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(call.body))
                                        .object()
                                        .value(QStringLiteral("email"))
                                        .toString()
                                        .toStdString());
        }
        return addresses;
    }

    FakeAccountService fake;
    std::shared_ptr<FakeSecretStorage> storage = std::make_shared<FakeSecretStorage>();
    std::shared_ptr<KeyStore> keys = std::make_shared<KeyStore>(
        QStringLiteral("com.velmora.app.panel-test"), QHash<QString, QString>{}, storage, true);
    std::shared_ptr<MemoryAccountSettings> settings = std::make_shared<MemoryAccountSettings>();
    // A fixed time makes ages exact to the second. It lies in 2026-12, the month of the seeded
    // usage.
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    // Members are destroyed in reverse order: the window and its panel go before the store, and
    // the store before the clock, settings and keys it was given. Keep that order when adding
    // fields.
    std::unique_ptr<AccountStore> store;
    std::unique_ptr<QWidget> window;
    // Owned by the window, which became its parent when the layout took it in.
    AccountSettingsPanel *panel = nullptr;
    QList<QUrl> opened;
};

// Filtering comes before the cut to six: "12a3 45 67" becomes 1234567 and then 123456. Only ASCII
// counts, since QChar::isDigit would also accept the Arabic-Indic digits.
TEST(AccountSignInFormCode, KeepsAtMostSixAsciiDigits)
{
    const struct
    {
        const char *typed;
        const char *kept;
    } cases[] = {
        {"12a3 45 67", "123456"},
        {"123 456", "123456"},
        {"1234567", "123456"},
        {"\u0661\u0662\u0663456", "456"}, // Arabic-Indic digits are not ours
        {"abc", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AccountSignInForm::filteredCode(QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.kept))
            << c.typed;
}

// The whole road in the panel: address, code step, a wrong code, the
// resend to the stored address, the right code and the card in place of
// the form without reopening anything.
TEST_F(AccountPanelTest, SignsInWithAnEmailedCodeAndShowsTheCardLive)
{
    build(fake.base());
    ASSERT_NE(form(), nullptr);
    EXPECT_FALSE(form()->showsCodeStep());
    EXPECT_FALSE(form()->sendButton()->isEnabled());

    // Blank: the button stays off but Return still asks, and the store refuses.
    type(form()->emailField(), QStringLiteral("   "));
    EXPECT_FALSE(form()->sendButton()->isEnabled());
    press(form()->emailField(), Qt::Key_Return);
    waitIdle();
    EXPECT_EQ(errorText(), messageOf(Kind::invalidEmail));

    type(form()->emailField(), QStringLiteral("  Ola.Nowak@Example.COM "));
    EXPECT_TRUE(form()->sendButton()->isEnabled());
    QTest::mouseClick(form()->sendButton(), Qt::LeftButton);
    waitIdle();
    ASSERT_TRUE(form()->showsCodeStep());
    EXPECT_TRUE(form()->codeCaption()->text().contains(QStringLiteral("ola.nowak@example.com")));
    EXPECT_EQ(errorText(), QString()) << "a code sent clears the refusal";

    QTest::keyClicks(form()->codeField(), QStringLiteral("12a3 45"));
    EXPECT_EQ(form()->code(), QStringLiteral("12345"));
    EXPECT_FALSE(form()->signInButton()->isEnabled());
    press(form()->codeField(), Qt::Key_Return); // five digits: nothing is sent
    EXPECT_EQ(fake.count("/v1/auth/verify"), 0);
    // The field already holds 12345, so the space is dropped, 6 completes the code and 7 no longer
    // fits.
    QTest::keyClicks(form()->codeField(), QStringLiteral(" 67"));
    EXPECT_EQ(form()->code(), QStringLiteral("123456"));
    EXPECT_TRUE(form()->signInButton()->isEnabled());
    EXPECT_EQ(fake.count("/v1/auth/verify"), 0) << "six digits alone verify nothing";

    press(form()->codeField(), Qt::Key_Return);
    waitIdle();
    EXPECT_EQ(errorText(), messageOf(Kind::invalidCode));
    EXPECT_EQ(form()->code(), QStringLiteral("123456")) << "a refused code stays to be corrected";

    // Whatever the (hidden) address field holds, the resend goes to the stored one.
    form()->emailField()->setText(QStringLiteral("kto@inny.pl"));
    QTest::mouseClick(form()->resendButton(), Qt::LeftButton);
    // Checked before waiting: the resend empties the code at once, not when the answer arrives.
    EXPECT_EQ(form()->code(), QString());
    waitIdle();
    // Exactly two entries also prove that the blank address never reached the service.
    EXPECT_EQ(codeRequestAddresses(),
              (std::vector<std::string>{"ola.nowak@example.com", "ola.nowak@example.com"}));
    EXPECT_TRUE(form()->showsCodeStep());

    QTest::keyClicks(form()->codeField(), QString::fromLatin1(FakeAccountService::code));
    QTest::mouseClick(form()->signInButton(), Qt::LeftButton);
    waitIdle();
    ASSERT_TRUE(TestSupport::waitUntil([this] { return panel->card() != nullptr; }));
    EXPECT_EQ(panel->form(), nullptr);
    EXPECT_EQ(panel->card()->emailLabel()->text(), QStringLiteral("ola.nowak@example.com"));
    // The form deleted by now: the finished verification wrote nowhere.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Runs whatever the deletions queued, so a late write to the old form would show up before the
    // last check.
    QCoreApplication::processEvents();
    EXPECT_EQ(store->state().kind, State::Kind::signedIn);
}

// A wrong code comes first so that there is both a code and an error to clear. The address must
// return as typed, capitals included, not in the lowercased form that was sent.
TEST_F(AccountPanelTest, BackKeepsTheTypedAddressAndClearsCodeAndError)
{
    build(fake.base());
    type(form()->emailField(), QStringLiteral("Ola@Example.com"));
    press(form()->emailField(), Qt::Key_Return);
    waitIdle();
    QTest::keyClicks(form()->codeField(), QStringLiteral("111111"));
    press(form()->codeField(), Qt::Key_Return);
    waitIdle();
    ASSERT_FALSE(errorText().isEmpty());

    QTest::mouseClick(form()->backButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form()->showsCodeStep());
    EXPECT_EQ(form()->email(), QStringLiteral("Ola@Example.com"));
    EXPECT_EQ(form()->code(), QString());
    EXPECT_EQ(errorText(), QString());
}

// The texts follow the service's answer: an error name in the body picks the kind, and a 500 with
// an empty body still gives serverUnavailable. The address typed is well formed, so invalidEmail
// here is the service's verdict, not a local check.
TEST_F(AccountPanelTest, ServiceFailuresShowTheStoresTexts)
{
    build(fake.base());
    const struct
    {
        FakeAccountService::Answer answer;
        Kind kind;
    } cases[] = {
        {{502, R"({"error":"mail_failed"})"}, Kind::mailFailed},
        {{500, ""}, Kind::serverUnavailable},
        {{400, R"({"error":"invalid_email"})"}, Kind::invalidEmail},
    };
    for (const auto &c : cases) {
        fake.force("auth/code", c.answer);
        type(form()->emailField(), QStringLiteral("ola@example.com"));
        press(form()->emailField(), Qt::Key_Return);
        waitIdle();
        EXPECT_EQ(errorText(), messageOf(c.kind)) << c.answer.status;
        EXPECT_FALSE(form()->showsCodeStep());
        EXPECT_EQ(form()->email(), QStringLiteral("ola@example.com"));
    }
}

TEST_F(AccountPanelTest, WhileARequestRunsOnlyTheFieldsTakeInput)
{
    build(fake.base());
    type(form()->emailField(), QStringLiteral("ola@example.com"));
    press(form()->emailField(), Qt::Key_Return);
    waitIdle();
    QTest::keyClicks(form()->codeField(), QString::fromLatin1(FakeAccountService::code));
    fake.holdMe(); // the verification's account read waits
    // Busy is asserted right after the call, so verify has to mark the store busy before it
    // returns.
    form()->verify();
    ASSERT_TRUE(store->isBusy());
    EXPECT_FALSE(form()->signInButton()->isEnabled());
    EXPECT_TRUE(form()->signInButton()->text().isEmpty()) << "the spinner stands in for the title";
    EXPECT_FALSE(form()->backButton()->isEnabled());
    EXPECT_FALSE(form()->resendButton()->isEnabled());
    EXPECT_TRUE(form()->codeField()->isEnabled());
    // The held read must be let go, or waitIdle would never see the store idle.
    fake.releaseMe();
    waitIdle();
}

TEST_F(AccountPanelTest, ARevokedSignInTurnsTheCardIntoTheFormWithItsLine)
{
    // 301 seconds is one past the five-minute limit, so the cached account counts as old. Revoking
    // before build ensures that the first read already meets the refusal.
    signedInBefore(QStringLiteral("ola@example.com"), {QStringLiteral("2026-12"), 60, 600, 1, 3},
                   now.addSecs(-301));
    fake.revokeAll();
    build(fake.base());
    // Shown with an account older than five minutes: one read, which finds
    // the sign-in gone.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return panel->form() != nullptr; }));
    waitIdle();
    EXPECT_EQ(fake.count("/v1/me"), 1);
    EXPECT_FALSE(form()->showsCodeStep());
    EXPECT_EQ(errorText(), QStringLiteral("Zaloguj się ponownie."));
}

// 299 seconds is just inside the five minutes. Hiding and showing the window gives a second chance
// for an unwanted read, and waitIdle lets one finish before the count is taken.
TEST_F(AccountPanelTest, AFreshAccountIsNotReadAgainWhenShown)
{
    signedInBefore(QStringLiteral("ola@example.com"), {QStringLiteral("2026-12"), 60, 600, 1, 3},
                   now.addSecs(-299));
    build(fake.base());
    window->hide();
    window->show();
    QCoreApplication::processEvents();
    waitIdle();
    EXPECT_EQ(fake.count("/v1/me"), 0);
    ASSERT_NE(panel->card(), nullptr);
}

// 40,000 seconds are 11.1 hours against a limit of 36,000, or 10 hours. The audio text reports the
// excess while its track stops at 1. Tokens at 150% are capped in the text as well.
TEST_F(AccountPanelTest, UsageOverTheLimitsFillsBothTracks)
{
    signedInBefore(QStringLiteral("ola@example.com"),
                   {QStringLiteral("2026-12"), 40'000, 36'000, 150'000, 100'000}, now);
    build(fake.base());
    AccountCard *card = panel->card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->audioLine()->label()->text(),
              QStringLiteral("Chmura: 11,1 h z 10 h w tym miesiącu"));
    EXPECT_EQ(card->audioLine()->track()->value(), 1.0);
    EXPECT_EQ(card->tokensLine()->label()->text(), QStringLiteral("AI: 100% limitu"));
    EXPECT_EQ(card->tokensLine()->track()->value(), 1.0);

    QTest::mouseClick(card->webAccountLink(), Qt::LeftButton);
    EXPECT_EQ(opened, QList<QUrl>{AccountCard::webAccountURL()});
    EXPECT_EQ(AccountCard::webAccountURL().scheme(), QStringLiteral("https"));
    EXPECT_EQ(AccountCard::webAccountURL().path(), QStringLiteral("/konto"));
}

// A zero or negative limit gives 0 instead of a division, and negative use gives 0 too. 5 of 10
// must be 0.5, so the division cannot be done in integers.
TEST(AccountUsageLineFraction, ClampsAndGuardsTheLimit)
{
    const struct
    {
        qint64 used, limit;
        double fraction;
    } cases[] = {{5, 0, 0}, {5, -3, 0}, {-5, 10, 0}, {5, 10, 0.5}, {15, 10, 1}, {10, 10, 1}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(AccountUsageLine::fraction(c.used, c.limit), c.fraction)
            << c.used << "/" << c.limit;
}

// Signing out must not depend on the network: the stored token goes and the form comes back blank,
// without an error. Reading the account at `now` keeps it fresh, so showing the panel starts no
// read of its own.
TEST_F(AccountPanelTest, SignOutWithTheServiceUnreachableReturnsToAnEmptyForm)
{
    signedInBefore(QStringLiteral("ola@example.com"), {QStringLiteral("2026-12"), 60, 600, 1, 3},
                   now);
    build(closedBase());
    ASSERT_NE(panel->card(), nullptr);
    QTest::mouseClick(panel->card()->signOutButton(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::waitUntil([this] { return panel->form() != nullptr; }));
    EXPECT_FALSE(form()->showsCodeStep());
    EXPECT_EQ(form()->email(), QString());
    EXPECT_EQ(form()->code(), QString());
    EXPECT_EQ(errorText(), QString());
    EXPECT_EQ(keys->read(tokenAccount).value, std::nullopt);
}

} // namespace
