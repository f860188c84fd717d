#pragma once

#include <QString>

#include <optional>

// Status codes of a secret store: 0 success, notFound for a missing item,
// anything else a failure of that store.
namespace SecretStatus {
inline constexpr int success = 0;
inline constexpr int notFound = -25300;
} // namespace SecretStatus

struct SecretReadResult
{
    std::optional<QString> value;
    int status = SecretStatus::success;
    bool operator==(const SecretReadResult &) const = default;
};

struct SecretWriteResult
{
    int status = SecretStatus::success;
    // The store's own text for a failure, empty when it has none.
    QString message;
    bool operator==(const SecretWriteResult &) const = default;
};

// A store of secrets keyed by (service, account) holding UTF-8 text. Calls
// block their caller until the store answers; implementations are safe to
// call from any thread.
class SecretStorage
{
public:
    virtual ~SecretStorage() = default;

    virtual SecretReadResult read(const QString &service, const QString &account) = 0;
    // Replaces the item's secret, creating the item when there is none.
    virtual SecretWriteResult write(const QString &service, const QString &account,
                                    const QString &secret) = 0;
    // Not finding the item counts as success.
    virtual SecretWriteResult remove(const QString &service, const QString &account) = 0;
};
