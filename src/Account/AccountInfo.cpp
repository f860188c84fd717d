/*
 * Converts the account to and from JSON and words its usage for display. Reading and writing use
 * the same keys, so what toJson writes can be read back by fromJson; a key renamed in one must be
 * renamed in the other. The formatters accept any numbers and clamp those out of range.
 */
#include "Account/AccountInfo.h"

#include <QCoreApplication>
#include <QJsonValue>

#include <cmath>

namespace {

std::optional<QString> text(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Accepts 3 and 3.0 but refuses 1.5 and "3". Negative numbers pass.
std::optional<qint64> wholeNumber(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // The bound lies just under the largest qint64, about 9.22e18, which keeps the cast below
    // defined.
    if (std::floor(number) != number || std::abs(number) > 9.2e18) {
        return std::nullopt;
    }
    // Read from the JSON value itself, since a double can't hold every whole number above 2^53;
    // the cast is only the fallback.
    return value.toInteger(static_cast<qint64>(number));
}

} // namespace

std::optional<AccountInfo> AccountInfo::fromJson(const QJsonObject &object)
{
    const auto email = text(object, "email");
    const QJsonValue usageValue = object.value(QLatin1String("usage"));
    if (!email || !usageValue.isObject()) {
        return std::nullopt;
    }
    const QJsonObject usage = usageValue.toObject();
    const auto month = text(usage, "month");
    const auto audioSeconds = wholeNumber(usage, "audioSeconds");
    const auto audioSecondsLimit = wholeNumber(usage, "audioSecondsLimit");
    const auto aiTokens = wholeNumber(usage, "aiTokens");
    const auto aiTokensLimit = wholeNumber(usage, "aiTokensLimit");
    if (!month || !audioSeconds || !audioSecondsLimit || !aiTokens || !aiTokensLimit) {
        return std::nullopt;
    }
    // Filled by position: the four counts share a type, so a swapped order would still compile.
    return AccountInfo{*email,
                       {*month, *audioSeconds, *audioSecondsLimit, *aiTokens, *aiTokensLimit}};
}

QJsonObject AccountInfo::toJson() const
{
    return QJsonObject{
        {QStringLiteral("email"), email},
        {QStringLiteral("usage"),
         QJsonObject{{QStringLiteral("month"), usage.month},
                     {QStringLiteral("audioSeconds"), usage.audioSeconds},
                     {QStringLiteral("audioSecondsLimit"), usage.audioSecondsLimit},
                     {QStringLiteral("aiTokens"), usage.aiTokens},
                     {QStringLiteral("aiTokensLimit"), usage.aiTokensLimit}}},
    };
}

namespace AccountUsageFormat {

// Negative input counts as 0, and 3599 gives "59 min".
QString duration(qint64 seconds, const QLocale &locale)
{
    const qint64 value = std::max<qint64>(seconds, 0);
    if (value < 3600) {
        return QString::number(value / 60) + QStringLiteral(" min");
    }
    // Whole division does the rounding down: 7199 / 360 = 19 gives 1.9 hours, while 7200 gives 20
    // tenths, shown as "2 h" without a decimal.
    const qint64 tenths = value / 360;
    const double hours = static_cast<double>(tenths) / 10.0;
    return locale.toString(hours, 'f', tenths % 10 == 0 ? 0 : 1) + QStringLiteral(" h");
}

QString audio(qint64 seconds, qint64 limit, const QLocale &locale)
{
    return QCoreApplication::translate("AccountUsageFormat", "Chmura: %1 z %2 w tym miesiącu")
        .arg(duration(seconds, locale), duration(limit, locale));
}

int percent(qint64 used, qint64 limit)
{
    // Keeps a zero or negative limit out of the division.
    if (limit < 1) {
        return 0;
    }
    const double ratio = static_cast<double>(used) / static_cast<double>(limit);
    if (ratio <= 0) {
        return 0;
    }
    // Use beyond the limit stays at 100. 1 of 3 gives 33, and 999 of 1000 gives 99.
    return static_cast<int>(std::floor(std::min(ratio, 1.0) * 100.0));
}

QString tokens(qint64 used, qint64 limit)
{
    return QCoreApplication::translate("AccountUsageFormat", "AI: %1% limitu")
        .arg(percent(used, limit));
}

} // namespace AccountUsageFormat
