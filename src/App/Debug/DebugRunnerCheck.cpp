#include "App/Debug/DebugRunner.h"

#include "Account/AccountStore.h"
#include "App/AppState.h"
#include "App/Base/AppPaths.h"
#include "App/Base/Log.h"
#include "App/LaunchAtLogin.h"
#include "App/Settings/AppSettings.h"
#include "Audio/AudioDevices.h"
#include "Data/Database.h"
#include "Data/Store.h"
#include "Networking/KeyStore.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Support/Settings/UserDefaults.h"
#include "Support/WorkerPool.h"
#include "Text/DictionaryStore.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/Whisper/WhisperError.h"
#include "Transcription/Whisper/WhisperPipeline.h"
#include "Transcription/WhisperEngine.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QJsonArray>

#include <chrono>
#include <memory>
#include <optional>

namespace {

// A keychain that does not answer in time counts as holding nothing.
constexpr std::chrono::milliseconds keychainTimeout{3000};

QString modelStatusText(const LocalModelStore::Status &status)
{
    using Kind = LocalModelStore::Status::Kind;
    switch (status.kind) {
    case Kind::downloading:
        return QStringLiteral("downloading %1%").arg(static_cast<qint64>(status.fraction * 100));
    case Kind::failed:
        return QStringLiteral("failed: ") + status.message;
    case Kind::missing:
        return QStringLiteral("missing");
    case Kind::optimizing:
        return QStringLiteral("optimizing");
    case Kind::ready:
        return QStringLiteral("ready");
    }
    return QStringLiteral("missing");
}

QString microphoneText(MicrophonePermission::Status status)
{
    using Status = MicrophonePermission::Status;
    switch (status) {
    case Status::NotDetermined:
        return QStringLiteral("notDetermined");
    case Status::Restricted:
        return QStringLiteral("restricted");
    case Status::Denied:
        return QStringLiteral("denied");
    case Status::Authorized:
        return QStringLiteral("authorized");
    }
    return QStringLiteral("unknown");
}

QString loginText(LaunchAtLogin::Status status)
{
    using Status = LaunchAtLogin::Status;
    switch (status) {
    case Status::notRegistered:
        return QStringLiteral("notRegistered");
    case Status::enabled:
        return QStringLiteral("enabled");
    case Status::requiresApproval:
        return QStringLiteral("requiresApproval");
    case Status::notFound:
        return QStringLiteral("notFound");
    }
    return QStringLiteral("unknown");
}

// A stored text as the report shows it: a long one (a damaged or hostile
// settings file) is cut, with its full length.
QString shown(const QString &text)
{
    constexpr qsizetype longest = 200;
    if (text.size() <= longest)
        return text;
    return QStringLiteral("%1… (%2 characters)").arg(text.left(longest)).arg(text.size());
}

// The stored text of a setting, or `fallback` when it is absent.
QString raw(const UserDefaults &defaults, const char *key, const char *fallback)
{
    const QVariant value = defaults.object(QString::fromLatin1(key));
    return value.typeId() == QMetaType::QString ? shown(value.toString())
                                                : QString::fromLatin1(fallback);
}

QJsonObject settingsReport(const AppState &state)
{
    const AppSettings &settings = state.settings();
    const UserDefaults &defaults = settings.defaults();
    return {
        {QStringLiteral("aiActiveMode"), shown(settings.activeMode().name)},
        {QStringLiteral("aiEnabled"), settings.aiEnabled()},
        {QStringLiteral("aiModel"), raw(defaults, "ai.model", "openai/gpt-4.1-mini")},
        {QStringLiteral("aiModes"), settings.aiModes().size()},
        {QStringLiteral("audioRetentionDays"), settings.audioRetentionDays()},
        {QStringLiteral("language"), raw(defaults, "language", "pl")},
        {QStringLiteral("launchAtLogin"), loginText(state.launchAtLogin().status())},
        {QStringLiteral("livePreview"), settings.livePreview()},
        {QStringLiteral("menuBarOnly"), settings.menuBarOnly()},
        {QStringLiteral("muteWhileRecording"), settings.muteWhileRecording()},
        {QStringLiteral("onboardingDone"), settings.onboardingDone()},
        {QStringLiteral("onboardingStep"), raw(defaults, "onboarding.step", "welcome")},
        {QStringLiteral("paragraphs"), settings.paragraphs()},
        {QStringLiteral("restoreClipboard"), settings.restoreClipboard()},
        {QStringLiteral("saveHistory"), settings.saveHistory()},
        {QStringLiteral("sounds"), settings.sounds()},
        {QStringLiteral("sttEngine"), settings.sttEngine() == STTEngine::elevenLabs
                                          ? QStringLiteral("elevenLabs")
                                          : QStringLiteral("parakeet")},
        {QStringLiteral("trailingSpace"), settings.trailingSpace()},
    };
}

QJsonObject microphoneReport(const AppState &state)
{
    const AudioDevices &devices = state.audioDevices();
    QJsonArray inputs;
    for (const AudioDevices::Input &input : devices.inputs())
        inputs.append(input.name);
    const auto selected = devices.resolveInput();
    const AudioInputSelection selection = state.settings().micSelection();
    const auto *device = selection.chosenDevice();
    return {
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("lidClosed"), devices.isLidClosed()},
        {QStringLiteral("selected"),
         DebugRunner::orNull(selected ? std::optional(selected->name) : std::nullopt)},
        {QStringLiteral("selection"), device ? device->uid : QStringLiteral("systemDefault")},
    };
}

QJsonObject pathsReport()
{
    const QString data = AppPaths::dataDirectory();
    return {
        {QStringLiteral("data"), data},
        {QStringLiteral("dictionary"), data + QStringLiteral("/dictionary.json")},
        {QStringLiteral("recordings"), data + QStringLiteral("/Recordings")},
        {QStringLiteral("store"), data + QStringLiteral("/Velmora.store")},
    };
}

// The installed model's files read as loading reads them, without the
// weights: the loader's own words when they would fail, else nothing.
std::optional<QString> modelFileProblem()
{
    if (!WhisperEngine::isDownloaded())
        return std::nullopt;
    try {
        Whisper::checkModelFiles({WhisperEngine::modelFolder(), WhisperEngine::tokenizerFile()});
    } catch (const Whisper::Error &error) {
        qCWarning(Log::app(), "--check: the model's files fail to load: %s", error.what());
        return error.localizedDescription();
    }
    return std::nullopt;
}

QJsonObject storeReport(const Database::Health &health, bool fallback,
                        std::optional<Store::DiskState> stoppedBy)
{
    QString state = QStringLiteral("ok");
    QString message = QCoreApplication::translate("DebugRunner", "Baza danych jest w porządku.");
    if (fallback) {
        state = QStringLiteral("unavailable");
        message = QCoreApplication::translate(
            "DebugRunner",
            "Nie udało się otworzyć bazy danych; zmiany z tej sesji nie zostaną zapisane.");
    } else if (!health.damage.isEmpty()) {
        state = QStringLiteral("damaged");
        message = QCoreApplication::translate(
            "DebugRunner", "Baza danych jest uszkodzona; aplikacja nie zmieni jej pliku, ale "
                           "część danych może być nieczytelna.");
    } else if (stoppedBy == Store::DiskState::full) {
        state = QStringLiteral("full");
        message = QCoreApplication::translate(
            "DebugRunner", "Dysk z danymi jest pełny: dane można czytać, ale nowe nagrania i "
                           "zmiany nie zostaną zapisane, dopóki nie zwolnisz miejsca.");
    } else if (stoppedBy == Store::DiskState::readOnly) {
        state = QStringLiteral("readOnly");
        message = QCoreApplication::translate(
            "DebugRunner", "Folder z danymi jest tylko do odczytu: dane można czytać, ale nowe "
                           "nagrania i zmiany nie zostaną zapisane.");
    } else if (health.readOnly || stoppedBy) {
        state = QStringLiteral("readOnly");
        message = QCoreApplication::translate(
            "DebugRunner", "Plik bazy danych jest tylko do odczytu: nowe nagrania i zmiany nie "
                           "zostaną zapisane.");
    }
    return {{QStringLiteral("state"), state},
            {QStringLiteral("message"), message},
            {QStringLiteral("detail"), health.damage}};
}

// The store could not be opened for writing: its file read as the
// assistant reads it, to tell a read-only or full disk from a lost store.
std::unique_ptr<Database> storeReadApart()
{
    try {
        return std::make_unique<Database>(Store::openReadOnlyContainer(AppPaths::storeURL()));
    } catch (const std::exception &error) {
        qCWarning(Log::app(), "--check: the store cannot be read either: %s", error.what());
        return nullptr;
    }
}

} // namespace

QCoro::Task<int> DebugRunner::check()
{
    std::unique_ptr<Database> readApart;
    std::optional<Store::DiskState> stoppedBy;
    if (m_state.storeIsFallback()) {
        readApart = storeReadApart();
        if (readApart)
            stoppedBy = Store::diskState(AppPaths::storeURL());
    }
    Database &database = readApart ? *readApart : m_state.database();
    qint64 historyCount = 0;
    try {
        historyCount = co_await database.count();
    } catch (const std::exception &error) {
        qCWarning(Log::app(), "--check: history count failed: %s", error.what());
    }
    Database::Health health;
    try {
        health = co_await database.health();
    } catch (const std::exception &error) {
        health.damage = QString::fromUtf8(error.what());
    }
    const std::optional<QString> modelProblem = co_await WorkerPool::run(modelFileProblem);
    // Presence only: the secret itself never leaves this function.
    KeyStore &keys = m_state.keyStore();
    const KeyPresence openRouter =
        co_await keys.lookup(QString::fromLatin1(KeyStore::openRouterAccount), keychainTimeout);
    const KeyPresence elevenLabs =
        co_await keys.lookup(QString::fromLatin1(KeyStore::elevenLabsAccount), keychainTimeout);

    const AppSettings &settings = m_state.settings();
    const DictionaryData &dictionary = m_state.dictionary().data();
    const LocalModelStore &models = m_state.modelStore();
    emit({
        {QStringLiteral("account"),
         QJsonObject{{QStringLiteral("cached"), settings.accountCache().has_value()},
                     {QStringLiteral("signedIn"),
                      m_state.account().state().kind == AccountStore::State::Kind::signedIn}}},
        {QStringLiteral("bundle"), QGuiApplication::desktopFileName()},
        {QStringLiteral("dataDirectoryOverride"), AppPaths::dataDirectoryOverride().has_value()},
        {QStringLiteral("dictionary"),
         QJsonObject{{QStringLiteral("fillers"), dictionary.fillerWords.size()},
                     {QStringLiteral("replacements"), dictionary.replacements.size()},
                     {QStringLiteral("vocabulary"), dictionary.vocabulary.size()}}},
        {QStringLiteral("historyCount"), historyCount},
        {QStringLiteral("hotkey"), shown(settings.hotkey().displayName())},
        {QStringLiteral("keys"),
         QJsonObject{{QStringLiteral("elevenLabs"), elevenLabs.kind == KeyPresence::Kind::found},
                     {QStringLiteral("openRouter"), openRouter.kind == KeyPresence::Kind::found}}},
        {QStringLiteral("microphone"), microphoneReport(m_state)},
        {QStringLiteral("model"),
         QJsonObject{{QStringLiteral("directory"), WhisperEngine::modelFolder()},
                     {QStringLiteral("installed"), WhisperEngine::isDownloaded()},
                     {QStringLiteral("legacyParakeet"), models.hasLegacyParakeet()},
                     {QStringLiteral("status"), modelProblem
                                                    ? QStringLiteral("failed: ") + *modelProblem
                                                    : modelStatusText(models.status())}}},
        {QStringLiteral("oldAppRunning"), !m_state.oldAppDetector().running().isEmpty()},
        {QStringLiteral("paths"), pathsReport()},
        {QStringLiteral("permissions"),
         QJsonObject{
             {QStringLiteral("accessibility"), m_state.accessibility().isTrusted()},
             {QStringLiteral("microphone"), microphoneText(m_state.permissions().microphone())}}},
        {QStringLiteral("settings"), settingsReport(m_state)},
        {QStringLiteral("store"),
         storeReport(health, m_state.storeIsFallback() && !readApart, stoppedBy)},
        {QStringLiteral("storeFallback"), m_state.storeIsFallback()},
        {QStringLiteral("version"), QCoreApplication::applicationVersion()},
    });
    co_return 0;
}
