/*
 * Builds the meetings settings panel through overloads that lead into one another: the shortest
 * picks the basic level, the next unpacks the sources, and the last creates the panel. The
 * services are gathered in a function of their own, which returns a recorder adapter without a
 * parent. The last overload makes the panel its owner, and any other caller of that function has
 * to do the same.
 */
#include "App/MainPages/MeetingsSettingsPanelPage.h"

#include "App/AppState.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/MainPages.h"
#include "Hotkeys/GlobalChords.h"
#include "Meetings/Calendar/CalendarAccess.h"
#include "UI/Meetings/MeetingLiveState.h"
#include "UI/Meetings/MeetingsSettingsPanel.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace {

// Translates the preview's choice into the audio check's own result type. No environment and no
// choice both give nothing, and only a failed result carries its message over: `works` becomes an
// outcome with an empty message.
std::optional<SystemAudioCheck::Outcome> previewOutcome(const QProcessEnvironment *environment)
{
    if (!environment)
        return std::nullopt;
    const auto chosen = DesignPreviewData::audioCheckOutcome(*environment);
    if (!chosen)
        return std::nullopt;
    using Kind = SystemAudioCheck::Outcome::Kind;
    using Chosen = DesignPreviewData::AudioCheckOutcome::Kind;
    switch (chosen->kind) {
    case Chosen::works:
        return SystemAudioCheck::Outcome{Kind::works, {}};
    case Chosen::noAccess:
        return SystemAudioCheck::Outcome{Kind::noAccess, {}};
    case Chosen::nothingPlaying:
        return SystemAudioCheck::Outcome{Kind::nothingPlaying, {}};
    case Chosen::failed:
        return SystemAudioCheck::Outcome{Kind::failed, chosen->message};
    }
    // A kind that no case above names counts as no choice.
    return std::nullopt;
}

} // namespace

QWidget *MeetingsSettingsPanelPage::build(const MainPageSources &sources, QWidget *parent)
{
    return build(sources, SettingsLevel::basic, parent);
}

MeetingsSettingsServices
MeetingsSettingsPanelPage::services(AppState &state, const QProcessEnvironment *previewEnvironment)
{
    // The values are matched by position, so their order has to follow the struct's.
    return {
        state.settings(),
        state.meetingCalendar(),
        new RecorderLiveState(state.meetingRecorder()),
        SystemAudioCheckRow::liveCheck(state.audioServer()),
        state.chords().meeting.display,
        QCoreApplication::applicationFilePath(),
        [](const QString &text) { QGuiApplication::clipboard()->setText(text); },
        state.isDesignPreview(),
        previewOutcome(previewEnvironment),
        [] { CalendarAccessLinks::openSettings(); },
        [] { CalendarAccessLinks::openInternetAccounts(); },
    };
}

QWidget *MeetingsSettingsPanelPage::build(const MainPageSources &sources, SettingsLevel level,
                                          QWidget *parent)
{
    // Only the state and the environment go on from here, so the panel keeps no reference to
    // `sources` itself.
    return build(sources.state, sources.previewEnvironment, level, parent);
}

QWidget *MeetingsSettingsPanelPage::build(AppState &state,
                                          const QProcessEnvironment *previewEnvironment,
                                          SettingsLevel level, QWidget *parent)
{
    MeetingsSettingsServices chosen = services(state, previewEnvironment);
    // Read before the services are moved into the panel, since `chosen` can't be relied on
    // afterwards.
    MeetingLiveState *recorder = chosen.recorder;
    auto *panel = new MeetingsSettingsPanel(std::move(chosen), level, parent);
    // The adapter lives as long as the panel.
    recorder->setParent(panel);
    return panel;
}
