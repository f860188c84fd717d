#pragma once

#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingServices.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class OnboardingView;

// The onboarding's own window: 720 × 560, fixed, without minimise or
// maximise. The user's close (window manager, Ctrl+W) is refused: the
// onboarding ends by finishing or skipping. A quit or relaunch still ends
// the process, as both leave through QCoreApplication::exit.
class OnboardingWindow : public QWidget
{
    Q_OBJECT

public:
    explicit OnboardingWindow(OnboardingModel &model, QWidget *parent = nullptr);

    OnboardingView *view() const { return m_view; }
    // Closes the window; only the presenter does.
    void closeForGood();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    OnboardingView *m_view;
    bool m_closing = false;
};

// Opens the onboarding window once (a second call raises it), hides the
// main window while it is open, and hands over to the main window on the
// dashboard when the onboarding is finished or skipped. Main thread only.
class OnboardingPresenter : public QObject
{
    Q_OBJECT

public:
    // What the presenter needs of the application's shell.
    struct Shell
    {
        // The main window, or null while none exists.
        std::function<QWidget *()> mainWindow;
        // Brings the main window forward on the dashboard.
        std::function<void()> openDashboard;
    };

    OnboardingPresenter(OnboardingServices services, Shell shell, QObject *parent = nullptr);
    ~OnboardingPresenter() override;

    // A finished onboarding starts over on welcome.
    void show();
    OnboardingWindow *window() const { return m_window; }
    OnboardingModel *model() const { return m_model; }

private:
    void hideMainWindow();
    void closeWindow();

    OnboardingServices m_services;
    Shell m_shell;
    QPointer<OnboardingWindow> m_window;
    QPointer<OnboardingModel> m_model;
};
