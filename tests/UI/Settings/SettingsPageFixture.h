#pragma once

#include "../../Audio/FakeAudioServer.h"

#include "App/Settings/AppSettings.h"
#include "Audio/AudioDevices.h"
#include "Dictation/ToastPresenting.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/PageContext.h"
#include "UI/Main/Settings/SettingsPageServices.h"

#include "support/SilentToasts.h"
#include "support/TestSupport.h"

#include <QObject>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

class GlassToggleRow;
class SettingsView;

// Plain state the stand-ins read; `changed` notifies their watchers.
struct SettingsOutside : QObject
{
    Q_OBJECT

public:
    LoginItemState login;
    QList<bool> loginWrites;
    int loginRefreshes = 0;
    UpdatesState updates{true, QStringLiteral("Wersja 1.4.2 (57)"), false, false, true};
    int checks = 0;
    QList<bool> automaticWrites;
    std::optional<SettingsAnchor> anchor;
    int anchorConsumed = 0;
    bool recording = false;
    int relaunches = 0;

Q_SIGNALS:
    void changed();
};

// The settings page over real settings on a scratch suite, audio devices
// on an in-memory sound server (with a lid file of its own) and stand-ins
// for what lives above the interface: the login item, the updater, the
// window presenter's anchor and the recording state.
class SettingsPageFixture : public ::testing::Test
{
protected:
    SettingsPageFixture();
    ~SettingsPageFixture() override;

    SettingsPageServices services();
    PageContext context();
    SettingsView *makePage();
    // Shows `widget` in a window with the glass environment.
    void show(QWidget *widget, QSize size = {900, 1400});
    // Clicks a toggle's switch the way a pointer does.
    static void click(GlassToggleRow *row);
    // The names of the settings' change signals emitted while `action` runs.
    QStringList changesDuring(const std::function<void()> &action);
    void setLid(bool closed);

    SettingsOutside outside;
    TestSupport::ScratchDir dir;
    UserDefaults defaults;
    AppSettings settings;
    std::shared_ptr<FakeAudioServer> server;
    std::unique_ptr<AudioDevices> devices;
    QStringList systemLanguages{QStringLiteral("pl-PL")};
    QString runningCode = QStringLiteral("pl");
    std::function<QWidget *(QWidget *)> accountPanel;
    std::function<QWidget *(SettingsLevel, QWidget *)> meetingsPanel;
    QString dataDirectory = QStringLiteral("/home/anna/.local/share/Velmora");
    // An X11 session unless a test says otherwise.
    SessionWaysInfo sessionWays;
    SelectedSection selection;
    MainRouter mainRouter{selection};
    SilentToasts toasts;
    QWidget window;
    QVBoxLayout *layout;
};
