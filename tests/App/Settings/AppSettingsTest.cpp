/*
 * Checks AppSettings against the UserDefaults store beneath it, looking at both sides: what a
 * getter returns and what the store really holds. A table with one row per key drives the tests
 * for defaults, storage form, round trip and signals, while smaller tables cover damaged or
 * out-of-range content on reading and on writing. To compare values of many types in one loop, the
 * tests turn each into text with the describe overloads. Further tests cover the default hotkey,
 * the values derived from several keys, and the cache reader that outlives its settings object.
 * The last ones cover StatsTicker and the wiped suite that AppStateOverrides::isolated hands out.
 */
#include "App/Settings/AppSettings.h"
#include "App/AppStateOverrides.h"
#include "Support/Settings/UserDefaults.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <map>

namespace {

using Notify = void (AppSettings::*)();

// The describe overloads give each property type one text form, so rows of different types fit the
// same table and a failed comparison prints something readable.
QString describe(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
QString describe(int value)
{
    return QString::number(value);
}
QString describe(const QString &value)
{
    return value;
}
// An empty list becomes "[]", which is the text the table expects as the default of
// learning.excludedApps.
QString describe(const QStringList &value)
{
    return QStringLiteral("[") + value.join(QLatin1Char(',')) + QStringLiteral("]");
}
// An empty optional reads as "nothing", the word the tables use for an absent value. A stored text
// "nothing" would look the same, so no sample may use it.
QString describe(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("nothing");
}
// Converted to UTC and written with milliseconds, so the result does not depend on the machine's
// time zone and a lost fraction shows up. 1.5 seconds after the epoch gives
// 1970-01-01T00:00:01.500Z.
QString describe(const std::optional<QDateTime> &value)
{
    return value ? value->toUTC().toString(Qt::ISODateWithMs) : QStringLiteral("nothing");
}
// Latin-1 maps each byte to one character, so different bytes cannot end up as the same text, as
// could happen with invalid UTF-8.
QString describe(const std::optional<QByteArray> &value)
{
    return value ? QString::fromLatin1(*value) : QStringLiteral("nothing");
}
// Takes part only for types that have a RawValues table, which keeps it away from types that lack
// one. An enum without such a table needs an overload of its own, like the one for
// WindowBackgroundStyle.
template<typename E>
QString describe(E value) requires requires
{
    RawValues<E>::table;
}
{
    return rawValue(value);
}
QString describe(WindowBackgroundStyle value)
{
    return WindowBackgroundStyles::rawValue(value);
}
// Compares hotkeys by the bytes they are stored as, so two hotkeys count as equal when their
// stored forms match.
QString describe(const Hotkey &value)
{
    return QString::fromUtf8(value.storedData());
}
QString describe(const AudioInputSelection &value)
{
    return QString::fromUtf8(value.toJson());
}

// One key of the table: its default, one non-default assignment, what the
// store holds after it and which signal it emits.
struct KeyCase
{
    QString key;
    // Returns text already passed through describe, ready to compare with defaultValue and
    // readBack.
    std::function<QString(const AppSettings &)> read;
    QString defaultValue;
    std::function<void(AppSettings &)> assign;
    // Compared with the raw content of the store, not with what a getter makes of it.
    QVariant stored; // invalid: the key is removed
    // The text of the assigned sample itself, so a sample must be a value the setter and getter
    // leave unchanged. 33 works for ui.backgroundDim, while 55 would come back as 40.
    QString readBack;
    // The signal that belongs to this key, as a member pointer so that a loop can connect it.
    Notify notify;
};

// For setters that take a const reference. Callers name T themselves, which lets a literal such as
// "en" convert to QString. Stored is separate because the store may hold another type than the
// property: an optional date goes in as a plain QDateTime, or as a double for account.refreshedAt.
template<typename T, typename Stored = T>
KeyCase makeCase(const char *key, T (AppSettings::*getter)() const,
                 void (AppSettings::*setter)(const T &), const QString &defaultValue,
                 const T &sample, const Stored &stored, Notify notify)
{
    return {QString::fromLatin1(key),
            [getter](const AppSettings &s) { return describe((s.*getter)()); },
            defaultValue,
            [setter, sample](AppSettings &s) { (s.*setter)(sample); },
            QVariant::fromValue(stored),
            describe(sample),
            notify};
}

// For setters that take their argument by value. The expected stored content is given by hand,
// because an enum is stored as its raw text and not as the enum value.
template<typename T>
KeyCase valueCase(const char *key, T (AppSettings::*getter)() const, void (AppSettings::*setter)(T),
                  const QString &defaultValue, T sample, const QVariant &stored, Notify notify)
{
    return {QString::fromLatin1(key),
            [getter](const AppSettings &s) { return describe((s.*getter)()); },
            defaultValue,
            [setter, sample](AppSettings &s) { (s.*setter)(sample); },
            stored,
            describe(sample),
            notify};
}

// Uses the opposite of the default as the sample, so the stored value can't be mistaken for the
// default: sounds defaults to true, and its row assigns and expects false.
KeyCase flagCase(const char *key, bool (AppSettings::*getter)() const,
                 void (AppSettings::*setter)(bool), bool defaultValue, Notify notify)
{
    return valueCase(key, getter, setter, describe(defaultValue), !defaultValue,
                     QVariant(!defaultValue), notify);
}

KeyCase intCase(const char *key, int (AppSettings::*getter)() const,
                void (AppSettings::*setter)(int), int defaultValue, int sample, Notify notify)
{
    return valueCase(key, getter, setter, describe(defaultValue), sample,
                     QVariant(static_cast<qint64>(sample)), notify);
}

// The 535 milliseconds are there on purpose: account.refreshedAt is stored as seconds in a double,
// and a conversion that cut the fraction would fail the round trip.
const QDateTime someTime = QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26, 535), Qt::UTC);

// Builds the rows anew on each call. A new setting needs a row with its exact key, its default, a
// sample that differs from the default and lies within the allowed values, and its own signal. The
// key texts are written out here, so renaming one in AppSettings fails the tests instead of
// silently dropping what users have stored.
std::vector<KeyCase> keyTable()
{
    using S = AppSettings;
    const Hotkey ctrlSpace{Hotkey::Kind::key, 49, Hotkey::control};
    const auto usbMic = AudioInputSelection::device("alsa_input.usb-mic", "USB Mic");
    // Storage forms differ between similar properties. supportCard.hiddenUntil and
    // openRouter.modelsCachedAt are stored as dates, but account.refreshedAt as seconds since the
    // epoch. learning.excludedApps is stored as the bytes of a JSON array, not as a list.
    return {
        makeCase<Hotkey, QByteArray>("hotkey", &S::hotkey, &S::setHotkey,
                                     describe(Hotkey::defaultHotkey()), ctrlSpace,
                                     ctrlSpace.storedData(), &S::hotkeyChanged),
        makeCase<QString>("language", &S::language, &S::setLanguage, "pl", "en",
                          QStringLiteral("en"), &S::languageChanged),
        valueCase("sttEngine", &S::sttEngine, &S::setSttEngine, "parakeet", STTEngine::elevenLabs,
                  QStringLiteral("elevenLabs"), &S::sttEngineChanged),
        flagCase("stt.velmora", &S::sttVelmora, &S::setSttVelmora, true, &S::sttVelmoraChanged),
        flagCase("livePreview", &S::livePreview, &S::setLivePreview, true, &S::livePreviewChanged),
        flagCase("ai.enabled", &S::aiEnabled, &S::setAiEnabled, false, &S::aiEnabledChanged),
        makeCase<QString>("ai.model", &S::aiModel, &S::setAiModel, "openai/gpt-4.1-mini",
                          "anthropic/claude", QStringLiteral("anthropic/claude"),
                          &S::aiModelChanged),
        flagCase("ai.velmora", &S::aiVelmora, &S::setAiVelmora, true, &S::aiVelmoraChanged),
        makeCase<AudioInputSelection, QByteArray>("mic.selection", &S::micSelection,
                                                  &S::setMicSelection,
                                                  describe(AudioInputSelection::systemDefault()),
                                                  usbMic, usbMic.toJson(), &S::micSelectionChanged),
        flagCase("sounds", &S::sounds, &S::setSounds, true, &S::soundsChanged),
        flagCase("muteWhileRecording", &S::muteWhileRecording, &S::setMuteWhileRecording, true,
                 &S::muteWhileRecordingChanged),
        flagCase("restoreClipboard", &S::restoreClipboard, &S::setRestoreClipboard, true,
                 &S::restoreClipboardChanged),
        flagCase("trailingSpace", &S::trailingSpace, &S::setTrailingSpace, true,
                 &S::trailingSpaceChanged),
        flagCase("paragraphs", &S::paragraphs, &S::setParagraphs, true, &S::paragraphsChanged),
        flagCase("saveHistory", &S::saveHistory, &S::setSaveHistory, true, &S::saveHistoryChanged),
        flagCase("learning.enabled", &S::learningEnabled, &S::setLearningEnabled, true,
                 &S::learningEnabledChanged),
        flagCase("learning.notifications", &S::learningNotifications, &S::setLearningNotifications,
                 true, &S::learningNotificationsChanged),
        makeCase<QStringList>("learning.excludedApps", &S::learningExcludedApps,
                              &S::setLearningExcludedApps, "[]", {"org.gnome.Terminal", "firefox"},
                              QByteArray(R"(["org.gnome.Terminal","firefox"])"),
                              &S::learningExcludedAppsChanged),
        flagCase("learning.fixShortcut", &S::learningFixShortcut, &S::setLearningFixShortcut, true,
                 &S::learningFixShortcutChanged),
        flagCase("menuBarOnly", &S::menuBarOnly, &S::setMenuBarOnly, false, &S::menuBarOnlyChanged),
        flagCase("ui.closeNoticeShown", &S::closeNoticeShown, &S::setCloseNoticeShown, false,
                 &S::closeNoticeShownChanged),
        valueCase("ui.windowBackground", &S::windowBackground, &S::setWindowBackground, "velmora",
                  WindowBackgroundStyle::dusk, QStringLiteral("dusk"), &S::windowBackgroundChanged),
        intCase("ui.backgroundDim", &S::backgroundDim, &S::setBackgroundDim, 10, 33,
                &S::backgroundDimChanged),
        intCase("ui.panelSmoke", &S::panelSmoke, &S::setPanelSmoke, 20, 45, &S::panelSmokeChanged),
        intCase("audioRetentionDays", &S::audioRetentionDays, &S::setAudioRetentionDays, 0, 400,
                &S::audioRetentionDaysChanged),
        makeCase<QString>("onboarding.step", &S::onboardingStep, &S::setOnboardingStep, "welcome",
                          "model", QStringLiteral("model"), &S::onboardingStepChanged),
        flagCase("onboarding.done", &S::onboardingDone, &S::setOnboardingDone, false,
                 &S::onboardingDoneChanged),
        intCase("dashboard.range", &S::dashboardRange, &S::setDashboardRange, 14, 30,
                &S::dashboardRangeChanged),
        valueCase("dashboard.mode", &S::dashboardMode, &S::setDashboardMode, "daily",
                  TrendMode::cumulative, QStringLiteral("cumulative"), &S::dashboardModeChanged),
        valueCase("dashboard.metric", &S::dashboardMetric, &S::setDashboardMetric, "words",
                  TrendMetric::sessions, QStringLiteral("sessions"), &S::dashboardMetricChanged),
        makeCase<std::optional<QDateTime>, QDateTime>(
            "supportCard.hiddenUntil", &S::supportCardHiddenUntil, &S::setSupportCardHiddenUntil,
            "nothing", someTime, someTime, &S::supportCardHiddenUntilChanged),
        makeCase<std::optional<QByteArray>, QByteArray>(
            "openRouter.modelsCache", &S::openRouterModelsCache, &S::setOpenRouterModelsCache,
            "nothing", QByteArray("{\"data\":[]}"), QByteArray("{\"data\":[]}"),
            &S::openRouterModelsCacheChanged),
        makeCase<std::optional<QDateTime>, QDateTime>(
            "openRouter.modelsCachedAt", &S::openRouterModelsCachedAt,
            &S::setOpenRouterModelsCachedAt, "nothing", someTime, someTime,
            &S::openRouterModelsCachedAtChanged),
        flagCase("meetings.autoDetect", &S::meetingsAutoDetect, &S::setMeetingsAutoDetect, true,
                 &S::meetingsAutoDetectChanged),
        flagCase("meetings.consentReminder", &S::meetingsConsentReminder,
                 &S::setMeetingsConsentReminder, true, &S::meetingsConsentReminderChanged),
        valueCase("meetings.audioRetention", &S::meetingAudioRetention,
                  &S::setMeetingAudioRetention, "days7", MeetingAudioRetention::forever,
                  QStringLiteral("forever"), &S::meetingAudioRetentionChanged),
        flagCase("meetings.shortcut", &S::meetingsShortcut, &S::setMeetingsShortcut, true,
                 &S::meetingsShortcutChanged),
        flagCase("notes.shortcut", &S::notesShortcut, &S::setNotesShortcut, true,
                 &S::notesShortcutChanged),
        flagCase("meetings.cloudTranscript", &S::meetingsCloudTranscript,
                 &S::setMeetingsCloudTranscript, false, &S::meetingsCloudTranscriptChanged),
        flagCase("meetings.aiCorrection", &S::meetingsAICorrection, &S::setMeetingsAICorrection,
                 false, &S::meetingsAICorrectionChanged),
        flagCase("meetings.calendar", &S::meetingsCalendar, &S::setMeetingsCalendar, false,
                 &S::meetingsCalendarChanged),
        flagCase("meetings.calendarReminder", &S::meetingsCalendarReminder,
                 &S::setMeetingsCalendarReminder, true, &S::meetingsCalendarReminderChanged),
        intCase("meetings.calendarReminderMinutes", &S::meetingsCalendarReminderMinutes,
                &S::setMeetingsCalendarReminderMinutes, 1, 5,
                &S::meetingsCalendarReminderMinutesChanged),
        flagCase("meetings.calendarPromptDismissed", &S::meetingsCalendarPromptDismissed,
                 &S::setMeetingsCalendarPromptDismissed, false,
                 &S::meetingsCalendarPromptDismissedChanged),
        flagCase("meetings.voiceProcessing", &S::meetingsVoiceProcessing,
                 &S::setMeetingsVoiceProcessing, false, &S::meetingsVoiceProcessingChanged),
        flagCase("meetings.mcp", &S::meetingsMCP, &S::setMeetingsMCP, false,
                 &S::meetingsMCPChanged),
        makeCase<std::optional<QString>, QString>(
            "account.cache", &S::accountCache, &S::setAccountCache, "nothing",
            QStringLiteral("{\"email\":\"a@b.pl\"}"), QStringLiteral("{\"email\":\"a@b.pl\"}"),
            &S::accountCacheChanged),
        makeCase<std::optional<QDateTime>, double>(
            "account.refreshedAt", &S::accountRefreshedAt, &S::setAccountRefreshedAt, "nothing",
            someTime, someTime.toMSecsSinceEpoch() / 1000.0, &S::accountRefreshedAtChanged),
    };
}

// Gives each test an empty store in its own scratch folder. defaults and settings work on the same
// store, so a test can write through one and check through the other.
class AppSettingsTest : public ::testing::Test
{
protected:
    // Declared first because the path of the store is taken from it, and so destroyed last, after
    // the objects that use the folder.
    TestSupport::ScratchDir scratch;
    UserDefaults defaults = UserDefaults::atPath(scratch.file("settings.json"));
    AppSettings settings{defaults};

    // Counts every change signal of the table in `emitted`, by key.
    void watchSignals(const std::vector<KeyCase> &table)
    {
        // The lambda keeps its own copy of the key, so the connection does not depend on the table
        // staying alive.
        for (const KeyCase &row : table) {
            QObject::connect(&settings, row.notify, &settings,
                             [this, key = row.key] { ++emitted[key]; });
        }
    }

    // A key appears here only once its signal has fired, so comparing the whole map also shows
    // that no other watched signal did.
    std::map<QString, int> emitted;
};

TEST_F(AppSettingsTest, FreshStoreReadsEveryDefaultAndWritesNothing)
{
    for (const KeyCase &row : keyTable()) {
        EXPECT_EQ(row.read(settings), row.defaultValue) << qPrintable(row.key);
    }
    // Reading must not write the defaults back. A default saved that way would look like the
    // user's choice and stay in force even if the default changed later.
    EXPECT_FALSE(QFile::exists(defaults.filePath()));
}

TEST_F(AppSettingsTest, EveryKeyStoresItsFormRoundTripsAndNotifiesOnlyItsOwnProperty)
{
    const std::vector<KeyCase> table = keyTable();
    watchSignals(table);
    // Earlier rows are not undone, so the store fills up during the loop and each key is written
    // while the previous ones are present.
    for (const KeyCase &row : table) {
        // Cleared for each row, so that the comparison below sees the signals of one assignment
        // only.
        emitted.clear();
        row.assign(settings);
        EXPECT_EQ(defaults.object(row.key), row.stored) << qPrintable(row.key);
        EXPECT_EQ(row.read(settings), row.readBack) << qPrintable(row.key);
        // Compares the whole map, so a setter that also fires a neighbour's signal fails here, not
        // just one that stays silent.
        EXPECT_EQ(emitted, (std::map<QString, int>{{row.key, 1}})) << qPrintable(row.key);

        // The setter does not compare with the old value, so the count goes from 1 to 2. Listeners
        // must cope with a signal that brings no change.
        row.assign(settings); // the same value again still notifies
        EXPECT_EQ(emitted[row.key], 2) << qPrintable(row.key);
    }
    // A second settings object on the same store reads what the first wrote.
    AppSettings other(defaults);
    // Runs after all rows were assigned, so it also catches a later key that overwrote an earlier
    // one.
    for (const KeyCase &row : table) {
        EXPECT_EQ(row.read(other), row.readBack) << qPrintable(row.key);
    }
}

TEST_F(AppSettingsTest, AssigningNothingRemovesTheKey)
{
    // Fills the optional settings first, so that there is something to remove.
    settings.setAccountRefreshedAt(someTime);
    settings.setSupportCardHiddenUntil(someTime);
    settings.setAccountCache(QStringLiteral("{}"));
    settings.setOpenRouterModelsCache(QByteArray("[]"));
    settings.setOpenRouterModelsCachedAt(someTime);

    settings.setAccountRefreshedAt(std::nullopt);
    settings.setSupportCardHiddenUntil(std::nullopt);
    settings.setAccountCache(std::nullopt);
    settings.setOpenRouterModelsCache(std::nullopt);
    settings.setOpenRouterModelsCachedAt(std::nullopt);

    // An empty dictionary shows that the keys are gone, not kept with a null value. It covers all
    // five at once.
    EXPECT_TRUE(defaults.dictionaryRepresentation().isEmpty());
    EXPECT_EQ(settings.accountRefreshedAt(), std::nullopt);
    EXPECT_EQ(settings.supportCardHiddenUntil(), std::nullopt);
    EXPECT_EQ(settings.accountCache(), std::nullopt);
    EXPECT_EQ(settings.openRouterModelsCache(), std::nullopt);
}

// What a getter makes of content stored by hand (an older version, another
// process, a damaged value).
struct ReadCase
{
    const char *key;
    // The type counts as much as the content: the text "12" is accepted for a number, but a JSON
    // array stored as text instead of bytes is not accepted for learning.excludedApps.
    QVariant stored;
    std::function<QString(const AppSettings &)> read;
    QString expected;
};

// Getters must return something usable whatever the store holds, since its file can be changed
// from outside. Unreadable content falls back to the default or to nothing.
TEST_F(AppSettingsTest, ReadingRulesMapUnusableOrOutOfRangeContent)
{
    using S = AppSettings;
    // Turns a getter of any property type into the function a row needs; the member pointer is
    // copied into the result.
    auto get = [](auto getter) {
        return [getter](const AppSettings &s) { return describe((s.*getter)()); };
    };
    // Percentages are clamped: 55 becomes 40 for the dim, 51 becomes 50 for the smoke, and -7
    // becomes 0. Reminder minutes work with a set of permitted values instead: 0 and 5 pass, while
    // 4 lies between them and still falls back to 1. audioRetentionDays passes even -5 through
    // unchanged. Raw texts of enums are case-sensitive, so "Dusk" gives velmora. The language
    // "auto" is kept as such by language() but becomes nothing in transcriptionLanguage(). A plain
    // number is read as a time for account.refreshedAt, but not for supportCard.hiddenUntil.
    const ReadCase cases[] = {
        {"ui.backgroundDim", qint64(55), get(&S::backgroundDim), "40"},
        {"ui.backgroundDim", qint64(-7), get(&S::backgroundDim), "0"},
        {"ui.panelSmoke", qint64(51), get(&S::panelSmoke), "50"},
        {"ui.panelSmoke", QStringLiteral("12"), get(&S::panelSmoke), "12"},
        {"meetings.calendarReminderMinutes", qint64(4), get(&S::meetingsCalendarReminderMinutes),
         "1"},
        {"meetings.calendarReminderMinutes", qint64(5), get(&S::meetingsCalendarReminderMinutes),
         "5"},
        {"meetings.calendarReminderMinutes", qint64(0), get(&S::meetingsCalendarReminderMinutes),
         "0"},
        {"audioRetentionDays", qint64(-5), get(&S::audioRetentionDays), "-5"},
        {"hotkey", QByteArray("{\"kind\":1}"), get(&S::hotkey), describe(Hotkey())},
        {"hotkey", QStringLiteral("right alt"), get(&S::hotkey), describe(Hotkey())},
        {"mic.selection", QByteArray("{\"device\":{}}"), get(&S::micSelection),
         describe(AudioInputSelection::systemDefault())},
        {"ui.windowBackground", QStringLiteral("Dusk"), get(&S::windowBackground), "velmora"},
        {"ui.windowBackground", QStringLiteral("velmoraLight"), get(&S::windowBackground),
         "velmoraLight"},
        {"sttEngine", QStringLiteral("whisper"), get(&S::sttEngine), "parakeet"},
        {"sttEngine", QStringLiteral("ElevenLabs"), get(&S::sttEngine), "parakeet"},
        {"sttEngine", QStringLiteral("elevenLabs"), get(&S::sttEngine), "elevenLabs"},
        {"dashboard.mode", QStringLiteral("weekly"), get(&S::dashboardMode), "daily"},
        {"dashboard.metric", QStringLiteral("Minutes"), get(&S::dashboardMetric), "words"},
        {"dashboard.metric", QStringLiteral("minutes"), get(&S::dashboardMetric), "minutes"},
        {"meetings.audioRetention", QStringLiteral("days90"), get(&S::meetingAudioRetention),
         "days7"},
        {"meetings.audioRetention", QStringLiteral("none"), get(&S::meetingAudioRetention), "none"},
        {"learning.excludedApps", QByteArray("not json"), get(&S::learningExcludedApps), "[]"},
        {"learning.excludedApps", QByteArray("[1,2]"), get(&S::learningExcludedApps), "[]"},
        {"learning.excludedApps", QStringLiteral("[\"a\"]"), get(&S::learningExcludedApps), "[]"},
        {"sounds", qint64(0), get(&S::sounds), "false"},
        {"menuBarOnly", QStringLiteral("YES"), get(&S::menuBarOnly), "true"},
        {"language", QStringLiteral("auto"), get(&S::language), "auto"},
        {"language", QStringLiteral("auto"), get(&S::transcriptionLanguage), "nothing"},
        {"language", QStringLiteral("de"), get(&S::transcriptionLanguage), "de"},
        {"account.refreshedAt", qint64(0), get(&S::accountRefreshedAt), "1970-01-01T00:00:00.000Z"},
        {"account.refreshedAt", 1.5, get(&S::accountRefreshedAt), "1970-01-01T00:00:01.500Z"},
        {"supportCard.hiddenUntil", qint64(1000), get(&S::supportCardHiddenUntil), "nothing"},
        {"openRouter.modelsCache", QStringLiteral("text"), get(&S::openRouterModelsCache),
         "nothing"},
    };
    for (const ReadCase &c : cases) {
        // Writes past the setters, which would correct some of these values. The same settings
        // object sees each new value, so its getters must read the store on every call and not
        // keep a copy.
        defaults.set(QString::fromLatin1(c.key), c.stored);
        EXPECT_EQ(c.read(settings), c.expected) << c.key << " " << qPrintable(c.stored.toString());
    }
}

// One assignment through an int setter and the number the store must hold afterwards.
struct WriteCase
{
    const char *key;
    void (AppSettings::*setter)(int);
    int assigned;
    qint64 stored;
};

// The default in force follows the keyboard layout while the user chose no
// key; a key the user chose is never changed.
TEST_F(AppSettingsTest, TheDefaultHotkeyInForceNeverReplacesAChosenOne)
{
    // Where the right Alt key serves as AltGr, the default moves to right Ctrl; otherwise it is
    // right Alt, which is also what defaultHotkey() gives without an argument.
    const Hotkey rightCtrl = Hotkey::defaultHotkey(Hotkey::RightAltRole::altGr);
    const Hotkey rightAlt = Hotkey::defaultHotkey(Hotkey::RightAltRole::alt);
    const Hotkey rightSuper{Hotkey::Kind::modifierOnly, 54, Hotkey::command};
    EXPECT_EQ(rightCtrl, (Hotkey{Hotkey::Kind::modifierOnly, 62, Hotkey::control}));
    EXPECT_EQ(rightAlt, Hotkey::defaultHotkey());
    EXPECT_EQ(rightCtrl.displayName(), QStringLiteral("Prawy Ctrl"));

    struct Case
    {
        const char *name;
        // Empty means that the key is absent, which is different from a value that is present but
        // cannot be read.
        std::optional<QVariant> stored;
        Hotkey expected;
        // The shortcut follows the default in force.
        bool follows;
    };
    // An unreadable value counts as no choice, so the default applies. Right Alt is the
    // interesting choice: it equals the ordinary default, yet once stored it is the user's and
    // must not move to right Ctrl.
    const Case cases[] = {
        {"nothing stored", std::nullopt, rightCtrl, true},
        {"an unreadable stored value", QByteArray("{\"kind\":1}"), rightCtrl, true},
        {"the user chose right Super", rightSuper.storedData(), rightSuper, false},
        {"the user chose right Alt", rightAlt.storedData(), rightAlt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case stored, which would otherwise pass for the user's choice
        // in this one.
        defaults.removeAll();
        AppSettings fresh{defaults};
        if (c.stored)
            defaults.set(QStringLiteral("hotkey"), *c.stored);
        int notified = 0;
        QObject::connect(&fresh, &AppSettings::hotkeyChanged, &fresh, [&] { ++notified; });
        // Called twice with the same hotkey: only the first call changes the one in force, so a
        // following shortcut is notified once, not twice. With a chosen key nothing changes and
        // the count stays 0.
        fresh.setDefaultHotkey(rightCtrl);
        fresh.setDefaultHotkey(rightCtrl);
        EXPECT_EQ(fresh.hotkey(), c.expected);
        EXPECT_EQ(notified, c.follows ? 1 : 0);
        // Presence must be the same as before the calls. The unreadable value is not removed
        // either, even though the default is used in its place.
        EXPECT_EQ(defaults.contains(QStringLiteral("hotkey")), c.stored.has_value())
            << "the default is never stored";
        // Going back to the other layout's default shows that the first switch did not fix right
        // Ctrl in place for good.
        fresh.setDefaultHotkey(rightAlt);
        EXPECT_EQ(fresh.hotkey(), c.follows ? rightAlt : c.expected);
    }
}

TEST_F(AppSettingsTest, WritingRulesClampOrReplaceBeforeStoring)
{
    // The minutes are replaced, not rounded: 3 becomes 1 although 2 is permitted and nearer. -9
    // retention days are stored as they are, which matches the reading side.
    const WriteCase cases[] = {
        {"ui.backgroundDim", &AppSettings::setBackgroundDim, -3, 0},
        {"ui.backgroundDim", &AppSettings::setBackgroundDim, 55, 40},
        {"ui.panelSmoke", &AppSettings::setPanelSmoke, 70, 50},
        {"ui.panelSmoke", &AppSettings::setPanelSmoke, -1, 0},
        {"meetings.calendarReminderMinutes", &AppSettings::setMeetingsCalendarReminderMinutes, 3,
         1},
        {"meetings.calendarReminderMinutes", &AppSettings::setMeetingsCalendarReminderMinutes, 2,
         2},
        {"audioRetentionDays", &AppSettings::setAudioRetentionDays, -9, -9},
    };
    for (const WriteCase &c : cases) {
        (settings.*c.setter)(c.assigned);
        // Looks into the store directly. The getters clamp too, so reading through them would hide
        // a setter that stored the raw number.
        EXPECT_EQ(defaults.object(QString::fromLatin1(c.key)), QVariant(c.stored))
            << c.key << " " << c.assigned;
    }
}

TEST_F(AppSettingsTest, OutputSettingsFollowTheirTwoFlags)
{
    // The first flag is restoreClipboard and the second trailingSpace; the two seconds and the
    // empty last field stay the same throughout.
    EXPECT_EQ(settings.outputSettings(), (OutputSettings{true, std::chrono::seconds(2), true, {}}));
    settings.setRestoreClipboard(false);
    EXPECT_EQ(settings.outputSettings(),
              (OutputSettings{false, std::chrono::seconds(2), true, {}}));
    // restoreClipboard is still off here, so the last expectation has both flags false.
    settings.setTrailingSpace(false);
    EXPECT_EQ(settings.outputSettings(),
              (OutputSettings{false, std::chrono::seconds(2), false, {}}));
}

TEST_F(AppSettingsTest, WindowToneIsBothPercentagesClamped)
{
    EXPECT_EQ(settings.windowTone(), (WindowTone{10, 20}));
    // Stored directly, past the clamping setters, so the limits have to be applied while the tone
    // is read: 90 gives 40 and -4 gives 0.
    defaults.set(QStringLiteral("ui.backgroundDim"), 90);
    defaults.set(QStringLiteral("ui.panelSmoke"), -4);
    EXPECT_EQ(settings.windowTone(), (WindowTone{40, 0}));
}

TEST_F(AppSettingsTest, ModelsCacheReaderReadsTheStoreFreshFromAnotherThread)
{
    // Taken before anything is cached. The same reader must later return the new bytes, so it may
    // not hold on to the content it saw at first.
    auto reader = settings.openRouterModelsCacheReader();
    // result() blocks until the pool thread is done, so the reader and the setter below never run
    // at the same time.
    EXPECT_EQ(QtConcurrent::run(reader).result(), std::nullopt);
    settings.setOpenRouterModelsCache(QByteArray("[\"m\"]"));
    EXPECT_EQ(QtConcurrent::run(reader).result(), QByteArray("[\"m\"]"));
}

// The reader must share ownership of the store, because a background task may still call it when
// the settings object is gone.
TEST_F(AppSettingsTest, IsolatedSuiteStaysAliveWithTheReader)
{
    auto suite = std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("own.json")));
    // Declared outside the block so that it outlives the settings object it comes from.
    std::function<std::optional<QByteArray>()> reader;
    {
        AppSettings owning(suite);
        owning.setOpenRouterModelsCache(QByteArray("x"));
        reader = owning.openRouterModelsCacheReader();
        // Drops the test's own reference while owning still lives. When the block ends owning goes
        // too, and only the reader can keep the store alive.
        suite.reset();
    }
    EXPECT_EQ(reader(), QByteArray("x"));
}

TEST(StatsTickerTest, NotifiesOnlyWhenTheVersionChanges)
{
    StatsTicker ticker;
    int changes = 0;
    QObject::connect(&ticker, &StatsTicker::versionChanged, [&] { ++changes; });
    EXPECT_EQ(ticker.version(), 0);
    // Equal to the starting version, so it must not notify.
    ticker.setVersion(0);
    EXPECT_EQ(changes, 0);
    // Moves from 0 to 1 and notifies; setting 1 once more on the next line does not, which leaves
    // one change in total.
    ticker.setVersion(ticker.version() + 1);
    ticker.setVersion(1);
    EXPECT_EQ(ticker.version(), 1);
    EXPECT_EQ(changes, 1);
}

} // namespace

namespace {

TEST(AppStateOverridesTest, IsolatedRunStartsFromAWipedSuiteWithAScratchDictionary)
{
    const QString suite = QStringLiteral("com.velmora.app.test-host");
    // Left over from an imagined earlier run. sounds defaults to true, so reading true below
    // proves that isolated() wiped the suite.
    UserDefaults(suite).set(QStringLiteral("sounds"), false);

    auto [first, overrides] =
        AppStateOverrides::isolated(suite, QStringLiteral("velmora-test-host"));
    EXPECT_TRUE(first->sounds());
    first->setAiEnabled(true); // what a first run leaves behind

    // Same suite name again while the first settings object still exists: the wipe must also
    // remove what was written through that object.
    auto [second, again] = AppStateOverrides::isolated(suite, QStringLiteral("velmora-test-host"));
    EXPECT_FALSE(second->aiEnabled());

    // The process id is part of the folder's name, so test programs running side by side get
    // different folders.
    const QString scratch =
        QDir::tempPath() +
        QStringLiteral("/velmora-test-host-%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(again.dictionaryURL, scratch + "/dictionary.json");
    // isolated() only names the folder. It does not exist yet, so the dictionary starts out
    // without a file.
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_EQ(again.searchIndexURL, std::nullopt);
    EXPECT_EQ(again.pinnedAccessibilityTrust, std::nullopt);
    EXPECT_FALSE(again.isDesignPreview);
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(again.systemMuteDefaults, nullptr);
    // The mute state goes to the same file as the isolated settings, which keeps it out of the
    // user's real ones.
    EXPECT_EQ(again.systemMuteDefaults->filePath(), second->defaults().filePath());
    EXPECT_EQ(second->defaults().suiteName(), suite);
}

} // namespace
