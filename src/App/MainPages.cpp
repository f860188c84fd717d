#include "App/MainPages.h"

#include "App/AppState.h"
#include "App/LinkOpening.h"
#include "App/MainPages/MainPageBuilders.h"

namespace {

std::size_t position(MainSection section)
{
    return static_cast<std::size_t>(section);
}

} // namespace

MainPages::MainPages(AppState &state)
    : MainPages(state, state.accessibility(), state.permissions(), state.oldAppDetector(),
                LinkOpening::opener(state.toasts()), std::nullopt)
{}

MainPages::MainPages(AppState &state, Preview preview)
    : MainPages(state, preview.accessibility, preview.permissions, preview.oldApps,
                std::move(preview.openUrl), std::move(preview.environment))
{}

MainPages::MainPages(AppState &state, AccessibilityWatcher &accessibility, Permissions &permissions,
                     OldAppDetector &oldApps, std::function<void(const QUrl &)> openUrl,
                     std::optional<QProcessEnvironment> previewEnvironment)
    : m_state(state)
    , m_accessibility(accessibility)
    , m_permissions(permissions)
    , m_oldApps(oldApps)
    , m_openUrl(std::move(openUrl))
    , m_previewEnvironment(std::move(previewEnvironment))
{
    for (const MainSection section : allCases<MainSection>())
        m_builders[position(section)] = builtIn(section);
}

void MainPages::setBuilder(MainSection section, Builder builder)
{
    m_builders[position(section)] = std::move(builder);
}

QWidget *MainPages::build(MainSection section, MainRouter &router) const
{
    const Builder &builder = m_builders[position(section)];
    if (!builder)
        return nullptr;
    AppState &state = m_state;
    const PageContext context{state.settings(),
                              router,
                              state.toasts(),
                              m_openUrl,
                              [&state] { state.relaunchForLanguage(); },
                              state.isDesignPreview(),
                              state.storeIsFallback()};
    return builder({state, m_accessibility, m_permissions, m_oldApps,
                    m_previewEnvironment ? &*m_previewEnvironment : nullptr, context});
}

MainViewServices::PageFactory MainPages::factory() const
{
    return [this](MainSection section, MainRouter &router) { return build(section, router); };
}

// One case per section, each apart from the next: a page's branch changes
// only its own builder's file.
MainPages::Builder MainPages::builtIn(MainSection section)
{
    switch (section) {
    case MainSection::pulpit:
        return MainPageBuilders::dashboard;

    case MainSection::spotkania:
        return MainPageBuilders::meetings;

    case MainSection::notatki:
        return MainPageBuilders::notes;

    case MainSection::historia:
        return MainPageBuilders::history;

    case MainSection::plik:
        return MainPageBuilders::fileTranscription;

    case MainSection::slownik:
        return MainPageBuilders::dictionary;

    case MainSection::modele:
        return MainPageBuilders::models;

    case MainSection::ustawienia:
        return MainPageBuilders::settings;
    }
    return {};
}
