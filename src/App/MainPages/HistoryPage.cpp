/*
 * Builds the history page over the database and the state's history, statistics and dictionary
 * objects.
 */
#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/Base/AppPaths.h"
#include "App/DesignPreview/DesignPreviewData.h"
#include "App/MainPages.h"
#include "App/Settings/AppSettings.h"
#include "UI/Main/History/HistoryView.h"

QWidget *MainPageBuilders::history(const MainPageSources &sources)
{
    AppState &state = sources.state;
    // Stays default-constructed in a normal run; only the design preview sets a function that
    // picks the row to expand.
    HistoryList::SampleRow sampleRow;
    if (sources.context.isDesignPreview)
        sampleRow = &DesignPreviewData::historyRowToExpand;
    return new HistoryView(sources.context,
                           {state.database(), state.historyActions(), state.stats(),
                            state.dictionary(), AppPaths::recordingsDirectory(), nullptr,
                            std::move(sampleRow)});
}
