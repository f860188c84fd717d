/*
 * Takes requests from standard input one at a time, forks a child for each, and reports on
 * standard output how that child ended. serve drives the loop: readRequest gathers fields through
 * FieldReader, runChild sets up the child's streams and environment and calls entry, and
 * awaitChild's verdict goes out through answer. The next request is read only after that, so
 * children do not overlap and answers come in the order of the requests. The reader's buffer is
 * the state kept between requests, since one read may already hold the start of the next.
 */
#include "App/DesignPreview/DesignPreviewShotServer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace DesignPreviewShotServer {

namespace {

struct Request
{
    std::string out;
    std::string err;
    int timeoutMs = 0;
    std::string target;
    std::vector<std::string> environment;
};

// Reads standard input unbuffered: a child must find no input of the
// server's waiting in a buffer it inherited.
class FieldReader
{
public:
    // The next NUL-terminated field, or nothing at the end of input.
    std::optional<std::string> next()
    {
        std::string field;
        for (;;) {
            // A field cut off by the end of input is dropped: it counts only once its NUL has
            // come.
            if (m_at == m_end && !fill())
                return std::nullopt;
            const char c = m_buffer[m_at++];
            if (c == '\0')
                return field;
            field.push_back(c);
        }
    }

private:
    bool fill()
    {
        ssize_t got = 0;
        do {
            got = ::read(STDIN_FILENO, m_buffer, sizeof m_buffer);
        } while (got < 0 && errno == EINTR);
        m_at = 0;
        // End of input and a failed read both leave the buffer empty, so either one ends the
        // server.
        m_end = got > 0 ? static_cast<size_t>(got) : 0;
        return m_end > 0;
    }

    char m_buffer[65536];
    size_t m_at = 0;
    size_t m_end = 0;
};

std::optional<Request> readRequest(FieldReader &reader)
{
    Request request;
    std::vector<std::string> fields;
    while (const auto field = reader.next()) {
        if (field->empty()) {
            // An empty target also lands here, because its empty field ends the request after
            // three. serve cannot tell this from the end of input and returns 0.
            if (fields.size() < 4)
                return std::nullopt;
            request.out = fields[0];
            request.err = fields[1];
            request.timeoutMs = std::atoi(fields[2].c_str());
            request.target = fields[3];
            request.environment.assign(fields.begin() + 4, fields.end());
            return request;
        }
        fields.push_back(*field);
    }
    return std::nullopt;
}

bool redirect(const std::string &path, int fd, int flags)
{
    const int opened = ::open(path.c_str(), flags, 0600);
    if (opened < 0)
        return false;
    const bool moved = ::dup2(opened, fd) >= 0;
    ::close(opened);
    return moved;
}

[[noreturn]] void runChild(const char *program, int (*entry)(int, char *[]), const Request &request)
{
    // Done before entry runs, so the child's output cannot mix with the answers on the server's
    // standard output.
    if (!redirect("/dev/null", STDIN_FILENO, O_RDONLY) ||
        !redirect(request.out, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC) ||
        !redirect(request.err, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC))
        std::_Exit(127);
    ::clearenv();
    // putenv keeps the pointer itself, so each pair is copied and left allocated for the life of
    // the child.
    for (const std::string &pair : request.environment)
        ::putenv(::strdup(pair.c_str()));
    std::vector<std::string> words{program, "--design-preview", request.target};
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // argc is 3, without the closing null. _Exit skips the exit handlers and static destructors
    // copied from the server by the fork.
    std::_Exit(entry(static_cast<int>(words.size()), argv.data()));
}

// Waits for the child within the request's bound; kills it past that.
std::string awaitChild(pid_t child, int timeoutMs)
{
    // The handle becomes readable when the child ends, which lets poll wait for it with a time
    // bound.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (handle >= 0) {
        pollfd watched{handle, POLLIN, 0};
        int ready = 0;
        do {
            ready = ::poll(&watched, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        ::close(handle);
        if (ready == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return "timeout";
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    return "signal " + std::to_string(WTERMSIG(status));
}

bool answer(const std::string &line)
{
    const std::string text = line + '\n';
    size_t written = 0;
    while (written < text.size()) {
        // A pipe may take only part of the text, so the loop goes on from what was written.
        const ssize_t put = ::write(STDOUT_FILENO, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += static_cast<size_t>(put);
    }
    return true;
}

} // namespace

bool requested(int argc, char *argv[])
{
    return argc == 2 && std::strcmp(argv[1], "--design-preview-shots") == 0;
}

int serve(const char *program, int (*entry)(int, char *[]))
{
    FieldReader reader;
    while (const auto request = readRequest(reader)) {
        const pid_t child = ::fork();
        if (child < 0)
            return 1;
        if (child == 0)
            runChild(program, entry, *request);
        if (!answer(awaitChild(child, request->timeoutMs)))
            return 1;
    }
    return 0;
}

} // namespace DesignPreviewShotServer
