#pragma once

#include "Hotkeys/Hotkey.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class PanelTimers;
class PendingWork;
class QWindow;

// The scratch state of a running capture.
struct HotkeyCaptureSession
{
    // Every modifier held since the last reset.
    quint64 peakFlags = 0;
    // The modifier-only candidate a full release would capture.
    std::optional<Hotkey> pendingModifierOnly;
    bool operator==(const HotkeyCaptureSession &) const = default;
};

// Records a new dictation shortcut from the application's own key events
// (native scan codes, translated once to the shortcut key space). Losing
// the keyboard (the window or the application deactivated) or 30 s
// without a result cancel it. Main thread only.
class HotkeyCaptureModel : public QObject
{
    Q_OBJECT
public:
    static constexpr double limitSeconds = 30;

    struct Result
    {
        // Nothing: cancelled.
        std::optional<Hotkey> captured;
        bool operator==(const Result &) const = default;
    };

    // One key event in the shortcut space.
    struct Event
    {
        enum class Type { keyDown, flagsChanged };
        Type type = Type::keyDown;
        quint16 keyCode = 0;
        // The modifiers held after the event.
        quint64 flags = 0;
    };

    explicit HotkeyCaptureModel(std::shared_ptr<PanelTimers> timers = {},
                                QObject *parent = nullptr);
    ~HotkeyCaptureModel() override;

    // Ends any earlier capture (its receiver is not called) and starts one.
    void begin(std::function<void(Result)> onResult);
    // Stops without reporting; idempotent.
    void end();

    bool isCapturing() const { return m_isCapturing; }
    const std::optional<Hotkey> &preview() const { return m_preview; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    void setErrorText(std::optional<QString> text);
    const HotkeyCaptureSession &session() const { return m_session; }
    // Empties the session and the preview (after a refused candidate).
    void resetCandidate();

    // The rules of one event; the event filter feeds Qt's key events here.
    void handle(const Event &event);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report(Result result);
    void cancelUnreachable();
    void setPreview(std::optional<Hotkey> preview);

    std::shared_ptr<PanelTimers> m_timers;
    bool m_isCapturing = false;
    std::optional<Hotkey> m_preview;
    std::optional<QString> m_errorText;
    HotkeyCaptureSession m_session;
    std::function<void(Result)> m_onResult;
    std::unique_ptr<PendingWork> m_limit;
    QList<QMetaObject::Connection> m_observers;
    QPointer<QWindow> m_keyWindow;
    // Modifier keys held now, by shortcut key code.
    QSet<quint16> m_heldModifiers;
};
