#pragma once

#include <QJsonObject>
#include <QLocale>
#include <QString>

#include <optional>

// This month's use of the relayed cloud services and its limits.
struct AccountUsage
{
    QString month;
    qint64 audioSeconds = 0;
    qint64 audioSecondsLimit = 0;
    qint64 aiTokens = 0;
    qint64 aiTokensLimit = 0;

    bool operator==(const AccountUsage &) const = default;
};

// The signed-in account as the account service describes it.
struct AccountInfo
{
    QString email;
    AccountUsage usage;

    // Strict: every key present with its type (whole numbers for the
    // counts); unknown keys are ignored.
    static std::optional<AccountInfo> fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    bool operator==(const AccountInfo &) const = default;
};

// The two usage lines of the account card.
namespace AccountUsageFormat {

// "N min" below an hour, else hours in tenths rounded down ("1,5 h").
QString duration(qint64 seconds, const QLocale &locale);
// "Chmura: 1,5 h z 10 h w tym miesiącu"
QString audio(qint64 seconds, qint64 limit, const QLocale &locale);
// 0 to 100, rounded down.
int percent(qint64 used, qint64 limit);
// "AI: 33% limitu"
QString tokens(qint64 used, qint64 limit);

} // namespace AccountUsageFormat
