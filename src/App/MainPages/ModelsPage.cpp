#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/MainPages.h"
#include "Enhancement/Enhancer.h"
#include "Text/DictionaryStore.h"
#include "UI/Main/MainGlassPage.h"
#include "UI/Main/Modes/AIModesPanel.h"

// Modele: the AI modes panel, until the rest of the models page is built.
QWidget *MainPageBuilders::models(const MainPageSources &sources)
{
    AppState &state = sources.state;
    DictionaryStore &dictionary = state.dictionary();
    // The state outlives every page: the tester only borrows its engine.
    const std::shared_ptr<TextEnhancing> engine(std::shared_ptr<void>(), &state.utilityEnhancer());
    auto *page = new MainGlassPage(16);
    page->addWidget(new AIModesPanel(
        {state.settings(),
         ModeTester{engine, [&dictionary] { return dictionary.data().vocabulary; }}}));
    return page;
}
