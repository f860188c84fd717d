/*
 * Turns QtKeychain's asynchronous jobs into blocking calls. read(), write() and remove() go
 * through run(), which posts the job to a single service thread and waits on a future for its
 * Outcome. That thread starts at the first call, is shared by all storage objects and ends with
 * the process. The caller and the job share just a promise, so a job that finishes after its
 * caller gave up still has somewhere to put its result.
 */
#include "Platform/Keychain/QtKeychainStorage.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <future>
#include <memory>

// What a job hands back across the threads: text is filled by a successful read, message carries
// the job's error string.
struct QtKeychainStorage::Outcome
{
    int status = SecretStatus::success;
    QString text;
    QString message;
};

namespace {

int statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStatus::success;
    case QKeychain::EntryNotFound:
        return SecretStatus::notFound;
    // Other errors keep QtKeychain's own number, so callers can still tell them apart.
    default:
        return static_cast<int>(error);
    }
}

// The secret matters to a write alone. The job is created on the service thread, where its parent
// lives.
QKeychain::Job *makeJob(QtKeychainStorage::Operation operation, const QString &service,
                        const QString &secret, QObject *parent)
{
    switch (operation) {
    case QtKeychainStorage::Operation::read:
        return new QKeychain::ReadPasswordJob(service, parent);
    case QtKeychainStorage::Operation::write: {
        auto *job = new QKeychain::WritePasswordJob(service, parent);
        job->setTextData(secret);
        return job;
    }
    case QtKeychainStorage::Operation::remove:
        break;
    }
    return new QKeychain::DeletePasswordJob(service, parent);
}

// The one thread every QtKeychain job of the process runs on.
class ServiceThread
{
public:
    // The context moves before the thread starts; functors invoked on it are then queued to that
    // thread's event loop.
    ServiceThread()
    {
        m_thread->setObjectName(QStringLiteral("com.velmora.app.keychain.service"));
        m_context->moveToThread(m_thread.get());
        m_thread->start();
    }
    ~ServiceThread()
    {
        m_thread->quit();
        // A job stuck in a call to the service must not hold up the exit for
        // long; such a thread is left to the end of the process.
        if (!m_thread->wait(QDeadlineTimer(2000))) {
            // Destroying a QThread that still runs aborts the program, and the context may still
            // be in use there, so both are given up on purpose.
            m_context.release();
            m_thread.release();
        }
    }
    QObject *context() { return m_context.get(); }

private:
    std::unique_ptr<QThread> m_thread = std::make_unique<QThread>();
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

// The static is built on first use, once even with concurrent callers, and its destructor runs at
// exit.
QObject *serviceContext()
{
    static ServiceThread thread;
    return thread.context();
}

} // namespace

QtKeychainStorage::QtKeychainStorage(std::chrono::milliseconds answerLimit)
    : m_answerLimit(answerLimit)
{}

// Must not be called on the service thread: the wait would block the event loop that has to finish
// the job. A noAnswer outcome does not tell whether a write or removal took place, since the job
// is not cancelled.
QtKeychainStorage::Outcome QtKeychainStorage::run(Operation operation, const QString &service,
                                                  const QString &account, const QString &secret)
{
    // Shared because the functor must be copyable, which a promise is not, and because the job may
    // outlast this call.
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> answer = promise->get_future();
    QObject *context = serviceContext();
    // Captures copies and no `this`, so a late job touches neither the caller's strings nor the
    // storage object.
    QMetaObject::invokeMethod(context, [=] {
        QKeychain::Job *job = makeJob(operation, service, secret, context);
        job->setAutoDelete(true);
        // Without a secret service the job fails; it does not fall back to storing the secret in
        // plain text.
        job->setInsecureFallback(false);
        job->setKey(account);
        QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job *done) {
            Outcome outcome{statusOf(done->error()), {}, done->errorString()};
            if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(done);
                reader && done->error() == QKeychain::NoError) {
                outcome.text = reader->textData();
            }
            promise->set_value(std::move(outcome));
        });
        job->start();
    });
    if (answer.wait_for(m_answerLimit) != std::future_status::ready) {
        return Outcome{noAnswer, {}, QStringLiteral("The Secret Service did not answer")};
    }
    return answer.get();
}

// A stored empty secret comes back as an empty string with success; nullopt stands for a failure
// or a missing entry, told apart by the status.
SecretReadResult QtKeychainStorage::read(const QString &service, const QString &account)
{
    const Outcome outcome = run(Operation::read, service, account, {});
    if (outcome.status != SecretStatus::success) {
        return {std::nullopt, outcome.status};
    }
    return {outcome.text, SecretStatus::success};
}

SecretWriteResult QtKeychainStorage::write(const QString &service, const QString &account,
                                           const QString &secret)
{
    const Outcome outcome = run(Operation::write, service, account, secret);
    return {outcome.status, outcome.status == SecretStatus::success ? QString() : outcome.message};
}

SecretWriteResult QtKeychainStorage::remove(const QString &service, const QString &account)
{
    const Outcome outcome = run(Operation::remove, service, account, {});
    return {outcome.status, outcome.status == SecretStatus::success ? QString() : outcome.message};
}
