#pragma once

#include "Account/AccountSettings.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The account's cached values, kept in memory for the test to read and set.
class MemoryAccountSettings : public AccountSettings
{
public:
    std::optional<QString> accountCache() const override { return cache; }
    void setAccountCache(const std::optional<QString> &text) override { cache = text; }
    std::optional<QDateTime> accountRefreshedAt() const override { return refreshedAt; }
    void setAccountRefreshedAt(const std::optional<QDateTime> &date) override
    {
        refreshedAt = date;
    }

    std::optional<QString> cache;
    std::optional<QDateTime> refreshedAt;
};
