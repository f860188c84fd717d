/*
 * Builds the panel a page shows when its data could not be read: the caller's title, a fixed
 * explanation, and two buttons. The caller passes both actions, for reading again and for showing
 * the data folder; dataFolderOpener makes a closure that fits the second.
 */
#include "UI/Main/LoadFailureNotice.h"

#include "App/Base/AppPaths.h"
#include "UI/Main/Tools/ToolNoticePanel.h"

#include <QCoreApplication>

namespace LoadFailureNotice {

ToolNoticePanel *make(const QString &title, std::function<void()> retry,
                      std::function<void()> openDataFolder, QWidget *parent)
{
    auto *notice = new ToolNoticePanel(
        title,
        QCoreApplication::translate("LoadFailureNotice",
                                    "Nie można odczytać bazy danych Velmory, więc nie ma tu czego "
                                    "pokazać. Spróbuj ponownie albo otwórz folder danych i "
                                    "sprawdź, czy dysk jest dostępny."),
        QStringLiteral("exclamationmark.triangle"), parent);
    notice->setObjectName(QStringLiteral("loadFailure"));
    notice->addAction(QCoreApplication::translate("LoadFailureNotice", "Spróbuj ponownie"),
                      std::move(retry));
    notice->addAction(QCoreApplication::translate("LoadFailureNotice", "Otwórz folder danych"),
                      std::move(openDataFolder));
    return notice;
}

std::function<void()> dataFolderOpener(std::function<void(const QUrl &)> openUrl)
{
    // The path is asked for on each click, not when the closure is made, and an empty opener turns
    // the click into nothing.
    return [openUrl = std::move(openUrl)] {
        if (openUrl)
            openUrl(QUrl::fromLocalFile(AppPaths::dataDirectory()));
    };
}

} // namespace LoadFailureNotice
