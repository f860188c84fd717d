#include "App/AppDelegate.h"

#include "App/AppState.h"
#include "App/AppStateOverrides.h"
#include "App/Base/Log.h"
#include "App/Debug/DebugCommand.h"
#include "App/LaunchAtLogin.h"
#include "App/OnboardingWiring.h"
#include "App/Settings/AppSettings.h"
#include "App/VelmoraMain.h"
#include "App/WindowPresenter.h"
#include "Platform/Desktop/OldAppDetector.h"
#include "Platform/Desktop/Permissions.h"
#include "Platform/Desktop/TerminationSignals.h"
#include "Support/Settings/UserDefaults.h"
#include "UI/Onboarding/OnboardingPresenter.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

std::pair<std::unique_ptr<AppSettings>, AppStateOverrides>
makeSettings(const QProcessEnvironment &environment)
{
    // The design preview never comes here: it runs on the state of its own
    // runner (DesignPreviewData::makeAppState).
    if (VelmoraMain::isTestHost(environment)) {
        return AppStateOverrides::isolated(QStringLiteral("com.velmora.app.test-host"),
                                           QStringLiteral("velmora-test-host"));
    }
    return {std::make_unique<AppSettings>(UserDefaults::standard()), AppStateOverrides()};
}

} // namespace

AppDelegate::AppDelegate(QApplication &application, QProcessEnvironment environment,
                         QStringList arguments, QObject *parent)
    : QObject(parent)
    , m_application(application)
    , m_environment(std::move(environment))
    , m_arguments(std::move(arguments))
{
    auto [settings, overrides] = makeSettings(m_environment);
    m_settings = std::move(settings);
    m_state = std::make_unique<AppState>(*m_settings, std::move(overrides));

    // The window stays in the tray's reach when closed.
    QApplication::setQuitOnLastWindowClosed(false);
    m_state->setDebugCommand(DebugCommand::parse(m_arguments));
    connect(&m_application, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
    connect(&m_application, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    didBecomeActive();
            });
    // Logout and a closing terminal end the process like a quit; a developer
    // command ends by the signal itself (130, 143).
    if (isHeadlessRun())
        return;
    m_signals = std::make_unique<TerminationSignals>();
    if (m_signals->install()) {
        connect(m_signals.get(), &TerminationSignals::received, this, [](int number) {
            qCInfo(Log::app(), "Signal %d: quitting", number);
            // Not quit(): it first asks every window to close, and the main
            // window only hides, which would cancel the quit.
            QCoreApplication::exit(0);
        });
    }
}

AppDelegate::~AppDelegate() = default;

bool AppDelegate::showsMainWindowAtLaunch() const
{
    const auto &command = m_state->debugCommand();
    if (isTestHost() || (command && command->is<DebugCommand::OpenSection>()))
        return true;
    return m_settings->onboardingDone();
}

bool AppDelegate::isHeadlessRun() const
{
    const auto &command = m_state->debugCommand();
    return command && !command->is<DebugCommand::OpenSection>();
}

bool AppDelegate::isTestHost() const
{
    return VelmoraMain::isTestHost(m_environment);
}

void AppDelegate::didFinishLaunching()
{
    const auto &command = m_state->debugCommand();
    if (isHeadlessRun()) {
        qCInfo(Log::app(), "Debug command: %s", qUtf8Printable(m_arguments.mid(1).join(u' ')));
        return;
    }
    if (isTestHost()) {
        qCInfo(Log::app(), "Launched as test host, services off");
        return;
    }
    qCInfo(Log::app(), "Launched");
    m_state->startServices();
    if (command && command->is<DebugCommand::OpenSection>()) {
        m_state->windowPresenter().openMain(
            std::get<DebugCommand::OpenSection>(command->value).section);
        return;
    }
    if (!m_settings->onboardingDone()) {
        WindowPresenter &windows = m_state->windowPresenter();
        m_onboarding = std::make_unique<OnboardingPresenter>(
            OnboardingWiring::services(*m_state),
            OnboardingPresenter::Shell{&WindowPresenter::mainWindow,
                                       [&windows] { windows.openMain(MainSection::pulpit); }});
        m_onboarding->show();
    }
}

void AppDelegate::didBecomeActive()
{
    m_state->permissions().refresh();
    m_state->launchAtLogin().refreshStatus();
    // Linux sends no launch notices: coming back is a moment to look again.
    m_state->oldAppDetector().refresh();
}

void AppDelegate::open(const QList<QUrl> &urls)
{
    if (isHeadlessRun())
        return;
    QList<QUrl> files;
    for (const QUrl &url : urls) {
        if (url.scheme().toLower() == QLatin1String("velmora"))
            m_state->handleDeepLink(url);
        else
            files.append(url);
    }
    if (!files.isEmpty())
        m_state->openFiles(files);
}

void AppDelegate::reopen(const QByteArray &startupId)
{
    if (isHeadlessRun())
        return;
    // While the onboarding runs it is the window a launch brings forward.
    if (m_onboarding && m_onboarding->window()) {
        m_onboarding->show();
        return;
    }
    // Linux has no dock to click: a second launch is the request, and it
    // brings the window forward also when it is open behind others.
    m_state->windowPresenter().comeForward(startupId);
}

void AppDelegate::willTerminate()
{
    // A developer command started nothing and ends with its own status.
    if (isHeadlessRun())
        return;
    m_state->stopServices();
}
