#pragma once

#include "Hotkeys/Hotkey.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class GlassButton;
class GlassShadowCaster;
class GlassLabel;
class GlassSurfaceWidget;
class GlassSymbolView;
class HotkeyCaptureModel;
class QMenu;
class QToolButton;
class SpringValue;

// The control that changes the dictation shortcut: a badge with the
// current shortcut, a button that records a new one (or cancels) and a menu
// of presets. While recording, the dictation shortcut is suspended in the
// tap and the badge springs into its accent tint and glow. Main thread only.
class HotkeyRecorderView : public QWidget
{
    Q_OBJECT
public:
    // Hands a shortcut (or none, to suspend) to the event tap.
    using TapHotkey = std::function<void(std::optional<Hotkey>)>;

    struct Preset
    {
        Hotkey hotkey;
        QString name;
    };
    // Right Alt and right Super alone (Fn has no X11 key).
    static QList<Preset> presets();

    HotkeyRecorderView(AppSettings &settings, TapHotkey tap, HotkeyCaptureModel *capture = nullptr,
                       QWidget *parent = nullptr);
    ~HotkeyRecorderView() override;

    void beginCapture();
    void cancelCapture();
    void apply(const Hotkey &hotkey);
    QString badgeText() const;

    HotkeyCaptureModel &capture() const { return *m_capture; }
    GlassLabel *badge() const { return m_badgeText; }
    GlassSurfaceWidget *badgeSurface() const { return m_badge; }
    // How far the badge has taken its capturing look (0...1).
    double capturingLook() const;
    GlassButton *changeButton() const { return m_change; }
    QMenu *presetMenu() const { return m_presetMenu; }
    GlassLabel *hintLabel() const { return m_hint; }
    GlassLabel *errorLabel() const { return m_error; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void rebuildPresets();
    void applyCapturingLook(double look);

    AppSettings &m_settings;
    TapHotkey m_tap;
    HotkeyCaptureModel *m_capture;
    GlassSurfaceWidget *m_badge;
    GlassLabel *m_badgeText;
    GlassButton *m_change;
    QToolButton *m_presets;
    QMenu *m_presetMenu;
    GlassLabel *m_hint;
    QWidget *m_errorRow;
    GlassLabel *m_error;
    SpringValue *m_capturingLook;
    // Lives in the nearest ancestor with room for it.
    QPointer<GlassShadowCaster> m_badgeGlow;
};
