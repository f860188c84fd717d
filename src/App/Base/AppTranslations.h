#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTranslator>

#include <memory>

class QCoreApplication;
class UserDefaults;

// Loads the interface language at launch: the stored choice of the
// standard suite, else the system's language list. Polish is the source
// language and needs no catalogue.
namespace AppTranslations {

// "pl" or "en" for this launch.
QString launchCode(const UserDefaults &standard, const QProcessEnvironment &environment);

// The embedded catalogue for `code`, or nothing (Polish, or none built).
std::unique_ptr<QTranslator> catalogue(const QString &code);

// Qt's own texts (the file chooser, the standard buttons, a line edit's
// menu) for `code`, from the translations Qt installs, or nothing (English,
// Qt's own language, or the package missing).
std::unique_ptr<QTranslator> toolkitCatalogue(const QString &code);

// Decides the language, records it as the running localization, installs
// its catalogue on `application` (which owns it) and sets the default
// locale for formatting. Qt's own catalogue for the language goes in beside
// ours. Returns the code.
QString install(QCoreApplication &application, const UserDefaults &standard,
                const QProcessEnvironment &environment);

} // namespace AppTranslations
