#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;
class ToolNoticePanel;

// What a page shows where the store would not give it its data: the page's
// own line of what failed, what that means, and what the user can do, read
// again or look at the folder the data lives in. A page that has nothing it
// could read shows this instead of figures or an empty state that would
// tell a new user's story.
namespace LoadFailureNotice {

ToolNoticePanel *make(const QString &title, std::function<void()> retry,
                      std::function<void()> openDataFolder, QWidget *parent = nullptr);

// Opens the data folder through the page's link opener.
std::function<void()> dataFolderOpener(std::function<void(const QUrl &)> openUrl);

} // namespace LoadFailureNotice
