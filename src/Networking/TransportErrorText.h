#pragma once

#include <QNetworkReply>
#include <QString>

// What the user reads when a request got no HTTP answer: one Polish phrase
// per kind of transport failure, used by every cloud client. The network
// layer's own text is English and goes to the log only.
namespace TransportErrorText {

QString phrase(QNetworkReply::NetworkError error);

} // namespace TransportErrorText
