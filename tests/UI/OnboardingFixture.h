#pragma once

#include "App/AppSettings.h"
#include "App/OldAppDetector.h"
#include "App/Permissions.h"
#include "Hotkeys/AccessibilityWatcher.h"
#include "Meetings/SpeechDetectorStatus.h"
#include "Networking/KeyStore.h"
#include "Platform/Settings/UserDefaults.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/WhisperEngine.h"
#include "UI/Onboarding/OnboardingModel.h"

#include "support/TestSupport.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

// Settings on a private file and every source the onboarding reads, each a
// real object over a value the test turns.
struct OnboardingFixture
{
    // The model store's state fixed for the run, or none for the real one.
    explicit OnboardingFixture(
        std::optional<LocalModelStore::Status> pinnedModel = LocalModelStore::Status::ready())
        : modelStore(engine, pinnedModel)
    {}

    TestSupport::ScratchDir scratch;
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("settings.json")));
    AppSettings settings{defaults};
    bool trusted = true;
    AccessibilityWatcher accessibility{std::nullopt, [this] { return trusted; }};
    MicrophonePermission::Status microphone = MicrophonePermission::Status::Authorized;
    Permissions permissions{[this] { return microphone; },
                            accessibility,
                            {[] { return true; }, std::chrono::milliseconds(0), {}}};
    QList<OldAppDetector::RunningApp> oldApps;
    OldAppDetector detector{{[this] { return oldApps; },
                             [](qint64) { return true; },
                             std::chrono::milliseconds(0),
                             std::chrono::milliseconds(5000),
                             {}}};
    WhisperEngine engine;
    LocalModelStore modelStore;
    SpeechDetectorStatus speechDetector{[]() -> QCoro::Task<void> { co_return; },
                                        SpeechDetectorStatus::State::ready()};
    std::shared_ptr<KeyStore> keys = KeyStore::inMemory();
    QStringList systemLanguages{QStringLiteral("pl-PL")};

    DictationPhase phase = DictationPhase::idle;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> phaseWatchers;
    qint64 changeCount = 1;
    std::optional<Hotkey> tapped;
    int tapInstalls = 0;
    int languageRelaunches = 0;
    int relaunches = 0;
    std::shared_ptr<std::atomic<bool>> busEnabled = std::make_shared<std::atomic<bool>>(false);
    QList<SettingsPages::Page> openedPages;
    bool isDesignPreview = false;

    OnboardingServices services()
    {
        auto bus = busEnabled;
        return {settings,
                accessibility,
                permissions,
                detector,
                modelStore,
                speechDetector,
                *keys,
                *defaults,
                systemLanguages,
                [this] { return phase; },
                [this](QObject *context, std::function<void()> changed) {
                    phaseWatchers.emplace_back(context, std::move(changed));
                    return QMetaObject::Connection();
                },
                [this] { return changeCount; },
                [this] { return settings.hotkey(); },
                [] { return Hotkey::defaultHotkey(); },
                [this](std::optional<Hotkey> hotkey) { tapped = hotkey; },
                [this] { ++tapInstalls; },
                [this] { ++languageRelaunches; },
                [this] { ++relaunches; },
                [bus] { return bus->load(); },
                [this](SettingsPages::Page page) {
                    openedPages.append(page);
                    return true;
                },
                isDesignPreview};
    }
    void setPhase(DictationPhase value)
    {
        phase = value;
        for (const auto &[context, changed] : phaseWatchers)
            if (context)
                changed();
    }
    void setModelStatus(LocalModelStore::Status status) { modelStore.pinStatus(status); }
};
