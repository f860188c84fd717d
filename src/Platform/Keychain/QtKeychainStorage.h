#pragma once

#include "Platform/Keychain/SecretStorage.h"

#include <QThread>

#include <chrono>
#include <memory>

// Secrets in the desktop's Secret Service through QtKeychain. Its jobs run
// on a thread of their own with an event loop; each call blocks its caller
// until the job ends or `answerLimit` passes, so a Secret Service that
// never answers cannot hold a caller for ever.
class QtKeychainStorage : public SecretStorage
{
public:
    // Statuses besides success and not found: QtKeychain's error code, or
    // noAnswer when the job did not finish within the limit.
    static constexpr int noAnswer = -1;
    enum class Operation { read, write, remove };

    explicit QtKeychainStorage(std::chrono::milliseconds answerLimit = std::chrono::seconds(30));
    ~QtKeychainStorage() override;

    SecretReadResult read(const QString &service, const QString &account) override;
    SecretWriteResult write(const QString &service, const QString &account,
                            const QString &secret) override;
    SecretWriteResult remove(const QString &service, const QString &account) override;

private:
    struct Outcome;
    Outcome run(Operation operation, const QString &service, const QString &account,
                const QString &secret);

    const std::chrono::milliseconds m_answerLimit;
    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives on m_thread
};
