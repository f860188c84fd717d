/*
 * Maps typed preferences onto string keys of one UserDefaults store. Getters usually go through a
 * helper for their storage form (flag, integer, text, named value, JSON, date), which also deals
 * with an absent key. Setters end in write() or setJson(), which store first and then emit the
 * signal they were handed as a member pointer. Percentages and reminder minutes are forced into
 * range on the way in and on the way out. The default shortcut is the exception to all this: it
 * lives in the object, not in the store. Failed saves are reported by the store on the writing
 * thread and passed on to this object's thread.
 */
#include "App/Settings/AppSettings.h"

#include "Support/Settings/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace {

// Keys, as stored.
constexpr const char *kHotkey = "hotkey";
// These strings are the storage format. Changing one makes its getter look under a new name and
// fall back to the default, while the value the user saved stays behind under the old name.
constexpr const char *kLanguage = "language";
constexpr const char *kSttEngine = "sttEngine";
constexpr const char *kSttVelmora = "stt.velmora";
constexpr const char *kLivePreview = "livePreview";
constexpr const char *kAiEnabled = "ai.enabled";
constexpr const char *kAiModel = "ai.model";
constexpr const char *kAiVelmora = "ai.velmora";
constexpr const char *kMicSelection = "mic.selection";
constexpr const char *kSounds = "sounds";
constexpr const char *kMuteWhileRecording = "muteWhileRecording";
constexpr const char *kRestoreClipboard = "restoreClipboard";
constexpr const char *kTrailingSpace = "trailingSpace";
constexpr const char *kParagraphs = "paragraphs";
constexpr const char *kSaveHistory = "saveHistory";
constexpr const char *kLearningEnabled = "learning.enabled";
constexpr const char *kLearningNotifications = "learning.notifications";
constexpr const char *kLearningExcludedApps = "learning.excludedApps";
constexpr const char *kLearningFixShortcut = "learning.fixShortcut";
constexpr const char *kMenuBarOnly = "menuBarOnly";
constexpr const char *kCloseNoticeShown = "ui.closeNoticeShown";
constexpr const char *kWindowBackground = "ui.windowBackground";
constexpr const char *kBackgroundDim = "ui.backgroundDim";
constexpr const char *kPanelSmoke = "ui.panelSmoke";
constexpr const char *kAudioRetentionDays = "audioRetentionDays";
constexpr const char *kOnboardingStep = "onboarding.step";
constexpr const char *kOnboardingDone = "onboarding.done";
constexpr const char *kDashboardRange = "dashboard.range";
constexpr const char *kDashboardMode = "dashboard.mode";
constexpr const char *kDashboardMetric = "dashboard.metric";
constexpr const char *kSupportCardHiddenUntil = "supportCard.hiddenUntil";
constexpr const char *kModelsCache = "openRouter.modelsCache";
constexpr const char *kModelsCachedAt = "openRouter.modelsCachedAt";
constexpr const char *kMeetingsAutoDetect = "meetings.autoDetect";
constexpr const char *kMeetingsConsentReminder = "meetings.consentReminder";
constexpr const char *kMeetingAudioRetention = "meetings.audioRetention";
constexpr const char *kMeetingsShortcut = "meetings.shortcut";
constexpr const char *kNotesShortcut = "notes.shortcut";
constexpr const char *kMeetingsCloudTranscript = "meetings.cloudTranscript";
constexpr const char *kMeetingsAICorrection = "meetings.aiCorrection";
constexpr const char *kMeetingsCalendar = "meetings.calendar";
constexpr const char *kMeetingsCalendarReminder = "meetings.calendarReminder";
constexpr const char *kReminderMinutes = "meetings.calendarReminderMinutes";
constexpr const char *kMeetingsCalendarPromptDismissed = "meetings.calendarPromptDismissed";
constexpr const char *kMeetingsVoiceProcessing = "meetings.voiceProcessing";
constexpr const char *kMeetingsMCP = "meetings.mcp";
constexpr const char *kAccountCache = "account.cache";
constexpr const char *kAccountRefreshedAt = "account.refreshedAt";

// Upper ends of the two percentages, used by getter and setter alike, so a changed limit also
// applies to values already stored.
constexpr int kMaxBackgroundDim = 40;
constexpr int kMaxPanelSmoke = 50;

QString keyName(const char *key)
{
    return QString::fromLatin1(key);
}

// Saturates instead of wrapping, because the store holds 64-bit integers: 3000000000 becomes
// 2147483647, where a bare cast would give a negative number.
int toInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

// With a maximum of 40, a stored 55 gives 40 and -3 gives 0. The result then fits an int, so
// toInt() changes nothing further.
int clampedPercent(qint64 value, int maximum)
{
    return toInt(std::clamp<qint64>(value, 0, maximum));
}

// Values outside the list are not rounded to the nearest choice: 3, 10 and -1 all give 1.
int reminderMinutes(qint64 value)
{
    switch (value) {
    case 0:
    case 1:
    case 2:
    case 5:
        return static_cast<int>(value);
    default:
        return 1;
    }
}

} // namespace

// The empty deleter makes a shared_ptr that owns nothing, so both constructors can share one
// member and one code path. Copies of this pointer do not keep the store alive either.
AppSettings::AppSettings(UserDefaults &defaults, QObject *parent)
    : AppSettings(std::shared_ptr<UserDefaults>(&defaults, [](UserDefaults *) {}), parent)
{}

AppSettings::AppSettings(std::shared_ptr<UserDefaults> defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
{
    // Queued: the store calls from the writing thread, locked.
    m_saveErrorObserver = m_defaults->observeSaveError([this] {
        // Emitting directly would run the connected slots on the writer's thread while the store
        // is still locked. With `this` as the context, a call still waiting when the object is
        // destroyed is dropped.
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT saveErrorChanged(); }, Qt::QueuedConnection);
    });
}

AppSettings::~AppSettings()
{
    // The observer captured a raw `this`, and a shared store can outlive this object, so it has to
    // be unregistered before the members go.
    m_defaults->stopSaveErrorObserver(m_saveErrorObserver);
}

std::optional<QString> AppSettings::saveError() const
{
    return m_defaults->saveError();
}

// Storage forms.

bool AppSettings::flag(const char *key, bool fallback) const
{
    // Presence is tested separately so that a stored false wins over a true default: once sounds
    // were switched off, sounds() gives false, and without an entry it gives true.
    const QString name = keyName(key);
    return m_defaults->contains(name) ? m_defaults->boolValue(name) : fallback;
}

void AppSettings::setFlag(const char *key, bool value, Notify notify)
{
    write(key, value, notify);
}

qint64 AppSettings::integer(const char *key, qint64 fallback) const
{
    // As with flags, a stored 0 is a real value and must not be taken for a missing one:
    // dashboardRange() gives 0 for it, and 14 when the key is absent.
    const QString name = keyName(key);
    return m_defaults->contains(name) ? m_defaults->integer(name) : fallback;
}

void AppSettings::setInteger(const char *key, qint64 value, Notify notify)
{
    write(key, value, notify);
}

QString AppSettings::text(const char *key, const QString &fallback) const
{
    return m_defaults->string(keyName(key)).value_or(fallback);
}

void AppSettings::setText(const char *key, const QString &value, Notify notify)
{
    write(key, value, notify);
}

// Falls back in two cases: no string is stored, or the string names no value of E, as after a
// value was renamed. The template is defined in this source, so another source that wants to use
// it needs the definition moved to the header.
template<typename E>
E AppSettings::named(const char *key, E fallback) const
{
    const auto raw = m_defaults->string(keyName(key));
    return raw ? fromRawValue<E>(*raw).value_or(fallback) : fallback;
}

template<typename E>
void AppSettings::setNamed(const char *key, E value, Notify notify)
{
    write(key, rawValue(value), notify);
}

std::optional<QByteArray> AppSettings::json(const char *key) const
{
    return m_defaults->data(keyName(key));
}

void AppSettings::setJson(const char *key, const std::optional<QByteArray> &encoded, Notify notify)
{
    // A value that could not be encoded leaves the stored one alone.
    if (encoded) {
        m_defaults->set(keyName(key), *encoded);
    }
    // This runs even when nothing was stored, so a slot should read the getter again rather than
    // assume that the value is new.
    Q_EMIT(this->*notify)();
}

std::optional<QDateTime> AppSettings::dateObject(const char *key) const
{
    return m_defaults->date(keyName(key));
}

void AppSettings::setDateObject(const char *key, const std::optional<QDateTime> &value,
                                Notify notify)
{
    // An invalid QVariant is how removal is expressed to write(), so an empty optional deletes the
    // entry instead of storing a blank date.
    write(key, value ? QVariant(*value) : QVariant(), notify);
}

void AppSettings::write(const char *key, const QVariant &value, Notify notify)
{
    // The order matters: getters read the store, so a slot that calls one from within the signal
    // must already find the new value there.
    m_defaults->set(keyName(key), value);
    Q_EMIT(this->*notify)();
}

// The keys.

Hotkey AppSettings::hotkey() const
{
    // The current default is used in both branches, since decoding receives it too. The result can
    // therefore depend on m_defaultHotkey even when a shortcut is stored.
    const auto stored = json(kHotkey);
    return stored ? Hotkey::fromStoredData(*stored, m_defaultHotkey) : m_defaultHotkey;
}

void AppSettings::setDefaultHotkey(const Hotkey &value)
{
    if (value == m_defaultHotkey)
        return;
    // The shortcut in force has to be read before the default is replaced, or there is nothing to
    // compare with. With no stored choice, a move from right Alt to right Ctrl changes hotkey()
    // and is announced; with a stored choice that reads the same before and after, the new default
    // is taken over silently.
    const Hotkey before = hotkey();
    m_defaultHotkey = value;
    if (hotkey() != before)
        Q_EMIT hotkeyChanged();
}

void AppSettings::setHotkey(const Hotkey &value)
{
    setJson(kHotkey, value.storedData(), &AppSettings::hotkeyChanged);
}

QString AppSettings::language() const
{
    return text(kLanguage, QStringLiteral("pl"));
}

void AppSettings::setLanguage(const QString &value)
{
    setText(kLanguage, value, &AppSettings::languageChanged);
}

std::optional<QString> AppSettings::transcriptionLanguage() const
{
    const QString code = language();
    // The match is exact: "pl" is passed on as "pl" and "auto" becomes nothing. Other text is
    // handed on unchecked as a language code.
    if (code == QLatin1String("auto")) {
        return std::nullopt;
    }
    return code;
}

STTEngine AppSettings::sttEngine() const
{
    return named(kSttEngine, STTEngine::local);
}

void AppSettings::setSttEngine(STTEngine value)
{
    setNamed(kSttEngine, value, &AppSettings::sttEngineChanged);
}

bool AppSettings::sttVelmora() const
{
    return flag(kSttVelmora, true);
}

void AppSettings::setSttVelmora(bool value)
{
    setFlag(kSttVelmora, value, &AppSettings::sttVelmoraChanged);
}

bool AppSettings::livePreview() const
{
    return flag(kLivePreview, true);
}

void AppSettings::setLivePreview(bool value)
{
    setFlag(kLivePreview, value, &AppSettings::livePreviewChanged);
}

bool AppSettings::aiEnabled() const
{
    return flag(kAiEnabled, false);
}

void AppSettings::setAiEnabled(bool value)
{
    setFlag(kAiEnabled, value, &AppSettings::aiEnabledChanged);
}

QString AppSettings::aiModel() const
{
    // The identifier is plain text that is not checked here, so a stored model name is returned
    // even if the service does not offer it.
    return text(kAiModel, QStringLiteral("openai/gpt-4.1-mini"));
}

void AppSettings::setAiModel(const QString &value)
{
    setText(kAiModel, value, &AppSettings::aiModelChanged);
}

bool AppSettings::aiVelmora() const
{
    return flag(kAiVelmora, true);
}

void AppSettings::setAiVelmora(bool value)
{
    setFlag(kAiVelmora, value, &AppSettings::aiVelmoraChanged);
}

AudioInputSelection AppSettings::micSelection() const
{
    // The system default stands in for an absent key. Bytes that are present go to
    // AudioInputSelection, which decides what to make of them.
    const auto stored = json(kMicSelection);
    return stored ? AudioInputSelection::fromStoredData(*stored)
                  : AudioInputSelection::systemDefault();
}

void AppSettings::setMicSelection(const AudioInputSelection &value)
{
    setJson(kMicSelection, value.toJson(), &AppSettings::micSelectionChanged);
}

bool AppSettings::sounds() const
{
    return flag(kSounds, true);
}

void AppSettings::setSounds(bool value)
{
    setFlag(kSounds, value, &AppSettings::soundsChanged);
}

bool AppSettings::muteWhileRecording() const
{
    return flag(kMuteWhileRecording, true);
}

void AppSettings::setMuteWhileRecording(bool value)
{
    setFlag(kMuteWhileRecording, value, &AppSettings::muteWhileRecordingChanged);
}

bool AppSettings::restoreClipboard() const
{
    return flag(kRestoreClipboard, true);
}

void AppSettings::setRestoreClipboard(bool value)
{
    setFlag(kRestoreClipboard, value, &AppSettings::restoreClipboardChanged);
}

bool AppSettings::trailingSpace() const
{
    return flag(kTrailingSpace, true);
}

void AppSettings::setTrailingSpace(bool value)
{
    setFlag(kTrailingSpace, value, &AppSettings::trailingSpaceChanged);
}

OutputSettings AppSettings::outputSettings() const
{
    // A snapshot: the two flags are read now, and later changes do not reach an OutputSettings
    // already handed out. The 2000 ms is fixed here and has no key of its own.
    return OutputSettings{restoreClipboard(), std::chrono::milliseconds(2000), trailingSpace(),
                          QString()};
}

bool AppSettings::paragraphs() const
{
    return flag(kParagraphs, true);
}

void AppSettings::setParagraphs(bool value)
{
    setFlag(kParagraphs, value, &AppSettings::paragraphsChanged);
}

bool AppSettings::saveHistory() const
{
    return flag(kSaveHistory, true);
}

void AppSettings::setSaveHistory(bool value)
{
    setFlag(kSaveHistory, value, &AppSettings::saveHistoryChanged);
}

bool AppSettings::learningEnabled() const
{
    return flag(kLearningEnabled, true);
}

void AppSettings::setLearningEnabled(bool value)
{
    setFlag(kLearningEnabled, value, &AppSettings::learningEnabledChanged);
}

bool AppSettings::learningNotifications() const
{
    return flag(kLearningNotifications, true);
}

void AppSettings::setLearningNotifications(bool value)
{
    setFlag(kLearningNotifications, value, &AppSettings::learningNotificationsChanged);
}

QStringList AppSettings::learningExcludedApps() const
{
    const auto stored = json(kLearningExcludedApps);
    if (!stored) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(*stored);
    // Text that fails to parse gives a null document, so this test covers broken JSON as well as
    // valid JSON of another kind, such as an object.
    if (!document.isArray()) {
        return {};
    }
    QStringList apps;
    for (const QJsonValue &item : document.array()) {
        // One wrong element discards the list: ["a", 3] reads as empty, not as ["a"].
        if (!item.isString()) {
            return {}; // the list does not decode as a whole
        }
        apps.append(item.toString());
    }
    return apps;
}

void AppSettings::setLearningExcludedApps(const QStringList &value)
{
    // An empty list is stored as [] and does not remove the key. learningExcludedApps() gives an
    // empty list in both cases.
    setJson(kLearningExcludedApps,
            QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact),
            &AppSettings::learningExcludedAppsChanged);
}

bool AppSettings::learningFixShortcut() const
{
    return flag(kLearningFixShortcut, true);
}

void AppSettings::setLearningFixShortcut(bool value)
{
    setFlag(kLearningFixShortcut, value, &AppSettings::learningFixShortcutChanged);
}

bool AppSettings::menuBarOnly() const
{
    return flag(kMenuBarOnly, false);
}

void AppSettings::setMenuBarOnly(bool value)
{
    setFlag(kMenuBarOnly, value, &AppSettings::menuBarOnlyChanged);
}

bool AppSettings::closeNoticeShown() const
{
    return flag(kCloseNoticeShown, false);
}

void AppSettings::setCloseNoticeShown(bool value)
{
    setFlag(kCloseNoticeShown, value, &AppSettings::closeNoticeShownChanged);
}

WindowBackgroundStyle AppSettings::windowBackground() const
{
    // The same double fallback as named(), written out because this style is converted by its own
    // WindowBackgroundStyles functions.
    const auto raw = m_defaults->string(keyName(kWindowBackground));
    return raw ? WindowBackgroundStyles::fromRawValue(*raw).value_or(WindowBackgroundStyle::velmora)
               : WindowBackgroundStyle::velmora;
}

void AppSettings::setWindowBackground(WindowBackgroundStyle value)
{
    write(kWindowBackground, WindowBackgroundStyles::rawValue(value),
          &AppSettings::windowBackgroundChanged);
}

int AppSettings::backgroundDim() const
{
    // Clamping on read covers entries that did not come through the setter. A stored 90 reads as
    // 40, and the entry itself stays 90 until the next write.
    return clampedPercent(integer(kBackgroundDim, 10), kMaxBackgroundDim);
}

void AppSettings::setBackgroundDim(int value)
{
    // Clamped before it is stored, so -5 is saved as 0 and 70 as 40. The signal follows even if
    // the clamped value equals the old one.
    setInteger(kBackgroundDim, clampedPercent(value, kMaxBackgroundDim),
               &AppSettings::backgroundDimChanged);
}

int AppSettings::panelSmoke() const
{
    return clampedPercent(integer(kPanelSmoke, 20), kMaxPanelSmoke);
}

void AppSettings::setPanelSmoke(int value)
{
    setInteger(kPanelSmoke, clampedPercent(value, kMaxPanelSmoke), &AppSettings::panelSmokeChanged);
}

WindowTone AppSettings::windowTone() const
{
    // There is no signal for the pair: whoever shows the tone has to follow both
    // backgroundDimChanged and panelSmokeChanged.
    return WindowTone{backgroundDim(), panelSmoke()};
}

int AppSettings::audioRetentionDays() const
{
    // The fallback of 0 means unlimited, so audio has no retention limit until a number of days is
    // stored.
    return toInt(integer(kAudioRetentionDays, 0));
}

void AppSettings::setAudioRetentionDays(int value)
{
    setInteger(kAudioRetentionDays, value, &AppSettings::audioRetentionDaysChanged);
}

QString AppSettings::onboardingStep() const
{
    // The step is kept as free text, not as an enum, so the reader has to cope with a name it does
    // not know.
    return text(kOnboardingStep, QStringLiteral("welcome"));
}

void AppSettings::setOnboardingStep(const QString &value)
{
    setText(kOnboardingStep, value, &AppSettings::onboardingStepChanged);
}

bool AppSettings::onboardingDone() const
{
    return flag(kOnboardingDone, false);
}

void AppSettings::setOnboardingDone(bool value)
{
    setFlag(kOnboardingDone, value, &AppSettings::onboardingDoneChanged);
}

int AppSettings::dashboardRange() const
{
    return toInt(integer(kDashboardRange, 14));
}

void AppSettings::setDashboardRange(int value)
{
    setInteger(kDashboardRange, value, &AppSettings::dashboardRangeChanged);
}

TrendMode AppSettings::dashboardMode() const
{
    return named(kDashboardMode, TrendMode::daily);
}

void AppSettings::setDashboardMode(TrendMode value)
{
    setNamed(kDashboardMode, value, &AppSettings::dashboardModeChanged);
}

TrendMetric AppSettings::dashboardMetric() const
{
    return named(kDashboardMetric, TrendMetric::words);
}

void AppSettings::setDashboardMetric(TrendMetric value)
{
    setNamed(kDashboardMetric, value, &AppSettings::dashboardMetricChanged);
}

std::optional<QDateTime> AppSettings::supportCardHiddenUntil() const
{
    return dateObject(kSupportCardHiddenUntil);
}

void AppSettings::setSupportCardHiddenUntil(const std::optional<QDateTime> &value)
{
    setDateObject(kSupportCardHiddenUntil, value, &AppSettings::supportCardHiddenUntilChanged);
}

std::optional<QByteArray> AppSettings::openRouterModelsCache() const
{
    return m_defaults->data(keyName(kModelsCache));
}

void AppSettings::setOpenRouterModelsCache(const std::optional<QByteArray> &value)
{
    // Does not use setJson(), where an empty optional leaves the stored bytes alone; here it must
    // remove them.
    write(kModelsCache, value ? QVariant(*value) : QVariant(),
          &AppSettings::openRouterModelsCacheChanged);
}

std::optional<QDateTime> AppSettings::openRouterModelsCachedAt() const
{
    return dateObject(kModelsCachedAt);
}

void AppSettings::setOpenRouterModelsCachedAt(const std::optional<QDateTime> &value)
{
    // The time is a separate entry from the cache itself. If the cache is set first, a slot on its
    // signal still reads the old time.
    setDateObject(kModelsCachedAt, value, &AppSettings::openRouterModelsCachedAtChanged);
}

std::function<std::optional<QByteArray>()> AppSettings::openRouterModelsCacheReader() const
{
    // The closure copies the pointer and the key and leaves out `this`, which is why it works
    // after this object is gone. It keeps a shared store alive, but a store passed by reference
    // still has to outlive the closure.
    return [defaults = m_defaults, key = keyName(kModelsCache)] { return defaults->data(key); };
}

bool AppSettings::meetingsAutoDetect() const
{
    return flag(kMeetingsAutoDetect, true);
}

void AppSettings::setMeetingsAutoDetect(bool value)
{
    setFlag(kMeetingsAutoDetect, value, &AppSettings::meetingsAutoDetectChanged);
}

bool AppSettings::meetingsConsentReminder() const
{
    return flag(kMeetingsConsentReminder, true);
}

void AppSettings::setMeetingsConsentReminder(bool value)
{
    setFlag(kMeetingsConsentReminder, value, &AppSettings::meetingsConsentReminderChanged);
}

MeetingAudioRetention AppSettings::meetingAudioRetention() const
{
    // An absent or unknown name reads as days7, so an unreadable choice does not turn into a
    // longer retention than this default.
    return named(kMeetingAudioRetention, MeetingAudioRetention::days7);
}

void AppSettings::setMeetingAudioRetention(MeetingAudioRetention value)
{
    setNamed(kMeetingAudioRetention, value, &AppSettings::meetingAudioRetentionChanged);
}

bool AppSettings::meetingsShortcut() const
{
    // A switch for whether the shortcut is on, not the key combination; the same goes for
    // notesShortcut().
    return flag(kMeetingsShortcut, true);
}

void AppSettings::setMeetingsShortcut(bool value)
{
    setFlag(kMeetingsShortcut, value, &AppSettings::meetingsShortcutChanged);
}

bool AppSettings::notesShortcut() const
{
    return flag(kNotesShortcut, true);
}

void AppSettings::setNotesShortcut(bool value)
{
    setFlag(kNotesShortcut, value, &AppSettings::notesShortcutChanged);
}

bool AppSettings::meetingsCloudTranscript() const
{
    return flag(kMeetingsCloudTranscript, false);
}

void AppSettings::setMeetingsCloudTranscript(bool value)
{
    setFlag(kMeetingsCloudTranscript, value, &AppSettings::meetingsCloudTranscriptChanged);
}

bool AppSettings::meetingsAICorrection() const
{
    return flag(kMeetingsAICorrection, false);
}

void AppSettings::setMeetingsAICorrection(bool value)
{
    setFlag(kMeetingsAICorrection, value, &AppSettings::meetingsAICorrectionChanged);
}

bool AppSettings::meetingsCalendar() const
{
    return flag(kMeetingsCalendar, false);
}

void AppSettings::setMeetingsCalendar(bool value)
{
    setFlag(kMeetingsCalendar, value, &AppSettings::meetingsCalendarChanged);
}

bool AppSettings::meetingsCalendarReminder() const
{
    // Independent of meetingsCalendar(), which defaults to off: this can read true while the
    // calendar is off, so a caller that needs both has to ask both.
    return flag(kMeetingsCalendarReminder, true);
}

void AppSettings::setMeetingsCalendarReminder(bool value)
{
    setFlag(kMeetingsCalendarReminder, value, &AppSettings::meetingsCalendarReminderChanged);
}

int AppSettings::meetingsCalendarReminderMinutes() const
{
    return reminderMinutes(integer(kReminderMinutes, 1));
}

void AppSettings::setMeetingsCalendarReminderMinutes(int value)
{
    // Mapped before storing, so 3 is saved as 1, while 0 is a permitted choice and is kept as 0.
    setInteger(kReminderMinutes, reminderMinutes(value),
               &AppSettings::meetingsCalendarReminderMinutesChanged);
}

bool AppSettings::meetingsCalendarPromptDismissed() const
{
    return flag(kMeetingsCalendarPromptDismissed, false);
}

void AppSettings::setMeetingsCalendarPromptDismissed(bool value)
{
    setFlag(kMeetingsCalendarPromptDismissed, value,
            &AppSettings::meetingsCalendarPromptDismissedChanged);
}

bool AppSettings::meetingsVoiceProcessing() const
{
    return flag(kMeetingsVoiceProcessing, false);
}

void AppSettings::setMeetingsVoiceProcessing(bool value)
{
    setFlag(kMeetingsVoiceProcessing, value, &AppSettings::meetingsVoiceProcessingChanged);
}

bool AppSettings::meetingsMCP() const
{
    return flag(kMeetingsMCP, false);
}

void AppSettings::setMeetingsMCP(bool value)
{
    setFlag(kMeetingsMCP, value, &AppSettings::meetingsMCPChanged);
}

std::optional<QString> AppSettings::accountCache() const
{
    return m_defaults->string(keyName(kAccountCache));
}

void AppSettings::setAccountCache(const std::optional<QString> &value)
{
    write(kAccountCache, value ? QVariant(*value) : QVariant(), &AppSettings::accountCacheChanged);
}

std::optional<QDateTime> AppSettings::accountRefreshedAt() const
{
    const QString name = keyName(kAccountRefreshedAt);
    // Without this test a missing entry could be confused with a stored 0, which is a real time:
    // the start of 1970.
    if (!m_defaults->contains(name)) {
        return std::nullopt;
    }
    const double seconds = m_defaults->doubleValue(name);
    // Rounded because seconds with a fraction are not exact in a double. 1700000000.123 times 1000
    // may land just below the whole millisecond, and cutting off the fraction would then lose one.
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), Qt::UTC);
}

void AppSettings::setAccountRefreshedAt(const std::optional<QDateTime> &value)
{
    // Stored as a number, unlike the dates that go through setDateObject(): 1500 ms since the
    // epoch is saved as 1.5. Getter and setter must keep the same unit.
    write(kAccountRefreshedAt,
          value ? QVariant(static_cast<double>(value->toMSecsSinceEpoch()) / 1000.0) : QVariant(),
          &AppSettings::accountRefreshedAtChanged);
}

void StatsTicker::setVersion(int value)
{
    // Any different number counts, a lower one too: 5 after 5 is silent, while 6 or 4 after 5
    // notifies.
    if (value == m_version) {
        return;
    }
    // Assigned before the signal, so a page that reads version() while reloading gets the new
    // number.
    m_version = value;
    Q_EMIT versionChanged();
}
