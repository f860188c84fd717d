/*
 * Runs a local HTTP server that plays the speech service for the client under test. Each upload is
 * parsed and recorded first, then answered according to the mode chosen at construction; only the
 * words mode decodes the audio and passes it to the hearing function. Requests arrive on server
 * threads while the test thread reads the records or changes the key and text, so those three are
 * guarded by one mutex.
 */
#include "FakeSpeechService.h"

#include "CloudFixtures.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <thread>

using namespace std::chrono_literals;

FakeSpeechService::FakeSpeechService(Mode mode, Hearing hearing)
    : m_mode(mode)
    , m_hearing(std::move(hearing))
{
    // Both routes are registered before the server starts, so no request can meet a
    // half-configured server.
    m_server.server.Post("/v1/speech-to-text",
                         [this](const httplib::Request &request, httplib::Response &response) {
                             answer(request, response);
                         });
    m_server.server.Get(
        "/v1/user", [this](const httplib::Request &request, httplib::Response &response) {
            std::lock_guard guard(m_lock);
            // With no key set the optional is empty and every check gets 401, even one that sends
            // an empty header.
            const bool accepted =
                m_acceptedKey && request.get_header_value("xi-api-key") == *m_acceptedKey;
            response.status = accepted ? 200 : 401;
            response.set_content(accepted ? R"({"subscription":{"tier":"free"}})" : "{}",
                                 "application/json");
        });
    m_server.start();
}

void FakeSpeechService::acceptKey(std::string key)
{
    std::lock_guard guard(m_lock);
    m_acceptedKey = std::move(key);
}

void FakeSpeechService::setText(std::string text)
{
    std::lock_guard guard(m_lock);
    m_text = std::move(text);
}

std::vector<FakeSpeechService::Seen> FakeSpeechService::seen()
{
    std::lock_guard guard(m_lock);
    return m_seen;
}

void FakeSpeechService::answer(const httplib::Request &request, httplib::Response &response)
{
    Seen seen;
    std::string audio;
    for (const auto &[name, part] : request.files) {
        if (name == "file") {
            seen.fileName = part.filename;
            seen.contentType = part.content_type;
            audio = part.content;
        } else {
            seen.fields[name].push_back(part.content);
        }
    }
    seen.apiKey = request.get_header_value("xi-api-key");
    {
        // Recording comes before the mode is looked at, so failed, dropped and slow requests are
        // seen too. The lock ends with this block because words() takes the same non-recursive
        // mutex, and a slow answer must not hold up seen().
        std::lock_guard guard(m_lock);
        m_seen.push_back(seen);
    }
    switch (m_mode) {
    case Mode::words:
        response.set_content(words(audio, seen.fileName), "application/json");
        return;
    case Mode::status500:
        response.status = 500;
        response.set_content("upstream broke", "text/plain");
        return;
    case Mode::status401:
        response.status = 401;
        return;
    case Mode::status429:
        response.status = 429;
        return;
    case Mode::malformed:
        // The body stops inside a string literal, so it arrives with a success status but cannot
        // be parsed as JSON.
        response.set_content(R"({"words": [ {"text": "ur)", "application/json");
        return;
    case Mode::dropped:
        // The provider gives up on its first call, so the chunked body never reaches its end and
        // the client sees a broken transfer.
        response.set_chunked_content_provider("application/json",
                                              [](size_t, httplib::DataSink &) { return false; });
        return;
    case Mode::slow:
        // Must stay longer than the deadline of the test that expects a timeout, which is 1 second
        // in CloudFailure.
        std::this_thread::sleep_for(2500ms);
        response.set_content(R"({"words": []})", "application/json");
        return;
    }
}

std::string FakeSpeechService::words(const std::string &audio, const std::string &fileName) const
{
    // The decoder takes a path, so the upload is written out under its own file name; the folder
    // lasts for this call only.
    TestSupport::ScratchDir scratch;
    const QString path = scratch.file(QString::fromStdString(fileName));
    TestSupport::writeFile(path, QByteArray::fromStdString(audio));
    QJsonArray words;
    for (const ElevenLabsSTT::Word &word : m_hearing(fileName, CloudFixtures::decoded(path))) {
        words.append(QJsonObject{
            {"text", word.text}, {"start", word.start}, {"end", word.end}, {"type", "word"}});
        // Each word is followed by a zero-length spacing entry at its end, so a client that took
        // entries of every type for words would count twice as many.
        words.append(QJsonObject{
            {"text", " "}, {"start", word.end}, {"end", word.end}, {"type", "spacing"}});
    }
    std::string text;
    {
        std::lock_guard guard(m_lock);
        text = m_text;
    }
    const QJsonObject body{
        {"language_code", "pl"}, {"text", QString::fromStdString(text)}, {"words", words}};
    return QJsonDocument(body).toJson().toStdString();
}

std::vector<ElevenLabsSTT::Word>
FakeSpeechService::oneWordPerBurst(const std::string &, const std::vector<float> &samples)
{
    std::vector<ElevenLabsSTT::Word> words;
    int n = 0;
    for (const CloudFixtures::Burst &burst : CloudFixtures::bursts(samples))
        words.push_back({QStringLiteral("słowo%1").arg(++n), burst.start, burst.end});
    return words;
}
