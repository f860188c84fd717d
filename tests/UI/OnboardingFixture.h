/*
 * Turns plain fields into the services an OnboardingModel is built from. services() bundles the
 * real sources of the base fixture with closures over these fields, so a test steers the
 * onboarding by setting a field and learns from the counters and lists what the onboarding asked
 * for. Set systemLanguages and isDesignPreview before calling services(), since they go in
 * directly and not through a closure. The closures that capture the fixture hold a bare pointer,
 * so it must outlive the model built from it.
 */
#pragma once

#include "DesktopSourcesFixture.h"

#include "Meetings/SpeechDetectorStatus.h"
#include "Networking/KeyStore.h"
#include "UI/Onboarding/OnboardingModel.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <vector>

// The desktop's sources and every other source the onboarding reads, each a
// real object over a value the test turns.
struct OnboardingFixture : DesktopSourcesFixture
{
    // The model store's state fixed for the run, or none for the real one.
    explicit OnboardingFixture(
        std::optional<LocalModelStore::Status> pinnedModel = LocalModelStore::Status::ready())
        : DesktopSourcesFixture(std::move(pinnedModel))
    {}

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
    // Shared and atomic, so that the bus can be read off the test's thread, even by a read that
    // ends after the fixture is gone.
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
                    // The empty connection returned below gives the caller nothing to disconnect;
                    // the guarded context pointer is what silences a watcher whose owner has died.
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
    // The phase is stored before the watchers run, so one that asks for it while being called
    // reads the new value.
    void setPhase(DictationPhase value)
    {
        phase = value;
        for (const auto &[context, changed] : phaseWatchers)
            if (context)
                changed();
    }
    void setModelStatus(LocalModelStore::Status status) { modelStore.pinStatus(status); }
};
