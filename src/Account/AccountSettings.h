#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class UserDefaults;

// The two settings the account store keeps: the last account as JSON text
// ("account.cache") and the time it was read ("account.refreshedAt",
// seconds since 1970 as a number). Writing nothing removes the key.
class AccountSettings
{
public:
    virtual ~AccountSettings() = default;

    virtual std::optional<QString> accountCache() const = 0;
    virtual void setAccountCache(const std::optional<QString> &text) = 0;
    virtual std::optional<QDateTime> accountRefreshedAt() const = 0;
    virtual void setAccountRefreshedAt(const std::optional<QDateTime> &date) = 0;
};

// The two settings in a user-defaults suite, under their keys.
class UserDefaultsAccountSettings : public AccountSettings
{
public:
    static constexpr const char *cacheKey = "account.cache";
    static constexpr const char *refreshedAtKey = "account.refreshedAt";

    explicit UserDefaultsAccountSettings(UserDefaults &defaults);

    std::optional<QString> accountCache() const override;
    void setAccountCache(const std::optional<QString> &text) override;
    std::optional<QDateTime> accountRefreshedAt() const override;
    void setAccountRefreshedAt(const std::optional<QDateTime> &date) override;

private:
    UserDefaults &m_defaults;
};
