/*
 * Builds the settings page for one of two levels and keeps its rows in step with the settings and
 * devices. A change of level throws the content away and makes it anew through build(), so the row
 * members are valid only for the level on screen and null otherwise. Rows made by toggle() connect
 * themselves to their setting; conditions that span several widgets go through syncConditions(). A
 * request to show the account panel stays pending until the page is shown and laid out, then
 * scrollToAnchor() consumes it and scrolls there.
 */
#include "UI/Main/Settings/SettingsView.h"

#include "UI/Main/Settings/SessionWaysRow.h"

#include "App/Base/AppLanguage.h"
#include "App/Settings/AppSettings.h"
#include "Audio/AudioDevices.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassPanel.h"
#include "UI/Glass/GlassRow.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSectionHeader.h"
#include "UI/Glass/GlassSegmentedPicker.h"
#include "UI/Glass/GlassSwitchStyle.h"
#include "UI/Glass/GlassToggleRow.h"
#include "UI/Hotkeys/HotkeyRecorderView.h"
#include "UI/Main/PageLayout.h"
#include "UI/Main/Settings/AppLanguageRow.h"
#include "UI/Main/Settings/ExcludedAppsRow.h"
#include "UI/Main/Settings/LaunchAtLoginRow.h"
#include "UI/Main/Settings/MicrophoneRow.h"
#include "UI/Main/Settings/OnboardingResetRow.h"
#include "UI/Main/Settings/RetentionRow.h"
#include "UI/Main/Settings/ToneSliderRow.h"
#include "UI/Main/Settings/UpdatesRow.h"
#include "UI/Main/Tools/ToolCaption.h"
#include "UI/Main/Tools/ToolPage.h"
#include "UI/Main/Tools/ToolStatusLine.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Left inset of the status lines, the same 44 that LaunchAtLoginRow gives its note.
constexpr int textInset = 44;
constexpr SpringParameters scrollSpring{0.38, 0.85};

// A panel's title line: 4 points in at both sides, 2 from the top, 4
// from the bottom.
QWidget *sectionHeader(const QString &title, const QString &symbol)
{
    QWidget *frame = PageLayout::inset(new GlassSectionHeader(title, symbol), 4, 4, 4);
    frame->setContentsMargins(0, 2, 0, 0);
    return frame;
}

GlassPanel *panel(const QString &title, const QString &symbol, double spacing = 4)
{
    auto *panel = new GlassPanel({22, 28, std::nullopt, Qt::AlignLeft, spacing});
    panel->addRow(sectionHeader(title, symbol));
    return panel;
}

// A hairline with 6 points above and below (the panel's spacing gives 4).
QWidget *separator()
{
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    // Comes to 6 only where the container's spacing is 4, as in panel() by default and in the
    // learning group's column.
    column->setContentsMargins(0, 2, 0, 2);
    column->addWidget(new GlassRowSeparator);
    return frame;
}

// Disabling the widget also disables the controls inside it, so a dimmed row cannot be used.
// isDimmed() looks for exactly this opacity of 0.5; change both together.
void setDimmed(QWidget *widget, bool dimmed)
{
    widget->setEnabled(!dimmed);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    // The effect is made once and then kept, at full opacity when the widget is not dimmed. The
    // widget owns it.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(dimmed ? 0.5 : 1.0);
}

// build() relies on the content's layout being the QVBoxLayout made here.
QVBoxLayout *column(QWidget *content, int spacing)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

SettingsView::SettingsView(const PageContext &context, SettingsPageServices services,
                           QWidget *parent)
    : QWidget(parent)
    , m_settings(context.settings)
    , m_relaunch(context.relaunch)
    , m_services(std::move(services))
    , m_levelPicker(new SettingsLevelPicker(SettingsLevel::basic))
    , m_scroll(new SpringValue(0, scrollSpring, this))
{
    m_page = new ToolPage(std::nullopt, m_levelPicker, this);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_page);
    connect(m_levelPicker, &SettingsLevelPicker::levelChosen, this, &SettingsView::setLevel);
    // The spring moves in fractions and the bar in whole steps: 120.6 becomes 121.
    connect(m_scroll, &SpringValue::changed, this, [this](double value) {
        m_page->scrollArea()->verticalScrollBar()->setValue(int(std::lround(value)));
    });
    // Connected once, to the view and not to a row, because the view outlives each rebuild.
    // syncConditions() then finds whichever rows exist.
    for (auto signal : {&AppSettings::saveHistoryChanged, &AppSettings::learningEnabledChanged})
        connect(&m_settings, signal, this, &SettingsView::syncConditions);
    connect(&m_services.audioDevices, &AudioDevices::lidClosedChanged, this,
            &SettingsView::syncConditions);
    // anchorChanged() calls `pending` without testing it, so a service that sets `watch` has to
    // set `pending` too.
    if (m_services.anchor.watch)
        m_services.anchor.watch(this, [this] { anchorChanged(); });
    // Last, since it needs the page, the level picker and the services in place.
    build();
}

// The order of the segments on screen only. What a segment carries is the style's own number, so
// moving one here does not change what a stored choice means.
const QList<WindowBackgroundStyle> &SettingsView::backgroundOrder()
{
    static const QList<WindowBackgroundStyle> order{
        WindowBackgroundStyle::velmora, WindowBackgroundStyle::velmoraLight,
        WindowBackgroundStyle::dusk, WindowBackgroundStyle::aurora};
    return order;
}

void SettingsView::setLevel(SettingsLevel level)
{
    // Before the early return, so that the picker shows the level also when the call came from
    // code and not from a click on it.
    m_levelPicker->setLevel(level);
    // A rebuild would throw away the rows on screen for nothing.
    if (level == m_level)
        return;
    m_level = level;
    build();
}

// Looks through the level on screen only, at any depth, so a switch inside another row is found
// too. The title has to match in the interface language and in full; "Akapity" is found on the
// advanced level and gives null on the basic one.
GlassToggleRow *SettingsView::toggle(const QString &title) const
{
    if (!m_content)
        return nullptr;
    for (GlassToggleRow *row : m_content->findChildren<GlassToggleRow *>()) {
        if (row->titleLabel()->text() == title)
            return row;
    }
    return nullptr;
}

bool SettingsView::isDimmed(const QWidget *widget)
{
    const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(widget->graphicsEffect());
    // Both halves are needed: the effect stays on a widget after it is enabled again, and a widget
    // can be disabled without being dimmed.
    return !widget->isEnabled() && effect && effect->opacity() == 0.5;
}

void SettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a minimised window coming back; the
    // page was not opened anew then.
    if (event->spontaneous())
        return;
    // The autostart entry and the devices can change while the page is not on screen, so both are
    // read again when it opens.
    if (m_services.loginItem.refresh)
        m_services.loginItem.refresh();
    m_services.audioDevices.refresh();
    // The account panel exists on the basic level only, so a pending request has to bring that
    // level up before anything can scroll to it.
    if (m_services.anchor.pending && m_services.anchor.pending())
        setLevel(SettingsLevel::basic);
    // Set on the first show and never cleared. From then on anchorChanged() schedules the scroll
    // itself.
    if (!m_shown) {
        m_shown = true;
        // The account panel is on screen once the layout placed it.
        QTimer::singleShot(0, this, &SettingsView::scrollToAnchor);
    }
}

void SettingsView::anchorChanged()
{
    // Before the first show nothing is laid out, so the request is left pending for showEvent(). A
    // notice with no request behind it ends here too.
    if (!m_services.anchor.pending() || !m_shown)
        return;
    setLevel(SettingsLevel::basic);
    // Put off to the next turn of the event loop, because setLevel() may just have replaced all
    // the rows.
    QTimer::singleShot(0, this, &SettingsView::scrollToAnchor);
}

void SettingsView::scrollToAnchor()
{
    // Asked again because this runs later than the call that scheduled it: an earlier run may have
    // consumed the request, or the user may have gone to the advanced level, where there is no
    // anchor. In that second case the request stays pending.
    if (!m_accountAnchor || !m_services.anchor.pending || !m_services.anchor.pending())
        return;
    // Consumed before scrolling, so one request scrolls once even if two runs were scheduled.
    m_services.anchor.consume();
    QScrollArea *scroll = m_page->scrollArea();
    QScrollBar *bar = scroll->verticalScrollBar();
    // Measured on the level's rows: the scroll range follows their layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Taken relative to the scrolled widget and not to the viewport, so the value does not depend
    // on the current position and can serve as the bar's value.
    const int top = m_accountAnchor->mapTo(scroll->widget(), QPoint(0, 0)).y();
    // The user moves the bar without the spring, so the spring is first brought to where the bar
    // stands. Otherwise the motion would start from the place of the last animated scroll.
    m_scroll->setTarget(bar->value(), false);
    // An anchor near the end cannot reach the top edge: at 900 with a maximum of 640 the target is
    // 640.
    m_scroll->setTarget(std::clamp(top, bar->minimum(), bar->maximum()));
}

// Makes the content for `m_level` from nothing. The row members are cleared first because each
// level sets only its own; one left over would point to a widget about to be deleted, and
// syncConditions() tells by null which rows there are. A new row member belongs in this list too.
void SettingsView::build()
{
    m_accountAnchor = nullptr;
    m_hotkeyRecorder = nullptr;
    m_backgroundPicker = nullptr;
    m_microphone = nullptr;
    m_lidNotice = nullptr;
    m_retention = nullptr;
    m_language = nullptr;
    m_login = nullptr;
    m_updates = nullptr;
    m_dim = nullptr;
    m_smoke = nullptr;
    m_learningGroup = nullptr;
    m_learningOff = nullptr;
    m_excludedApps = nullptr;
    m_onboarding = nullptr;
    m_meetingsPanel = nullptr;
    if (m_content) {
        // Hidden now, so the old rows do not show beside the new ones, and deleted once the event
        // loop runs. Until then both contents exist, which is why lookups go through `m_content`.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = m_level == SettingsLevel::basic ? buildBasic() : buildAdvanced();
    auto *layout = static_cast<QVBoxLayout *>(m_content->layout());
    // The state callback may be unset; the footer then gets an empty version line.
    const QString version =
        m_services.updates.state ? m_services.updates.state().versionLine : QString();
    m_footer = new VersionFooter(version, m_services.dataDirectory);
    layout->addWidget(m_footer);
    m_page->addSection(m_content);
    // Comes after the rows are made: they start enabled and visible, whatever the settings and the
    // lid say.
    syncConditions();
}

QWidget *SettingsView::buildBasic()
{
    auto *content = new QWidget;
    QVBoxLayout *rows = column(content, 20);
    // Made even where no account panel is offered, so that scrollToAnchor() has a place to go to
    // on this level.
    m_accountAnchor = new QWidget;
    QVBoxLayout *account = column(m_accountAnchor, 0);
    if (m_services.accountPanel) {
        // The factory may answer null; the anchor then stays in place, empty.
        if (QWidget *panel = m_services.accountPanel(m_accountAnchor))
            account->addWidget(panel);
    }
    rows->addWidget(m_accountAnchor);
    rows->addWidget(shortcutPanel());
    rows->addWidget(appearancePanel());
    rows->addWidget(recordingPanel());
    addMeetingsPanel(rows, content);
    rows->addWidget(historyPanel());
    rows->addWidget(applicationPanel());
    return content;
}

// Sets the members of this level only. `m_accountAnchor` stays null here, and that is how
// scrollToAnchor() knows it has nothing to scroll to.
QWidget *SettingsView::buildAdvanced()
{
    auto *content = new QWidget;
    QVBoxLayout *rows = column(content, 20);
    AppSettings &settings = m_settings;

    GlassPanel *look = panel(tr("Wygląd"), QStringLiteral("paintpalette"));
    // The slider reads and writes through the two closures and does not know which setting it
    // edits. They hold the settings by reference, so the settings have to outlive the row.
    m_dim = new ToneSliderRow(tr("Przyciemnienie tła"),
                              tr("Ciemniejsze tło za panelami. Domyślnie 10%."),
                              QStringLiteral("circle.lefthalf.filled"),
                              {[&settings] { return settings.backgroundDim(); },
                               [&settings](int value) { settings.setBackgroundDim(value); }},
                              0, 40);
    m_smoke = new ToneSliderRow(tr("Przydymienie paneli"),
                                tr("Ciemniejsze szkło paneli i paska bocznego. Domyślnie 20%."),
                                QStringLiteral("square.stack"),
                                {[&settings] { return settings.panelSmoke(); },
                                 [&settings](int value) { settings.setPanelSmoke(value); }},
                                0, 50);
    // A value changed elsewhere reaches the slider through these signals. The slider is the
    // receiver, so the connections end with it at the next rebuild.
    connect(&settings, &AppSettings::backgroundDimChanged, m_dim, &ToneSliderRow::sync);
    connect(&settings, &AppSettings::panelSmokeChanged, m_smoke, &ToneSliderRow::sync);
    look->addRow(m_dim);
    look->addRow(m_smoke);
    rows->addWidget(look);

    GlassPanel *recording = panel(tr("Nagrywanie"), QStringLiteral("waveform"));
    recording->addRow(toggle(tr("Wycisz system podczas nagrywania"), std::nullopt,
                             QStringLiteral("speaker.slash"), &AppSettings::muteWhileRecording,
                             &AppSettings::setMuteWhileRecording,
                             &AppSettings::muteWhileRecordingChanged));
    rows->addWidget(recording);

    addMeetingsPanel(rows, content);

    GlassPanel *pasting = panel(tr("Wklejanie"), QStringLiteral("text.cursor"));
    pasting->addRow(toggle(tr("Przywracaj schowek"), std::nullopt,
                           QStringLiteral("doc.on.clipboard"), &AppSettings::restoreClipboard,
                           &AppSettings::setRestoreClipboard,
                           &AppSettings::restoreClipboardChanged));
    pasting->addRow(toggle(tr("Spacja po wklejeniu"), std::nullopt, QStringLiteral("space"),
                           &AppSettings::trailingSpace, &AppSettings::setTrailingSpace,
                           &AppSettings::trailingSpaceChanged));
    pasting->addRow(toggle(tr("Akapity"), std::nullopt, QStringLiteral("text.alignleft"),
                           &AppSettings::paragraphs, &AppSettings::setParagraphs,
                           &AppSettings::paragraphsChanged));
    rows->addWidget(pasting);

    rows->addWidget(learningPanel());

    GlassPanel *application = panel(tr("Aplikacja"), QStringLiteral("macwindow"));
    m_onboarding = new OnboardingResetRow(settings);
    application->addRow(m_onboarding);
    rows->addWidget(application);
    return content;
}

GlassPanel *SettingsView::shortcutPanel()
{
    GlassPanel *shortcut = panel(tr("Skrót"), QStringLiteral("keyboard"), 14);
    auto *stack = new QWidget;
    QVBoxLayout *lines = column(stack, 12);
    lines->setContentsMargins(4, 0, 4, 4);
    // Made without a parent; the layout gives it one when it is added.
    m_hotkeyRecorder = new HotkeyRecorderView(m_settings, m_services.tapHotkey, nullptr);
    // The alignment keeps the recorder at its own width; without it the layout would stretch it
    // across the panel.
    lines->addWidget(m_hotkeyRecorder, 0, Qt::AlignLeft);
    lines->addWidget(new ToolCaption(
        tr("Krótkie naciśnięcie włącza dyktowanie do następnego naciśnięcia. Przytrzymanie "
           "nagrywa tak długo, jak trzymasz klawisz. Esc dwa razy anuluje.")));
    // Added without asking for the session type, as the row hides itself outside Wayland.
    lines->addWidget(new SessionWaysRow(m_services.sessionWays, m_settings, stack));
    shortcut->addRow(stack);
    return shortcut;
}

GlassPanel *SettingsView::appearancePanel()
{
    AppSettings &settings = m_settings;
    GlassPanel *look = panel(tr("Wygląd"), QStringLiteral("paintpalette"));
    // There is no default branch, so the compiler can warn when a style is added and not named
    // here. Aurora leaves the switch for the return below it, which also catches a number that is
    // no known style.
    const auto segment = [](WindowBackgroundStyle style) -> GlassSegment {
        switch (style) {
        case WindowBackgroundStyle::velmora:
            return {int(style), tr("Ciemny"), QStringLiteral("moon.stars")};
        case WindowBackgroundStyle::velmoraLight:
            return {int(style), tr("Jasny"), QStringLiteral("sun.max")};
        case WindowBackgroundStyle::dusk:
            return {int(style), tr("Zmierzch"), QStringLiteral("sun.horizon")};
        case WindowBackgroundStyle::aurora:
            break;
        }
        return {int(style), tr("Gradient"), QStringLiteral("sparkles")};
    };
    QList<GlassSegment> segments;
    for (const WindowBackgroundStyle style : backgroundOrder())
        segments.append(segment(style));
    m_backgroundPicker =
        new GlassSegmentedPicker(segments, int(settings.windowBackground()), false);
    m_backgroundPicker->setAccessibleName(tr("Tło okna"));
    connect(m_backgroundPicker, &GlassSegmentedPicker::selectionWritten, this,
            [&settings](const QVariant &value) {
                // The way back from `int(style)` above: the picker hands over the segment's number
                // and the setting takes the style.
                settings.setWindowBackground(WindowBackgroundStyle(value.toInt()));
            });
    connect(
        &settings, &AppSettings::windowBackgroundChanged, m_backgroundPicker,
        [this, &settings] { m_backgroundPicker->setSelection(int(settings.windowBackground())); });
    look->addRow(new GlassRow(tr("Tło okna"),
                              tr("Ciemny i Jasny to ruchomy gradient w kolorach marki, Zmierzch "
                                 "to żywe jezioro o zachodzie słońca, a Gradient to spokojne "
                                 "niebo."),
                              QStringLiteral("macwindow.on.rectangle"), false, m_backgroundPicker));
    return look;
}

GlassPanel *SettingsView::recordingPanel()
{
    GlassPanel *recording = panel(tr("Nagrywanie"), QStringLiteral("waveform"));
    m_microphone = new MicrophoneRow(m_services.audioDevices, m_settings);
    recording->addRow(m_microphone);
    m_lidNotice =
        new ToolStatusLine(tr("Pokrywa jest zamknięta: wbudowany mikrofon jest pomijany."),
                           InlineStatus::Tone::neutral);
    // inset() wraps the notice in a frame of its own. syncConditions() shows and hides that frame,
    // so the margins go away together with the text.
    recording->addRow(PageLayout::inset(m_lidNotice, textInset, 0, 6));
    recording->addRow(separator());
    recording->addRow(toggle(tr("Dźwięki"), std::nullopt, QStringLiteral("speaker.wave.2"),
                             &AppSettings::sounds, &AppSettings::setSounds,
                             &AppSettings::soundsChanged));
    recording->addRow(toggle(tr("Podgląd na żywo"), std::nullopt, QStringLiteral("text.bubble"),
                             &AppSettings::livePreview, &AppSettings::setLivePreview,
                             &AppSettings::livePreviewChanged));
    return recording;
}

GlassPanel *SettingsView::historyPanel()
{
    GlassPanel *history = panel(tr("Historia"), QStringLiteral("clock"));
    history->addRow(toggle(tr("Zapisuj historię"), std::nullopt,
                           QStringLiteral("clock.arrow.circlepath"), &AppSettings::saveHistory,
                           &AppSettings::setSaveHistory, &AppSettings::saveHistoryChanged));
    // syncConditions() dims this row while history is not saved, and the stored number of days is
    // left as it is.
    m_retention = new RetentionRow(m_settings);
    history->addRow(m_retention);
    history->addRow(separator());
    history->addRow(sectionHeader(tr("Nauka"), QStringLiteral("brain")));
    GlassToggleRow *learning =
        toggle(tr("Ucz się z moich poprawek"), learningSubtitle(m_settings.aiEnabled()),
               QStringLiteral("sparkles"), &AppSettings::learningEnabled,
               &AppSettings::setLearningEnabled, &AppSettings::learningEnabledChanged);
    // toggle() follows only the row's own setting, while this subtitle also depends on the AI
    // setting and needs a connection of its own. The row is the receiver, so the closure is not
    // called after the row is gone.
    connect(&m_settings, &AppSettings::aiEnabledChanged, learning, [this, learning] {
        learning->subtitleLabel()->setText(learningSubtitle(m_settings.aiEnabled()));
    });
    history->addRow(learning);
    // The chord is part of the title, so looking this row up by title takes the text with the
    // chord filled in.
    history->addRow(toggle(
        tr("Popraw zaznaczony tekst: %1").arg(m_services.fixSelectionChord),
        tr("Zaznacz źle rozpoznane słowo w dowolnej aplikacji, naciśnij skrót i wpisz poprawną "
           "wersję. Velmora podmieni tekst i od razu się tego nauczy."),
        QStringLiteral("pencil.and.scribble"), &AppSettings::learningFixShortcut,
        &AppSettings::setLearningFixShortcut, &AppSettings::learningFixShortcutChanged));
    history->addRow(toggle(
        tr("Notatka głosowa: %1").arg(m_services.voiceNoteChord),
        tr("Naciśnij skrót w dowolnej aplikacji, powiedz, co chcesz zapamiętać, i naciśnij go "
           "jeszcze raz. Nagranie i jego tekst trafią do Notatek, nic nie zostanie wklejone."),
        QStringLiteral("note.text.badge.plus"), &AppSettings::notesShortcut,
        &AppSettings::setNotesShortcut, &AppSettings::notesShortcutChanged));
    return history;
}

GlassPanel *SettingsView::applicationPanel()
{
    GlassPanel *application = panel(tr("Aplikacja"), QStringLiteral("macwindow"));
    m_language = new AppLanguageRow(m_services.language, m_relaunch);
    application->addRow(m_language);
    application->addRow(toggle(tr("Ukryj ikonę na pasku zadań"), std::nullopt,
                               QStringLiteral("dock.rectangle"), &AppSettings::menuBarOnly,
                               &AppSettings::setMenuBarOnly, &AppSettings::menuBarOnlyChanged));
    m_login = new LaunchAtLoginRow(m_services.loginItem);
    application->addRow(m_login);
    application->addRow(separator());
    m_updates = new UpdatesRow(m_services.updates);
    application->addRow(m_updates);
    return application;
}

GlassPanel *SettingsView::learningPanel()
{
    GlassPanel *learning = panel(tr("Nauka"), QStringLiteral("brain"));
    // One widget around both rows, so that a single setDimmed() call covers the switch and the
    // excluded applications.
    m_learningGroup = new QWidget;
    QVBoxLayout *group = column(m_learningGroup, 4);
    group->addWidget(toggle(tr("Pokazuj powiadomienia o nauce"), std::nullopt,
                            QStringLiteral("bell"), &AppSettings::learningNotifications,
                            &AppSettings::setLearningNotifications,
                            &AppSettings::learningNotificationsChanged));
    group->addWidget(separator());
    // Handed over as a function and not as a list, so that applications installed while the page
    // is open are found at the next redraw.
    m_excludedApps = new ExcludedAppsRow(
        m_settings, [] { return AppIdentity::entries(AppLanguages::runningCode()); });
    group->addWidget(m_excludedApps);
    learning->addRow(m_learningGroup);
    // Outside the group, since it explains why the group is dimmed and has to stay readable
    // itself.
    m_learningOff = new ToolStatusLine(tr("Nauka jest wyłączona w zakładce Podstawowe."),
                                       InlineStatus::Tone::neutral);
    learning->addRow(PageLayout::inset(m_learningOff, textInset, 0, 4));
    return learning;
}

// Called by both levels; the level passed on tells the factory which rows to make. With no
// factory, or a null answer, nothing is added and `m_meetingsPanel` stays null.
void SettingsView::addMeetingsPanel(QLayout *column, QWidget *content)
{
    if (!m_services.meetingsPanel)
        return;
    m_meetingsPanel = m_services.meetingsPanel(m_level, content);
    if (m_meetingsPanel)
        column->addWidget(m_meetingsPanel);
}

QString SettingsView::learningSubtitle(bool aiEnabled)
{
    // With the AI on, the learned words and the style samples go with the text.
    if (aiEnabled)
        return tr("Gdy przeliterujesz słowo na głos albo poprawisz wklejony tekst, Velmora "
                  "zapamięta poprawną wersję. Przy poprawianiu przez AI nauczone słowa i próbki "
                  "Twojego stylu idą razem z tekstem do AI. Nauczone słowa zobaczysz i cofniesz "
                  "w Słowniku.");
    return tr("Gdy przeliterujesz słowo na głos albo poprawisz wklejony tekst, Velmora zapamięta "
              "poprawną wersję. Wszystko zostaje na tym komputerze, a nauczone słowa zobaczysz i "
              "cofniesz w Słowniku.");
}

// Binds a switch to one boolean setting through three member pointers: `read` gives the first
// position and each later one, `write` stores a click, and `changed` says when to read again. For
// "Akapity" these are paragraphs(), setParagraphs() and paragraphsChanged(). They have to belong
// to the same setting, which the types do not check.
GlassToggleRow *SettingsView::toggle(const QString &title, std::optional<QString> subtitle,
                                     const QString &symbol, bool (AppSettings::*read)() const,
                                     void (AppSettings::*write)(bool),
                                     void (AppSettings::*changed)())
{
    AppSettings &settings = m_settings;
    auto *row = new GlassToggleRow(title, std::move(subtitle), symbol, (settings.*read)());
    // Clicks only: showing a change made elsewhere writes nothing back.
    connect(row->toggle(), &QAbstractButton::clicked, row,
            [&settings, write](bool on) { (settings.*write)(on); });
    // The row is the receiver, so a rebuild ends the connection and no closure is left holding a
    // deleted row.
    connect(&settings, changed, row, [row, &settings, read] { row->setOn((settings.*read)()); });
    return row;
}

// Brings the widgets that depend on another setting or on the lid up to date. It is called after
// each build and on each change, and can be repeated freely because it sets states and never
// toggles them. The tests are for the level: the lid notice and retention exist on the basic one,
// the learning group on the advanced one.
void SettingsView::syncConditions()
{
    if (m_lidNotice)
        m_lidNotice->parentWidget()->setVisible(m_services.audioDevices.isLidClosed());
    if (m_retention)
        setDimmed(m_retention, !m_settings.saveHistory());
    if (m_learningGroup) {
        // One value drives both, so the dimmed group and the sentence explaining it appear
        // together. `m_learningOff` needs no test, as learningPanel() makes it along with the
        // group.
        const bool off = !m_settings.learningEnabled();
        setDimmed(m_learningGroup, off);
        m_learningOff->parentWidget()->setVisible(off);
    }
}
