/*
 * Builds the large recorder, a glass header above a glass panel, and keeps both in step with the
 * recorder model. The constructor lays out the fixed parts; the setting rows are added by the
 * first refresh that finds controls on the model. From then on each change of the model rewrites
 * the phase, time, transcript and row values. User input goes the other way, through the model or
 * its controls, and shows up when the model next reports a change.
 */
#include "UI/Recorder/RecorderExpandedView.h"

#include "App/Base/AppLanguage.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassRowSeparator.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Recorder/LiveTranscriptCard.h"
#include "UI/Recorder/OrbButton.h"
#include "UI/Recorder/RecorderAIModeOptions.h"
#include "UI/Recorder/RecorderGlass.h"
#include "UI/Recorder/RecorderLanguageOptions.h"
#include "UI/Recorder/RecorderModel.h"
#include "UI/Recorder/RecorderRows.h"
#include "UI/Recorder/WaveformView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace RecorderMicrophoneMenu {

// Builds the list from the present devices and selection. The actions capture the model and a copy
// of the id, not the controls or the loop's entry, so they do not depend on this call's locals.
QList<RecorderMenuItem> items(RecorderModel &model, RecorderWidgetControls &controls)
{
    const std::optional<QString> selected = controls.selectedMicrophoneID();
    RecorderModel *target = &model;
    QList<RecorderMenuItem> out;
    // No stored selection means the system default, so this entry is checked exactly when selected
    // is empty.
    out.append({QStringLiteral("system-default"),
                QCoreApplication::translate("RecorderExpandedView", "Domyślny systemowy"),
                std::nullopt, !selected, false,
                [target] { target->selectMicrophone(std::nullopt); }});
    bool first = true;
    for (const RecorderMicrophone &microphone : controls.microphones()) {
        const QString id = microphone.id;
        // If the selected microphone is no longer listed, no entry is checked. The first flag puts
        // the separator between the default and the devices.
        out.append({id, microphone.name, std::nullopt, selected && *selected == id, first,
                    [target, id] { target->selectMicrophone(id); }});
        first = false;
    }
    return out;
}

} // namespace RecorderMicrophoneMenu

namespace {

// The phases in which a take can still be paused, resumed or stopped.
bool isCapturing(DictationPhase phase)
{
    return phase == DictationPhase::recording || phase == DictationPhase::paused;
}

} // namespace

RecorderExpandedView::RecorderExpandedView(RecorderModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("recorder-expanded"));
    setFixedSize(viewSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Both builders must run before refresh, which uses the widgets they create. Stacked, they
    // take 96 + 4 + 420 = 520 pixels of height.
    column->addWidget(buildHeader());
    column->addWidget(buildPanel());
    connect(&m_model, &RecorderModel::changed, this, &RecorderExpandedView::refresh);
    refresh();
}

QWidget *RecorderExpandedView::buildHeader()
{
    QWidget *header =
        RecorderGlass::make(RecorderGlassRole::header, GlassShape::roundedRectangle(30), this);
    header->setFixedSize(392, 96);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 20, 0);
    row->setSpacing(14);
    m_orb = new OrbButton(64, false, 0, header);
    connect(m_orb, &QAbstractButton::clicked, this, [this] { m_model.requestStop(); });
    row->addWidget(m_orb, 0, Qt::AlignVCenter);
    auto *centre = new QVBoxLayout;
    centre->setSpacing(7);
    centre->addStretch();
    m_waveform = new WaveformView(m_model, {25, 3, 4, 44}, header);
    centre->addWidget(m_waveform, 0, Qt::AlignHCenter);
    m_status = new GlassLabel(QString(), GlassFont::ui(13, QFont::Normal),
                              GlassColor::textSecondary, header);
    m_status->setSingleLine(Qt::ElideNone);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setShadow(0.25);
    centre->addWidget(m_status, 0, Qt::AlignHCenter);
    centre->addStretch();
    // The centre alone stretches, so it takes the width that the orb and the time leave over.
    row->addLayout(centre, 1);
    m_time = new GlassLabel(QString(), GlassFont::face(QStringLiteral("Manrope-Bold"), 24),
                            GlassColor::textPrimary, header);
    m_time->setSingleLine(Qt::ElideNone);
    m_time->setShadow(0.25);
    m_time->setAccessibleName(tr("Czas nagrania"));
    row->addWidget(m_time, 0, Qt::AlignVCenter);
    return header;
}

QWidget *RecorderExpandedView::buildPanel()
{
    QWidget *panel =
        RecorderGlass::make(RecorderGlassRole::panel, GlassShape::roundedRectangle(28), this);
    panel->setFixedSize(392, 420);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    m_transcript = new LiveTranscriptCard(panel);
    column->addWidget(m_transcript);
    // The rows come once the model has its controls (given after creation).
    m_rowsSlot = new QVBoxLayout;
    m_rowsSlot->setContentsMargins(0, 0, 0, 0);
    m_rowsSlot->setSpacing(8);
    column->addLayout(m_rowsSlot);
    // Pushes the buttons to the bottom edge, also while the slot for the rows is still empty.
    column->addStretch();
    m_buttonRow = new QWidget(panel);
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    const GlassButtonStyle neutral{GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::large,
                                   GlassButtonStyle::Shape::roundedRectangle, true};
    GlassButtonStyle destructive = neutral;
    destructive.kind = GlassButtonStyle::Kind::destructive;
    m_pause = new GlassButton(tr("Pauza"), QStringLiteral("pause.fill"), neutral, m_buttonRow);
    m_stop = new GlassButton(tr("Zakończ"), QStringLiteral("stop.fill"), destructive, m_buttonRow);
    // Equal stretch shares the width: 392 less 32 of margins and 12 of spacing leaves 348, so 174
    // each. Without focus a click on them does not move the keyboard focus.
    for (GlassButton *button : {m_pause, m_stop}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    connect(m_pause, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, because the panel may be built before the model has controls.
        if (RecorderWidgetControls *controls = m_model.controls())
            controls->togglePause();
    });
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_model.requestStop(); });
    column->addWidget(m_buttonRow);
    return panel;
}

// Fills the slot that buildPanel left between the transcript and the buttons. The menus take
// functions rather than finished lists, so their entries can be made from the state at the time of
// asking.
void RecorderExpandedView::buildRows(QBoxLayout *into)
{
    RecorderModel *model = &m_model;
    // Shared by the three menus, so the model learns of an open menu whichever one it is.
    const auto setMenuOpen = [model](bool open) { model->setMenuOpen(open); };
    auto *separator = new GlassRowSeparator(0);
    auto *separatorBox = new QWidget;
    auto *separatorLayout = new QVBoxLayout(separatorBox);
    separatorLayout->setContentsMargins(0, 2, 0, 0);
    separatorLayout->addWidget(separator);
    into->addWidget(separatorBox);

    // Rows inside a group touch, with spacing 0, while the slot's spacing of 8 separates this
    // group from the switches.
    auto *rows = new QWidget;
    auto *stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_microphone = new RecorderMenuValue(
        tr("Mikrofon"),
        [model] {
            RecorderWidgetControls *controls = model->controls();
            return controls ? RecorderMicrophoneMenu::items(*model, *controls)
                            : QList<RecorderMenuItem>{};
        },
        setMenuOpen);
    // Kept as a member, unlike the other two menu rows, because refresh changes its subtitle.
    m_microphoneRow =
        new RecorderRow(tr("Mikrofon"), std::nullopt, QStringLiteral("mic"), m_microphone, rows);
    stack->addWidget(m_microphoneRow);
    m_language = new RecorderMenuValue(
        tr("Język transkrypcji"),
        [model] {
            QList<RecorderMenuItem> items;
            RecorderWidgetControls *controls = model->controls();
            if (!controls)
                return items;
            const QString current = controls->language();
            // A separator divides the automatic option from the languages.
            for (const RecorderLanguageOptions::Option &option : RecorderLanguageOptions::all()) {
                const QString code = option.code;
                // The size is read before the entry is added, so it is 1 just for the second
                // option: three options give false, true, false.
                items.append({code, option.name, std::nullopt, code == current, items.size() == 1,
                              [model, code] {
                                  // The controls are fetched again when the entry is chosen, and
                                  // the choice is dropped if there are none.
                                  if (RecorderWidgetControls *target = model->controls())
                                      target->setLanguage(code);
                              }});
            }
            return items;
        },
        setMenuOpen);
    stack->addWidget(new RecorderRow(tr("Język transkrypcji"), std::nullopt,
                                     QStringLiteral("globe"), m_language, rows));
    m_aiMode = new RecorderMenuValue(
        tr("Tryb AI"),
        [model] {
            RecorderWidgetControls *controls = model->controls();
            return controls ? RecorderAIModeOptions::menuItems(*controls)
                            : QList<RecorderMenuItem>{};
        },
        setMenuOpen);
    stack->addWidget(
        new RecorderRow(tr("Tryb AI"), std::nullopt, QStringLiteral("sparkles"), m_aiMode, rows));
    into->addWidget(rows);

    auto *switches = new QWidget;
    auto *switchStack = new QVBoxLayout(switches);
    switchStack->setContentsMargins(0, 0, 0, 0);
    switchStack->setSpacing(0);
    RecorderWidgetControls *controls = m_model.controls();
    m_autoCopy = new RecorderToggleRow(
        tr("Automatycznie kopiuj transkrypcję"), QStringLiteral("doc"),
        [controls] { return controls->autoCopy(); },
        [controls](bool on) { controls->setAutoCopy(on); }, switches);
    m_save = new RecorderToggleRow(
        tr("Zapisz transkrypcję po zakończeniu"), QStringLiteral("folder"),
        [controls] { return controls->saveTranscript(); },
        [controls](bool on) { controls->setSaveTranscript(on); }, switches);
    switchStack->addWidget(m_autoCopy);
    switchStack->addWidget(m_save);
    into->addWidget(switches);
}

void RecorderExpandedView::refresh()
{
    // m_microphone doubles as the mark that the rows exist, so later refreshes do not build them
    // twice.
    if (m_model.controls() && !m_microphone)
        buildRows(m_rowsSlot);
    const DictationPhase phase = m_model.phase();
    m_orb->setPhase(phase);
    m_status->setText(m_model.statusText());
    m_time->setText(RecorderModel::formatTimer(m_model.elapsed()));
    m_time->setAccessibleDescription(m_time->text());
    m_transcript->setContent(m_model.partialText(), phase, m_model.showLivePreview());
    const bool paused = phase == DictationPhase::paused;
    // The one button serves both ways: its text and symbol follow the phase, while its click sends
    // the same togglePause.
    m_pause->setText(paused ? tr("Wznów") : tr("Pauza"));
    m_pause->setSystemImage(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
    // Pausing goes through the controls, so it needs them as well as a running take. Stopping goes
    // through the model and depends on the phase alone.
    m_pause->setEnabled(m_model.controls() && isCapturing(phase));
    m_stop->setEnabled(isCapturing(phase));
    RecorderWidgetControls *controls = m_model.controls();
    // Everything below reads the controls or writes to the rows, so it waits until both exist.
    if (!controls || !m_microphone)
        return;
    // Without a name the row shows the same text as the menu's default entry. The context is
    // spelled out to share one translation with that entry, which is made in a free function
    // without tr.
    m_microphone->setValue(controls->currentMicrophoneName().value_or(
        QCoreApplication::translate("RecorderExpandedView", "Domyślny systemowy")));
    // An empty subtitle takes the note away again once the change is no longer pending.
    m_microphoneRow->setSubtitle(m_model.microphoneChangePending()
                                     ? std::optional(tr("Od następnego nagrania"))
                                     : std::nullopt);
    m_language->setValue(RecorderLanguageOptions::name(controls->language(), AppLocale::current()));
    m_aiMode->setValue(RecorderAIModeOptions::currentName(*controls));
    // The switches read their values back through the getters given in buildRows, so a setting
    // changed elsewhere shows here too.
    m_autoCopy->refresh();
    m_save->refresh();
}
