// The key store against the real Secret Service of the test session.
#include "Networking/KeyStore.h"
#include "Platform/Keychain/QtKeychainStorage.h"

#include <QCoroTask>
#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct KeychainService : ::testing::Test
{
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("VELMORA_TEST_SERVICES")) {
            GTEST_SKIP() << "needs the Secret Service of scripts/with-test-services";
        }
    }

    // A fresh store each time, so that answers come from the service, not a cache.
    std::shared_ptr<KeyStore> freshStore() const
    {
        return std::make_shared<KeyStore>(service, QHash<QString, QString>{}, storage, true);
    }

    const QString service = QStringLiteral("com.velmora.app.test-") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<QtKeychainStorage> storage = std::make_shared<QtKeychainStorage>();
};

TEST_F(KeychainService, roundTripThroughTheSecretService)
{
    const QString account = QString::fromLatin1(KeyStore::velmoraAccount);
    EXPECT_EQ(QCoro::waitFor(freshStore()->lookup(account, 20s)), KeyPresence::absent());

    freshStore()->set(QStringLiteral("tok-ąę-1"), account);
    EXPECT_EQ(QCoro::waitFor(freshStore()->lookup(account, 20s)),
              KeyPresence::found(QStringLiteral("tok-ąę-1")));

    freshStore()->set(QStringLiteral("tok-2"), account); // replaces, never duplicates
    EXPECT_EQ(freshStore()->read(account).value, QStringLiteral("tok-2"));

    const auto keys = freshStore();
    keys->removeInBackground(account);
    EXPECT_EQ(keys->read(account).value, std::nullopt);
    // The background delete runs on the keychain queue, before this lookup.
    const auto after = freshStore();
    EXPECT_EQ(QCoro::waitFor(after->lookup(account, 20s)), KeyPresence::absent());

    freshStore()->set(QStringLiteral("tok-3"), account);
    freshStore()->remove(account);
    EXPECT_EQ(freshStore()->read(account),
              (KeyStore::ReadResult{std::nullopt, SecretStatus::notFound}));
}

TEST_F(KeychainService, accountsAreKeptApart)
{
    const auto keys = freshStore();
    keys->set(QStringLiteral("sk-or"), QString::fromLatin1(KeyStore::openRouterAccount));
    keys->set(QStringLiteral("sk-el"), QString::fromLatin1(KeyStore::elevenLabsAccount));
    const auto other = freshStore();
    EXPECT_EQ(other->read(QString::fromLatin1(KeyStore::openRouterAccount)).value,
              QStringLiteral("sk-or"));
    EXPECT_EQ(other->read(QString::fromLatin1(KeyStore::elevenLabsAccount)).value,
              QStringLiteral("sk-el"));
    other->remove(QString::fromLatin1(KeyStore::openRouterAccount));
    other->remove(QString::fromLatin1(KeyStore::elevenLabsAccount));
}

} // namespace
