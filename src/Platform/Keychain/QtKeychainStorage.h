#pragma once

#include "Networking/SecretStorage.h"

#include <chrono>

// Secrets in the desktop's Secret Service through QtKeychain. Its jobs run
// on one thread of the process with an event loop (QtKeychain queues its
// jobs on the thread that started the first one); each call blocks its caller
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

    SecretReadResult read(const QString &service, const QString &account) override;
    SecretWriteResult write(const QString &service, const QString &account,
                            const QString &secret) override;
    SecretWriteResult remove(const QString &service, const QString &account) override;

private:
    struct Outcome;
    Outcome run(Operation operation, const QString &service, const QString &account,
                const QString &secret);

    const std::chrono::milliseconds m_answerLimit;
};
