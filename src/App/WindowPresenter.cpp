#include "App/WindowPresenter.h"

#include "App/Log.h"
#include "UI/UILog.h"

#include <QApplication>

WindowPresenter::WindowPresenter(AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{}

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
    if (section)
        setSelectedSection(*section);
    qCInfo(Log::ui(), "Main window on %s", qUtf8Printable(rawValue(m_selectedSection)));
    if (QWidget *window = mainWindow()) {
        window->show();
        window->raise();
        window->activateWindow();
    } else {
        ++m_openRequest;
        Q_EMIT openRequestChanged();
    }
    Q_EMIT opened(m_selectedSection);
}

QWidget *WindowPresenter::mainWindow()
{
    const QString main = QStringLiteral("main");
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        const QString name = widget->objectName();
        if (name == main || name.startsWith(main + QLatin1Char('-')))
            return widget;
    }
    return nullptr;
}

void WindowPresenter::start()
{
    // The desktop integration registers its close observer here, once.
    m_started = true;
}

void WindowPresenter::applyDockPolicy()
{
    Q_UNUSED(m_settings);
}
