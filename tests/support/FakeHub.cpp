/*
 * Runs an HTTP server on its own thread that answers downloads from an in-memory map of path to
 * content, and misbehaves on request. Tests set the misbehaviour through the setters, and the one
 * handler reads it for each request under m_mutex, so a setting takes effect from the next request
 * on. The handler decides in a fixed order: unknown path, stalled, refused, then labelled content,
 * sent either whole in chunks or by range. The constructor publishes the address in an environment
 * variable, and the destructor removes it before stopping the server.
 */
#include "support/FakeHub.h"

#include "Networking/ServiceBase.h"

#include <QCryptographicHash>
#include <QFile>

#include <httplib.h>

#include <chrono>

namespace {
std::string readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}
} // namespace

FakeHub::FakeHub()
    : m_server(std::make_unique<httplib::Server>())
{
    // The library sends HEAD requests through the Get handlers too, which is why the method is
    // checked wherever only a download should be affected.
    m_server->Get(R"(/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
        bool drop = false;
        bool refused = false;
        bool stalled = false;
        bool rangeless = false;
        Label label;
        std::chrono::milliseconds pause{0};
        const std::string name = req.path.substr(req.path.rfind('/') + 1);
        const bool get = req.method == "GET";
        {
            std::lock_guard lock(m_mutex);
            // Recorded before anything is decided, so requests that end in 404 or a refusal show
            // up in requests() as well.
            m_requests.push_back({req.method, req.path, req.get_header_value("Range")});
            // Only a GET uses up one of the remaining drops; a HEAD for the same file leaves the
            // count alone.
            if (get && name == m_drop) {
                drop = m_dropsLeft > 0;
                m_dropsLeft -= drop ? 1 : 0;
            }
            // The slashes on both sides make the repository match exactly:
            // "openai/whisper-large-v3" does not also catch "openai/whisper-large-v3-turbo".
            refused = name == m_refused && (get || m_refusesHead) &&
                      (m_refusedRepository.empty() ||
                       req.path.starts_with("/" + m_refusedRepository + "/"));
            stalled = get && name == m_stalled;
            rangeless = get && m_rangeless.contains(name);
            pause = m_pause;
            // An explicit label wins. Without one, .safetensors files keep the default linked
            // headers and others get none.
            if (const auto labelled = m_labels.find(name); labelled != m_labels.end())
                label = labelled->second;
            else if (!name.ends_with(".safetensors"))
                label.way = Label::Way::none;
        }
        std::string content;
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_files.find(req.path);
            if (found == m_files.end()) {
                res.status = 404;
                return;
            }
            // Copied under the lock, so a replace() during a slow transfer does not alter the
            // answer already under way.
            content = found->second;
        }
        if (stalled) {
            // Never answers; bounded, so that a client that left frees the thread.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Waits without holding the mutex, so other requests go on, and m_stopping ends the
            // wait early when the hub is destroyed.
            while (!m_stopping && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.status = 504;
            return;
        }
        if (refused) {
            std::lock_guard lock(m_mutex);
            res.status = m_refusal;
            return;
        }
        std::string digest =
            QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Sha256)
                .toHex()
                .toStdString();
        // 64 characters is the length of a SHA-256 in hex, so the tag looks well formed and only a
        // comparison with the content exposes it. An etag given in the label takes precedence.
        if (name == m_lie)
            digest = std::string(64, 'a');
        const std::string etag = label.etag.value_or("\"" + digest + "\"");
        if (label.way == Label::Way::linked) {
            res.set_header("X-Linked-Etag", etag);
            res.set_header("X-Linked-Size", std::to_string(static_cast<long long>(content.size()) +
                                                           label.sizeOffset));
        } else if (label.way == Label::Way::direct) {
            res.set_header("ETag", etag);
        }
        if (rangeless) {
            // A chunked answer is one the server never cuts to a range.
            res.status = 200;
            // The provider is called repeatedly and keeps its position in sent. A file of 10000
            // bytes goes out as 4096, 4096 and 1808, and the next call ends the answer.
            res.set_chunked_content_provider(
                "application/octet-stream", [content = std::move(content), sent = std::size_t(0)](
                                                size_t, httplib::DataSink &sink) mutable {
                    if (sent == content.size()) {
                        sink.done();
                        return true;
                    }
                    const size_t chunk = std::min<size_t>(content.size() - sent, 4096);
                    sink.write(content.data() + sent, chunk);
                    sent += chunk;
                    return true;
                });
            return;
        }
        // The provider runs after this handler has returned, so it shares ownership of the content
        // instead of referring to a local.
        auto shared = std::make_shared<const std::string>(std::move(content));
        res.set_content_provider(
            shared->size(), "application/octet-stream",
            [this, shared, drop, pause](size_t offset, size_t length, httplib::DataSink &sink) {
                const std::string &content = *shared;
                // With 10000 bytes a dropped download from the start sends 5000 and fails on the
                // next call; one resumed at 6000 is already past the middle and sends nothing.
                if (drop && offset >= content.size() / 2)
                    return false; // the connection goes away mid-file
                if (pause.count() > 0 && !m_stopping)
                    std::this_thread::sleep_for(pause);
                const size_t chunk =
                    std::min<size_t>(length, drop ? content.size() / 2 - offset : 4096);
                sink.write(content.data() + offset, chunk);
                return true;
            });
    });
    // The system picks a free port, so several test processes can run at once.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // The address is published only once the server is running, so a client never finds it too
    // early.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qputenv(ServiceBase::hubVariable, QByteArray("http://127.0.0.1:") + QByteArray::number(m_port));
}

FakeHub::~FakeHub()
{
    qunsetenv(ServiceBase::hubVariable);
    // Set before stop() and join(): a stalled or throttled handler watches this flag, and without
    // it the join could wait for the full stall.
    m_stopping = true;
    m_server->stop();
    m_thread.join();
}

void FakeHub::serveTinyModel(const QString &modelFolder, const QString &tokenizerFile)
{
    for (const char *name : {"config.json", "generation_config.json", "model.safetensors"})
        m_files["/openai/whisper-large-v3-turbo/resolve/main/" + std::string(name)] =
            readAll(modelFolder + "/" + name);
    m_files["/openai/whisper-large-v3/resolve/main/tokenizer.json"] = readAll(tokenizerFile);
    // The checkpoint's own copy, where the tokenizer's repository is not served.
    m_files["/openai/whisper-large-v3-turbo/resolve/main/tokenizer.json"] = readAll(tokenizerFile);
}

void FakeHub::label(const std::string &file, Label label)
{
    std::lock_guard lock(m_mutex);
    m_labels[file] = std::move(label);
}

void FakeHub::ignoreRangesOf(const std::string &file)
{
    std::lock_guard lock(m_mutex);
    m_rangeless.insert(file);
}

void FakeHub::replace(const std::string &file, const QByteArray &content)
{
    std::lock_guard lock(m_mutex);
    // The slash before the name keeps "config.json" from also matching "generation_config.json".
    // Digests are computed per answer, so they follow the new content.
    for (auto &[path, served] : m_files)
        if (path.ends_with("/" + file))
            served = content.toStdString();
}

void FakeHub::answerDownloadsOf(const std::string &file, int status, bool headToo,
                                const std::string &repository)
{
    // There is one refusal at a time; a second call replaces the first, including its repository
    // and status.
    std::lock_guard lock(m_mutex);
    m_refused = file;
    m_refusedRepository = repository;
    m_refusal = status;
    m_refusesHead = headToo;
}

void FakeHub::stallDownloadsOf(const std::string &file)
{
    std::lock_guard lock(m_mutex);
    m_stalled = file;
}

void FakeHub::throttle(std::chrono::milliseconds pause)
{
    std::lock_guard lock(m_mutex);
    m_pause = pause;
}

std::vector<FakeHub::Request> FakeHub::requests() const
{
    // Returns a copy made under the lock, as the server thread may be adding requests meanwhile.
    std::lock_guard lock(m_mutex);
    return m_requests;
}
