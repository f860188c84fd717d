#pragma once

#include "UI/Main/MainSection.h"
#include "UI/Main/MainView.h"
#include "UI/Main/PageContext.h"

#include <QProcessEnvironment>

#include <array>
#include <functional>
#include <optional>

class AccessibilityWatcher;
class AppState;
class MainRouter;
class OldAppDetector;
class Permissions;
class QWidget;

// What a section's builder reads to fill its page's services: the
// application state, the watchers the window's banners see and the services
// every page gets. Valid only during the builder's call.
struct MainPageSources
{
    AppState &state;
    // The state's own, or the design preview's stand-ins.
    AccessibilityWatcher &accessibility;
    Permissions &permissions;
    OldAppDetector &oldApps;
    // The design preview's environment (its VELMORA_PREVIEW_* choices); null
    // in a normal run.
    const QProcessEnvironment *previewEnvironment;
    const PageContext &context;
};

// The page factory of the main window over the application state: one
// builder per section (src/App/MainPages/, one file each). A builder that
// returns null leaves its section on the placeholder. Main thread only; the
// state, the stand-ins and this object outlive every view they serve.
class MainPages
{
public:
    using Builder = std::function<QWidget *(const MainPageSources &)>;

    // The design preview's replacements for what a running application takes
    // from its state.
    struct Preview
    {
        AccessibilityWatcher &accessibility;
        Permissions &permissions;
        OldAppDetector &oldApps;
        std::function<void(const QUrl &)> openUrl;
        QProcessEnvironment environment;
    };

    // A running application's: the state's watchers, links through the desktop.
    explicit MainPages(AppState &state);
    MainPages(AppState &state, Preview preview);

    // Puts `builder` in place of the section's own (null: the placeholder).
    void setBuilder(MainSection section, Builder builder);

    // The page of `section` shown under `router`, or null for the placeholder.
    QWidget *build(MainSection section, MainRouter &router) const;
    // build() as MainViewServices::pages takes it.
    MainViewServices::PageFactory factory() const;

    // Each section's own builder.
    static Builder builtIn(MainSection section);

private:
    MainPages(AppState &state, AccessibilityWatcher &accessibility, Permissions &permissions,
              OldAppDetector &oldApps, std::function<void(const QUrl &)> openUrl,
              std::optional<QProcessEnvironment> previewEnvironment);

    AppState &m_state;
    AccessibilityWatcher &m_accessibility;
    Permissions &m_permissions;
    OldAppDetector &m_oldApps;
    std::function<void(const QUrl &)> m_openUrl;
    std::optional<QProcessEnvironment> m_previewEnvironment;
    std::array<Builder, RawValues<MainSection>::table.size()> m_builders;
};
