/*
 * Picks the base address of a remote service. The two-argument resolve puts the one process
 * variable into a hash and hands it to the three-argument resolve, which trims and checks the
 * value and returns the built-in base when it cannot be used.
 */
#include "Networking/ServiceBase.h"

#include "Networking/NetworkLog.h"

#include <QHostAddress>
#include <QProcessEnvironment>

namespace ServiceBase {

QUrl resolve(const char *variable, const QUrl &builtIn, const QHash<QString, QString> &environment)
{
    const auto found = environment.constFind(QString::fromLatin1(variable));
    if (found == environment.constEnd())
        return builtIn;
    QString text = found->trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.isEmpty())
        return builtIn;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qCWarning(Log::network(), "%s refused: not an http or https address", variable);
        return builtIn;
    }
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host())) {
        qCWarning(Log::network(), "%s refused: plain http is allowed only for a loopback host",
                  variable);
        return builtIn;
    }
    return url;
}

QUrl resolve(const char *variable, const QUrl &builtIn)
{
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    const QString name = QString::fromLatin1(variable);
    QHash<QString, QString> environment;
    if (process.contains(name))
        environment.insert(name, process.value(name));
    return resolve(variable, builtIn, environment);
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace ServiceBase
