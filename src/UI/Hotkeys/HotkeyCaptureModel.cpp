/*
 * Turns the application's key events into one captured hotkey or a cancellation. begin() installs
 * an application-wide event filter, which swallows key events, tracks the held modifiers and
 * passes simplified events to handle(). That method keeps the candidate in m_session and reports
 * through the stored receiver. A captured result does not stop the capture: the receiver calls
 * end(), or resetCandidate() to let the user try again.
 */
#include "UI/Hotkeys/HotkeyCaptureModel.h"

#include "App/Base/Log.h"
#include "Hotkeys/KeyCode.h"
#include "Platform/Input/X11KeyTranslation.h"
#include "Platform/Logging/UILog.h"
#include "UI/Panels/PanelTimers.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {

constexpr quint64 shortcutModifiers =
    Hotkey::shift | Hotkey::control | Hotkey::option | Hotkey::command | Hotkey::function;

int bitCount(quint64 value)
{
    return int(std::popcount(value));
}

} // namespace

HotkeyCaptureModel::HotkeyCaptureModel(std::shared_ptr<PanelTimers> timers, QObject *parent)
    : QObject(parent)
    , m_timers(timers ? std::move(timers) : PanelTimers::continuous())
{}

HotkeyCaptureModel::~HotkeyCaptureModel()
{
    end();
}

// Ending first drops the old filter, connections and time limit, so that none of them can act on
// the new capture.
void HotkeyCaptureModel::begin(std::function<void(Result)> onResult)
{
    end();
    m_onResult = std::move(onResult);
    m_isCapturing = true;
    m_preview.reset();
    m_session = {};
    m_heldModifiers.clear();
    qApp->installEventFilter(this);
    m_observers.append(connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                               [this](Qt::ApplicationState state) {
                                   if (state != Qt::ApplicationActive)
                                       cancelUnreachable();
                               }));
    // Without a focused window at the start there is nothing to compare with, so only the
    // application state and the time limit can then cancel.
    m_keyWindow = QGuiApplication::focusWindow();
    if (m_keyWindow)
        m_observers.append(
            connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
                if (window != m_keyWindow)
                    cancelUnreachable();
            }));
    m_limit = m_timers->after(limitSeconds, [this] { cancelUnreachable(); });
    Q_EMIT changed();
}

void HotkeyCaptureModel::end()
{
    // The application object may already be gone when the destructor gets here.
    if (qApp)
        qApp->removeEventFilter(this);
    for (const QMetaObject::Connection &observer : std::as_const(m_observers))
        disconnect(observer);
    m_observers.clear();
    m_limit.reset();
    // Remembered so that changed() is emitted only if a capture was running. The state is cleared
    // before the signal, so listeners see the capture as over. The error text is kept.
    const bool was = m_isCapturing;
    m_isCapturing = false;
    m_preview.reset();
    m_onResult = nullptr;
    m_session = {};
    m_heldModifiers.clear();
    if (was)
        Q_EMIT changed();
}

void HotkeyCaptureModel::setErrorText(std::optional<QString> text)
{
    if (text == m_errorText)
        return;
    m_errorText = std::move(text);
    Q_EMIT changed();
}

void HotkeyCaptureModel::resetCandidate()
{
    m_session = {};
    setPreview(std::nullopt);
}

void HotkeyCaptureModel::setPreview(std::optional<Hotkey> preview)
{
    if (preview == m_preview)
        return;
    m_preview = std::move(preview);
    Q_EMIT changed();
}

// Calls a copy of the receiver, because end() inside it clears m_onResult and would destroy the
// function while it runs.
void HotkeyCaptureModel::report(Result result)
{
    // The receiver may end or restart the capture.
    const std::function<void(Result)> receiver = m_onResult;
    if (receiver)
        receiver(result);
}

void HotkeyCaptureModel::cancelUnreachable()
{
    if (!m_isCapturing)
        return;
    qCInfo(Log::ui(), "Hotkey capture cancelled: the window can no longer receive keys");
    report({std::nullopt});
    end();
}

void HotkeyCaptureModel::handle(const Event &event)
{
    const quint16 k = event.keyCode;
    quint64 m = event.flags & shortcutModifiers;
    if ((m & Hotkey::function) && KeyCode::stripsFunctionFlag(k))
        m &= ~Hotkey::function;
    if (event.type == Event::Type::flagsChanged) {
        if (m != 0) {
            // Peak flags only grow until the session is reset. Control, then Option, then letting
            // go of one still leaves both in the candidate, with anyKeyCode as its key; a single
            // modifier keeps its own key code, which tells left from right.
            m_session.peakFlags |= m;
            const bool single = bitCount(m_session.peakFlags) == 1 && KeyCode::isModifierKey(k);
            const Hotkey candidate{Hotkey::Kind::modifierOnly, single ? k : Hotkey::anyKeyCode,
                                   m_session.peakFlags};
            m_session.pendingModifierOnly = candidate;
            setPreview(candidate);
            return;
        }
        // All modifiers are up, so the candidate is complete. The session is emptied before
        // reporting, as the receiver may start over.
        if (const std::optional<Hotkey> pending = m_session.pendingModifierOnly) {
            m_session = {};
            setPreview(pending);
            report({pending});
        } else {
            setPreview(std::nullopt);
        }
        return;
    }
    // Only a bare Escape cancels; with a modifier held it is captured like another key.
    if (k == KeyCode::escape && m == 0) {
        m_session = {};
        report({std::nullopt});
        return;
    }
    if (KeyCode::isModifierKey(k)) {
        setPreview(m_session.pendingModifierOnly);
        return;
    }
    // Dropping the pending modifiers means that releasing them after a combination does not report
    // a second, modifier-only hotkey.
    m_session = {};
    const Hotkey key{Hotkey::Kind::key, k, m};
    setPreview(key);
    report({key});
}

bool HotkeyCaptureModel::eventFilter(QObject *watched, QEvent *event)
{
    // While capturing every key is the capture's: a window's shortcut (the
    // onboarding's Return) would otherwise take it before it is pressed.
    if (m_isCapturing && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    const bool press = event->type() == QEvent::KeyPress;
    if (!m_isCapturing || (!press && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    // One key event reaches the filter once per receiver on its way up;
    // only the window's copy counts.
    if (!qobject_cast<QWindow *>(watched))
        return true;
    const auto *key = static_cast<QKeyEvent *>(event);
    const quint16 code = X11KeyTranslation::toKeyCode(key->nativeScanCode());
    if (KeyCode::isModifierKey(code)) {
        if (press && !key->isAutoRepeat())
            m_heldModifiers.insert(code);
        else if (!press)
            m_heldModifiers.remove(code);
    } else if (!press) {
        return true;
    }
    // Built after the held set is updated, so a release carries just the modifiers that remain,
    // and 0 once none is held. That 0 is what completes a modifier-only hotkey in handle().
    quint64 flags = 0;
    for (const quint16 held : std::as_const(m_heldModifiers))
        flags |= X11KeyTranslation::modifierFlag(held);
    const bool modifier = KeyCode::isModifierKey(code);
    if (!modifier && key->isAutoRepeat())
        return true;
    handle({modifier ? Event::Type::flagsChanged : Event::Type::keyDown, code, flags});
    return true;
}
