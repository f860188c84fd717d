#pragma once

#include "App/Settings/AppSettings.h"
#include "Platform/Accessibility/AccessibilityWatcher.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Support/Settings/UserDefaults.h"
#include "Transcription/LocalModelStore.h"
#include "Transcription/WhisperEngine.h"

#include "support/TestSupport.h"

#include <chrono>
#include <memory>
#include <optional>

// Settings on a private file and the desktop's sources the windows watch
// (accessibility, permissions, running old copies, the local model), each a
// real object over a value the test turns.
struct DesktopSourcesFixture
{
    // The model store's state fixed for the run, or none for the real one.
    explicit DesktopSourcesFixture(std::optional<LocalModelStore::Status> pinnedModel)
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
};
