#pragma once

#include "App/DesignPreview/DesignPreviewData.h"
#include "UI/Meetings/MeetingDetailPane.h"

#include <functional>
#include <memory>

class AppState;
class MeetingDetailLive;
class QUrl;
struct MainPageSources;

// The meeting detail of the meetings page, over the application state.
namespace MeetingDetailPage {

// Builds the detail for the page's detail column; valid for as long as the
// state lives.
MeetingDetailFactory factory(const MainPageSources &sources);
// The same over the state alone; links of AI text go to `openUrl`. A
// stand-in recording (the design preview's) replaces the recorder.
MeetingDetailFactory factory(AppState &state, std::function<void(const QUrl &)> openUrl,
                             std::shared_ptr<MeetingDetailLive> live = {});

// The preview's tab choice as the detail's.
MeetingDetailTab tab(DesignPreviewData::MeetingTab tab);

} // namespace MeetingDetailPage
