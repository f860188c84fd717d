#include "App/LinkOpening.h"

#include "Dictation/ToastPresenting.h"
#include "Platform/Desktop/WebLinks.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

namespace LinkOpening {

namespace {

// Long enough to read the link, or copy it by hand.
constexpr double linkToastSeconds = 20;

void offerLink(ToastPresenting &toasts, const QUrl &url)
{
    const QString link = url.toDisplayString();
    toasts.showAction(
        QCoreApplication::translate("LinkOpening", "Nie udało się otworzyć przeglądarki. Link: %1")
            .arg(link),
        QCoreApplication::translate("LinkOpening", "Kopiuj link"), linkToastSeconds,
        [link] { QGuiApplication::clipboard()->setText(link); });
}

} // namespace

std::function<void(const QUrl &)> opener(ToastPresenting &toasts, const QString &program)
{
    return [&toasts, program](const QUrl &url) {
        WebLinks::open(
            url, [&toasts, url] { offerLink(toasts, url); }, program);
    };
}

} // namespace LinkOpening
