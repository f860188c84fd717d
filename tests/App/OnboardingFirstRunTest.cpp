// A first run through the application's own state: the onboarding window
// opens in place of the main window, keeps its progress across a quit,
// refuses the user's close, and hands over to the dashboard at the end.
#include "App/AppState.h"
#include "App/AppStateOverrides.h"
#include "App/OnboardingWiring.h"
#include "App/Settings/AppSettings.h"
#include "App/WindowPresenter.h"
#include "Networking/KeyStore.h"
#include "UI/Glass/GlassButtonStyle.h"
#include "UI/Onboarding/OnboardingPresenter.h"
#include "UI/Onboarding/OnboardingView.h"

#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TestSupport::waitUntil;

// A new user's application: fresh settings and folders, the main window
// built and shown as a launch does.
struct FirstRun
{
    FirstRun()
    {
        auto [isolatedSettings, overrides] =
            AppStateOverrides::isolated(QStringLiteral("com.velmora.app.onboarding-test"),
                                        QStringLiteral("velmora-onboarding-test"));
        settings = std::move(isolatedSettings);
        overrides.keyStore = KeyStore::inMemory();
        overrides.pinnedAccessibilityTrust = true;
        overrides.pinnedModelStatus = LocalModelStore::Status::missing();
        state = std::make_unique<AppState>(*settings, std::move(overrides));
        main.setObjectName(QStringLiteral("main"));
        main.resize(920, 640);
        main.show();
    }
    std::unique_ptr<OnboardingPresenter> presenter()
    {
        WindowPresenter &windows = state->windowPresenter();
        return std::make_unique<OnboardingPresenter>(
            OnboardingWiring::services(*state),
            OnboardingPresenter::Shell{&WindowPresenter::mainWindow,
                                       [&windows] { windows.openMain(MainSection::pulpit); }});
    }

    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<AppState> state;
    QMainWindow main;
};

TEST(OnboardingFirstRunTest, OpensInPlaceOfTheMainWindowAndRefusesTheUsersClose)
{
    LogCapture log;
    FirstRun run;
    auto presenter = run.presenter();
    presenter->show();
    OnboardingWindow *window = presenter->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(run.main.isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("onboarding"));
    EXPECT_FALSE(WindowPresenter::isMainIdentifier(window->objectName()));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Wprowadzenie"));
    EXPECT_EQ(window->size(), QSize(720, 560));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(LogCapture::contains(QStringLiteral("Onboarding shown at step welcome")));
    EXPECT_EQ(presenter->model()->step(), OnboardingStep::welcome);

    // The launch's main window coming up late is hidden again.
    QTimer::singleShot(50, &run.main, [&] { run.main.show(); });
    QTest::qWait(700);
    EXPECT_FALSE(run.main.isVisible());

    // A second show raises the same window.
    presenter->show();
    EXPECT_EQ(presenter->window(), window);

    window->close();
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible()) << "the user's close is refused";
    EXPECT_EQ(presenter->window(), window);
}

TEST(OnboardingFirstRunTest, AQuitResumesOnTheStepReachedAndTheEndOpensTheDashboard)
{
    FirstRun run;
    {
        auto presenter = run.presenter();
        presenter->show();
        OnboardingView *view = presenter->window()->view();
        view->primaryButton()->click(); // Zaczynamy
        view->primaryButton()->click(); // Dalej: accessibility is trusted here
        EXPECT_EQ(presenter->model()->step(), OnboardingStep::model);
    } // quit while on the model step
    EXPECT_EQ(run.settings->onboardingStep(), QStringLiteral("model"));
    EXPECT_FALSE(run.settings->onboardingDone());

    run.state->windowPresenter().setSelectedSection(MainSection::ustawienia);
    auto presenter = run.presenter();
    presenter->show();
    ASSERT_EQ(presenter->model()->step(), OnboardingStep::model);
    presenter->window()->view()->skipButton()->click();
    ASSERT_TRUE(waitUntil([&] { return presenter->window() == nullptr; }));
    EXPECT_TRUE(run.settings->onboardingDone());
    EXPECT_EQ(run.settings->onboardingStep(), QStringLiteral("welcome"));
    EXPECT_TRUE(run.main.isVisible());
    EXPECT_EQ(run.state->windowPresenter().selectedSection(), MainSection::pulpit);

    // Shown again after it was done (a reset asked for it): from the start.
    run.settings->setOnboardingStep(QStringLiteral("tryit"));
    presenter->show();
    EXPECT_FALSE(run.settings->onboardingDone());
    EXPECT_EQ(presenter->model()->step(), OnboardingStep::welcome);
}

} // namespace
