#include "App/MainPages/MainPageBuilders.h"

#include "App/AppPaths.h"
#include "App/AppSettings.h"
#include "App/AppState.h"
#include "App/DesignPreviewData.h"
#include "App/MainPages.h"
#include "UI/Main/HistoryView.h"

QWidget *MainPageBuilders::history(const MainPageSources &sources)
{
    AppState &state = sources.state;
    HistoryList::SampleRow sampleRow;
    if (sources.context.isDesignPreview)
        sampleRow = &DesignPreviewData::historyRowToExpand;
    return new HistoryView(sources.context,
                           {state.database(), state.historyActions(), state.stats(),
                            state.dictionary(), AppPaths::recordingsDirectory(), nullptr,
                            std::move(sampleRow)});
}
