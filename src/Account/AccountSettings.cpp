/*
 * Stores the cached account text and its refresh time in user defaults, where writing no value
 * removes the key, so a later read gives nothing instead of an empty entry.
 */
#include "Account/AccountSettings.h"

#include "Support/Settings/UserDefaults.h"

// Keeps a reference only, so the defaults object must outlive this one.
UserDefaultsAccountSettings::UserDefaultsAccountSettings(UserDefaults &defaults)
    : m_defaults(defaults)
{}

std::optional<QString> UserDefaultsAccountSettings::accountCache() const
{
    return m_defaults.string(QString::fromLatin1(cacheKey));
}

void UserDefaultsAccountSettings::setAccountCache(const std::optional<QString> &text)
{
    if (text) {
        m_defaults.set(QString::fromLatin1(cacheKey), *text);
    } else {
        m_defaults.remove(QString::fromLatin1(cacheKey));
    }
}

std::optional<QDateTime> UserDefaultsAccountSettings::accountRefreshedAt() const
{
    const QVariant value = m_defaults.object(QString::fromLatin1(refreshedAtKey));
    bool isNumber = false;
    const double seconds = value.toDouble(&isNumber);
    // A missing key and a value that does not convert to a number both read as no date.
    if (!value.isValid() || !isNumber) {
        return std::nullopt;
    }
    // Stored as seconds, handed out as milliseconds in UTC: 1700000000.25 becomes 1700000000250.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0), Qt::UTC);
}

void UserDefaultsAccountSettings::setAccountRefreshedAt(const std::optional<QDateTime> &date)
{
    if (date) {
        m_defaults.set(QString::fromLatin1(refreshedAtKey),
                       static_cast<double>(date->toMSecsSinceEpoch()) / 1000.0);
    } else {
        m_defaults.remove(QString::fromLatin1(refreshedAtKey));
    }
}
