#pragma once

#include "Transcription/ElevenLabsSTT.h"

#include "Networking/LocalServer.h"

#include <QUrl>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The speech-to-text service on 127.0.0.1, speaking the client's wire
// format: it decodes each upload with FFmpeg and answers the words it
// "hears" in it, by default one word for every burst of sound.
class FakeSpeechService
{
public:
    enum class Mode { words, status500, status401, status429, malformed, dropped, slow };

    struct Seen
    {
        std::map<std::string, std::vector<std::string>> fields;
        std::string fileName;
        std::string contentType;
        std::string apiKey;
    };

    // The words of one upload (its file name and decoded samples), on the
    // upload's own clock. Runs on the server's threads.
    using Hearing = std::function<std::vector<ElevenLabsSTT::Word>(
        const std::string &fileName, const std::vector<float> &samples)>;

    explicit FakeSpeechService(Mode mode = Mode::words, Hearing hearing = oneWordPerBurst);

    QUrl base() const { return m_server.url(QStringLiteral("/v1")); }
    std::vector<Seen> seen();
    // The key check ("GET /v1/user") accepts only `key`; none until set.
    void acceptKey(std::string key);
    // The transcript's "text" of every upload; "…" until set.
    void setText(std::string text);

    // "słowo1", "słowo2", ... over the bursts of sound.
    static std::vector<ElevenLabsSTT::Word> oneWordPerBurst(const std::string &fileName,
                                                            const std::vector<float> &samples);

private:
    void answer(const httplib::Request &request, httplib::Response &response);
    std::string words(const std::string &audio, const std::string &fileName) const;

    Mode m_mode;
    Hearing m_hearing;
    mutable std::mutex m_lock;
    std::vector<Seen> m_seen;
    std::optional<std::string> m_acceptedKey;
    std::string m_text = "…";
    LocalServer m_server;
};
