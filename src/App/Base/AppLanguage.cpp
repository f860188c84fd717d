/*
 * Works out whether the interface runs in Polish or English and keeps the user's choice in the
 * settings. The stored choice and the system's language list are each reduced to a known language,
 * and targetCode lets an explicit choice win over the system. The list given to
 * setRunningLocalizations is shared by the whole process behind a mutex; runningCode and
 * AppLocale::current read it, so it has to be recorded before either is used. The site links take
 * their language code from the caller instead.
 */
#include "App/Base/AppLanguage.h"

#include "Support/Settings/UserDefaults.h"

#include <QCoreApplication>

#include <mutex>

namespace {

const QString languagesKey = QStringLiteral("AppleLanguages");

std::mutex localizationMutex;
// Hands out a reference to the shared list, so the caller must hold localizationMutex for as long
// as it uses it.
QStringList &localizations()
{
    static QStringList value;
    return value;
}

// "pl_PL.UTF-8@euro" -> "pl-PL"; nothing for the C locale.
std::optional<QString> languageTag(const QString &posix)
{
    // section() returns the whole text when the separator is absent, so either suffix may be
    // missing: "sr_RS@latin" becomes "sr_RS" here.
    QString tag = posix.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (tag.isEmpty() || tag == QLatin1String("C") || tag == QLatin1String("POSIX")) {
        return std::nullopt;
    }
    return tag.replace(QLatin1Char('_'), QLatin1Char('-'));
}

// Only the beginning counts, so region and case do not matter: "en-GB" and "EN" both give "en".
std::optional<QString> codeOf(const QString &language)
{
    const QString lower = language.toLower();
    if (lower.startsWith(QLatin1String("pl"))) {
        return QStringLiteral("pl");
    }
    if (lower.startsWith(QLatin1String("en"))) {
        return QStringLiteral("en");
    }
    return std::nullopt;
}

} // namespace

namespace AppLanguages {

QStringList runningLocalizations()
{
    std::lock_guard lock(localizationMutex);
    // The copy is made while the lock is held, so callers go on with a list of their own.
    return localizations();
}

void setRunningLocalizations(const QStringList &value)
{
    std::lock_guard lock(localizationMutex);
    localizations() = value;
}

QString runningCode()
{
    const QStringList running = runningLocalizations();
    if (!running.isEmpty() && running.first().toLower().startsWith(QLatin1String("pl"))) {
        return QStringLiteral("pl");
    }
    return QStringLiteral("en");
}

QStringList systemLanguages(const QProcessEnvironment &environment)
{
    QStringList list;
    // Entries for the C locale are dropped: "C:en_GB:pl" gives "en-GB", "pl". A LANGUAGE of just
    // "C" leaves the list empty, and the locale variables below decide.
    for (const QString &entry : environment.value(QStringLiteral("LANGUAGE"))
                                    .split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (const auto tag = languageTag(entry)) {
            list.append(*tag);
        }
    }
    if (!list.isEmpty()) {
        return list;
    }
    // The first variable that is not empty settles the answer. With LC_ALL=C and LANG=pl_PL.UTF-8
    // the loop does not reach LANG but returns Qt's list.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment.value(QString::fromLatin1(name));
        if (!value.isEmpty()) {
            const auto tag = languageTag(value);
            return tag ? QStringList{*tag} : QLocale::system().uiLanguages();
        }
    }
    return QLocale::system().uiLanguages();
}

QStringList systemLanguages()
{
    return systemLanguages(QProcessEnvironment::systemEnvironment());
}

// Languages that are neither are passed over: "de-DE", "en-GB", "pl-PL" gives "en".
QString systemCode(const QStringList &languages)
{
    for (const QString &language : languages) {
        if (const auto code = codeOf(language)) {
            return *code;
        }
    }
    return QStringLiteral("pl");
}

AppLanguage preference(const UserDefaults &defaults, const std::optional<QString> &domain)
{
    if (!domain) {
        return AppLanguage::system;
    }
    const QVariant entry = defaults.persistentDomain(*domain).value(languagesKey);
    const QVariantList list = entry.toList();
    // One item that is not text spoils the whole list, which then counts as no choice. The test
    // for an empty list is needed because all_of accepts one and first() below requires an
    // element.
    if (entry.typeId() != QMetaType::QVariantList || list.isEmpty() ||
        !std::all_of(list.begin(), list.end(),
                     [](const QVariant &item) { return item.typeId() == QMetaType::QString; })) {
        return AppLanguage::system;
    }
    // Only the first item is looked at, unlike in systemCode: "de", "pl" means `system` here, not
    // Polish.
    const auto code = codeOf(list.first().toString());
    if (!code) {
        return AppLanguage::system;
    }
    return *code == QLatin1String("pl") ? AppLanguage::polish : AppLanguage::english;
}

void setPreference(AppLanguage language, UserDefaults &defaults)
{
    switch (language) {
    case AppLanguage::polish:
        defaults.set(languagesKey, QStringList{QStringLiteral("pl")});
        break;
    case AppLanguage::english:
        defaults.set(languagesKey, QStringList{QStringLiteral("en")});
        break;
    case AppLanguage::system:
        // Following the system is stored as the absence of the entry, which preference() reads
        // back as `system`.
        defaults.remove(languagesKey);
        break;
    }
}

QString targetCode(AppLanguage language, const QString &systemCode)
{
    switch (language) {
    case AppLanguage::polish:
        return QStringLiteral("pl");
    case AppLanguage::english:
        return QStringLiteral("en");
    case AppLanguage::system:
        break;
    }
    return systemCode;
}

// Compares the resulting codes, not the choices: going from English to `system` needs no relaunch
// when the system code is "en" as well.
bool needsRelaunch(AppLanguage language, const QString &running, const QString &systemCode)
{
    return targetCode(language, systemCode) != running;
}

QString title(AppLanguage language, const QString &systemCode)
{
    // The language names stay the same in every interface language; only the sentence around the
    // system's one is translated.
    const QString polish = QStringLiteral("Polski");
    const QString english = QStringLiteral("English");
    switch (language) {
    case AppLanguage::polish:
        return polish;
    case AppLanguage::english:
        return english;
    case AppLanguage::system:
        break;
    }
    return QCoreApplication::translate("AppLanguage", "Jak w systemie (%1)")
        .arg(systemCode == QLatin1String("pl") ? polish : english);
}

} // namespace AppLanguages

namespace AppLocale {

QLocale current()
{
    // The initializer runs once, so localizations recorded after the first call no longer change
    // the locale. An empty list counts as not English and gives pl_PL.
    static const QLocale locale = [] {
        const QStringList running = AppLanguages::runningLocalizations();
        const bool english = !running.isEmpty() && running.first().startsWith(QLatin1String("en"));
        return QLocale(english ? QStringLiteral("en_US") : QStringLiteral("pl_PL"));
    }();
    return locale;
}

} // namespace AppLocale

namespace SiteLinks {

QString root()
{
    return QStringLiteral("https://velmora.app");
}

// With the path "/faq", the code "pl" appends "/pl/faq" to the root and any other code just
// "/faq".
QString url(const QString &path, const QString &languageCode)
{
    return root() + (languageCode == QLatin1String("pl") ? QStringLiteral("/pl") : QString()) +
           path;
}

} // namespace SiteLinks
