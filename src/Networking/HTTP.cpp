/*
 * Sends HTTP requests under per-host connection limits and several time limits, and shapes bodies
 * and paths for callers. send() waits for a free slot, starts the transfer, lets timers or a stop
 * request abort it, then collects the answer and wakes the waiters. The in-flight counts have no
 * lock, so a session must be used from its own thread; only a stop may come from elsewhere, and it
 * is queued over to that thread.
 */
#include "Networking/HTTP.h"

#include "App/Base/Log.h"
#include "Networking/TransportErrorText.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace HTTP {

const HttpProfile &llmSession()
{
    // The values are, in order, the name, the stall limit, the whole-transfer limit and the
    // connections per host.
    static const HttpProfile profile{QStringLiteral("llm"), 21s, 25s, 4};
    return profile;
}

const HttpProfile &fileLLMSession()
{
    static const HttpProfile profile{QStringLiteral("fileLLM"), 16s, 20s, 2};
    return profile;
}

const HttpProfile &meetingLLMSession()
{
    static const HttpProfile profile{QStringLiteral("meetingLLM"), 150s, 180s, 2};
    return profile;
}

const HttpProfile &accountSession()
{
    static const HttpProfile profile{QStringLiteral("account"), 15s, 30s, 2};
    return profile;
}

const HttpProfile &uploadSession()
{
    // Large transfers may run for 4 hours in all, but still fail after 60 s without data.
    static const HttpProfile profile{QStringLiteral("upload"), 60s, 14400s, 4};
    return profile;
}

namespace {

// Bytes at the end that start a UTF-8 sequence the cut left unfinished.
qsizetype unfinishedTail(const QByteArray &bytes)
{
    // Three bytes back are enough, since a UTF-8 sequence has at most four and an unfinished one
    // lacks at least one. A tail of E2 82 finds the lead E2 at 2 with length 3, so 2 is returned;
    // with AC added the sequence is whole and the result is 0.
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(bytes.size() - back));
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte; the lead is further back
        }
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    // Reached for an empty body, or when the last three bytes are all continuations, as in a
    // complete four-byte character.
    return 0;
}

} // namespace

QString shortBody(const QByteArray &body)
{
    QByteArray head = body.left(800);
    // A character split by the cut becomes one replacement character.
    const qsizetype unfinished = unfinishedTail(head);
    head.chop(unfinished);
    QString text = QString::fromUtf8(head);
    if (unfinished > 0) {
        text += QChar(QChar::ReplacementCharacter);
    }
    // Carriage returns go first, so that a CR LF pair becomes one space, not two.
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));

    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cut = -1;
    while (graphemes.toNextBoundary() != -1) {
        ++count;
        // Counts graphemes, not UTF-16 units, so the cut never splits a visible character. Text of
        // up to 200 is returned whole; a longer one keeps 197 and gets three dots, which makes
        // 200.
        if (count == 197) {
            cut = graphemes.position();
        }
        if (count > 200) {
            return text.left(cut) + QStringLiteral("...");
        }
    }
    return text;
}

// "/v1" and "/v1/" with "models" both give "/v1/models". A component with its own leading slash
// would give two. The query of `base` is left alone.
QUrl appendingPath(QUrl base, const QString &component)
{
    QString path = base.path();
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    base.setPath(path + component);
    return base;
}

} // namespace HTTP

HttpSession::HttpSession(HttpProfile profile, QObject *parent)
    : QObject(parent)
    , m_profile(std::move(profile))
{
    m_manager.setCache(nullptr);
    // send() still reads the reply after it has finished, and deletes it itself.
    m_manager.setAutoDeleteReplies(false);
}

QString HttpSession::hostKey(const QUrl &url)
{
    // The default port is written out, so that a URL with :443 and one without share the same
    // count.
    return url.scheme() + QLatin1String("://") + url.host() + QLatin1Char(':') +
           QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

void HttpSession::prepare(QNetworkRequest &request,
                          std::optional<std::chrono::milliseconds> requestTimeout) const
{
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt restarts this limit whenever data moves, so it catches stalls and not slow transfers.
    request.setTransferTimeout(
        static_cast<int>(requestTimeout.value_or(m_profile.requestTimeout).count()));
}

QCoro::Task<HttpResponse> HttpSession::send(QNetworkRequest request, QByteArray method,
                                            QByteArray body,
                                            std::optional<std::chrono::milliseconds> requestTimeout,
                                            std::optional<std::chrono::milliseconds> budget,
                                            std::stop_token cancel)
{
    prepare(request, requestTimeout);
    const QString host = hostKey(request.url());
    // Our own per-host limit: Qt's connection pool has a fixed size. A stop
    // wakes the wait too (a spurious wake-up of the others costs a check).
    {
        // The callback runs on the thread that asks for the stop, so the signal is queued to the
        // session's thread. It is needed only for the wait and ends with this block.
        const std::stop_callback wake(cancel, [this] {
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT slotFreed(); }, Qt::QueuedConnection);
        });
        // Checked again after each wake-up: the signal names no host, and another waiter may
        // already have taken the slot.
        while (m_inFlight.value(host) >= m_profile.connectionsPerHost && !cancel.stop_requested()) {
            co_await qCoro(this, &HttpSession::slotFreed);
        }
    }
    if (cancel.stop_requested()) {
        HttpResponse abandoned;
        abandoned.error = QNetworkReply::OperationCanceledError;
        abandoned.cancelled = true;
        co_return abandoned;
    }
    // Nothing suspends between the check above and this line, so two waiters can't take the same
    // slot.
    ++m_inFlight[host];

    QNetworkReply *raw = m_manager.sendCustomRequest(request, method, body);
    // Qt's transfer time-out only catches stalls; this bounds the whole transfer.
    bool exceeded = false;
    QTimer resourceLimit;
    resourceLimit.setSingleShot(true);
    // The flag is set before abort(), which can finish the reply and resume the waiter at once.
    // Using the reply as context ends the connection with it.
    connect(&resourceLimit, &QTimer::timeout, raw, [raw, &exceeded] {
        exceeded = true;
        raw->abort();
    });
    resourceLimit.start(m_profile.resourceTimeout);
    bool overBudget = false;
    QTimer budgetLimit;
    budgetLimit.setSingleShot(true);
    // The default coarse timer may be off by some 5 percent.
    budgetLimit.setTimerType(Qt::PreciseTimer);
    if (budget) {
        connect(&budgetLimit, &QTimer::timeout, raw, [raw, &overBudget] {
            overBudget = true;
            raw->abort();
        });
        // Runs from the sending, so time spent waiting for a slot doesn't count against the
        // budget.
        budgetLimit.start(*budget);
    }
    // The stop may come from another thread, and after this frame is gone:
    // the abort runs on the reply's thread and only while the reply lives.
    const auto stopped = std::make_shared<bool>(false);
    const std::stop_callback abortOnStop(cancel, [raw, stopped] {
        QMetaObject::invokeMethod(
            raw,
            [raw, stopped] {
                // A stop that arrives after the reply has finished must not mark a complete answer
                // as cancelled.
                if (!raw->isRunning())
                    return;
                *stopped = true;
                raw->abort();
            },
            Qt::QueuedConnection);
    });

    // No limit of its own: the timers, the stall limit and the stop end the wait by finishing the
    // reply.
    co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));
    resourceLimit.stop();
    budgetLimit.stop();

    HttpResponse response;
    // Without an HTTP answer the attribute is invalid and toInt() gives 0, which isHttp() relies
    // on.
    response.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = raw->readAll();
    response.error = raw->error();
    response.errorString = raw->errorString();
    response.exceededResourceTimeout = exceeded;
    response.exceededBudget = overBudget;
    response.cancelled = *stopped;
    // A spent budget or a stop is the caller's own doing and isn't logged; the profile's
    // whole-transfer limit is.
    if (response.error != QNetworkReply::NoError && !overBudget && !*stopped)
        qCWarning(Log::app(), "HTTP %s to %s failed: %s (%d)", qUtf8Printable(m_profile.name),
                  qUtf8Printable(request.url().host()), qUtf8Printable(response.errorString),
                  int(response.error));
    // Deleted later, because this code may be running inside one of the reply's own signals.
    raw->deleteLater();

    // Idle hosts leave the map, so it doesn't grow with every host ever called. The count must
    // drop before slotFreed, or woken waiters would still find the host full.
    if (--m_inFlight[host] <= 0) {
        m_inFlight.remove(host);
    }
    Q_EMIT slotFreed();
    co_return response;
}

QString HttpResponse::transportText() const
{
    // Our own abort leaves a "cancelled" error in the reply, so the flag decides that the user
    // reads of a time-out.
    return TransportErrorText::phrase(exceededResourceTimeout ? QNetworkReply::TimeoutError
                                                              : error);
}

void HttpSession::sendAndForget(QNetworkRequest request)
{
    // Goes through send(), so it takes a host slot and obeys the profile's time limits like any
    // other request.
    QCoro::connect(send(std::move(request), QByteArrayLiteral("GET")), this,
                   [](const HttpResponse &) {});
}

void HttpSession::preconnect(const QUrl &url)
{
    // Not counted in m_inFlight, so it neither waits for a slot nor holds one.
    if (url.scheme() == QLatin1String("https")) {
        m_manager.connectToHostEncrypted(url.host(), static_cast<quint16>(url.port(443)));
    } else {
        m_manager.connectToHost(url.host(), static_cast<quint16>(url.port(80)));
    }
}
