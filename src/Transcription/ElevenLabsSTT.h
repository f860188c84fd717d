#pragma once

#include "Account/CloudCredential.h"
#include "Networking/HTTP.h"
#include "Networking/KeyLookup.h"
#include "Support/Cancellation.h"
#include "Transcription/STTError.h"
#include "Transcription/STTRequest.h"

#include <QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The cloud speech-to-text client: one recording as a multipart upload, with
// the user's own key or through the account relay, whichever credential the
// provider hands over for the call. Immutable; every error that leaves it is
// an STTError or CancelledError.
class ElevenLabsSTT
{
public:
    using CredentialProvider = std::function<QCoro::Task<KeyLookup<CloudCredential>>()>;
    using SessionFactory = std::function<std::shared_ptr<HttpSession>()>;
    // Seconds allowed for one attempt, from the audio's length in seconds.
    using Deadline = std::function<double(double)>;

    struct UploadOptions
    {
        QString contentType;
        QString granularity;
    };

    struct Word
    {
        QString text;
        double start = 0;
        double end = 0;
        bool operator==(const Word &) const = default;
    };

    struct Upload
    {
        QNetworkRequest request;
        QByteArray body;
    };

    // `apiBase` is the provider's API base, used by the key check.
    ElevenLabsSTT(std::shared_ptr<HttpSession> session, CredentialProvider credentialProvider,
                  SessionFactory retrySession, Deadline deadline = defaultDeadline,
                  QUrl apiBase = apiBaseURL());

    static double defaultDeadline(double audioSeconds);
    static QUrl apiBaseURL();
    static QUrl userURL(const QUrl &apiBase = apiBaseURL());
    static const QString &keytermForbidden();

    QCoro::Task<QString> transcribe(STTRequest request, std::stop_token cancel = {}) const;
    QCoro::Task<std::vector<Word>> transcribeWords(STTRequest request, QString contentType,
                                                   std::stop_token cancel = {}) const;
    // Checks an own key against the provider; throws STTError only.
    QCoro::Task<> verify(QString key) const;

    // `boundary` is generated when empty.
    static Upload makeUpload(const STTRequest &request, const CloudCredential &credential,
                             const UploadOptions &options, QString boundary = {});
    static QNetworkRequest makeVerifyRequest(const QString &key,
                                             const QUrl &apiBase = apiBaseURL());
    static QStringList keyterms(const QStringList &vocabulary);
    static int relaySeconds(double audioSeconds);
    static QString shortBody(const QByteArray &body);
    static std::optional<STTError> mapStatus(int status, const QByteArray &body, bool isRelay);
    static STTError mapTransportError(const HttpResponse &response);
    static QString parseText(const QByteArray &body);
    static std::vector<Word> parseWords(const QByteArray &body);

private:
    QCoro::Task<QByteArray> upload(STTRequest request, UploadOptions options,
                                   std::stop_token cancel) const;
    static QCoro::Task<QByteArray> perform(Upload upload, std::shared_ptr<HttpSession> session,
                                           double deadline, bool isRelay, std::stop_token cancel);

    std::shared_ptr<HttpSession> m_session;
    CredentialProvider m_credentialProvider;
    SessionFactory m_makeRetrySession;
    Deadline m_deadline;
    QUrl m_apiBase;
};
