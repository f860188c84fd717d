#include "App/Base/AppTranslations.h"

#include "App/Base/AppLanguage.h"
#include "App/Base/Log.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>

namespace AppTranslations {

QString launchCode(const UserDefaults &standard, const QProcessEnvironment &environment)
{
    const AppLanguage choice =
        AppLanguages::preference(standard, UserDefaults::standardSuiteName());
    return AppLanguages::targetCode(
        choice, AppLanguages::systemCode(AppLanguages::systemLanguages(environment)));
}

std::unique_ptr<QTranslator> catalogue(const QString &code)
{
    if (code == QLatin1String("pl")) {
        return nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/velmora_%1.qm").arg(code))) {
        qCWarning(Log::app(), "No interface catalogue for \"%s\"", qUtf8Printable(code));
        return nullptr;
    }
    return translator;
}

QString install(QCoreApplication &application, const UserDefaults &standard,
                const QProcessEnvironment &environment)
{
    const QString code = launchCode(standard, environment);
    AppLanguages::setRunningLocalizations({code});
    if (auto translator = catalogue(code)) {
        translator->setParent(&application);
        QCoreApplication::installTranslator(translator.release());
    }
    QLocale::setDefault(AppLocale::current());
    return code;
}

} // namespace AppTranslations
