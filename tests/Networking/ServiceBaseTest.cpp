#include "Networking/ServiceBase.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

// Every service's variable follows the same rule and names only its own
// service; a refusal names the variable it read.
TEST(ServiceBaseTest, EachVariableNamesOnlyItsServiceUnderTheSameRule)
{
    const QUrl builtIn(QStringLiteral("https://service.example.org/v1"));
    const char *variables[] = {ServiceBase::accountVariable, ServiceBase::aiVariable,
                               ServiceBase::speechVariable, ServiceBase::hubVariable};
    struct Case
    {
        QString value;
        QUrl expected;
        const char *logged;
    };
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:4100/api/v1/"),
         QUrl(QStringLiteral("http://127.0.0.1:4100/api/v1")), nullptr},
        {QStringLiteral(" https://staging.example.org "),
         QUrl(QStringLiteral("https://staging.example.org")), nullptr},
        {QStringLiteral("http://staging.example.org/v1"), builtIn,
         "refused: plain http is allowed only for a loopback host"},
        {QStringLiteral("file:///etc/passwd"), builtIn, "refused: not an http or https address"},
        {QStringLiteral(""), builtIn, nullptr},
    };
    for (const char *variable : variables) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(variable) + "=" + c.value.toStdString());
            const LogCapture log;
            const QHash<QString, QString> environment{{QString::fromLatin1(variable), c.value}};
            EXPECT_EQ(ServiceBase::resolve(variable, builtIn, environment), c.expected);
            if (c.logged) {
                EXPECT_TRUE(LogCapture::contains(QString::fromLatin1(variable) + QLatin1Char(' ') +
                                                 QLatin1String(c.logged)));
            } else {
                EXPECT_TRUE(LogCapture::all().isEmpty())
                    << LogCapture::all().join(QLatin1Char('\n')).toStdString();
            }
            for (const char *other : variables) {
                if (other != variable) {
                    EXPECT_EQ(ServiceBase::resolve(other, builtIn, environment), builtIn) << other;
                }
            }
        }
    }
}
