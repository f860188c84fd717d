/*
 * Shows the onboarding in a fixed-size window that refuses to close until the presenter itself
 * ends it. The presenter creates a model and a window for a run, keeps the main window hidden
 * meanwhile, and on the model's finish callback tears both down and opens the dashboard.
 */
#include "UI/Onboarding/OnboardingPresenter.h"

#include "App/Settings/AppSettings.h"
#include "Platform/Logging/UILog.h"
#include "UI/Glass/DuskWindowModifier.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

OnboardingWindow::OnboardingWindow(OnboardingModel &model, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("onboarding"));
    setWindowTitle(QCoreApplication::translate("OnboardingWindow", "Wprowadzenie"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_view = new OnboardingView(model, this);
    root->addWidget(m_view);
    setFixedSize(OnboardingView::windowSize);
    auto *close = new QShortcut(QKeySequence::Close, this);
    // The shortcut takes the ordinary close path, so closeEvent() refuses it like any other
    // attempt.
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void OnboardingWindow::closeForGood()
{
    // Must be set first: close() delivers the close event before it returns.
    m_closing = true;
    close();
}

void OnboardingWindow::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        QWidget::closeEvent(event);
        return;
    }
    qCInfo(Log::ui(), "Onboarding close refused");
    event->ignore();
}

OnboardingPresenter::OnboardingPresenter(OnboardingServices services, Shell shell, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_shell(std::move(shell))
{}

OnboardingPresenter::~OnboardingPresenter()
{
    // The window's views hold the model: they go first.
    delete m_window.data();
    delete m_model.data();
}

void OnboardingPresenter::show()
{
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    AppSettings &settings = m_services.settings;
    // A finished onboarding starts over at welcome, while an interrupted one keeps its stored
    // step. This has to come before the model is built, since its constructor reads that step.
    if (settings.onboardingDone()) {
        settings.setOnboardingStep(QStringLiteral("welcome"));
        settings.setOnboardingDone(false);
    }
    m_model = new OnboardingModel(m_services, this);
    m_model->onFinished = [this] {
        // Runs inside a click of the window: the window goes after it.
        QTimer::singleShot(0, this, [this] {
            closeWindow();
            if (m_shell.openDashboard)
                m_shell.openDashboard();
        });
    };
    // Created without a parent, so the presenter has to delete it itself.
    m_window = new OnboardingWindow(*m_model);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), OnboardingView::windowSize);
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    // m_window must already be set, because the hiding does nothing without it. The same check
    // turns the delayed attempts into no-ops once the onboarding is gone, so they don't hide a
    // dashboard opened after it.
    hideMainWindow();
    m_window->show();
    DuskWindowConfigurator::apply(m_window);
    m_window->raise();
    m_window->activateWindow();
    qCInfo(Log::ui(), "Onboarding shown at step %s", qUtf8Printable(rawValue(m_model->step())));
}

void OnboardingPresenter::hideMainWindow()
{
    const auto hide = [this] {
        if (!m_window || !m_shell.mainWindow)
            return;
        if (QWidget *main = m_shell.mainWindow())
            main->hide();
    };
    hide();
    // The main window the launch shows may come up a moment later.
    for (const int delay : {100, 500, 1500})
        QTimer::singleShot(delay, this, hide);
}

void OnboardingPresenter::closeWindow()
{
    if (m_window) {
        m_window->closeForGood();
        m_window->deleteLater();
    }
    // Cleared at once, although the deletion is still pending, so that a following show() builds a
    // fresh pair instead of raising the dying window.
    m_window = nullptr;
    // After the window, in the same turn of the event loop.
    if (m_model)
        m_model->deleteLater();
    m_model = nullptr;
}
