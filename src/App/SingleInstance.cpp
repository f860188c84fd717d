/*
 * Lets a new launch find a running copy through socket files and pass its command line to it, and
 * lets the running copy answer. The launching side lists the folder, drops files of dead
 * processes, and tries the rest in turn with a blocking one-line JSON exchange. The server side
 * reads that line in the Qt event loop, replies with its pid, then emits signals. Both sides agree
 * on the folder, the file name pattern and the line format, so a change to one must reach the
 * other. Both also pass the folder through prepareDirectory before using it.
 */
#include "App/SingleInstance.h"

#include "App/Base/Log.h"
#include "Platform/Desktop/StartupNotification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;
// Applies to each wait, not to the whole exchange: a copy that sends its reply in pieces gets this
// long for every piece.
constexpr int kReplyTimeoutMs = 3000;
constexpr qint64 kMaxRequestBytes = 1 << 20;

// Pid 4242 gives "instance-4242.sock". runningCopies cuts the pid back out by position, so the two
// must change together.
QString socketName(qint64 pid)
{
    return QStringLiteral("instance-%1.sock").arg(pid);
}

// Made when missing; used only when it is a real folder of this user (a
// link is never followed), and then closed to everybody else.
bool prepareDirectory(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Only the parents are made here; the folder itself is left to mkdir, which creates it with
    // mode 0700 from the start. That call's result is ignored because an existing folder is
    // normal, and the checks below decide.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ::mkdir(encoded.constData(), 0700);
    // The checks and the mode change go through this descriptor, so they all concern the same
    // folder even if the path is replaced meanwhile.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info
    {};
    // Mode bits 0077 are those of group and others. A folder with 0755 leaves 0055, so it is
    // tightened to 0700; one with 0700 is left as it is.
    const bool own = fd >= 0 && ::fstat(fd, &info) == 0 && info.st_uid == ::getuid() &&
                     ((info.st_mode & 0077) == 0 || ::fchmod(fd, 0700) == 0);
    if (fd >= 0) {
        ::close(fd);
    }
    if (!own) {
        qCWarning(Log::app(), "Single instance disabled: %s is not a private folder",
                  qUtf8Printable(path));
    }
    return own;
}

bool processAlive(qint64 pid)
{
    // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
    // does but belongs to somebody else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

struct Candidate
{
    qint64 pid;
    QString path;
};

// Running copies, longest running first.
std::vector<Candidate> runningCopies(const QString &directory)
{
    std::vector<Candidate> copies;
    // Sockets are neither plain files nor folders, so QDir lists them only with the System filter.
    // Time sorts newest first, and Reversed turns that round.
    const QFileInfoList entries =
        QDir(directory).entryInfoList({QStringLiteral("instance-*.sock")},
                                      QDir::System | QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries) {
        bool ok = false;
        // "instance-" is 9 characters and ".sock" is 5, so "instance-4242.sock" leaves "4242".
        // Names with anything but a positive number there are skipped, not deleted.
        const QString number = entry.fileName().mid(9).chopped(5);
        const qint64 pid = number.toLongLong(&ok);
        if (!ok || pid <= 0) {
            continue;
        }
        // A pid taken over by an unrelated process passes this test; the callers then find out by
        // failing to connect.
        if (!processAlive(pid)) {
            QFile::remove(entry.filePath()); // left behind by a copy that crashed
            continue;
        }
        copies.push_back({pid, entry.filePath()});
    }
    return copies;
}

// A blocking exchange over a plain socket: this runs before any Qt
// application object exists.
class ClientSocket
{
public:
    ClientSocket()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {}
    ~ClientSocket()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    ClientSocket(const ClientSocket &) = delete;
    ClientSocket &operator=(const ClientSocket &) = delete;

    // Call once per object, before sendAll or readLine. The socket is non-blocking, so that every
    // wait has a time limit.
    bool connectTo(const QString &path)
    {
        const QByteArray encoded = QFile::encodeName(path);
        sockaddr_un address{};
        // The path must be strictly shorter than sun_path, which leaves at least one of the zeroes
        // set above as its terminator.
        if (m_fd < 0 || encoded.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
            return false;
        }
        address.sun_family = AF_UNIX;
        std::copy(encoded.begin(), encoded.end(), address.sun_path);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0) {
            return true;
        }
        // A writable socket only means that the attempt has ended; SO_ERROR tells whether it
        // succeeded.
        return errno == EINPROGRESS && waitFor(POLLOUT, kConnectTimeoutMs) && socketError() == 0;
    }

    bool sendAll(const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
            // would end this process by default.
            const ssize_t n = ::send(m_fd, bytes.constData() + sent,
                                     static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
            // A send may take only part of the bytes, so the next round continues from the new
            // offset.
            if (n > 0) {
                sent += n;
            } else if (n < 0 && errno == EAGAIN && waitFor(POLLOUT, kReplyTimeoutMs)) {
                continue;
            } else {
                return false;
            }
        }
        return true;
    }

    // One line of reply, without its end.
    std::optional<QByteArray> readLine()
    {
        QByteArray line;
        char buffer[256];
        while (!line.contains('\n')) {
            if (!waitFor(POLLIN, kReplyTimeoutMs)) {
                return std::nullopt;
            }
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            // Zero means that the peer closed before finishing its line; an incomplete reply
            // counts as none.
            if (n <= 0) {
                return std::nullopt;
            }
            line.append(buffer, n);
        }
        return line.left(line.indexOf('\n'));
    }

private:
    // True on an error or hang-up as well, since poll reports those as events too; the call that
    // follows has to detect them. A signal restarts the wait with the full timeout.
    bool waitFor(short events, int timeoutMs)
    {
        pollfd descriptor{m_fd, events, 0};
        int result = 0;
        do {
            result = ::poll(&descriptor, 1, timeoutMs);
        } while (result < 0 && errno == EINTR);
        return result == 1;
    }

    int socketError() const
    {
        int error = 0;
        socklen_t length = sizeof(error);
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
        return error;
    }

    int m_fd;
};

// Compact JSON holds no raw line break, and one inside a string is escaped, so the final '\n'
// marks the end of the request without doubt.
QByteArray requestLine(const QList<QUrl> &urls, const QString &startupId)
{
    QJsonArray open;
    for (const QUrl &url : urls) {
        open.append(url.toString(QUrl::FullyEncoded));
    }
    const QJsonObject request{{QStringLiteral("activate"), true},
                              {QStringLiteral("pid"), static_cast<qint64>(::getpid())},
                              {QStringLiteral("open"), open},
                              {QStringLiteral("startupId"), startupId}};
    return QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
}

// True when the copy behind `path` acknowledged the request.
bool askToComeForward(const QString &path, const QByteArray &request)
{
    ClientSocket socket;
    if (!socket.connectTo(path) || !socket.sendAll(request)) {
        return false;
    }
    const auto reply = socket.readLine();
    // Text that is not JSON parses to an empty object, so it has no "pid" and counts as no
    // acknowledgement.
    return reply && QJsonDocument::fromJson(*reply).object().contains(QStringLiteral("pid"));
}

bool peerIsThisUser(const QLocalSocket &socket)
{
    // The kernel recorded these credentials when the peer connected; they do not depend on
    // anything the peer sends.
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                        &credentials, &length) == 0 &&
           credentials.uid == ::getuid();
}

QString forLog(const QUrl &url)
{
    // Account links carry codes in their query: keep them out of the log.
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

} // namespace

namespace SingleInstance {

QString socketDirectory(const QProcessEnvironment &environment)
{
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // An empty variable counts as unset. The fallback name carries the uid because users can share
    // one temporary folder.
    if (!runtime.isEmpty()) {
        return runtime + QStringLiteral("/velmora");
    }
    return QDir::tempPath() + QStringLiteral("/velmora-%1").arg(::getuid());
}

std::optional<qint32> replacedProcessID(const QProcessEnvironment &environment)
{
    const QString text = environment.value(QStringLiteral("VELMORA_REPLACES_PID"));
    qsizetype i = 0;
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+'))) {
        i = 1;
    }
    if (i >= text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - '0');
        // The limit is one above the largest qint32 so that "-2147483648" gets through;
        // "2147483648" also passes here and is turned away after the sign is applied. Stopping at
        // once keeps a long row of digits from overflowing the 64-bit value.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}

QList<QUrl> openableArguments(const QStringList &arguments, const QString &workingDirectory)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        // A plain name such as "notes.txt" has no scheme and goes on to the file check. So does a
        // web address, which is then dropped unless a file of that name exists.
        const QUrl url(argument, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() &&
            (scheme == QLatin1String("velmora") || scheme == QLatin1String("file"))) {
            urls.append(url);
            continue;
        }
        // A relative name is resolved against the given folder, and an absolute one ignores it.
        // Folders and missing files are left out.
        const QFileInfo file(QDir(workingDirectory), argument);
        if (file.isFile()) {
            urls.append(QUrl::fromLocalFile(file.absoluteFilePath()));
        }
    }
    return urls;
}

bool handOffIfRunning(const QProcessEnvironment &environment, const QStringList &arguments)
{
    const QString directory = socketDirectory(environment);
    // Testing for existence first keeps a launch with no predecessor from creating the folder just
    // to look inside.
    if (!QFileInfo::exists(directory) || !prepareDirectory(directory)) {
        return false;
    }
    const auto replaced = replacedProcessID(environment);
    // The launcher's id, so the running copy can end this launch's feedback.
    const QByteArray request = requestLine(openableArguments(arguments, QDir::currentPath()),
                                           environment.value(QStringLiteral("DESKTOP_STARTUP_ID")));
    for (const Candidate &copy : runningCopies(directory)) {
        // A file under our own pid can be left over from an earlier process that had the same
        // number.
        if (copy.pid == ::getpid() || (replaced && copy.pid == *replaced)) {
            continue;
        }
        // A copy that does not answer in time is passed over and the next one is asked, so one
        // hung copy does not stop the search.
        if (askToComeForward(copy.path, request)) {
            qCInfo(Log::app(), "Velmora already runs (pid %lld): activating it, this launch exits",
                   static_cast<long long>(copy.pid));
            return true;
        }
    }
    return false;
}

bool anotherCopyAnswers(const QProcessEnvironment &environment)
{
    const QString directory = socketDirectory(environment);
    if (!QFileInfo::exists(directory) || !prepareDirectory(directory))
        return false;
    for (const Candidate &copy : runningCopies(directory)) {
        // Closed again at the end of each round without sending a line; the server then only sees
        // a connection that comes and goes.
        ClientSocket socket;
        if (copy.pid != ::getpid() && socket.connectTo(copy.path))
            return true;
    }
    return false;
}

} // namespace SingleInstance

SingleInstanceServer::SingleInstanceServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstanceServer::accept);
}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::listen(const QProcessEnvironment &environment)
{
    const QString directory = SingleInstance::socketDirectory(environment);
    if (!prepareDirectory(directory)) {
        return false;
    }
    const QString path = directory + QLatin1Char('/') + socketName(::getpid());
    // A crashed process with the same pid may have left its socket file, and binding to an
    // existing path fails.
    QFile::remove(path);
    // Has to be set before listen, which applies it when it creates the socket.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path)) {
        qCWarning(Log::app(), "Single instance socket failed: %s",
                  qUtf8Printable(m_server.errorString()));
        return false;
    }
    qCInfo(Log::app(), "Single instance: listening for later launches");
    return true;
}

void SingleInstanceServer::close()
{
    m_server.close();
}

bool SingleInstanceServer::isListening() const
{
    return m_server.isListening();
}

void SingleInstanceServer::accept()
{
    // One newConnection signal can stand for several waiting connections, so the queue is emptied
    // each time.
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            qCWarning(Log::app(), "Refused a launch request from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request may arrive in pieces; until its line end is there, the data stays buffered
            // for the next readyRead. The size limit is checked only in that state, to stop a peer
            // that keeps sending without ever ending the line.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxRequestBytes) {
                    socket->abort();
                    socket->deleteLater();
                }
                return;
            }
            const QJsonObject request = QJsonDocument::fromJson(socket->readLine()).object();
            // The reply is queued before the signals are emitted, as the other launch waits for it
            // with a timeout. disconnectFromServer still lets queued bytes go out, while abort
            // would discard them.
            socket->write(
                QJsonDocument(QJsonObject{{QStringLiteral("pid"), static_cast<qint64>(::getpid())}})
                    .toJson(QJsonDocument::Compact) +
                '\n');
            socket->disconnectFromServer();

            QList<QUrl> urls;
            // A missing or malformed "open" reads as an empty array, and an item that is not a
            // string becomes an empty URL, which is invalid and dropped.
            for (const QJsonValue &item : request.value(QStringLiteral("open")).toArray()) {
                const QUrl url(item.toString(), QUrl::StrictMode);
                if (url.isValid()) {
                    urls.append(url);
                }
            }
            qCInfo(Log::app(), "Another launch (pid %lld) asked to come forward",
                   request.value(QStringLiteral("pid")).toInteger());
            for (const QUrl &url : urls) {
                qCInfo(Log::app(), "Another launch asked to open %s", qUtf8Printable(forLog(url)));
            }
            QByteArray startupId = request.value(QStringLiteral("startupId")).toString().toLatin1();
            // A rejected id is only cleared: the window is still asked to come forward.
            if (!StartupNotification::isValidId(startupId))
                startupId.clear();
            // Sent for every request, even one without links, and before openRequested, so
            // activation is handled ahead of the opening.
            Q_EMIT activationRequested(startupId);
            if (!urls.isEmpty()) {
                Q_EMIT openRequested(urls);
            }
        });
    }
}
