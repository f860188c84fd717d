#pragma once

#include "Support/RawValue.h"

#include <QLocale>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// The interface language the user chose. It is kept as the "AppleLanguages"
// entry of the standard settings suite (not an AppSettings key) and read
// once at launch, so a change needs a relaunch.
enum class AppLanguage { system, polish, english };

template<>
struct RawValues<AppLanguage>
{
    static constexpr std::array<std::pair<AppLanguage, const char *>, 3> table{{
        {AppLanguage::system, "system"},
        {AppLanguage::polish, "pl"},
        {AppLanguage::english, "en"},
    }};
};

namespace AppLanguages {

// "pl" or "en": the localization this process runs in.
QString runningCode();
// The localizations chosen at launch, preferred first (empty before).
QStringList runningLocalizations();
void setRunningLocalizations(const QStringList &localizations);

// The user's language list: LANGUAGE, else LC_ALL, LC_MESSAGES or LANG,
// else what Qt reports for the system; entries as "pl-PL".
QStringList systemLanguages(const QProcessEnvironment &environment);
QStringList systemLanguages();
// The first entry that is Polish or English, reduced to its code; "pl"
// when there is none.
QString systemCode(const QStringList &languages);

// The stored choice of the suite named `domain` (`system` without one).
AppLanguage preference(const UserDefaults &defaults, const std::optional<QString> &domain);
void setPreference(AppLanguage language, UserDefaults &defaults);

// The code a choice runs in, given the system code.
QString targetCode(AppLanguage language, const QString &systemCode);
bool needsRelaunch(AppLanguage language, const QString &running, const QString &systemCode);
// The picker's title: "Polski", "English", or the localized "as the system".
QString title(AppLanguage language, const QString &systemCode);

} // namespace AppLanguages

namespace AppLocale {
// en_US when the running localization is English, else pl_PL; fixed at
// first use.
QLocale current();
} // namespace AppLocale

namespace SiteLinks {
// The product web site, without a path.
QString root();
// The root, "/pl" for Polish, then `path` (which begins with "/").
QString url(const QString &path, const QString &languageCode);
} // namespace SiteLinks
