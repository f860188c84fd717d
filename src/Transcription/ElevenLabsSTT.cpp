/*
 * Posts one recording as a multipart form and turns the JSON reply into plain text or timed words.
 * Both transcription calls go through upload, which fetches the credential, builds the request
 * once and hands it to perform; a network or timeout failure there earns a single second attempt
 * on a new session. perform races the request against a deadline and the stop token, then sorts
 * the outcome into a body or an error. Parsing comes after upload has returned, so a reply that
 * fails to parse is not sent again.
 */
#include "Transcription/ElevenLabsSTT.h"

#include "Networking/HTTP.h"
#include "Support/Race.h"
#include "Transcription/TranscriptionLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <cmath>

using namespace std::chrono_literals;

namespace {

// Limits applied by keyterms(). A term over either per-term limit is left out whole, not
// shortened.
constexpr int maxKeyterms = 1000;
constexpr int maxKeytermLength = 50;
constexpr int maxKeytermWords = 5;

// Counts characters as a reader sees them: "e" followed by a combining accent is 1 here, while
// QString::size() gives 2. Empty text gives 0.
int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and moves to the end of one grapheme per call; it returns -1 once the
    // text is used up, which ends the loop.
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

std::chrono::milliseconds seconds(double value)
{
    return std::chrono::milliseconds(static_cast<qint64>(std::llround(value * 1000.0)));
}

// Feeds Qt's transfer timeout. It follows the default formula even when the client was built with
// its own Deadline, which governs the race in perform.
double requestTimeoutSeconds(double audioSeconds)
{
    return ElevenLabsSTT::defaultDeadline(audioSeconds);
}

// Collects the form body part by part. Add all fields and files first, then call finished() for
// the bytes to send.
class Multipart
{
public:
    explicit Multipart(QString boundary)
        : m_boundary(boundary.toUtf8())
    {}

    void addField(const QString &name, const QString &value)
    {
        opening();
        m_body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
        m_body += value.toUtf8() + "\r\n";
    }
    void addFile(const QString &fileName, const QString &contentType, const QByteArray &bytes)
    {
        opening();
        m_body += "Content-Disposition: form-data; name=\"file\"; filename=\"" + fileName.toUtf8() +
                  "\"\r\n";
        m_body += "Content-Type: " + contentType.toUtf8() + "\r\n\r\n";
        m_body += bytes + "\r\n";
    }
    // The closing delimiter differs from opening() by its two trailing dashes. It is added to a
    // copy, so m_body itself stays open.
    QByteArray finished() const { return m_body + "--" + m_boundary + "--\r\n"; }

private:
    void opening() { m_body += "--" + m_boundary + "\r\n"; }

    QByteArray m_boundary;
    QByteArray m_body;
};

// Errors for which sending the same bytes again may help. Refusals by status, such as 401 or 429,
// come from mapStatus as other errors and go straight to the caller.
bool isRetried(const STTError &error)
{
    return error.kind() == STTError::Kind::network || error.kind() == STTError::Kind::timeout;
}

} // namespace

// An empty Deadline is replaced by the default, so m_deadline can be called without a check;
// calling an empty std::function would throw.
ElevenLabsSTT::ElevenLabsSTT(std::shared_ptr<HttpSession> session,
                             CredentialProvider credentialProvider, SessionFactory retrySession,
                             Deadline deadline, QUrl apiBase)
    : m_session(std::move(session))
    , m_credentialProvider(std::move(credentialProvider))
    , m_makeRetrySession(std::move(retrySession))
    , m_deadline(deadline ? std::move(deadline) : Deadline(defaultDeadline))
    , m_apiBase(std::move(apiBase))
{}

double ElevenLabsSTT::defaultDeadline(double audioSeconds)
{
    // Half the audio's length plus 10 seconds, but at least 20: 10 s of audio gives 15, raised to
    // 20, and 60 s gives 40.
    const double value = std::max(0.5 * audioSeconds + 10.0, 20.0);
    // std::max returns its first argument when that is NaN, because the comparison is false, so a
    // NaN length has to be caught separately.
    return std::isnan(value) ? 20.0 : value;
}

QUrl ElevenLabsSTT::apiBaseURL()
{
    return QUrl(QStringLiteral("https://api.elevenlabs.io/v1"));
}

QUrl ElevenLabsSTT::userURL(const QUrl &apiBase)
{
    return HTTP::appendingPath(apiBase, QStringLiteral("user"));
}

const QString &ElevenLabsSTT::keytermForbidden()
{
    static const QString characters = QStringLiteral("<>{}[]\\");
    return characters;
}

QCoro::Task<QString> ElevenLabsSTT::transcribe(STTRequest request, std::stop_token cancel) const
{
    auto task = upload(std::move(request),
                       UploadOptions{QStringLiteral("audio/wav"), QStringLiteral("none")}, cancel);
    const QByteArray body = co_await task;
    co_return parseText(body);
}

// The caller names the content type, so request.wav may carry another audio format here. The
// "word" granularity asks for the timed entries that parseWords reads.
QCoro::Task<std::vector<ElevenLabsSTT::Word>>
ElevenLabsSTT::transcribeWords(STTRequest request, QString contentType,
                               std::stop_token cancel) const
{
    auto task =
        upload(std::move(request), UploadOptions{contentType, QStringLiteral("word")}, cancel);
    const QByteArray body = co_await task;
    co_return parseWords(body);
}

QCoro::Task<QByteArray> ElevenLabsSTT::upload(STTRequest request, UploadOptions options,
                                              std::stop_token cancel) const
{
    auto lookupTask = m_credentialProvider();
    const KeyLookup<CloudCredential> lookup = co_await lookupTask;
    // Tested before the value, so that a slow key store is reported as such and not as a missing
    // key.
    if (lookup.isTimedOut()) {
        qCCritical(Log::transcription(), "Cloud STT skipped: Keychain read did not finish in time");
        throw STTError::keychainTimeout();
    }
    if (!lookup.value() || !lookup.value()->secret()) {
        throw STTError::missingKey();
    }
    // The credential lookup takes no stop token, so a stop requested during it is first noticed
    // here, before anything is sent.
    throwIfStopped(cancel);
    const CloudCredential credential = *lookup.value();
    // Built once: both attempts send the same body with the same boundary.
    const Upload prepared = makeUpload(request, credential, options);
    const double deadline = m_deadline(request.audioSeconds);

    // A catch block may not contain co_await, so the error is carried out of it and the retry runs
    // below.
    std::optional<STTError> firstError;
    try {
        auto attempt = perform(prepared, m_session, deadline, credential.isRelay, cancel);
        const QByteArray body = co_await attempt;
        co_return body;
    } catch (const STTError &error) {
        if (!isRetried(error) || cancel.stop_requested()) {
            throw;
        }
        firstError = error;
    }
    // The retry gets a full deadline of its own. With the default one, 60 s of audio may take
    // about 40 + 40 = 80 seconds over both attempts. An error from the second attempt goes to the
    // caller unchanged.
    qCCritical(Log::transcription(), "Cloud STT upload failed (%s), retrying on a fresh session",
               qUtf8Printable(firstError->logName()));
    // The retry's session lives only for this attempt; it goes once the
    // attempt (or its detached request) has ended.
    auto retry = perform(prepared, m_makeRetrySession(), deadline, credential.isRelay, cancel);
    const QByteArray body = co_await retry;
    co_return body;
}

// Static, with its parameters taken by value, so the coroutine frame owns the request and shares
// the session instead of relying on the client object.
QCoro::Task<QByteArray> ElevenLabsSTT::perform(Upload upload, std::shared_ptr<HttpSession> session,
                                               double deadline, bool isRelay,
                                               std::stop_token cancel)
{
    const QNetworkRequest request = upload.request;
    const QByteArray body = upload.body;
    auto send = session->send(request, QByteArrayLiteral("POST"), body);
    auto race = Race::within<HttpResponse>(
        std::move(send), seconds(deadline),
        [] { return std::make_exception_ptr(STTError::timeout()); }, cancel, session);
    HttpResponse response;
    try {
        response = co_await race;
    } catch (const STTError &) {
        // A stop wins over an error that arrives with it: the caller sees a cancellation, and
        // upload does not take it for a timeout worth retrying.
        throwIfStopped(cancel);
        throw;
    }
    // Must come before the response is sorted, since an operation aborted by a stop would
    // otherwise be mapped to a timeout.
    throwIfStopped(cancel);
    if (response.exceededResourceTimeout || !response.isHttp()) {
        // No transport error, so there is no transport text to show; the reply is reported as
        // invalid instead.
        if (response.error == QNetworkReply::NoError) {
            throw STTError::network(STTError::invalidResponseText());
        }
        throw mapTransportError(response);
    }
    if (auto error = mapStatus(response.status, response.body, isRelay)) {
        // Only the status: a relayed body is the account service's, and a
        // provider body may echo what was sent.
        qCCritical(Log::transcription(), "Cloud STT%s HTTP %d", isRelay ? " (relay)" : "",
                   response.status);
        throw *error;
    }
    co_return response.body;
}

// Builds the complete request in memory without sending it. Passing a boundary makes the body
// reproducible; the header and the form must use the same one.
ElevenLabsSTT::Upload ElevenLabsSTT::makeUpload(const STTRequest &request,
                                                const CloudCredential &credential,
                                                const UploadOptions &options, QString boundary)
{
    // A boundary that also occurred inside the audio would end that part early; a random UUID
    // makes this practically impossible.
    if (boundary.isEmpty()) {
        boundary = QStringLiteral("Boundary-") +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }
    QNetworkRequest http(HTTP::appendingPath(credential.baseURL, QStringLiteral("speech-to-text")));
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Qt's timeout aborts a transfer that makes no progress for this long, while the race in
    // perform limits the whole attempt.
    http.setTransferTimeout(
        static_cast<int>(seconds(requestTimeoutSeconds(request.audioSeconds)).count()));
    // A missing secret would become an empty header value here; upload has refused that case
    // beforehand.
    const QByteArray secret = credential.secret().value_or(QString()).toUtf8();
    if (credential.authorization.kind == CloudCredential::Authorization::Kind::apiKey) {
        http.setRawHeader("xi-api-key", secret);
    } else {
        http.setRawHeader("Authorization", "Bearer " + secret);
    }
    // The relay gets the audio length in whole seconds; a request with the user's own key does not
    // carry this header.
    if (credential.isRelay) {
        http.setRawHeader("X-Velmora-Audio-Seconds",
                          QByteArray::number(relaySeconds(request.audioSeconds)));
    }
    http.setRawHeader("Accept", "application/json");
    // The boundary stands here without the leading dashes that opening() puts before it in the
    // body.
    http.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());

    Multipart form(boundary);
    form.addField(QStringLiteral("model_id"),
                  request.model.isEmpty() ? QStringLiteral("scribe_v2") : request.model);
    form.addFile(request.fileName, options.contentType, request.wav);
    // An absent, empty or "auto" language leaves the field out altogether, so no language is
    // imposed on the service.
    const QString language = request.language.value_or(QString());
    if (!language.isEmpty() && language != QLatin1String("auto")) {
        form.addField(QStringLiteral("language_code"), language);
    }
    form.addField(QStringLiteral("tag_audio_events"), QStringLiteral("false"));
    form.addField(QStringLiteral("temperature"), QStringLiteral("0.0"));
    form.addField(QStringLiteral("no_verbatim"), QStringLiteral("true"));
    form.addField(QStringLiteral("timestamps_granularity"), options.granularity);
    // The field is repeated under one name, once per term; an empty vocabulary adds none.
    for (const QString &term : keyterms(request.vocabulary)) {
        form.addField(QStringLiteral("keyterms"), term);
    }
    return Upload{http, form.finished()};
}

// Trims the key itself, as it can be called without verify. It goes to the given API base with the
// API-key header, not to a relay.
QNetworkRequest ElevenLabsSTT::makeVerifyRequest(const QString &key, const QUrl &apiBase)
{
    QNetworkRequest http(userURL(apiBase));
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setTransferTimeout(10000);
    http.setRawHeader("xi-api-key", key.trimmed().toUtf8());
    http.setRawHeader("Accept", "application/json");
    return http;
}

// Returning normally means the key was accepted; every other outcome is thrown. There is one
// attempt, without a retry.
QCoro::Task<> ElevenLabsSTT::verify(QString key) const
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        throw STTError::missingKey();
    }
    auto send =
        m_session->send(makeVerifyRequest(trimmed, m_apiBase), QByteArrayLiteral("GET"), {}, 10s);
    const HttpResponse response = co_await send;
    if (!response.isHttp()) {
        if (response.error == QNetworkReply::NoError) {
            throw STTError::network(STTError::invalidResponseText());
        }
        throw mapTransportError(response);
    }
    // False because an own key is being checked: 401 and 403 then mean a refused key, as in
    // mapStatus.
    if (auto error = mapStatus(response.status, response.body, false)) {
        throw *error;
    }
}

// Keeps the order of the vocabulary and the first spelling of terms that differ only in case. For
// " Foo ", "foo" and "a<b" the result is just "Foo": the second is already taken and the third
// holds a forbidden character.
QStringList ElevenLabsSTT::keyterms(const QStringList &vocabulary)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QStringList terms;
    QSet<QString> taken;
    for (const QString &entry : vocabulary) {
        const QString term = entry.trimmed();
        // Both limits are inclusive: 50 graphemes or 5 words pass, 51 or 6 do not. A run of white
        // space inside a term counts as one separator.
        if (term.isEmpty() || graphemeCount(term) > maxKeytermLength ||
            term.split(whitespace, Qt::SkipEmptyParts).size() > maxKeytermWords) {
            continue;
        }
        const bool forbidden = std::any_of(term.begin(), term.end(),
                                           [](QChar c) { return keytermForbidden().contains(c); });
        if (forbidden) {
            continue;
        }
        const QString folded = term.toLower();
        if (taken.contains(folded)) {
            continue;
        }
        taken.insert(folded);
        terms.append(term);
        // Counts accepted terms, so refused entries and duplicates do not use up places.
        if (terms.size() == maxKeyterms) {
            break;
        }
    }
    return terms;
}

// Rounds up to whole seconds and gives at least 1: 12.1 becomes 13 and 0.3 becomes 1.
int ElevenLabsSTT::relaySeconds(double audioSeconds)
{
    // NaN would pass the comparison with 0, and converting a non-finite value to int is undefined.
    if (!std::isfinite(audioSeconds) || audioSeconds <= 0) {
        return 1;
    }
    return std::max(1, static_cast<int>(std::ceil(audioSeconds)));
}

QString ElevenLabsSTT::shortBody(const QByteArray &body)
{
    auto decode = QStringDecoder(QStringDecoder::Utf8);
    // The limit is 200 bytes, not characters. A UTF-8 sequence split by the cut is held back by
    // the stateful decoder.
    const QString text = decode(body.left(200));
    return text.trimmed();
}

// Empty for any 2xx status. The same status can mean different things through the relay, so
// isRelay must match the credential that was used.
std::optional<STTError> ElevenLabsSTT::mapStatus(int status, const QByteArray &body, bool isRelay)
{
    if (status >= 200 && status <= 299) {
        return std::nullopt;
    }
    // Without the relay, 402 falls through to the general server error at the end.
    if (status == 402 && isRelay) {
        return STTError::quotaExceeded();
    }
    if (status == 401 || status == 403) {
        return isRelay ? STTError::missingKey() : STTError::unauthorized();
    }
    if (status == 413) {
        return STTError::tooLarge();
    }
    if (status == 429) {
        return STTError::rateLimited();
    }
    // Whatever is left, such as 500 or 404, keeps its status and the start of the body.
    return STTError::server(status, shortBody(body));
}

STTError ElevenLabsSTT::mapTransportError(const HttpResponse &response)
{
    // Qt reports its own transfer time-out as a cancelled operation; real
    // cancellations are seen through the token before this point.
    if (response.exceededResourceTimeout || response.error == QNetworkReply::TimeoutError ||
        response.error == QNetworkReply::OperationCanceledError) {
        return STTError::timeout();
    }
    return STTError::network(response.transportText());
}

QString ElevenLabsSTT::parseText(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue text = document.object().value(QLatin1String("text"));
    // Malformed JSON gives a document that is not an object, which is what tells it from a missing
    // field. So {"text": 5} and [] are invalid responses, while {} and a null text go on and end
    // as an empty result below.
    if (!document.isObject() || !(text.isUndefined() || text.isNull() || text.isString())) {
        throw STTError::network(STTError::invalidResponseText());
    }
    const QString trimmed = text.toString().trimmed();
    if (trimmed.isEmpty()) {
        throw STTError::empty();
    }
    return trimmed;
}

// Unlike parseText, accepts a reply without words and returns an empty list. An unusable entry is
// skipped and does not fail the whole reply.
std::vector<ElevenLabsSTT::Word> ElevenLabsSTT::parseWords(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue words = document.object().value(QLatin1String("words"));
    if (!document.isObject() || !(words.isUndefined() || words.isNull() || words.isArray())) {
        throw STTError::network(STTError::invalidResponseText());
    }
    std::vector<Word> result;
    for (const QJsonValue &value : words.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue type = entry.value(QLatin1String("type"));
        const QString text = entry.value(QLatin1String("text")).toString().trimmed();
        const QJsonValue start = entry.value(QLatin1String("start"));
        const QJsonValue end = entry.value(QLatin1String("end"));
        // An entry without a type counts as a word; one with another type is dropped, as is one
        // lacking text or a numeric start or end.
        if (!(type.isUndefined() || type.toString() == QLatin1String("word")) || text.isEmpty() ||
            !start.isDouble() || !end.isDouble()) {
            continue;
        }
        // Keeps end from lying before start: 1.5 and 1.2 become 1.5 and 1.5.
        result.push_back(Word{text, start.toDouble(), std::max(start.toDouble(), end.toDouble())});
    }
    return result;
}
