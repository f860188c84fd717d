/*
 * Builds the models page together with a factory for the AI modes panel. The factory refers to the
 * settings and the dictionary, so both have to outlive it.
 */
#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/MainPages.h"
#include "Enhancement/Enhancer.h"
#include "Text/DictionaryStore.h"
#include "UI/Main/Models/ModelsView.h"
#include "UI/Main/Modes/AIModesPanel.h"

QWidget *MainPageBuilders::models(const MainPageSources &sources)
{
    AppState &state = sources.state;
    DictionaryStore &dictionary = state.dictionary();
    AppSettings &settings = state.settings();
    // The state outlives every page: the tester only borrows its engine.
    const std::shared_ptr<TextEnhancing> engine(std::shared_ptr<void>(), &state.utilityEnhancer());
    // `engine` is built on an empty shared pointer, so it points at the enhancer without counting
    // references, and dropping its copies deletes nothing.
    auto modesPanel = [&settings, &dictionary, engine](QWidget *parent) -> QWidget * {
        // The vocabulary is read when the tester asks, so later changes to the dictionary are
        // seen.
        return new AIModesPanel(
            {settings, ModeTester{engine, [&dictionary] { return dictionary.data().vocabulary; }}},
            parent);
    };
    return new ModelsView(sources.context,
                          {state.account(), state.keyStore(), state.modelStore(),
                           state.speechDetectorStatus(), state.elevenLabs(),
                           state.openRouterModels(), state.enhancer(), modesPanel});
}
