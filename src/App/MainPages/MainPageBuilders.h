#pragma once

class QWidget;
struct MainPageSources;

// The builder of each section's page, one source file each beside this
// header. Each fills its page's own services from `sources` and returns the
// page, owned by the caller, or null while the section has no page (the
// window then shows the section's placeholder).
namespace MainPageBuilders {

QWidget *dashboard(const MainPageSources &sources);
QWidget *meetings(const MainPageSources &sources);
QWidget *notes(const MainPageSources &sources);
QWidget *history(const MainPageSources &sources);
QWidget *fileTranscription(const MainPageSources &sources);
QWidget *dictionary(const MainPageSources &sources);
QWidget *models(const MainPageSources &sources);
QWidget *settings(const MainPageSources &sources);

} // namespace MainPageBuilders
