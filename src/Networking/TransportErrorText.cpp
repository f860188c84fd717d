/*
 * Maps a transport error code to the phrase shown to the user, with several codes sharing one
 * phrase where the user would see the same cause.
 */
#include "Networking/TransportErrorText.h"

#include <QCoreApplication>

namespace TransportErrorText {

QString phrase(QNetworkReply::NetworkError error)
{
    // Looks the phrase up in the installed translations under the "TransportErrorText" context;
    // without a match, the Polish source text itself comes back.
    const auto tr = [](const char *text) {
        return QCoreApplication::translate("TransportErrorText", text);
    };
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return tr("serwer odmówił połączenia");
    case QNetworkReply::HostNotFoundError:
        return tr("nie znaleziono serwera");
    case QNetworkReply::TimeoutError:
    // Qt ends a transfer that stalls past its limit as a cancelled one; a
    // cancel of our own is never shown.
    case QNetworkReply::OperationCanceledError:
        return tr("serwer nie odpowiedział na czas");
    case QNetworkReply::SslHandshakeFailedError:
        return tr("nie udało się nawiązać bezpiecznego połączenia");
    case QNetworkReply::RemoteHostClosedError:
        return tr("serwer zamknął połączenie");
    case QNetworkReply::TooManyRedirectsError:
        return tr("zbyt wiele przekierowań");
    // Qt reports this when a redirect leads from https to plain http.
    case QNetworkReply::InsecureRedirectError:
        return tr("serwer przekierował na niezabezpieczony adres");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return tr("brak połączenia z siecią");
    // Proxy failures are kept apart from those of the server, since a refused proxy connection
    // says nothing about whether the server is up.
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return tr("serwer pośredniczący (proxy) nie przekazał połączenia");
    // Catches the codes not listed above, such as UnknownNetworkError, so the caller gets a phrase
    // for whatever code comes in.
    default:
        return tr("nie udało się połączyć z serwerem");
    }
}

} // namespace TransportErrorText
