#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/MainPages.h"
#include "UI/Main/ModelsView.h"

QWidget *MainPageBuilders::models(const MainPageSources &sources)
{
    AppState &state = sources.state;
    return new ModelsView(sources.context, {state.account(),
                                            state.keyStore(),
                                            state.modelStore(),
                                            state.speechDetectorStatus(),
                                            state.elevenLabs(),
                                            state.openRouterModels(),
                                            state.enhancer(),
                                            {}});
}
