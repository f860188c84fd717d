#include "App/DesignPreviewMeetings.h"

#include "App/AppSettings.h"
#include "App/AppState.h"
#include "App/DesignPreviewData.h"
#include "App/DesignPreviewRunner.h"
#include "App/MainPages/MeetingsSettingsPanelPage.h"
#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Glass/GlassEnvironment.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace DesignPreviewMeetings {

std::function<void(DesignPreviewRunner &)> settingsPanel(SettingsLevel level, bool linked)
{
    return [level, linked](DesignPreviewRunner &runner) {
        AppState &state = *runner.state().appState;
        if (linked) {
            state.settings().setMeetingsCalendar(true);
            state.settings().setMeetingsMCP(true);
        }
        auto *window = new QWidget;
        GlassEnvironment::install(window);
        window->setWindowTitle(QStringLiteral("Velmora"));
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(32, 32, 32, 32);
        column->addWidget(new MeetingsSettingsPanel(
            MeetingsSettingsPanelPage::services(state, &runner.environment()), level));
        column->addStretch(1);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new DuskWindowModifier(WindowBackdropRole::window, false, content));
        runner.replaceWindow(window, DesignPreviewRunner::defaultMainSize);
    };
}

} // namespace DesignPreviewMeetings
