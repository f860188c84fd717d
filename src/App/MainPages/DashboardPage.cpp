/*
 * Builds the dashboard page from two callbacks, one querying the database and one asking for the
 * self-learning correction rate, plus the statistics object. Both callbacks capture by reference,
 * so the application state has to outlive the page.
 */
#include "App/MainPages/MainPageBuilders.h"

#include "App/AppState.h"
#include "App/MainPages.h"
#include "App/Settings/AppSettings.h"
#include "Data/Database.h"
#include "Learning/SelfLearning.h"
#include "UI/Main/Dashboard/DashboardView.h"

QWidget *MainPageBuilders::dashboard(const MainPageSources &sources)
{
    AppState &state = sources.state;
    Database &database = state.database();
    SelfLearning &learning = state.selfLearning();
    return new DashboardView(
        sources.context,
        {[&database](int days, QDateTime now, Calendar calendar) {
             return database.dashboard(days, std::move(now), std::move(calendar));
         },
         state.stats(),
         [&learning] { return learning.correctionRate(14, QDateTime::currentDateTime()); }});
}
