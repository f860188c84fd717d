/*
 * Holds the named states a design preview can be put into before its picture is taken. find looks
 * a name up in a table built on first use and hands back its step, and names lists the same
 * table's keys. A step receives the runner and acts on what it shows: it pins a model status,
 * changes settings, drives the recorder demo or raises a toast. Steps that need a certain view ask
 * for it first and leave out their work on it when it is absent. Many run the event loop between a
 * change and a measurement, because positions are right only after the layout has settled.
 */
#include "App/DesignPreview/DesignPreviewStates.h"

#include "App/AppMenuBar.h"
#include "App/AppState.h"
#include "App/AppUpdater.h"
#include "App/Base/AppPaths.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/DesignPreview/DesignPreviewDictionaryAndAccount.h"
#include "App/DesignPreview/DesignPreviewHistory.h"
#include "App/DesignPreview/DesignPreviewMeetingDetail.h"
#include "App/DesignPreview/DesignPreviewMeetings.h"
#include "App/DesignPreview/DesignPreviewModesAndFiles.h"
#include "App/DesignPreview/DesignPreviewNotes.h"
#include "App/DesignPreview/DesignPreviewRunner.h"
#include "App/MainPages/SettingsPageWiring.h"
#include "App/MainWindowCommands.h"
#include "Audio/AudioDecoder.h"
#include "Audio/AudioDevices.h"
#include "Networking/TransportErrorText.h"
#include "Platform/Desktop/Permissions.h"
#include "Platform/Logging/UILog.h"
#include "Transcription/LocalModelStore.h"
#include "UI/Glass/GlassIconBadge.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassMenuValue.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassPlainButton.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowValue.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Main/MainSidebar.h"
#include "UI/Main/MainView.h"
#include "UI/Main/Models/ModelPicker.h"
#include "UI/Main/Models/ModelsView.h"
#include "UI/Main/ScrollLines.h"
#include "UI/Main/Settings/AppLanguageRow.h"
#include "UI/Main/Settings/ExcludedAppsRow.h"
#include "UI/Main/Settings/LaunchAtLoginRow.h"
#include "UI/Main/Settings/MicrophoneRow.h"
#include "UI/Main/Settings/OnboardingResetRow.h"
#include "UI/Main/Settings/RetentionRow.h"
#include "UI/Main/Settings/SettingsView.h"
#include "UI/Main/Settings/UpdatesRow.h"
#include "UI/Main/SupportCard.h"
#include "UI/Main/Tools/ToolPage.h"
#include "UI/Main/Tools/ToolSearchField.h"
#include "UI/Main/Tools/ToolStatusLine.h"
#include "UI/MenuBar/MenuBarMenu.h"
#include "UI/Onboarding/AccessibilityBusCheck.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingView.h"
#include "UI/Onboarding/PasteOnlyTextView.h"
#include "UI/Onboarding/TryItStep.h"

#include "App/Settings/AppSettings.h"
#include "UI/Correction/CorrectionModel.h"
#include "UI/Correction/CorrectionPanel.h"
#include "UI/Correction/CorrectionView.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassEnvironment.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Hotkeys/HotkeyCaptureModel.h"
#include "UI/Hotkeys/HotkeyRecorderView.h"
#include "UI/Recorder/RecorderDemo.h"
#include "UI/Recorder/RecorderExpandedView.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderPanelController.h"
#include "UI/Recorder/RecorderRows.h"
#include "UI/Recorder/RecorderView.h"
#include "UI/Recorder/ToastCenter.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <string_view>

namespace DesignPreviewStates {
namespace {

LocalModelStore &modelStore(DesignPreviewRunner &runner)
{
    return runner.state().appState->modelStore();
}

// Accessibility missing after a request (with the relaunch hint), the old
// edition running and the model downloading: every banner at once.
void allBanners(DesignPreviewRunner &runner)
{
    runner.setPreviewTrust(false);
    // Trust is withdrawn first, so the request is made while access already reads as missing.
    runner.permissions().requestAccessibility();
    runner.setPreviewOldApps(true);
    modelStore(runner).pinStatus(LocalModelStore::Status::downloading(0.42));
    QCoreApplication::processEvents();
}

void modelMissing(DesignPreviewRunner &runner)
{
    // No fraction is given here, unlike the modele-wstrzymane state, which passes 0.42 to the same
    // call.
    modelStore(runner).pinStatus(LocalModelStore::Status::missing());
}

ModelsView *modelsPage(DesignPreviewRunner &runner)
{
    MainView *view = runner.mainView();
    // Null when there is no main view or when it shows another page, so callers test the result
    // before they use it.
    return view ? qobject_cast<ModelsView *>(view->page()) : nullptr;
}

// The models page at its advanced level.
void modelsAdvanced(DesignPreviewRunner &runner)
{
    if (ModelsView *page = modelsPage(runner))
        page->setLevel(SettingsLevel::advanced);
    // Pending events are handled here so that modelsKey and modelsSearch, which build on this
    // step, go on from the page as it is after the change of level.
    QCoreApplication::processEvents();
}

// The models page with the cloud engine chosen.
void modelsCloud(DesignPreviewRunner &runner)
{
    runner.state().appState->settings().setSttEngine(STTEngine::elevenLabs);
    QCoreApplication::processEvents();
}

Step pinnedModel(LocalModelStore::Status status)
{
    // The status is captured by value, because the step stays in the table long after the call
    // that made it has returned.
    return [status](DesignPreviewRunner &runner) {
        modelStore(runner).pinStatus(status);
        QCoreApplication::processEvents();
    };
}

// A staged scroll stops as the page's own do: between two lines.
void stopBetweenLines(QScrollArea &area)
{
    QScrollBar *bar = area.verticalScrollBar();
    // The bar's present position is the input, so this has to come after the scroll it corrects.
    // Called earlier, its result would be overwritten by ensureWidgetVisible.
    bar->setValue(ScrollLines::topBetweenLines(area, bar->value()));
}

// Brings the advanced level's model picker into view.

void scrollToPicker(ModelsView &page)
{
    QCoreApplication::processEvents();
    // The margin of 40 pixels applies above and below the picker. Without a picker the page stays
    // where it is, and only the stop between two lines is applied.
    if (ModelPicker *picker = page.modelPicker())
        page.page()->scrollArea()->ensureWidgetVisible(picker, 0, 40);
    stopBetweenLines(*page.page()->scrollArea());
    QCoreApplication::processEvents();
}

// The advanced level scrolled to the AI key (the preview's key is stored).
void modelsKey(DesignPreviewRunner &runner)
{
    modelsAdvanced(runner);
    if (ModelsView *page = modelsPage(runner))
        scrollToPicker(*page);
}

// The advanced level with a search typed into the model list.
void modelsSearch(DesignPreviewRunner &runner)
{
    modelsAdvanced(runner);
    if (ModelsView *page = modelsPage(runner)) {
        // The text goes in before the scroll, so that scrollToPicker, which handles pending events
        // first, measures the picker with the search already applied.
        if (ModelPicker *picker = page->modelPicker())
            picker->searchField()->setText(QStringLiteral("gemini"));
        scrollToPicker(*page);
    }
}

SettingsView *settingsPage(DesignPreviewRunner &runner)
{
    MainView *view = runner.mainView();
    // Null under the same conditions as in modelsPage. Steps that call showSettings first may
    // still find it null afterwards, since showSettings returns quietly without a settings page.
    return view ? qobject_cast<SettingsView *>(view->page()) : nullptr;
}

// The settings page at `level`, scrolled so that `target` (of the page
// then shown) is in view.
void showSettings(DesignPreviewRunner &runner, SettingsLevel level,
                  const std::function<QWidget *(SettingsView &)> &target = {})
{
    SettingsView *page = settingsPage(runner);
    if (!page)
        return;
    page->setLevel(level);
    QCoreApplication::processEvents();
    // The target is looked up after the level is set and its events are handled, so the function
    // sees the page in its new state. It may also act on the page before the scroll, as
    // settingsLanguageRestart does when it chooses a language there.
    QWidget *widget = target ? target(*page) : nullptr;
    // With no function given, or one that returns null, the page is left at its level and is not
    // scrolled.
    if (!widget)
        return;
    QScrollArea *scroll = page->page()->scrollArea();
    // The level's rows are placed before the scroll is measured.
    scroll->widget()->layout()->activate();
    QCoreApplication::processEvents();
    // The margin of 120 pixels keeps some of the target's surroundings in the picture instead of
    // leaving it at the very edge. The position is then adjusted to a line boundary, so the final
    // margin can differ a little.
    scroll->ensureWidgetVisible(widget, 0, 120);
    stopBetweenLines(*scroll);
    QCoreApplication::processEvents();
}

// The advanced level with two excluded applications, one of them not
// installed (shown by its id).
void settingsAdvanced(DesignPreviewRunner &runner)
{
    // The list is stored before the page is brought to its level. settingsExcludedApps and,
    // through it, settingsExcludedAppsPicker start from these same two entries.
    runner.state().appState->settings().setLearningExcludedApps(
        {QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("com.example.Ksiegowosc")});
    showSettings(runner, SettingsLevel::advanced);
}

// The same, scrolled to the excluded applications' chips.
void settingsExcludedApps(DesignPreviewRunner &runner)
{
    settingsAdvanced(runner);
    // The level is already set, so this second call serves for the scroll. It aims at the
    // onboarding row and not at the excluded applications' own row, so moving either row on the
    // page changes what this picture shows.
    showSettings(runner, SettingsLevel::advanced,
                 [](SettingsView &page) { return page.onboardingRow(); });
}

// Learning switched off: the advanced learning rows greyed out.
void settingsLearningOff(DesignPreviewRunner &runner)
{
    // Learning goes off before the notice is asked for, so the target function looks at a page
    // that already has the setting. If the page returns no notice, the picture is taken without a
    // scroll.
    runner.state().appState->settings().setLearningEnabled(false);
    showSettings(runner, SettingsLevel::advanced,
                 [](SettingsView &page) { return page.learningOffNotice(); });
}

// A saved microphone that is not plugged in.
void settingsMicrophoneMissing(DesignPreviewRunner &runner)
{
    runner.state().appState->settings().setMicSelection(AudioInputSelection::device(
        QStringLiteral("alsa_input.usb-Rode_NT-USB"), QStringLiteral("NT-USB")));
    showSettings(runner, SettingsLevel::basic,
                 [](SettingsView &page) { return page.microphoneRow(); });
    // Asked for again because showSettings does not report whether it found the page. If either
    // pointer is null, the saved selection stays in place and the step just leaves the menu
    // closed.
    SettingsView *page = settingsPage(runner);
    QWidget *window = runner.window();
    if (!page || !window)
        return;
    // Drawn open inside the window: a child, not a popup, so it is in the picture.
    GlassMenuValue *value = page->microphoneRow()->menuValue();
    QMenu *menu = value->menu();
    // Passing Qt::Widget replaces the popup flag a QMenu starts with and makes the window its
    // parent. Changing the parent also hides a widget, so show must come after this.
    menu->setParent(window, Qt::Widget);
    menu->adjustSize();
    // The menu is right-aligned with the value and starts 4 pixels below it. If the value's right
    // edge is at x 500 in the window and the menu is 180 wide, the menu starts at x 320. Its size
    // must therefore be settled before the move, which is why adjustSize comes first.
    const QPoint corner = value->mapTo(window, QPoint(value->width(), value->height() + 4));
    menu->move(corner.x() - menu->width(), corner.y());
    menu->show();
    menu->raise();
}

// The picker of applications to exclude, open over the page, two chosen.
void settingsExcludedAppsPicker(DesignPreviewRunner &runner)
{
    // Run in full first, so the two excluded applications are stored and the page is scrolled
    // before the sheet opens over it.
    settingsExcludedApps(runner);
    SettingsView *page = settingsPage(runner);
    if (!page || !page->excludedAppsRow())
        return;
    // Opened as a click opens it: a sheet over the window, placed by its
    // window on every platform, as the shot draws it.
    page->excludedAppsRow()->pickApp();
    ExcludedAppPicker *picker = page->excludedAppsRow()->picker();
    if (!picker)
        return;
    // The bound of 4 and the stride of 3 pick rows 0 and 3. A list of one to three entries gets
    // only row 0 selected, and an empty list gets none, so item is not called with a row that does
    // not exist.
    for (int row = 0; row < std::min(picker->list()->count(), 4); row += 3)
        picker->list()->item(row)->setSelected(true);
}

// Puts `fresh` where `old` stands on the page and scrolls to it.
void swapRow(SettingsView &page, QWidget *old, QWidget *fresh)
{
    if (!old)
        return;
    // The row is exchanged through its parent's layout, so the new one takes the same place among
    // its neighbours. A row without a parent or whose parent has no layout has no such place, and
    // the page is left alone.
    QWidget *panel = old->parentWidget();
    if (!panel || !panel->layout())
        return;
    // The layout hands back the old row's item: ours to delete.
    const std::unique_ptr<QLayoutItem> replaced(panel->layout()->replaceWidget(old, fresh));
    // Null means the old row was not found in this layout. It must then stay visible, so the
    // function stops before hiding and deleting it.
    if (!replaced)
        return;
    // Replacing takes the row out of the layout but leaves it a visible child of the panel, where
    // it would be drawn over the others. It is hidden at once because deleteLater puts off the
    // deletion itself.
    old->hide();
    old->deleteLater();
    QCoreApplication::processEvents();
    // The layout is forced to place the new row before its position is used. Otherwise
    // ensureWidgetVisible could scroll to where the row stood before it was laid out.
    page.page()->scrollArea()->widget()->layout()->activate();
    QCoreApplication::processEvents();
    page.page()->scrollArea()->ensureWidgetVisible(fresh, 0, 160);
    stopBetweenLines(*page.page()->scrollArea());
}

// The laptop lid closed: its notice under the microphone row.
void settingsLidClosed(DesignPreviewRunner &runner)
{
    // The lid is simulated with a file in the run's sample folder. A run without such a folder, or
    // one where the file cannot be written, leaves the page untouched.
    const std::optional<QString> &folder = runner.state().sampleFolder;
    if (!folder || !QDir().mkpath(*folder + QStringLiteral("/lid/LID0")))
        return;
    // The path and the text have the form of the state file Linux offers under
    // /proc/acpi/button/lid. The spacing inside the text belongs to that form.
    QFile state(*folder + QStringLiteral("/lid/LID0/state"));
    if (!state.open(QIODevice::WriteOnly) || state.write("state:      closed\n") < 0)
        return;
    // Closing flushes the text to disk. Without it the wait below could start while the file still
    // looks empty to a reader.
    state.close();
    AudioDevices &devices = runner.state().appState->audioDevices();
    const QDeadlineTimer deadline(3000);
    // The loop handles events in slices of up to 20 milliseconds until the devices report the lid
    // closed. After 3 seconds it gives up and the page is shown anyway, so a missed change costs
    // the notice but does not hang the run.
    while (!devices.isLidClosed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    showSettings(runner, SettingsLevel::basic,
                 [](SettingsView &page) { return page.microphoneRow(); });
}

// A build with an update feed (the preview never has one): the version, the
// check and the automatic switch; `checking` while a check runs.
Step settingsUpdates(bool checking)
{
    return [checking](DesignPreviewRunner &runner) {
        // The page is brought to its level before the row is exchanged, so that swapRow works on
        // the layout that will be drawn.
        showSettings(runner, SettingsLevel::basic);
        SettingsView *page = settingsPage(runner);
        if (!page)
            return;
        // Only the fourth value follows `checking`: ustawienia-aktualizacje passes false and gets
        // true there, ustawienia-aktualizacje-sprawdzanie passes true and gets false. The version
        // line comes from the real updater, so the picture shows this build's own.
        const UpdatesState state{true, runner.state().appState->updater().versionLine(), true,
                                 !checking, true};
        // The row reads its state from a copy kept in the closure, and its other handlers are
        // empty or unset. It can therefore be drawn in this state without starting a check or
        // storing a choice.
        swapRow(*page, page->updatesRow(),
                new UpdatesRow({[state] { return state; }, [] {}, [](bool) {}, {}}));
    };
}

// The login switch in a state the preview's own binary cannot reach (it lies
// outside the installed prefixes): on, or after a failed change.
Step settingsLogin(LoginItemState state)
{
    // The table gives two states: {true, false, nullopt} for the switch turned on, and {false,
    // false, message} for the change that failed. The state is captured by value for the same
    // reason as in pinnedModel.
    return [state](DesignPreviewRunner &runner) {
        showSettings(runner, SettingsLevel::basic);
        SettingsView *page = settingsPage(runner);
        if (!page)
            return;
        // The handlers do nothing, so drawing the row cannot change the login setup of the machine
        // the preview runs on.
        swapRow(*page, page->loginRow(),
                new LaunchAtLoginRow({[state] { return state; }, [](bool) {}, [] {}, {}}));
    };
}

// English chosen while a dictation records: the relaunch waits.
void settingsLanguageWhileRecording(DesignPreviewRunner &runner)
{
    showSettings(runner, SettingsLevel::basic);
    SettingsView *page = settingsPage(runner);
    if (!page)
        return;
    AppLanguageServices services = SettingsPageWiring::language(*runner.state().appState);
    // Only this answer is replaced. The other services stay as the real settings page has them,
    // which keeps the row close to what the application shows.
    services.isRecording = [] { return true; };
    auto *row = new AppLanguageRow(services, [] {});
    // The language is chosen before the row is on the page, so swapRow already lays it out with
    // what the choice adds. The empty callback passed to the row above keeps the choice from
    // having any further effect through it.
    row->choose(AppLanguage::english);
    swapRow(*page, page->languageRow(), row);
}

// Saving history off: the retention row greyed out, its value kept.
void settingsHistoryOff(DesignPreviewRunner &runner)
{
    AppSettings &settings = runner.state().appState->settings();
    // A fixed value is stored first, so the greyed row shows 30 days whatever the settings held
    // before. Saving is turned off after that, and the scroll comes last.
    settings.setAudioRetentionDays(30);
    settings.setSaveHistory(false);
    showSettings(runner, SettingsLevel::basic,
                 [](SettingsView &page) { return page.retentionRow(); });
}

// English chosen: the relaunch notice.
void settingsLanguageRestart(DesignPreviewRunner &runner)
{
    showSettings(runner, SettingsLevel::basic, [](SettingsView &page) -> QWidget * {
        // Choosing here, inside the target function, puts the choice after the change of level and
        // before the layout is measured, so the notice's height counts in the scroll. The row
        // returned is the updates row, and so the scroll aims there and not at the language row
        // itself.
        page.languageRow()->choose(AppLanguage::english);
        return page.updatesRow();
    });
}

// The onboarding's permissions step with the accessibility bus off.
void accessibilityMissing(DesignPreviewRunner &runner)
{
    // The simulated answer is set before the refresh below, so the new reading is made with the
    // bus already off. Without an onboarding model this is all the step does.
    runner.setPreviewBus(false);
    if (OnboardingModel *model = runner.onboardingModel()) {
        AccessibilityBusCheck &bus = model->accessibilityBus();
        bus.refresh();
        // The reading runs on a worker thread.
        const QDeadlineTimer deadline(3000);
        // Waits for a reading that says the bus is off. Having some reading is not enough, because
        // an earlier one may still say it is on. Events are handled meanwhile so that the worker's
        // result can arrive, and after 3 seconds the step ends regardless.
        while ((!bus.hasReading() || bus.isEnabled()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

void modelDownloading(DesignPreviewRunner &runner)
{
    // The same fraction as in allBanners, so both pictures show the download equally far along.
    // Unlike pinnedModel, this step does not run the event loop afterwards.
    modelStore(runner).pinStatus(LocalModelStore::Status::downloading(0.42));
}

// The try-it step right after the first dictation was pasted.
void firstDictationPasted(DesignPreviewRunner &runner)
{
    OnboardingView *view = runner.onboardingView();
    // The view is tested inside the expression, so a missing view and a view on another step both
    // end in a null pointer and the step does nothing.
    auto *step = view ? qobject_cast<TryItStep *>(view->stepView()) : nullptr;
    if (!step)
        return;
    // The sentence has to be on the clipboard before pasteAccepted is called. This replaces
    // whatever the session's clipboard held.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("Dzień dobry, to moje pierwsze dyktowanie w Velmorze."));
    step->field()->pasteAccepted();
}

// Three presses of the down arrow in the focused page column.
void sidebarKeys(DesignPreviewRunner &runner)
{
    MainView *view = runner.mainView();
    if (!view)
        return;
    QWidget *column = view->sidebar()->column();
    // The focus is given explicitly because the picture is meant to show the column as it looks
    // while it has the keyboard.
    column->setFocus(Qt::OtherFocusReason);
    for (int i = 0; i < 3; ++i) {
        // A new event is made for each press, since handling marks an event as accepted or
        // ignored. It may live on the stack because sendEvent delivers it before returning and
        // does not take ownership, as postEvent would.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(column, &press);
    }
}

// The tray's menu over the preview's sample state, drawn open inside the
// window (the preview has no tray icon and never starts the updater).
void trayMenu(DesignPreviewRunner &runner)
{
    QWidget *window = runner.window();
    if (!window)
        return;
    AppState &app = *runner.state().appState;
    // The window is the parent, so it owns the menu and deletes it along with its other children.
    auto *menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("design-preview-tray-menu"));
    // A child, not a popup: it stays open and is part of the window's picture.
    menu->setWindowFlags(Qt::Widget);
    MenuBarMenu::fill(*menu, MenuBarMenu::entries(AppMenuBar::state(app), {}));
    menu->adjustSize();
    // The menu sits 24 pixels from the top and right edges. In a window 1000 wide, a menu of 220
    // starts at x 756. It must be filled and sized before this, because the position depends on
    // its final width.
    menu->move(window->width() - menu->width() - 24, 24);
    menu->show();
    menu->raise();
}

// A desktop without a tray: the window's own commands in the sidebar's
// footer menu, drawn open inside the window.
void noTrayMenu(DesignPreviewRunner &runner)
{
    QWidget *window = runner.window();
    MainView *view = runner.mainView();
    if (!window || !view)
        return;
    AppState &app = *runner.state().appState;
    // The commands are set up on the sidebar before its footer menu is fetched and measured, so
    // the menu is sized with them in it. The last function only writes a log line, so asking to
    // quit from here does not end the preview.
    new MainWindowCommands(*window, *view->sidebar(),
                           {*runner.state().settings, app.windowPresenter(), runner.toasts(),
                            [] { return false; },
                            [] { qCInfo(Log::ui(), "Design preview: quit ignored"); }});
    QMenu *menu = view->sidebar()->footerMenu();
    // A child, not a popup: it stays open and is part of the window's picture.
    menu->setWindowFlags(Qt::Widget);
    menu->adjustSize();
    const QWidget *button = view->sidebar()->footerMenuButton();
    // The button's top right corner, translated into the window's coordinates, because the menu is
    // placed as a child of the window and not of the sidebar.
    const QPoint corner = button->mapTo(window, QPoint(button->width(), 0));
    menu->setParent(window, Qt::Widget);
    // The menu is centred on the button's right edge and ends 6 pixels above its top. With that
    // corner at (200, 700) and a menu of 180 by 120, it is moved to (110, 574).
    menu->move(corner.x() - menu->width() / 2, corner.y() - menu->height() - 6);
    menu->show();
    menu->raise();
}

void supportCardClosed(DesignPreviewRunner &runner)
{
    // Goes through the button's click, so the card closes by the same handler as when a user
    // presses it.
    if (MainView *view = runner.mainView())
        view->sidebar()->supportCard()->closeButton()->click();
}

RecorderModel *demoModel(DesignPreviewRunner &runner)
{
    RecorderDemo::Parts *demo = runner.recorderDemo();
    // Null when the run has no recorder demo, which is why the steps using it do nothing for other
    // targets.
    return demo ? demo->model.get() : nullptr;
}

void widgetPaused(DesignPreviewRunner &runner)
{
    // This switches the pause instead of setting it, so the widget ends up paused only if the demo
    // was running before. A model without controls is left as it is.
    if (RecorderModel *model = demoModel(runner); model && model->controls())
        model->controls()->togglePause();
}

// A transcript far longer than the card's window.
void widgetOverflow(DesignPreviewRunner &runner)
{
    if (RecorderModel *model = demoModel(runner)) {
        // The sample words are taken twice and joined with single spaces, which makes the text
        // long enough to overflow while its wording stays the same in every run.
        QStringList words = RecorderDemoDriver::sampleWords();
        words += RecorderDemoDriver::sampleWords();
        model->setPartialText(words.join(QLatin1Char(' ')));
    }
}

void widgetHidden(DesignPreviewRunner &runner)
{
    // Hides the widget through the controller. The toast steps whose names end in -alone and
    // closeNotice use this so that the toast is seen without it.
    if (RecorderDemo::Parts *demo = runner.recorderDemo())
        demo->controller->hide();
}

// The widget held part of the way through an animation of the panel
// controller: the pill giving way to the panel, or the pill coming in.
Step widgetMidway(bool expanding, double seconds)
{
    return [expanding, seconds](DesignPreviewRunner &runner) {
        RecorderModel *model = demoModel(runner);
        if (!model)
            return;
        // Pinned, so the pointer's hover does not move it on.
        model->setExpansionPinned(true);
        // The animator is shared, so manual mode holds for everything it drives. It is not
        // switched back here: the animation would otherwise run on after the step and the picture
        // would catch a random moment.
        GlassAnimator &animator = GlassAnimator::shared();
        animator.setManual(true);
        // Ten seconds let any motion already under way run out, so the one started below begins
        // from a settled widget.
        animator.advance(10);
        if (expanding) {
            model->setExpanded(true, RecorderPanelController::expandMotion(false));
        } else {
            // The pill is first taken away without a motion, so that presenting it again has a
            // change to animate from.
            model->setPresented(false);
            model->setPresented(true, RecorderPanelController::presentMotion(false));
        }
        // Moves the new motion forward by just this much and leaves it there. The table uses 0.07
        // seconds for the expansion and 0.08 for the appearance, so those two numbers decide how
        // much of each can be seen.
        animator.advance(seconds);
    };
}

Step toast(Toast::Kind kind, bool withWidget)
{
    return [kind, withWidget](DesignPreviewRunner &runner) {
        // In the -alone states the widget is hidden before the toast is raised. In the others it
        // stays, and the two are seen together.
        if (!withWidget)
            widgetHidden(runner);
        ToastCenter &toasts = runner.toasts();
        switch (kind) {
        case Toast::Kind::info:
            // translate looks the text up by its exact wording and returns it unchanged when it
            // finds no translation. An edit to the Polish sentence here therefore also needs its
            // translation entries brought into line.
            toasts.showInfo(
                QCoreApplication::translate("DesignPreviewStates", "Zapamiętano słowo „Novatek”."));
            break;
        case Toast::Kind::error:
            // Sample texts, in the interface language like the rest of a shot.
            toasts.showErrorMessage(QCoreApplication::translate(
                "DesignPreviewStates", "Nie udało się przepisać nagrania. Sprawdź połączenie z "
                                       "siecią i spróbuj ponownie za chwilę."));
            break;
        case Toast::Kind::action:
            // The toast's text and the button's label come from different translation contexts.
            // The label is taken from MeetingDetector, so it follows the wording used there, and
            // pressing the button does nothing because its handler is empty.
            toasts.showAction(QCoreApplication::translate("DesignPreviewStates",
                                                          "Wykryto rozmowę w aplikacji Zoom."),
                              QCoreApplication::translate("MeetingDetector", "Nagraj"),
                              std::nullopt, [] {});
            break;
        }
    };
}

// The tray's "copy the last transcript" over the preview's history; the
// picture waits for the store's answer.
QCoro::Task<> copyLastTranscript(DesignPreviewRunner &runner, std::shared_ptr<void> hold)
{
    // `hold` is a parameter taken by value, so it lives in the coroutine's frame while the query
    // is awaited. Taken by reference, it would refer to a temporary that is gone once trayCopy
    // goes on.
    AppState &app = *runner.state().appState;
    co_await MenuBarMenu::copyLastTranscript(
        app.database().lastCompletedText(), [](const QString &) {}, runner.toasts(),
        app.storeIsFallback());
    // Let go only after the awaited copy is done and the toast has had its chance to appear. Until
    // then the shared pointer keeps the picture waiting.
    hold.reset();
}

void trayCopy(DesignPreviewRunner &runner)
{
    // The coroutine starts running at the call, and dropping the task object does not cancel it.
    // What keeps the picture from being taken too early is the hold passed in, not this variable.
    auto copying = copyLastTranscript(runner, runner.holdShot());
    Q_UNUSED(copying);
}

// What the first close of the window says on a desktop without a tray.
void closeNotice(DesignPreviewRunner &runner)
{
    widgetHidden(runner);
    // The text is built by the same function the application uses, with the shortcut from the
    // current settings put in by its display name.
    runner.toasts().showInfo(
        MainWindowCommands::closeNotice(runner.state().settings->hotkey().displayName()));
}

// The AI mode menu, open under the pointer over its row.
void widgetMenu(DesignPreviewRunner &runner)
{
    RecorderDemo::Parts *demo = runner.recorderDemo();
    if (!demo)
        return;
    // The menu belongs to the expanded view, and nothing is done if that view has none.
    RecorderMenuValue *menu = demo->controller->view()->expanded()->aiModeMenu();
    if (!menu)
        return;
    // The pointer is really moved, to the centre of the row in screen coordinates, so the row is
    // drawn as hovered beneath the open menu.
    QCursor::setPos(menu->mapToGlobal(menu->rect().center()));
    // Opening is put off to the next turn of the event loop, so this step can return first. With
    // the menu as the context object, the call is dropped if the menu is deleted before then.
    QTimer::singleShot(0, menu, [menu] { menu->present(); });
}

// The shortcut control in its own small glass window.
Step shortcut(int pose)
{
    // The pose adds to the plain control: 0 leaves it idle, 1 starts a capture, 2 then offers a
    // combination that is refused, and 3 holds two modifiers without a key. Any other value from 1
    // up behaves like 1.
    return [pose](DesignPreviewRunner &runner) {
        auto *window = new QWidget;
        GlassEnvironment::install(window);
        window->setWindowTitle(QStringLiteral("Velmora"));
        auto *outer = new QVBoxLayout(window);
        outer->setContentsMargins(24, 24, 24, 24);
        auto *surface = new GlassSurfaceWidget(
            GlassSurfaceKind::panel, GlassShape::roundedRectangle(22), std::nullopt, false, window);
        outer->addWidget(surface);
        auto *inner = new QVBoxLayout(surface);
        inner->setContentsMargins(20, 20, 20, 20);
        auto *control = new HotkeyRecorderView(
            *runner.state().settings, [](std::optional<Hotkey>) {}, nullptr, surface);
        inner->addWidget(control);
        // A copy of the palette is changed and set back on the window, because palette() gives
        // read access only. Automatic filling then paints the window with this colour behind the
        // glass.
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor(0x16, 0x31, 0x36));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        // The new window takes the place of the target's before any capture begins, so the poses
        // below act on a control that already sits in the window to be drawn.
        runner.replaceWindow(window, QSize(520, 200));
        if (pose >= 1) {
            // From here on the events are given straight to the capture model, so the poses need
            // neither real key presses nor keyboard focus. The capture must be started first for
            // them to count as part of it.
            control->beginCapture();
            if (pose == 2) {
                // Shift+K: refused, the control keeps capturing.
                control->capture().handle(
                    {HotkeyCaptureModel::Event::Type::flagsChanged, 56, Hotkey::shift});
                control->capture().handle(
                    {HotkeyCaptureModel::Event::Type::keyDown, 40, Hotkey::shift});
            } else if (pose == 3) {
                // Each event carries all the modifiers held at that moment, not just the one that
                // changed: first control, then control and option together. No key press follows,
                // so the control is left showing the modifiers.
                control->capture().handle(
                    {HotkeyCaptureModel::Event::Type::flagsChanged, 59, Hotkey::control});
                control->capture().handle({HotkeyCaptureModel::Event::Type::flagsChanged, 58,
                                           Hotkey::control | Hotkey::option});
            }
        }
    };
}

// A window of the gallery's size on the window dressing, with one glass
// panel of rows, shown in place of the target.
GlassPanel *showPanelWindow(DesignPreviewRunner &runner, const QString &title)
{
    auto *panel = new GlassPanel({22, 22, std::nullopt, Qt::AlignLeft, 10});
    panel->addRow(new GlassLabel(title, GlassFont::face(QStringLiteral("Manrope-SemiBold"), 18),
                                 GlassColor::textPrimary));
    // The panel is shown with just its title, and the callers add their rows to it afterwards
    // through the returned pointer. The margins keep 32 pixels of the window visible on all four
    // sides.
    runner.showAlone(panel, DesignPreviewRunner::gallerySize, {32, 32, 32, 32});
    return panel;
}

// The sample audio the run wrote, each file's length as the decoder reads
// it; nothing plays. A dictation's file stands for the other 41.
void sampleAudio(DesignPreviewRunner &runner)
{
    // The window goes up before the check below, so a run whose sample folder is not the data
    // folder still gets a picture, with the title alone.
    GlassPanel *panel = showPanelWindow(runner, QStringLiteral("Sample audio"));
    if (!runner.state().sampleFolderIsDataFolder)
        return;
    const QDir root(AppPaths::dataDirectory());
    QStringList files;
    for (const char *folder : {"Recordings", "Notes", "Meetings"}) {
        QStringList found;
        QDirIterator it(root.filePath(QString::fromLatin1(folder)),
                        {QStringLiteral("*.wav"), QStringLiteral("*.caf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(root.relativeFilePath(it.next()));
        // The directory iterator promises no order, so the names are sorted. This also settles
        // which recording is the first one taken below.
        found.sort();
        // Comparing with a string_view compares the characters, where two plain pointers would
        // compare addresses. From a.wav and b.wav in Recordings only a.wav is kept, while the
        // other two folders keep all they have; an empty folder adds nothing.
        files += folder == std::string_view("Recordings") ? found.mid(0, 1) : found;
    }
    // as_const stops the loop from detaching the list, which would copy it if its data were
    // shared.
    for (const QString &file : std::as_const(files)) {
        // The decoding blocks until it is done, so all rows are in place when the step returns.
        // The length is then written with one decimal in the default locale: 12.34 seconds gives
        // "12.3 s" or "12,3 s".
        const double seconds = AudioDecoder::decode16kMonoBlocking(root.filePath(file)).duration;
        panel->addRow(new GlassRow(
            file, std::nullopt, QStringLiteral("waveform"), false,
            new GlassRowValue(QLocale().toString(seconds, 'f', 1) + QStringLiteral(" s"),
                              GlassRowValue::Chevron::none)));
    }
}

// Every symbol an AI mode can carry, drawn with its name.
void modeSymbols(DesignPreviewRunner &runner)
{
    GlassPanel *panel = showPanelWindow(runner, QStringLiteral("AI mode symbols"));
    static const char *const symbols[] = {
        "sparkles",           "wand.and.stars", "globe",      "character.bubble",
        "list.bullet.indent", "checklist",      "envelope",   "text.bubble",
        "doc.text",           "pencil.line",    "text.quote", "lightbulb",
        "briefcase",          "person.2",       "calendar",   "bubble.left.and.bubble.right",
        "person.crop.circle"};
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(14);
    int index = 0;
    for (const char *symbol : symbols) {
        auto *cell = new QHBoxLayout;
        cell->setSpacing(10);
        cell->addWidget(new GlassIconBadge(QString::fromLatin1(symbol), 36, GlassColor::accent));
        // The stretch of 1 gives the spare width of the cell to the label, so the badge stays next
        // to it.
        cell->addWidget(new GlassLabel(QString::fromLatin1(symbol),
                                       GlassFont::ui(13, QFont::Normal), GlassColor::textPrimary),
                        1);
        // Three cells to a row, filled from left to right. Index 4, "list.bullet.indent", lands in
        // row 1, column 1, and the last of the 17 symbols, index 16, in row 5, column 1. A new
        // symbol needs just an entry in the array.
        grid->addLayout(cell, index / 3, index % 3);
        ++index;
    }
    panel->addRow(grid);
}

Step correction(SelfLearning::ManualPreview preview)
{
    // The preview is given to the model ready-made, so the panel can be drawn with any outcome
    // without running the comparison that would lead to it. Nothing happens when the run has no
    // correction model.
    return [preview](DesignPreviewRunner &runner) {
        if (CorrectionModel *model = runner.correctionModel())
            model->setPreview(preview);
    };
}

// A selection and a correction of their own: a selection too long for its
// two lines and a correction the field wraps over `lines` lines.
Step correctionText(QString original, QString text)
{
    return [original, text](DesignPreviewRunner &runner) {
        if (CorrectionModel *model = runner.correctionModel()) {
            // Both texts are set before the view's start is called, so the selection it makes
            // covers this correction and not the one shown before.
            model->setOriginal(original);
            model->setText(text);
            // As the panel opens on such a text: all of it selected.
            if (CorrectionPanel *panel = runner.correctionPanel())
                panel->view()->start();
            // Set last, so this is the preview in force when the step ends, whatever the changes
            // of text and the start have led to.
            model->setPreview(SelfLearning::ManualPreview::rewrite());
        }
    };
}

const std::map<QString, Step> &steps()
{
    using P = SelfLearning::ManualPreview;
    // These feed the popraw-learn and popraw-known states. In each pair the first text is the form
    // in the selection and the second the corrected one, as in popraw-lines, where "Novatek"
    // becomes "Nowatek".
    const QList<TermCorrection> one{{QStringLiteral("Novatek"), QStringLiteral("Nowatek")}};
    const QList<TermCorrection> two{{QStringLiteral("Novatek"), QStringLiteral("Nowatek")},
                                    {QStringLiteral("Kasi"), QStringLiteral("Kasia")}};
    // Built on the first call of find or names, not at program start. The messages of modele-blad
    // and ustawienia-logowanie-blad are translated at that moment, so the translator has to be
    // installed before either is called; the toasts translate when their step runs. Names must be
    // unique: when a key is repeated, the map keeps the first entry and drops the later one
    // without any error.
    static const std::map<QString, Step> table{
        {QStringLiteral("widget-paused"), widgetPaused},
        {QStringLiteral("widget-overflow"), widgetOverflow},
        {QStringLiteral("widget-menu"), widgetMenu},
        {QStringLiteral("widget-expanding"), widgetMidway(true, 0.07)},
        {QStringLiteral("widget-appearing"), widgetMidway(false, 0.08)},
        {QStringLiteral("toast-info"), toast(Toast::Kind::info, true)},
        {QStringLiteral("toast-error"), toast(Toast::Kind::error, true)},
        {QStringLiteral("toast-action"), toast(Toast::Kind::action, true)},
        {QStringLiteral("toast-info-alone"), toast(Toast::Kind::info, false)},
        {QStringLiteral("toast-error-alone"), toast(Toast::Kind::error, false)},
        {QStringLiteral("toast-action-alone"), toast(Toast::Kind::action, false)},
        {QStringLiteral("shortcut"), shortcut(0)},
        {QStringLiteral("shortcut-capturing"), shortcut(1)},
        {QStringLiteral("shortcut-refused"), shortcut(2)},
        {QStringLiteral("shortcut-preview"), shortcut(3)},
        {QStringLiteral("popraw-learn-rule"), correction(P::learn(one, true))},
        {QStringLiteral("popraw-learn-hint"), correction(P::learn(two, false))},
        {QStringLiteral("popraw-known"), correction(P::known(one))},
        {QStringLiteral("popraw-unchanged"), correction(P::unchanged())},
        {QStringLiteral("popraw-rewrite"), correction(P::rewrite())},
        {QStringLiteral("popraw-off"), correction(P::off())},
        {QStringLiteral("popraw-long"),
         correctionText(QStringLiteral("Na spotkaniu z firmą Novatek ustaliliśmy, że pierwsza "
                                       "wersja raportu kwartalnego trafi do działu finansów do "
                                       "piątku, a prezentację dla zarządu przygotuje zespół "
                                       "Kasi z pomocą działu sprzedaży w przyszłym tygodniu."),
                        QStringLiteral("Na spotkaniu z firmą Nowatek ustaliliśmy, że pierwsza "
                                       "wersja raportu kwartalnego trafi do działu finansów do "
                                       "piątku, a prezentację dla zarządu przygotuje zespół "
                                       "Kasi z pomocą działu sprzedaży w przyszłym tygodniu. "
                                       "Termin drugiej wersji ustalimy po rozmowie z klientem, "
                                       "najpóźniej w środę rano."))},
        {QStringLiteral("popraw-lines"),
         correctionText(QStringLiteral("Spotkanie z firmą Novatek"),
                        QStringLiteral("Spotkanie z firmą Nowatek w sprawie raportu "
                                       "kwartalnego i prezentacji dla zarządu"))},
        {QStringLiteral("banners-all"), allBanners},
        {QStringLiteral("banner-model-missing"), modelMissing},
        {QStringLiteral("sidebar-keys"), sidebarKeys},
        {QStringLiteral("support-card-closed"), supportCardClosed},
        {QStringLiteral("tray-menu"), trayMenu},
        {QStringLiteral("permissions-brak"), accessibilityMissing},
        {QStringLiteral("model-pobieranie"), modelDownloading},
        {QStringLiteral("tryit-sukces"), firstDictationPasted},
        {QStringLiteral("sample-audio"), sampleAudio},
        {QStringLiteral("modele-zaawansowane"), modelsAdvanced},
        {QStringLiteral("modele-chmura"), modelsCloud},
        {QStringLiteral("modele-klucz"), modelsKey},
        {QStringLiteral("modele-pobieranie"),
         pinnedModel(LocalModelStore::Status::downloading(0.42))},
        {QStringLiteral("modele-wstrzymane"), pinnedModel(LocalModelStore::Status::missing(0.42))},
        {QStringLiteral("modele-blad"),
         pinnedModel(LocalModelStore::Status::failed(
             QCoreApplication::translate("Whisper", "Nie udało się pobrać modelu: %1")
                 .arg(TransportErrorText::phrase(QNetworkReply::HostNotFoundError))))},
        {QStringLiteral("modele-optymalizacja"),
         pinnedModel(LocalModelStore::Status::optimizing())},
        {QStringLiteral("modele-szukaj"), modelsSearch},
        {QStringLiteral("file-queue"), DesignPreviewModesAndFiles::fileQueue},
        {QStringLiteral("file-rejected"), DesignPreviewModesAndFiles::fileRejected},
        {QStringLiteral("file-drop-target"), DesignPreviewModesAndFiles::fileDropTarget},
        {QStringLiteral("modes-ai-on"), DesignPreviewModesAndFiles::modesAIOn},
        {QStringLiteral("modes-ai-off"), DesignPreviewModesAndFiles::modesAIOff},
        {QStringLiteral("mode-editor"), DesignPreviewModesAndFiles::modeEditor},
        {QStringLiteral("mode-new"), DesignPreviewModesAndFiles::modeNew},
        {QStringLiteral("mode-test"), DesignPreviewModesAndFiles::modeTest},
        {QStringLiteral("mode-symbols"), modeSymbols},
        {QStringLiteral("no-tray-menu"), noTrayMenu},
        {QStringLiteral("toast-close-notice"), closeNotice},
        {QStringLiteral("toast-tray-copy"), trayCopy},
        {QStringLiteral("ustawienia-konto"), DesignPreviewDictionaryAndAccount::accountPanel},
        {QStringLiteral("ustawienia-konto-limit"),
         DesignPreviewDictionaryAndAccount::accountOverLimit},
        {QStringLiteral("ustawienia-konto-blad"), DesignPreviewDictionaryAndAccount::accountError},
        {QStringLiteral("ustawienia-konto-weryfikacja"),
         DesignPreviewDictionaryAndAccount::accountVerifying},
        {QStringLiteral("slownik-pusty"), DesignPreviewDictionaryAndAccount::dictionaryEmpty},
        {QStringLiteral("slownik-uszkodzony"),
         DesignPreviewDictionaryAndAccount::dictionaryDamaged},
        {QStringLiteral("slownik-edycja"), DesignPreviewDictionaryAndAccount::dictionaryEditing},
        {QStringLiteral("slownik-obserwacje"),
         DesignPreviewDictionaryAndAccount::dictionaryObservations},
        {QStringLiteral("slownik-nauka-wylaczona"),
         DesignPreviewDictionaryAndAccount::dictionaryLearningOff},
        {QStringLiteral("meetings-settings"),
         DesignPreviewMeetings::settingsPanel(SettingsLevel::basic)},
        {QStringLiteral("meetings-settings-advanced"),
         DesignPreviewMeetings::settingsPanel(SettingsLevel::advanced)},
        {QStringLiteral("meetings-settings-linked"),
         DesignPreviewMeetings::settingsPanel(SettingsLevel::basic, true)},
        {QStringLiteral("meetings-settings-advanced-linked"),
         DesignPreviewMeetings::settingsPanel(SettingsLevel::advanced, true)},
        {QStringLiteral("meetings-empty"), DesignPreviewMeetings::meetingsEmpty},
        {QStringLiteral("meetings-calendar"), DesignPreviewMeetings::meetingsCalendar},
        {QStringLiteral("meetings-connected"), DesignPreviewMeetings::meetingsConnected},
        {QStringLiteral("meetings-recording"), DesignPreviewMeetings::meetingsRecording},
        {QStringLiteral("meetings-finishing"), DesignPreviewMeetings::meetingsFinishing},
        {QStringLiteral("meetings-start-failed"), DesignPreviewMeetings::meetingsStartFailed},
        {QStringLiteral("meeting-detail"), DesignPreviewMeetingDetail::detail},
        {QStringLiteral("meeting-jump"), DesignPreviewMeetingDetail::jump},
        {QStringLiteral("meeting-speaker"), DesignPreviewMeetingDetail::speaker},
        {QStringLiteral("meeting-export"), DesignPreviewMeetingDetail::exportMenu},
        {QStringLiteral("meeting-question"), DesignPreviewMeetingDetail::question},
        {QStringLiteral("meeting-ai-writing"), DesignPreviewMeetingDetail::aiWriting},
        {QStringLiteral("meeting-player"), DesignPreviewMeetingDetail::player},
        {QStringLiteral("meeting-clear"), DesignPreviewMeetingDetail::clearQuestions},
        {QStringLiteral("meeting-library"), DesignPreviewMeetingDetail::library},
        {QStringLiteral("meeting-live"), DesignPreviewMeetingDetail::live},
        {QStringLiteral("notatki-nagranie"), DesignPreviewNotes::playing},
        {QStringLiteral("notatki-blad"), DesignPreviewNotes::failed},
        {QStringLiteral("notatki-przywroc"), DesignPreviewNotes::restore},
        {QStringLiteral("notatki-upuszczanie"), DesignPreviewNotes::dropTarget},
        {QStringLiteral("notatki-brak-wynikow"), DesignPreviewNotes::noResults},
        {QStringLiteral("notatki-import"), DesignPreviewNotes::importRunning},
        {QStringLiteral("notatki-import-blad"), DesignPreviewNotes::importFailed},
        {QStringLiteral("notatki-import-odrzucone"), DesignPreviewNotes::importRefused},
        {QStringLiteral("notatki-usun"), DesignPreviewNotes::deleteAlert},
        {QStringLiteral("notatki-dyktowanie"), DesignPreviewNotes::dictating},
        {QStringLiteral("notatki-bez-modelu"), DesignPreviewNotes::dictatingWithoutModel},
        {QStringLiteral("notatki-przepisywanie"), DesignPreviewNotes::rewriting},
        {QStringLiteral("historia-zaznaczenie"), DesignPreviewHistory::selection},
        {QStringLiteral("historia-brak-wynikow"), DesignPreviewHistory::noResults},
        {QStringLiteral("historia-usun"), DesignPreviewHistory::deleteQuestion},
        {QStringLiteral("historia-wiersze"), DesignPreviewHistory::rowStates},
        {QStringLiteral("historia-odtwarzacz"), DesignPreviewHistory::player},
        {QStringLiteral("pulpit-lacznie"), DesignPreviewHistory::cumulative},
        {QStringLiteral("pulpit-30-dni"), DesignPreviewHistory::thirtyDays},
        {QStringLiteral("pulpit-minuty"), DesignPreviewHistory::minutes},
        {QStringLiteral("pulpit-dzien"), DesignPreviewHistory::hoveredDay},
        {QStringLiteral("ustawienia-zaawansowane"), settingsAdvanced},
        {QStringLiteral("ustawienia-nauka-wylaczona"), settingsLearningOff},
        {QStringLiteral("ustawienia-mikrofon-odlaczony"), settingsMicrophoneMissing},
        {QStringLiteral("ustawienia-jezyk-restart"), settingsLanguageRestart},
        {QStringLiteral("ustawienia-historia-wylaczona"), settingsHistoryOff},
        {QStringLiteral("ustawienia-wykluczone"), settingsExcludedApps},
        {QStringLiteral("ustawienia-wykluczone-wybor"), settingsExcludedAppsPicker},
        {QStringLiteral("ustawienia-pokrywa"), settingsLidClosed},
        {QStringLiteral("ustawienia-aktualizacje"), settingsUpdates(false)},
        {QStringLiteral("ustawienia-aktualizacje-sprawdzanie"), settingsUpdates(true)},
        {QStringLiteral("ustawienia-logowanie"), settingsLogin({true, false, std::nullopt})},
        {QStringLiteral("ustawienia-logowanie-blad"),
         settingsLogin(
             {false, false,
              QCoreApplication::translate("LaunchAtLogin", "Nie można utworzyć folderu %1")
                  .arg(QStringLiteral("/home/anna/.config/autostart"))})},
        {QStringLiteral("ustawienia-jezyk-nagrywanie"), settingsLanguageWhileRecording},
    };
    return table;
}

} // namespace

std::optional<Step> find(const QString &name)
{
    // The name has to match a key exactly, including case. The caller receives a copy of the step,
    // and an unknown name gives an empty result instead of a step that does nothing.
    const auto found = steps().find(name);
    if (found == steps().end())
        return std::nullopt;
    return found->second;
}

QStringList names()
{
    QStringList all;
    // The map is ordered by key, so the names come out sorted and not in the order in which the
    // table lists them. Both functions read the same table, so find succeeds for each name
    // returned here.
    for (const auto &[name, step] : steps())
        all.append(name);
    return all;
}

} // namespace DesignPreviewStates
