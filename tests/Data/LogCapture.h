/*
 * Swaps in a Qt message handler for the object's lifetime and puts the previous one back in the
 * destructor. Qt takes a plain function pointer, so the handler cannot reach an instance, and the
 * collected lines live in static storage.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Collects the log lines written while it lives.
class LogCapture
{
public:
    LogCapture() { m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList lines()
    {
        // Messages may arrive from other threads, so the list is copied under the same mutex that
        // guards appending.
        std::lock_guard guard(lock());
        return store();
    }
    static qsizetype count(const QString &fragment) { return lines().filter(fragment).size(); }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard guard(lock());
        store().append(message);
    }
    static std::mutex &lock()
    {
        static std::mutex shared;
        return shared;
    }
    static QStringList &store()
    {
        static QStringList lines;
        return lines;
    }

    QtMessageHandler m_previous = nullptr;

public:
    static void clear()
    {
        std::lock_guard guard(lock());
        store().clear();
    }
};
