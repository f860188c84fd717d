/*
 * Shows the recording hotkey in a badge and lets the user record a new one or pick a preset. The
 * change button starts or cancels a capture in HotkeyCaptureModel; an accepted result and a chosen
 * preset both go through apply(), which stores the hotkey and hands it to the tap callback. During
 * a capture the tap holds no hotkey, so the ways out of it must hand one back. Signals from the
 * model and the settings lead to refresh(), which derives the widgets' state from those two and
 * keeps none of its own.
 */
#include "UI/Hotkeys/HotkeyRecorderView.h"

#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "Platform/Logging/UILog.h"
#include "UI/Glass/GlassAnimator.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Glass/GlassLabel.h"
#include "UI/Glass/GlassShadow.h"
#include "UI/Glass/GlassSurface.h"
#include "UI/Glass/GlassSymbolView.h"
#include "UI/Glass/GlassSymbols.h"
#include "UI/Glass/GlassTokens.h"
#include "UI/Hotkeys/HotkeyCaptureModel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Both presets are lone modifiers, told apart by key code and flag; their names come from the
// hotkey itself, so menu and badge read the same.
QList<HotkeyRecorderView::Preset> HotkeyRecorderView::presets()
{
    const Hotkey rightAlt{Hotkey::Kind::modifierOnly, 61, Hotkey::option};
    const Hotkey rightSuper{Hotkey::Kind::modifierOnly, 54, Hotkey::command};
    return {{rightAlt, rightAlt.displayName()}, {rightSuper, rightSuper.displayName()}};
}

HotkeyRecorderView::HotkeyRecorderView(AppSettings &settings, TapHotkey tap,
                                       HotkeyCaptureModel *capture, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_tap(std::move(tap))
    , m_capture(capture ? capture : new HotkeyCaptureModel({}, this))
    , m_badge(new GlassSurfaceWidget(GlassSurfaceKind::control, GlassShape::capsule(), std::nullopt,
                                     false, this))
    , m_badgeText(new GlassLabel(QString(), GlassFont::ui(15, QFont::DemiBold),
                                 GlassColor::textPrimary, m_badge))
    , m_change(new GlassButton(tr("Zmień"), QStringLiteral("record.circle"),
                               {GlassButtonStyle::Kind::neutral, GlassButtonStyle::Size::small,
                                GlassButtonStyle::Shape::capsule, false},
                               this))
    , m_presets(new QToolButton(this))
    , m_presetMenu(new QMenu(this))
    , m_hint(new GlassLabel(tr("Naciśnij nowy skrót. Esc anuluje."),
                            GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                            GlassColor::textSecondary, this))
    , m_errorRow(new QWidget(this))
    , m_error(new GlassLabel(QString(), GlassFont::face(QStringLiteral("Inter-Regular"), 12),
                             GlassColor::destructive, m_errorRow))
    , m_capturingLook(new SpringValue(0, {0.38, 0.85}, this))
    , m_badgeGlow(new GlassShadowCaster(
          m_badge,
          [this]() -> GlassShadowSpec {
              // The glow follows the same value as the tint: opacity 0 at rest, 0.55 while
              // capturing.
              return {withOpacity(GlassColor::accent, 0.55 * std::clamp(capturingLook(), 0.0, 1.0)),
                      12, 0};
          },
          [] { return GlassShape::capsule(); }))
{
    setObjectName(QStringLiteral("hotkey-recorder"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *badgeLayout = new QHBoxLayout(m_badge);
    badgeLayout->setContentsMargins(16, 0, 16, 0);
    m_badgeText->setSingleLine(Qt::ElideNone);
    m_badgeText->setAlignment(Qt::AlignCenter);
    badgeLayout->addWidget(m_badgeText);
    m_badge->setMinimumSize(96, 32);
    m_badge->setAccessibleName(tr("Skrót nagrywania"));
    row->addWidget(m_badge);
    row->addWidget(m_change);
    m_presets->setText(tr("Presety"));
    m_presets->setAccessibleName(tr("Presety"));
    m_presets->setFont(GlassFont::face(QStringLiteral("Inter-SemiBold"), 13));
    m_presets->setIcon(
        QIcon(GlassSymbols::pixmap(QStringLiteral("chevron.down"), 11, GlassColor::icon, 2.0)));
    m_presets->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The reversed direction puts the arrow icon after the text.
    m_presets->setLayoutDirection(Qt::RightToLeft);
    m_presets->setPopupMode(QToolButton::InstantPopup);
    m_presets->setAutoRaise(true);
    m_presets->setStyleSheet(
        QStringLiteral("QToolButton { color: rgba(255,255,255,0.9); border: "
                       "none; } QToolButton::menu-indicator { image: none; }"));
    m_presets->setMenu(m_presetMenu);
    row->addWidget(m_presets);
    row->addStretch();
    column->addLayout(row);
    column->addWidget(m_hint);
    auto *error = new QHBoxLayout(m_errorRow);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(6);
    error->addWidget(new GlassSymbolView(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                         GlassColor::destructive, m_errorRow));
    m_error->setWrapping();
    error->addWidget(m_error, 1);
    column->addWidget(m_errorRow);

    // One button does both jobs, and asks the model at the click instead of relying on its own
    // label.
    connect(m_change, &QAbstractButton::clicked, this, [this] {
        if (m_capture->isCapturing())
            cancelCapture();
        else
            beginCapture();
    });
    // Filled again on opening, so that the tick matches the hotkey stored at that moment.
    connect(m_presetMenu, &QMenu::aboutToShow, this, &HotkeyRecorderView::rebuildPresets);
    connect(m_capturingLook, &SpringValue::changed, this, &HotkeyRecorderView::applyCapturingLook);
    connect(m_capture, &HotkeyCaptureModel::changed, this, &HotkeyRecorderView::refresh);
    connect(&m_settings, &AppSettings::hotkeyChanged, this, &HotkeyRecorderView::refresh);
    rebuildPresets();
    refresh();
}

HotkeyRecorderView::~HotkeyRecorderView()
{
    // The capture's receiver holds a pointer to this view, and a model passed in from outside may
    // outlive it, so the capture has to end here.
    cancelCapture();
    // The glow asks this view for its look while the widgets close: it goes first.
    delete m_badgeGlow.data();
}

void HotkeyRecorderView::rebuildPresets()
{
    m_presetMenu->clear();
    const Hotkey stored = m_settings.hotkey();
    for (const Preset &preset : presets()) {
        QAction *action = m_presetMenu->addAction(preset.name);
        if (preset.hotkey == stored)
            action->setIcon(QIcon(
                GlassSymbols::pixmap(QStringLiteral("checkmark"), 12, GlassColor::icon, 2.0)));
        // Copied for the closure, because the preset list is a temporary that is gone after the
        // loop.
        const Hotkey hotkey = preset.hotkey;
        // Presets are applied without validation; a running capture goes on.
        connect(action, &QAction::triggered, this, [this, hotkey] { apply(hotkey); });
    }
}

void HotkeyRecorderView::beginCapture()
{
    m_capture->setErrorText(std::nullopt);
    // Takes the hotkey away from the tap before the keys are recorded; cancelCapture() or apply()
    // gives one back.
    if (m_tap)
        m_tap(std::nullopt);
    m_capture->begin([this](HotkeyCaptureModel::Result result) {
        if (!result.captured) {
            cancelCapture();
            return;
        }
        // A refused hotkey leaves the capture running: the message is shown, the candidate is
        // emptied and the user can press another one at once.
        if (const std::optional<QString> message = Hotkey::validate(*result.captured)) {
            m_capture->setErrorText(*message);
            m_capture->resetCandidate();
            return;
        }
        // Ended directly and not through cancelCapture(), which would first hand the old hotkey
        // back to the tap. It also comes before apply(), so that the refresh there shows the
        // stored hotkey and not the preview.
        m_capture->end();
        apply(*result.captured);
    });
}

void HotkeyRecorderView::cancelCapture()
{
    // Makes the call harmless when nothing runs, as on an ordinary hide: the tap is then left
    // alone. After a timeout the model calls end() again itself, which does nothing the second
    // time.
    if (!m_capture->isCapturing())
        return;
    m_capture->end();
    if (m_tap)
        m_tap(m_settings.hotkey());
}

void HotkeyRecorderView::apply(const Hotkey &hotkey)
{
    // Removes the message of an earlier refused attempt, which would otherwise stay beside the new
    // hotkey.
    m_capture->setErrorText(std::nullopt);
    m_settings.setHotkey(hotkey);
    if (m_tap)
        m_tap(hotkey);
    qCInfo(Log::ui(), "Hotkey set to %s", qUtf8Printable(hotkey.displayName()));
    refresh();
}

QString HotkeyRecorderView::badgeText() const
{
    // While capturing, the badge follows the candidate as keys go down and shows the prompt when
    // there is none.
    if (m_capture->isCapturing())
        return m_capture->preview() ? m_capture->preview()->displayName() : tr("Naciśnij skrót...");
    return m_settings.hotkey().displayName();
}

void HotkeyRecorderView::refresh()
{
    const bool capturing = m_capture->isCapturing();
    m_badgeText->setText(badgeText());
    m_badge->setAccessibleDescription(badgeText());
    // Off screen the look lands at once.
    m_capturingLook->animateTo(capturing ? 1 : 0, isVisible() ? GlassMotion::springing({0.38, 0.85})
                                                              : GlassMotion::none());
    m_change->setText(capturing ? tr("Anuluj") : tr("Zmień"));
    m_change->setSystemImage(capturing ? QStringLiteral("xmark") : QStringLiteral("record.circle"));
    m_hint->setVisible(capturing);
    // The row's visibility follows whether a text is set, so the error can remain visible after
    // the capture has ended.
    m_error->setText(m_capture->errorText().value_or(QString()));
    m_errorRow->setVisible(m_capture->errorText().has_value());
}

double HotkeyRecorderView::capturingLook() const
{
    return m_capturingLook->value();
}

void HotkeyRecorderView::applyCapturingLook(double look)
{
    // A spring may swing past its target, so the value is held within 0 to 1 before it becomes an
    // opacity. Halfway, at 0.5, the tint is 0.225 and the glow 0.275; at 0 the tint is removed
    // altogether.
    const double shown = std::clamp(look, 0.0, 1.0);
    m_badge->setTint(shown > 0 ? std::optional(withOpacity(GlassColor::accent, 0.45 * shown))
                               : std::nullopt);
    if (m_badgeGlow)
        m_badgeGlow->update();
}

void HotkeyRecorderView::hideEvent(QHideEvent *event)
{
    // A running capture swallows the application's key events, so it must not go on behind a
    // hidden view; cancelling also returns the stored hotkey to the tap.
    cancelCapture();
    QWidget::hideEvent(event);
}
