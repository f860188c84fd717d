/*
 * Chooses the interface language at launch and installs the translators for it. install() runs the
 * sequence: launchCode() weighs the stored choice against the environment, the two catalogue
 * functions load what that code needs, and the default locale follows. A catalogue that cannot be
 * loaded is logged and left out, and the launch goes on.
 */
#include "App/Base/AppTranslations.h"

#include "App/Base/AppLanguage.h"
#include "App/Base/Log.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace AppTranslations {

QString launchCode(const UserDefaults &standard, const QProcessEnvironment &environment)
{
    const AppLanguage choice =
        AppLanguages::preference(standard, UserDefaults::standardSuiteName());
    // With the choice `system` and LANGUAGE set to "de:en_GB", this gives "en".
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

std::unique_ptr<QTranslator> toolkitCatalogue(const QString &code)
{
    if (code == QLatin1String("en")) {
        return nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_%1").arg(code), folder)) {
        qCWarning(Log::app(), "No Qt catalogue for \"%s\" in %s", qUtf8Printable(code),
                  qUtf8Printable(folder));
        return nullptr;
    }
    return translator;
}

QString install(QCoreApplication &application, const UserDefaults &standard,
                const QProcessEnvironment &environment)
{
    const QString code = launchCode(standard, environment);
    // Must come before AppLocale::current() below, which keeps its first answer: the other way
    // round an English launch would format as pl_PL.
    AppLanguages::setRunningLocalizations({code});
    // The one installed last is asked first: ours before Qt's.
    std::unique_ptr<QTranslator> translators[] = {toolkitCatalogue(code), catalogue(code)};
    for (auto &translator : translators) {
        // For "pl" the second entry is null, for "en" the first.
        if (translator) {
            // installTranslator does not take ownership, so the parent is set before the pointer
            // is released.
            translator->setParent(&application);
            QCoreApplication::installTranslator(translator.release());
        }
    }
    QLocale::setDefault(AppLocale::current());
    return code;
}

} // namespace AppTranslations
