// A Secret Service that accepts the connection and never answers: every
// call must come back within its time-out, never hang.
#include "Networking/KeyStore.h"
#include "Platform/Keychain/QtKeychainStorage.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A listening socket that never accepts: connections wait in its backlog
// and no byte ever comes back.
class SilentBus
{
public:
    explicit SilentBus(const QString &path)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray bytes = path.toLocal8Bit();
        std::memcpy(address.sun_path, bytes.constData(),
                    std::min<size_t>(bytes.size(), sizeof address.sun_path - 1));
        if (bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(m_fd, 16) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~SilentBus()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    bool isListening() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

TEST(KeychainStall, silentSecretServiceTimesOutInsteadOfHanging)
{
    TestSupport::ScratchDir dir;
    const QString socketPath = dir.file(QStringLiteral("bus"));
    SilentBus bus(socketPath);
    ASSERT_TRUE(bus.isListening());
    // Set before anything in this process talks to D-Bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socketPath.toLocal8Bit());

    const auto keys = std::make_shared<KeyStore>(QStringLiteral("com.velmora.app.test"),
                                                 QHash<QString, QString>{},
                                                 std::make_shared<QtKeychainStorage>(3s), true);
    const QString account = QString::fromLatin1(KeyStore::velmoraAccount);

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(QCoro::waitFor(keys->lookup(account, 500ms)), KeyPresence::timedOut());
    EXPECT_EQ(QCoro::waitFor(keys->load(account, 500ms)), KeyLookup<QString>::timedOut());
    EXPECT_LT(clock.elapsed(), 2900) << "the time-outs were not kept";

    // A write waits behind the stalled reads and then fails with a status,
    // never hangs; the cache stays unread.
    try {
        keys->set(QStringLiteral("tok"), account);
        ADD_FAILURE() << "a write to a silent service succeeded";
    } catch (const KeyStoreError &error) {
        EXPECT_EQ(error.status(), QtKeychainStorage::noAnswer);
    }
    EXPECT_EQ(QCoro::waitFor(keys->lookup(account, 200ms)), KeyPresence::timedOut());
}

} // namespace
