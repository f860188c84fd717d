/*
 * Checks how the interface language is chosen, stored and applied, from environment variables down
 * to translated texts. Most tests walk a table of cases in this process, with the settings in a
 * scratch folder and the environment passed in as a value, so the machine's own locale does not
 * decide the outcome. Installing a language happens once per process, so the whole launch is
 * checked by running the disabled Child test in a separate process and comparing the line it
 * prints. Language lists hold tags such as en-GB, while the chosen code is just pl or en.
 */
#include "App/Base/AppLanguage.h"
#include "App/Base/AppTranslations.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Main/MainSection.h"
#include "support/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Starts from an empty environment, not a copy of the real one, so a case sees only the variables
// it lists.
QProcessEnvironment
environmentOf(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : pairs) {
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    }
    return environment;
}

struct SystemListCase
{
    QProcessEnvironment environment;
    QStringList languages;
    // The interface language expected once the list above has been searched.
    const char *code;
};

TEST(AppLanguageTest, SystemLanguagesComeFromTheEnvironment)
{
    // LANGUAGE beats LANG and keeps the order of its colon-separated entries: de_DE:en_GB becomes
    // de-DE, en-GB, and since German is not offered the code is en. LC_ALL and LC_MESSAGES also
    // beat LANG, and an encoding or modifier is cut off, so en_US.UTF-8@euro becomes en-US. A
    // LANGUAGE made only of colons counts as unset, which lets LANG through. A list without an
    // offered language ends at pl.
    const SystemListCase cases[] = {
        {environmentOf({{"LANGUAGE", "de_DE:en_GB"}, {"LANG", "pl_PL.UTF-8"}}),
         {"de-DE", "en-GB"},
         "en"},
        {environmentOf({{"LC_ALL", "pl_PL.UTF-8"}, {"LANG", "en_US.UTF-8"}}), {"pl-PL"}, "pl"},
        {environmentOf({{"LC_MESSAGES", "en_US.UTF-8@euro"}, {"LANG", "pl_PL"}}), {"en-US"}, "en"},
        {environmentOf({{"LANG", "de_DE.UTF-8"}}), {"de-DE"}, "pl"},
        {environmentOf({{"LANGUAGE", "::"}, {"LANG", "fr_FR"}}), {"fr-FR"}, "pl"},
    };
    for (const SystemListCase &c : cases) {
        const QStringList languages = AppLanguages::systemLanguages(c.environment);
        EXPECT_EQ(languages, c.languages) << c.environment.toStringList().join(' ').toStdString();
        EXPECT_EQ(AppLanguages::systemCode(languages), c.code);
    }
    // An empty list gets the same Polish fallback. Matching ignores case and region, so DE is
    // passed over and EN-us gives en.
    EXPECT_EQ(AppLanguages::systemCode({}), "pl");
    EXPECT_EQ(AppLanguages::systemCode({"DE", "EN-us"}), "en");
}

struct StoredCase
{
    const char *name;
    QVariant stored; // invalid: no entry
    AppLanguage expected;
};

TEST(AppLanguageTest, PreferenceReadsTheStoredList)
{
    TestSupport::ScratchDir scratch;
    UserDefaults defaults = UserDefaults::atPath(scratch.file("com.velmora.app.json"));
    // Only the first entry decides: EN-GB is read as English in spite of its region and capitals,
    // while de followed by en gives system. A value of the wrong type is treated like a missing
    // entry instead of failing.
    const StoredCase cases[] = {
        {"absent", QVariant(), AppLanguage::system},
        {"Polish", QStringList{"pl"}, AppLanguage::polish},
        {"English with region, upper case", QStringList{"EN-GB", "pl"}, AppLanguage::english},
        {"German first", QStringList{"de", "en"}, AppLanguage::system},
        {"empty list", QStringList{}, AppLanguage::system},
        {"not a list", QStringLiteral("en"), AppLanguage::system},
        {"not texts", QVariantList{qint64(1)}, AppLanguage::system},
    };
    for (const StoredCase &c : cases) {
        defaults.set(QStringLiteral("AppleLanguages"), c.stored);
        EXPECT_EQ(AppLanguages::preference(defaults, QStringLiteral("com.velmora.app")), c.expected)
            << c.name;
    }
    // The stored entry is valid here, so the system answers below come from the suite argument
    // alone: the entry counts only when that argument names the suite holding it.
    defaults.set(QStringLiteral("AppleLanguages"), QStringList{"en"});
    EXPECT_EQ(AppLanguages::preference(defaults, std::nullopt), AppLanguage::system);
    EXPECT_EQ(AppLanguages::preference(defaults, QStringLiteral("another.suite")),
              AppLanguage::system);
}

TEST(AppLanguageTest, SetPreferenceStoresOneCodeOrRemovesTheEntry)
{
    TestSupport::ScratchDir scratch;
    UserDefaults defaults = UserDefaults::atPath(scratch.file("com.velmora.app.json"));
    const QString key = QStringLiteral("AppleLanguages");
    AppLanguages::setPreference(AppLanguage::english, defaults);
    EXPECT_EQ(defaults.stringList(key), QStringList{"en"});
    // The new code replaces the old one. Appending would leave en in front, and the reader goes by
    // the first entry.
    AppLanguages::setPreference(AppLanguage::polish, defaults);
    EXPECT_EQ(defaults.stringList(key), QStringList{"pl"});
    // Reads back through the store's own suite name, which shows that writing and reading agree on
    // the key and the format.
    EXPECT_EQ(AppLanguages::preference(defaults, defaults.suiteName()), AppLanguage::polish);
    // Following the system is stored as the absence of an entry, the same state that the reading
    // test calls absent.
    AppLanguages::setPreference(AppLanguage::system, defaults);
    EXPECT_FALSE(defaults.contains(key));
}

struct RelaunchCase
{
    AppLanguage choice;
    const char *running;
    // Matters only when the choice is system; a named language is compared with the running one
    // directly.
    const char *system;
    bool needed;
};

TEST(AppLanguageTest, RelaunchIsNeededWhenTheChoiceDiffersFromWhatRuns)
{
    // The choice is first turned into a code and then compared with the running one. System with
    // en over a running pl needs a relaunch, while Polish over a running pl does not, even though
    // the system says en.
    const RelaunchCase cases[] = {
        {AppLanguage::system, "pl", "pl", false},  {AppLanguage::english, "pl", "pl", true},
        {AppLanguage::polish, "pl", "en", false},  {AppLanguage::system, "pl", "en", true},
        {AppLanguage::english, "en", "pl", false},
    };
    for (const RelaunchCase &c : cases) {
        EXPECT_EQ(AppLanguages::needsRelaunch(c.choice, c.running, c.system), c.needed)
            << rawValue(c.choice).toStdString() << " " << c.running << " " << c.system;
    }
}

TEST(AppLanguageTest, RawValuesAndPickerTitles)
{
    // The child launch below turns its CHOICE variable into a language through this same
    // conversion. An unknown text gives no value, not a default.
    EXPECT_EQ(fromRawValue<AppLanguage>("pl"), AppLanguage::polish);
    EXPECT_EQ(fromRawValue<AppLanguage>("en"), AppLanguage::english);
    EXPECT_EQ(fromRawValue<AppLanguage>("system"), AppLanguage::system);
    EXPECT_EQ(fromRawValue<AppLanguage>("de"), std::nullopt);
    // The second argument is the system's code and shows up only in the title for system. A named
    // language keeps its own name whatever the system speaks.
    EXPECT_EQ(AppLanguages::title(AppLanguage::polish, "en"), "Polski");
    EXPECT_EQ(AppLanguages::title(AppLanguage::english, "pl"), "English");
    EXPECT_EQ(AppLanguages::title(AppLanguage::system, "en"), "Jak w systemie (English)");
    EXPECT_EQ(AppLanguages::title(AppLanguage::system, "pl"), "Jak w systemie (Polski)");
}

TEST(SiteLinksTest, PolishLinksCarryTheirPrefix)
{
    // The prefix goes in front of a path that already starts with a slash, so the root path
    // becomes /pl/ without a doubled slash.
    EXPECT_EQ(SiteLinks::url("/kawa/", "pl"), "https://velmora.app/pl/kawa/");
    EXPECT_EQ(SiteLinks::url("/kawa/", "en"), "https://velmora.app/kawa/");
    EXPECT_EQ(SiteLinks::url("/", "pl"), "https://velmora.app/pl/");
}

struct LaunchCase
{
    const char *name;
    QVariant stored;
    QProcessEnvironment environment;
    const char *code;
};

TEST(AppTranslationsTest, StoredChoiceElseTheSystemDecidesTheLaunchLanguage)
{
    TestSupport::ScratchDir scratch;
    UserDefaults standard = UserDefaults::atPath(scratch.file("com.velmora.app.json"));
    // A stored choice beats the environment: en with LANG=pl_PL launches in English. Without one
    // the system rule applies, so de_DE falls back to pl.
    const LaunchCase cases[] = {
        {"stored English", QStringList{"en"}, environmentOf({{"LANG", "pl_PL"}}), "en"},
        {"stored Polish", QStringList{"pl"}, environmentOf({{"LANG", "en_US"}}), "pl"},
        {"system English", QVariant(), environmentOf({{"LANGUAGE", "en_US"}}), "en"},
        {"system German", QVariant(), environmentOf({{"LANG", "de_DE"}}), "pl"},
    };
    for (const LaunchCase &c : cases) {
        // All cases share one store, so an invalid value has to clear the entry left by the case
        // before. Otherwise the stored pl would still win in the system English case.
        standard.set(QStringLiteral("AppleLanguages"), c.stored);
        EXPECT_EQ(AppTranslations::launchCode(standard, c.environment), c.code) << c.name;
    }
}

TEST(AppTranslationsTest, EnglishCatalogueIsEmbeddedAndPolishNeedsNone)
{
    // The source texts are Polish and serve as the lookup keys, so null here means that there is
    // nothing to load, not that loading failed.
    EXPECT_EQ(AppTranslations::catalogue("pl"), nullptr);
    const auto english = AppTranslations::catalogue("en");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->translate("MainSection", "Ustawienia"), "Settings");
    EXPECT_EQ(english->translate("MainSection", "Słownik"), "Dictionary");
}

TEST(AppTranslationsTest, QtsOwnTextsFollowTheInterfaceLanguage)
{
    // The roles are reversed for Qt's own texts: their keys are English, so it is Polish that
    // needs a catalogue.
    EXPECT_EQ(AppTranslations::toolkitCatalogue("en"), nullptr) << "Qt speaks English itself";
    const auto polish = AppTranslations::toolkitCatalogue("pl");
    ASSERT_NE(polish, nullptr) << "Debian's Qt 6 translations are missing";
    // The file chooser's and the standard buttons' own texts.
    EXPECT_EQ(polish->translate("QFileDialog", "Look in:"), "Szukaj w:");
    EXPECT_EQ(polish->translate("QPlatformTheme", "Cancel"), "Anuluj");
}

// A whole launch in its own process: the language and locale are fixed once.
TEST(Child, DISABLED_RunsInTheStoredLanguage)
{
    // The choice must be stored before install, which reads it from the same store. An unknown or
    // absent CHOICE makes value() throw, so the child fails instead of running in some default
    // language.
    UserDefaults &standard = UserDefaults::standard();
    AppLanguages::setPreference(fromRawValue<AppLanguage>(qEnvironmentVariable("CHOICE")).value(),
                                standard);
    const QString code = AppTranslations::install(*QCoreApplication::instance(), standard,
                                                  QProcessEnvironment::systemEnvironment());
    // The parent compares this line as a whole, so a change to its fields or their order must be
    // repeated in the expected texts. The title shows the app's own catalogue at work and cancel
    // shows Qt's. The system code is fixed at pl, hence Polski in each expected line.
    std::printf("code=%s running=%s locale=%s title=%s system=%s cancel=%s\n", qPrintable(code),
                qPrintable(AppLanguages::runningCode()), qPrintable(AppLocale::current().name()),
                qPrintable(title(MainSection::ustawienia)),
                qPrintable(AppLanguages::title(AppLanguage::system, "pl")),
                qPrintable(QCoreApplication::translate("QPlatformTheme", "Cancel")));
}

struct RunCase
{
    const char *choice;
    const char *lang;
    const char *expected;
};

TEST(AppTranslationsTest, LaunchRunsInTheChosenLanguage)
{
    // The locale follows the interface language, not the region of the system: en_GB.UTF-8 still
    // gives en_US.
    const RunCase cases[] = {
        {"en", "pl_PL.UTF-8",
         "code=en running=en locale=en_US title=Settings system=Same as system (Polski) "
         "cancel=Cancel"},
        {"pl", "en_US.UTF-8",
         "code=pl running=pl locale=pl_PL title=Ustawienia system=Jak w systemie (Polski) "
         "cancel=Anuluj"},
        {"system", "en_GB.UTF-8",
         "code=en running=en locale=en_US title=Settings system=Same as system (Polski) "
         "cancel=Cancel"},
    };
    for (const RunCase &c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These variables take precedence over LANG, so a value inherited from the machine would
        // override the case.
        for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
            environment.remove(QString::fromLatin1(name));
        }
        environment.insert("LANG", c.lang);
        environment.insert("CHOICE", c.choice);
        const auto child = ProcessRunner::runChildTest("RunsInTheStoredLanguage", environment);
        ASSERT_TRUE(child.finished);
        EXPECT_EQ(child.exitCode, 0) << c.choice;
        // The added newline makes the match run to the end of the printed line, and contains()
        // allows for the test runner's own output around it.
        EXPECT_TRUE(child.out.contains(QByteArray(c.expected) + "\n")) << c.choice << "\n"
                                                                       << child.out.toStdString();
    }
}

} // namespace
