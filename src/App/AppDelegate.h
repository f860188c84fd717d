#pragma once

#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

#include <memory>

class AppSettings;
class AppState;
class OnboardingPresenter;
class QApplication;
class TerminationSignals;

// The application's side of the desktop session: builds the one AppState of
// the process in its variant (normal, test host), starts the
// services once launching has finished, hands opened links and files on,
// refreshes permissions on activation, opens the onboarding on a first
// run, and stops the services at every
// ending: quit, SIGTERM, SIGINT, SIGHUP. A developer command's run starts and
// stops nothing, and a signal ends it by itself. Main thread only.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // `application` outlives the delegate.
    AppDelegate(QApplication &application, QProcessEnvironment environment, QStringList arguments,
                QObject *parent = nullptr);
    ~AppDelegate() override;

    AppState &appState() const { return *m_state; }
    bool isHeadlessRun() const;
    bool isTestHost() const;
    // The main window comes up at launch unless the onboarding takes its
    // place (a normal run whose onboarding was never finished).
    bool showsMainWindowAtLaunch() const;
    // The onboarding's presenter; null until a launch needed it.
    OnboardingPresenter *onboarding() const { return m_onboarding.get(); }

    // Once the event loop runs: the developer run, the test host's quiet
    // start, or the services.
    void didFinishLaunching();
    void didBecomeActive();
    // Links first, one by one; then the other URLs in one call.
    void open(const QList<QUrl> &urls);
    // The user asked for the application again (a later launch, with its
    // launcher's startup id).
    void reopen(const QByteArray &startupId = {});

private:
    void willTerminate();

    QApplication &m_application;
    QProcessEnvironment m_environment;
    QStringList m_arguments;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<TerminationSignals> m_signals;
    std::unique_ptr<OnboardingPresenter> m_onboarding;
};
