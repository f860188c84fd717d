#include "App/AppSettings.h"
#include "App/AppState.h"
#include "App/AppStateOverrides.h"
#include "App/DesignPreviewData.h"
#include "App/DesignPreviewRunner.h"
#include "App/MainPages.h"
#include "App/MainPages/AccountPanelPage.h"
#include "Networking/KeyStore.h"
#include "Platform/Settings/UserDefaults.h"
#include "Text/DictionaryStore.h"
#include "UI/Main/Account/AccountSettingsPanel.h"
#include "UI/Main/Dictionary/DictionaryView.h"
#include "UI/Main/Dictionary/ObservedPanel.h"
#include "UI/Main/Dictionary/ReplacementsPanel.h"
#include "UI/Main/Dictionary/VocabularyPanels.h"
#include "UI/Main/MainRouter.h"
#include "UI/Main/MainView.h"
#include "support/Await.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The running application's factory: the dictionary page over the
// state's stores, and the account panel the settings page hosts.
TEST(DictionaryAccountPages, TheFactoryBuildsThemOverTheState)
{
    auto [settings, overrides] =
        AppStateOverrides::isolated(QStringLiteral("com.velmora.app.dictionary-pages-test"),
                                    QStringLiteral("velmora-dictionary-pages-test"));
    overrides.keyStore = KeyStore::inMemory();
    AppState state(*settings, std::move(overrides));
    MainPages pages(state);
    pages.setBuilder(MainSection::ustawienia, [](const MainPageSources &sources) {
        return AccountPanelPage::build(sources);
    });
    SelectedSection selection;
    MainRouter router(selection);

    std::unique_ptr<QWidget> dictionary(pages.build(MainSection::slownik, router));
    auto *view = qobject_cast<DictionaryView *>(dictionary.get());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(state.dictionary().addVocabulary(QStringLiteral("Zefir")), std::nullopt);
    EXPECT_EQ(view->vocabularyPanel()->chips().size(), 1) << "the page follows the state's store";

    std::unique_ptr<QWidget> account(pages.build(MainSection::ustawienia, router));
    auto *panel = qobject_cast<AccountSettingsPanel *>(account.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->form(), nullptr) << "a fresh state is signed out";
}

TEST(DictionaryAccountPages, ThePreviewShowsTheSampleDictionary)
{
    TestSupport::ScratchDir scratch;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("VELMORA_PREVIEW_SHOT"), scratch.file("shot.png"));
    const auto state = DesignPreviewData::makeAppState(
        std::make_shared<UserDefaults>(UserDefaults::atPath(scratch.file("preview.json"))),
        environment);
    DesignPreviewRunner runner(*state, environment);
    EXPECT_EQ(TestAwait::run(runner.run(DesignPreviewTarget::mainSlownik)), 0);
    auto *view = qobject_cast<DictionaryView *>(runner.mainView()->page());
    ASSERT_NE(view, nullptr);
    const DictionaryData sample = DesignPreviewData::sampleDictionary();
    EXPECT_EQ(view->vocabularyPanel()->chips().size(), sample.vocabulary.size());
    EXPECT_EQ(view->replacementsPanel()->rows().size(), sample.replacements.size());
    EXPECT_FALSE(view->observedPanel()->rows().isEmpty());
}

} // namespace
