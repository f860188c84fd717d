#pragma once

#include "App/DesignPreview/DesignPreviewTarget.h"
#include "UI/Main/MainView.h"
#include "UI/Onboarding/OnboardingModel.h"
#include "UI/Onboarding/OnboardingView.h"

#include <QCoro/QCoroTask>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>

#include <atomic>
#include <memory>
#include <optional>
#include <variant>

class AccessibilityWatcher;
class CorrectionModel;
class CorrectionPanel;
class ToastCenter;
namespace RecorderDemo {
struct Parts;
}

class MainPages;
class OldAppDetector;
class Permissions;
class QWidget;
class SelectedSection;
namespace DesignPreviewData {
struct State;
}

// Shows one preview target with sample data in a window of fixed size,
// prints where it is ("WINDOW_FRAME=", "WINDOW_ID="; "SHOWN_ALONE=1" for a
// card pictured alone in a window of its height) and, with
// VELMORA_PREVIEW_SHOT, writes its picture (and with VELMORA_PREVIEW_TEXTS
// the texts it shows, see DesignPreviewTexts) and ends. Main thread only.
class DesignPreviewRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr int unknownTargetCode = 64;
    static constexpr int unavailableTargetCode = 69;
    static constexpr QSize defaultMainSize{1120, 720};
    static constexpr QSize gallerySize{1040, 780};
    static constexpr int backdropMargin = 80;

    // `state` must outlive the runner.
    DesignPreviewRunner(DesignPreviewData::State &state, QProcessEnvironment environment,
                        QObject *parent = nullptr);
    ~DesignPreviewRunner() override;

    // The target a word names, or the error line to print (with its code).
    struct Rejection
    {
        QByteArray line;
        int code = unknownTargetCode;
    };
    static std::variant<DesignPreviewTarget, Rejection> parse(const QString &word);

    // Builds and shows the target; returns only with an exit code when the
    // run is over (a shot was written, or a staging step is unknown).
    QCoro::Task<int> run(DesignPreviewTarget target);

    static QSize requestedMainWindowSize(const QProcessEnvironment &environment);

    QWidget *window() const { return m_window; }
    QWidget *backdrop() const { return m_backdrop; }
    MainView *mainView() const { return m_mainView; }
    // The shown page when it is a `Page`, else the first `Page` inside it.
    template<typename Page>
    Page *shownPage() const
    {
        if (!m_mainView || !m_mainView->page())
            return nullptr;
        if (auto *found = qobject_cast<Page *>(m_mainView->page()))
            return found;
        return m_mainView->page()->findChild<Page *>();
    }
    OldAppDetector &oldApps() const { return *m_oldApps; }
    Permissions &permissions() const { return *m_permissions; }
    // The factory of the main targets' pages.
    MainPages &pages() const { return *m_pages; }
    // The trust the preview's banners see (true unless a step says).
    void setPreviewTrust(bool trusted);
    // The running copies the preview's detector finds.
    void setPreviewOldApps(bool running);
    // Whether the preview's accessibility bus is on (true unless a step says).
    void setPreviewBus(bool enabled);
    // The onboarding of an onboarding target, else null.
    OnboardingModel *onboardingModel() const { return m_onboarding.get(); }
    OnboardingView *onboardingView() const { return m_onboardingView; }
    DesignPreviewData::State &state() const { return m_state; }
    // The run's VELMORA_PREVIEW_* choices.
    const QProcessEnvironment &environment() const { return m_environment; }
    // The recorder demo of a widget target, else null.
    RecorderDemo::Parts *recorderDemo() const { return m_demo.get(); }
    // Toasts over the demo's widget (created on first use).
    ToastCenter &toasts();
    // The correction panel's model of the "popraw" target, else null.
    CorrectionModel *correctionModel() const { return m_correctionModel.get(); }
    CorrectionPanel *correctionPanel() const { return m_correctionPanel.get(); }
    // Makes `window` (owned by the runner from now on) the one pictured.
    void replaceWindow(QWidget *window, QSize size);
    // Pictures `widget` alone atop a column with `margins` on the window
    // dressing, in a window of `size` that owns it; returns the window.
    QWidget *showAlone(QWidget *widget, QSize size, QMargins margins);
    // Keeps the picture waiting while the returned token lives: a step whose
    // staging waits on the store's reads holds it until it has staged, since
    // on a busy machine those can take longer than any fixed pause.
    std::shared_ptr<void> holdShot() { return m_shotHold; }

private:
    QWidget *buildMain(MainSection section);
    QWidget *buildGallery();
    QWidget *buildWidget(DesignPreviewTarget target, const DesignPreviewTargets::Widget &widget);
    QWidget *buildCorrection();
    QWidget *buildOnboarding(PreviewOnboardingStep step);
    bool writePanelsShot(const QString &path) const;
    void present(QWidget *window, QSize size);
    bool showBackdrop();
    void hideSceneWindows();
    bool writeShot(const QString &path) const;
    // The texts of the shot's windows, for VELMORA_PREVIEW_TEXTS.
    bool writeTexts(const QString &path) const;

    DesignPreviewData::State &m_state;
    QProcessEnvironment m_environment;
    std::unique_ptr<SelectedSection> m_selection;
    // Before the watchers that read them while they are built.
    bool m_previewTrust = true;
    bool m_previewOldApps = false;
    std::unique_ptr<AccessibilityWatcher> m_trust;
    std::unique_ptr<Permissions> m_permissions;
    std::unique_ptr<OldAppDetector> m_oldApps;
    // Read on a worker thread by the onboarding's bus check.
    std::shared_ptr<std::atomic<bool>> m_previewBus = std::make_shared<std::atomic<bool>>(true);
    std::unique_ptr<OnboardingModel> m_onboarding;
    QPointer<OnboardingView> m_onboardingView;
    std::unique_ptr<MainPages> m_pages;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_backdrop;
    QPointer<MainView> m_mainView;
    std::unique_ptr<RecorderDemo::Parts> m_demo;
    std::unique_ptr<class SilentSounds> m_sounds;
    std::unique_ptr<ToastCenter> m_toasts;
    std::unique_ptr<CorrectionModel> m_correctionModel;
    std::unique_ptr<CorrectionPanel> m_correctionPanel;
    std::shared_ptr<char> m_shotHold = std::make_shared<char>();
};
