#include "Networking/KeyStore.h"
#include "Networking/FakeSecretStorage.h"
#include "support/TestSupport.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

const QString service = QStringLiteral("com.velmora.app.test");
const QString account = QStringLiteral("openrouter");

struct KeyStoreTest : ::testing::Test
{
    std::shared_ptr<FakeSecretStorage> storage = std::make_shared<FakeSecretStorage>();
    std::shared_ptr<KeyStore> keys =
        std::make_shared<KeyStore>(service, QHash<QString, QString>{}, storage, true);

    void TearDown() override { storage->release(); }
};

TEST(KeyStoreInMemory, answersNotFoundAndKeepsWrittenValues)
{
    const auto keys = KeyStore::inMemory();
    EXPECT_EQ(keys->read(account), (KeyStore::ReadResult{std::nullopt, SecretStatus::notFound}));
    keys->set(QStringLiteral("sk-1"), account);
    EXPECT_EQ(keys->read(account), (KeyStore::ReadResult{QStringLiteral("sk-1"), 0}));
    EXPECT_EQ(QCoro::waitFor(keys->load(account, 0ms)),
              KeyLookup<QString>::of(QStringLiteral("sk-1")));
    keys->remove(account);
    EXPECT_EQ(QCoro::waitFor(keys->lookup(account, 0ms)), KeyPresence::absent());
}

TEST_F(KeyStoreTest, seededAccountIsPresentWithoutReading)
{
    const auto seeded = std::make_shared<KeyStore>(
        service, QHash<QString, QString>{{account, QStringLiteral("seed")}}, storage, true);
    EXPECT_EQ(QCoro::waitFor(seeded->lookup(account, 0ms)),
              KeyPresence::found(QStringLiteral("seed")));
    EXPECT_EQ(storage->reads, 0);
}

TEST_F(KeyStoreTest, knownAbsentAnswersWithoutTheQueueEvenWithZeroTimeout)
{
    keys->read(account);  // not found, now known absent
    storage->holdReads(); // a queued read would now never answer
    EXPECT_EQ(QCoro::waitFor(keys->lookup(account, 0ms)), KeyPresence::absent());
    EXPECT_EQ(QCoro::waitFor(keys->load(account, 0ms)), KeyLookup<QString>::nothing());
    EXPECT_EQ(storage->reads, 1);
}

TEST_F(KeyStoreTest, failedReadIsNotCachedAndLooksUnreadable)
{
    storage->readStatus.insert(account, 7);
    EXPECT_EQ(keys->read(account).status, 7);
    EXPECT_EQ(QCoro::waitFor(keys->lookup(account, 5s)), KeyPresence::unreadable(7));
    EXPECT_EQ(QCoro::waitFor(keys->load(account, 5s)), KeyLookup<QString>::nothing());
    EXPECT_EQ(storage->reads, 3);
}

TEST_F(KeyStoreTest, setCreatesTheItemAndCachesIt)
{
    keys->set(QStringLiteral("sk-new"), account);
    EXPECT_EQ(storage->item(service, account), QStringLiteral("sk-new"));
    EXPECT_EQ(keys->read(account).value, QStringLiteral("sk-new"));
    EXPECT_EQ(storage->reads, 0);
}

TEST_F(KeyStoreTest, failedSetThrowsAndLeavesTheCache)
{
    keys->set(QStringLiteral("old"), account);
    storage->writeStatus = 4;
    storage->writeMessage = QStringLiteral("Access denied");
    try {
        keys->set(QStringLiteral("new"), account);
        FAIL() << "set did not throw";
    } catch (const KeyStoreError &error) {
        EXPECT_EQ(error.status(), 4);
        EXPECT_EQ(
            error.message(),
            QStringLiteral("Nie udało się zapisać klucza w pęku kluczy: Access denied (kod 4)."));
    }
    EXPECT_EQ(keys->read(account).value, QStringLiteral("old"));
}

TEST(KeyStoreError, messageWithoutSystemText)
{
    EXPECT_EQ(KeyStoreError(-1, {}).message(),
              QStringLiteral("Nie udało się zapisać klucza w pęku kluczy (kod -1)."));
    EXPECT_EQ(KeyStoreError(3, QStringLiteral("a")), KeyStoreError(3, QStringLiteral("b")));
}

TEST_F(KeyStoreTest, removingAMissingItemSucceeds)
{
    EXPECT_NO_THROW(keys->remove(account));
    EXPECT_EQ(QCoro::waitFor(keys->lookup(account, 0ms)), KeyPresence::absent());
    EXPECT_EQ(storage->reads, 0);
}

TEST_F(KeyStoreTest, timedOutLoadFillsTheCacheForTheNextOne)
{
    storage->put(service, account, QStringLiteral("sk-slow"));
    storage->holdReads();
    EXPECT_EQ(QCoro::waitFor(keys->load(account, 50ms)), KeyLookup<QString>::timedOut());
    storage->release();
    // Queued behind the first read, this one finds what the first one cached.
    EXPECT_EQ(QCoro::waitFor(keys->load(account, std::nullopt)),
              KeyLookup<QString>::of(QStringLiteral("sk-slow")));
    EXPECT_EQ(storage->reads, 1);
}

TEST_F(KeyStoreTest, answerAndTimeOutTogetherResumeOnce)
{
    for (int round = 0; round < 50; ++round) {
        const auto fresh =
            std::make_shared<KeyStore>(service, QHash<QString, QString>{}, storage, true);
        const auto presence = QCoro::waitFor(fresh->lookup(account, 0ms));
        EXPECT_TRUE(presence == KeyPresence::absent() || presence == KeyPresence::timedOut());
    }
}

TEST_F(KeyStoreTest, setAfterBackgroundRemoveSurvives)
{
    storage->put(service, account, QStringLiteral("old"));
    storage->holdRemoves();
    keys->removeInBackground(account);
    EXPECT_EQ(keys->read(account).value, std::nullopt);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return storage->waiting == 1; }));
    // The queued delete is under way; a new secret must not be deleted behind it.
    std::thread writer([&] { keys->set(QStringLiteral("new"), account); });
    storage->release();
    writer.join();
    EXPECT_EQ(storage->item(service, account), QStringLiteral("new"));
    EXPECT_EQ(keys->read(account).value, QStringLiteral("new"));
}

TEST_F(KeyStoreTest, setQueuedBehindABackgroundRemoveSurvives)
{
    storage->put(service, account, QStringLiteral("old"));
    storage->holdReads();
    // A read held on the queue keeps the delete waiting behind it.
    auto pending = keys->load(QStringLiteral("elevenlabs"), 0ms);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return storage->waiting == 1; }));
    keys->removeInBackground(account);
    std::thread writer([&] { keys->set(QStringLiteral("new"), account); });
    storage->release();
    writer.join();
    EXPECT_EQ(storage->item(service, account), QStringLiteral("new"));
    EXPECT_EQ(keys->read(account).value, QStringLiteral("new"));
}

TEST_F(KeyStoreTest, preloadFillsTheCacheInOrder)
{
    storage->put(service, QStringLiteral("elevenlabs"), QStringLiteral("el"));
    keys->preload({account, QStringLiteral("elevenlabs")});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return storage->reads == 2; }));
    storage->holdReads(); // any further storage read would now hang the test
    EXPECT_EQ(QCoro::waitFor(keys->load(QStringLiteral("elevenlabs"), 0ms)),
              KeyLookup<QString>::of(QStringLiteral("el")));
    EXPECT_EQ(QCoro::waitFor(keys->lookup(account, 0ms)), KeyPresence::absent());
}

} // namespace
