/*
 * Pins the texts and equality of AccountError and the rounding of the usage figures. The tests are
 * independent of each other and call the types directly, with no service involved. Exact strings
 * are compared, so a change of wording has to be made here too.
 */
#include "Account/AccountError.h"
#include "Account/AccountInfo.h"

#include <gtest/gtest.h>

namespace {

using Kind = AccountError::Kind;

TEST(AccountError, messagesAndLogNames)
{
    struct Case
    {
        AccountError error;
        const char *logName;
        QString message;
    };
    // The log name is a fixed English identifier, while the message is the Polish text for the
    // user.
    const Case cases[] = {
        {AccountError::quotaExceeded(), "quotaExceeded",
         QStringLiteral("Limit chmury w tym miesiącu jest wyczerpany.")},
        {AccountError(Kind::invalidEmail), "invalidEmail",
         QStringLiteral("To nie wygląda na adres e-mail.")},
        {AccountError(Kind::invalidCode), "invalidCode",
         QStringLiteral("Ten kod nie pasuje albo wygasł.")},
        {AccountError(Kind::unauthorized), "unauthorized", QStringLiteral("Zaloguj się ponownie.")},
        {AccountError(Kind::mailFailed), "mailFailed",
         QStringLiteral("Nie udało się wysłać kodu. Spróbuj za chwilę.")},
        {AccountError(Kind::offline), "offline", QStringLiteral("Brak połączenia z internetem.")},
        {AccountError(Kind::serverUnavailable), "serverUnavailable",
         QStringLiteral("Serwer Velmora nie odpowiada. Spróbuj za chwilę.")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.error.logName(), QLatin1String(c.logName));
        EXPECT_EQ(c.error.errorDescription(), c.message);
    }
}

TEST(AccountError, equalityCoversTheResetDate)
{
    const QDateTime reset = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
    // The reset date takes part in equality but does not appear in the message.
    EXPECT_EQ(AccountError::quotaExceeded(reset).errorDescription(),
              AccountError::quotaExceeded().errorDescription());
    EXPECT_NE(AccountError::quotaExceeded(reset), AccountError::quotaExceeded());
    // The same instant written at an offset of one hour stays equal, whereas one second of real
    // difference does not.
    EXPECT_EQ(AccountError::quotaExceeded(reset),
              AccountError::quotaExceeded(reset.toOffsetFromUtc(3600)));
    EXPECT_NE(AccountError::quotaExceeded(reset), AccountError::quotaExceeded(reset.addSecs(1)));
    EXPECT_NE(AccountError(Kind::offline), AccountError(Kind::serverUnavailable));
}

TEST(AccountUsageFormat, durations)
{
    // Both locales are passed explicitly, so the decimal sign does not depend on the machine's
    // settings.
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case
    {
        qint64 seconds;
        const char *polish;
        const char *english;
    };
    // Values are cut, not rounded: 3599 s stays at 59 min, and 5399 s is 1.4997 h but shows 1.4.
    // Negative time counts as 0, and whole hours drop the decimal.
    for (const Case &c :
         {Case{-5, "0 min", "0 min"}, Case{0, "0 min", "0 min"}, Case{59, "0 min", "0 min"},
          Case{60, "1 min", "1 min"}, Case{3599, "59 min", "59 min"}, Case{3600, "1 h", "1 h"},
          Case{5399, "1,4 h", "1.4 h"}, Case{5400, "1,5 h", "1.5 h"},
          Case{36000, "10 h", "10 h"}}) {
        EXPECT_EQ(AccountUsageFormat::duration(c.seconds, polish), QString::fromUtf8(c.polish))
            << c.seconds;
        EXPECT_EQ(AccountUsageFormat::duration(c.seconds, english), QString::fromUtf8(c.english))
            << c.seconds;
    }
    EXPECT_EQ(AccountUsageFormat::audio(5400, 36000, polish),
              QStringLiteral("Chmura: 1,5 h z 10 h w tym miesiącu"));
}

TEST(AccountUsageFormat, percentages)
{
    struct Case
    {
        qint64 used, limit;
        int percent;
    };
    // A limit of zero or less gives 0, which also avoids the division. The result is cut and held
    // to 0 to 100: 999 of 1000 is 99, so 100 appears only once the limit is reached.
    for (const Case &c :
         {Case{7, 0, 0}, Case{7, -3, 0}, Case{0, 500, 0}, Case{-4, 500, 0}, Case{1, 3, 33},
          Case{999, 1000, 99}, Case{1000, 1000, 100}, Case{5000, 1000, 100}}) {
        EXPECT_EQ(AccountUsageFormat::percent(c.used, c.limit), c.percent)
            << c.used << "/" << c.limit;
    }
    EXPECT_EQ(AccountUsageFormat::tokens(1, 3), QStringLiteral("AI: 33% limitu"));
    // 9 of 3 would be 300%, and the cap applies to the text too.
    EXPECT_EQ(AccountUsageFormat::tokens(9, 3), QStringLiteral("AI: 100% limitu"));
}

} // namespace
