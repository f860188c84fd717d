#pragma once

#include "App/DesignPreviewData.h"
#include "UI/Meetings/MeetingDetailPane.h"

#include <functional>

class AppState;
class QUrl;
struct MainPageSources;

// The meeting detail of the meetings page, over the application state.
namespace MeetingDetailPage {

// Builds the detail for the page's detail column; valid for as long as the
// state lives.
MeetingDetailFactory factory(const MainPageSources &sources);
// The same over the state alone; links of AI text go to `openUrl`.
MeetingDetailFactory factory(AppState &state, std::function<void(const QUrl &)> openUrl);

// The preview's tab choice as the detail's.
MeetingDetailTab tab(DesignPreviewData::MeetingTab tab);

} // namespace MeetingDetailPage
