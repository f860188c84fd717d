/*
 * Prepares an isolated run: a wiped settings suite that also holds the mute marker, an in-memory
 * store and a dictionary path in the run's scratch folder.
 */
#include "App/AppStateOverrides.h"

#include "App/Settings/AppSettings.h"
#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>

QString AppStateOverrides::scratchFolder(const QString &folderPrefix)
{
    return QDir::tempPath() + QLatin1Char('/') + folderPrefix + QLatin1Char('-') +
           QString::number(QCoreApplication::applicationPid());
}

std::pair<std::unique_ptr<AppSettings>, AppStateOverrides>
AppStateOverrides::isolated(const QString &suiteName, const QString &folderPrefix)
{
    auto suite = std::make_shared<UserDefaults>(suiteName);
    // Values left under the same suite name by an earlier run would otherwise carry over.
    suite->removeAll();

    AppStateOverrides overrides;
    overrides.modelContainer = Store::makeInMemoryContainer();
    overrides.dictionaryURL = scratchFolder(folderPrefix) + QStringLiteral("/dictionary.json");
    overrides.systemMuteDefaults = suite;
    return {std::make_unique<AppSettings>(suite), overrides};
}
