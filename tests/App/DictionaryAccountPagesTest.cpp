/*
 * Checks the dictionary page and the account panel once through the application's page factory and
 * once, for the dictionary, through a full preview run. The first test builds both over an
 * isolated state and changes the store while the page exists. The second runs the preview in
 * process and compares the page with the sample data it was given.
 */
#include "AppPagesFixture.h"
#include "DesignPreview/PreviewRunFixture.h"

#include "App/DesignPreview/DesignPreviewData.h"
#include "App/MainPages/AccountPanelPage.h"
#include "Text/DictionaryStore.h"
#include "UI/Main/Account/AccountSettingsPanel.h"
#include "UI/Main/Dictionary/DictionaryView.h"
#include "UI/Main/Dictionary/ObservedPanel.h"
#include "UI/Main/Dictionary/ReplacementsPanel.h"
#include "UI/Main/Dictionary/VocabularyPanels.h"
#include "UI/Main/MainView.h"
#include "support/Await.h"

#include <gtest/gtest.h>

namespace {

// The running application's factory: the dictionary page over the
// state's stores, and the account panel the settings page hosts.
TEST(DictionaryAccountPages, TheFactoryBuildsThemOverTheState)
{
    const IsolatedAppState isolated(QStringLiteral("com.velmora.app.dictionary-pages-test"),
                                    QStringLiteral("velmora-dictionary-pages-test"));
    AppPages app(*isolated.state);
    // The builder has to be set before the section is built below; it makes the account panel
    // itself the page of that section.
    app.pages.setBuilder(MainSection::ustawienia, [](const MainPageSources &sources) {
        return AccountPanelPage::build(sources);
    });

    auto *view = app.build<DictionaryView>(MainSection::slownik);
    ASSERT_NE(view, nullptr);
    // The word is added after the page was built, so the single chip can only come from the page
    // reacting to the store.
    ASSERT_EQ(isolated.state->dictionary().addVocabulary(QStringLiteral("Zefir")), std::nullopt);
    EXPECT_EQ(view->vocabularyPanel()->chips().size(), 1) << "the page follows the state's store";

    auto *panel = app.build<AccountSettingsPanel>(MainSection::ustawienia);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->form(), nullptr) << "a fresh state is signed out";
}

TEST(DictionaryAccountPages, ThePreviewShowsTheSampleDictionary)
{
    PreviewRunFixture preview;
    EXPECT_EQ(TestAwait::run(preview.runner.run(DesignPreviewTarget::mainSlownik)), 0);
    auto *view = qobject_cast<DictionaryView *>(preview.runner.mainView()->page());
    ASSERT_NE(view, nullptr);
    // The expected counts come from the same sample function, so editing the samples does not
    // break the test.
    const DictionaryData sample = DesignPreviewData::sampleDictionary();
    EXPECT_EQ(view->vocabularyPanel()->chips().size(), sample.vocabulary.size());
    EXPECT_EQ(view->replacementsPanel()->rows().size(), sample.replacements.size());
    EXPECT_FALSE(view->observedPanel()->rows().isEmpty());
}

} // namespace
