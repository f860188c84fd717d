#include "App/WindowPresenter.h"

#include "App/Base/Log.h"
#include "App/Settings/AppSettings.h"
#include "Hotkeys/PressedKey.h"
#include "Platform/Logging/UILog.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace {

// Titled, normal level, not a floating panel.
bool isOrdinaryWindow(const QWidget &window)
{
    const Qt::WindowFlags flags = window.windowFlags();
    const Qt::WindowType type = window.windowType();
    if (type != Qt::Window && type != Qt::Dialog)
        return false;
    return !flags.testFlag(Qt::FramelessWindowHint) && !flags.testFlag(Qt::WindowStaysOnTopHint) &&
           !flags.testFlag(Qt::WindowStaysOnBottomHint) &&
           !flags.testFlag(Qt::X11BypassWindowManagerHint);
}

} // namespace

// An application event filter: a closing ordinary window recomputes the
// policy one turn later.
class WindowPresenter::CloseObserver : public QObject
{
public:
    explicit CloseObserver(WindowPresenter &presenter)
        : m_presenter(&presenter)
    {
        qApp->installEventFilter(this);
    }
    ~CloseObserver() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close || !watched->isWidgetType())
            return false;
        const auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow() || !isOrdinaryWindow(*widget))
            return false;
        const QPointer<WindowPresenter> presenter = m_presenter;
        QTimer::singleShot(0, presenter, [presenter] {
            if (presenter)
                presenter->applyDockPolicy();
        });
        return false;
    }

private:
    QPointer<WindowPresenter> m_presenter;
};

WindowPresenter::WindowPresenter(AppSettings &settings, Activation activate, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_activate(std::move(activate))
{}

WindowPresenter::~WindowPresenter() = default;

void WindowPresenter::setSelectedSection(MainSection section)
{
    if (section == m_selectedSection)
        return;
    m_selectedSection = section;
    Q_EMIT selectedSectionChanged();
}

void WindowPresenter::setSettingsAnchor(std::optional<SettingsAnchor> anchor)
{
    if (anchor == m_settingsAnchor)
        return;
    m_settingsAnchor = anchor;
    Q_EMIT settingsAnchorChanged();
}

void WindowPresenter::setPendingNoteID(std::optional<QUuid> id)
{
    if (id == m_pendingNoteID)
        return;
    m_pendingNoteID = id;
    Q_EMIT pendingNoteIDChanged();
}

void WindowPresenter::openMain(std::optional<MainSection> section)
{
    if (const std::shared_ptr<PressedKey> press =
            m_keyPresses ? m_keyPresses->current() : nullptr) {
        const QPointer<WindowPresenter> self(this);
        press->whenReleasedAlone([self, section] {
            if (self)
                self->showWithoutFocus(section);
        });
        return;
    }
    show(section, {});
}

void WindowPresenter::showWithoutFocus(std::optional<MainSection> section)
{
    if (section)
        setSelectedSection(*section);
    QWidget *window = mainWindow();
    // A closed or minimized window stays so: mapping it could hand it the focus.
    const bool open = window && window->isVisible() && !window->isMinimized();
    qCInfo(Log::ui(), "Main window on %s, leaving the focus where it is%s",
           qUtf8Printable(rawValue(m_selectedSection)), open ? ", raised" : "");
    if (open)
        window->raise();
    Q_EMIT opened(m_selectedSection);
}

void WindowPresenter::comeForward(const QByteArray &startupId)
{
    show(std::nullopt, startupId);
}

void WindowPresenter::show(std::optional<MainSection> section, const QByteArray &startupId)
{
    if (section)
        setSelectedSection(*section);
    qCInfo(Log::ui(), "Main window on %s", qUtf8Printable(rawValue(m_selectedSection)));
    m_policy = Policy::regular;
    if (QWidget *window = mainWindow()) {
        window->show();
        window->raise();
        window->activateWindow();
        if (m_activate)
            m_activate(*window, startupId);
    } else {
        ++m_openRequest;
        Q_EMIT openRequestChanged();
    }
    Q_EMIT opened(m_selectedSection);
}

bool WindowPresenter::isMainIdentifier(const QString &identifier)
{
    return identifier == QLatin1String("main") || identifier.startsWith(QLatin1String("main-"));
}

QWidget *WindowPresenter::mainWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (isMainIdentifier(widget->objectName()))
            return widget;
    }
    return nullptr;
}

bool WindowPresenter::countsAsShown(const QWidget &window)
{
    return window.isVisible() && isOrdinaryWindow(window);
}

WindowPresenter::Policy WindowPresenter::wantedPolicy(bool menuBarOnly,
                                                      const QList<QWidget *> &windows)
{
    if (!menuBarOnly)
        return Policy::regular;
    const bool anyShown = std::any_of(windows.begin(), windows.end(),
                                      [](const QWidget *window) { return countsAsShown(*window); });
    return anyShown ? Policy::regular : Policy::accessory;
}

void WindowPresenter::start()
{
    if (!m_closeObserver)
        m_closeObserver = std::make_unique<CloseObserver>(*this);
}

void WindowPresenter::applyDockPolicy()
{
    const Policy wanted = wantedPolicy(m_settings.menuBarOnly(), QApplication::topLevelWidgets());
    if (wanted == m_policy)
        return;
    m_policy = wanted;
    qCInfo(Log::ui(), "Activation policy -> %s",
           wanted == Policy::accessory ? "accessory" : "regular");
}
