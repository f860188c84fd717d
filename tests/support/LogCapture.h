#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

// Collects every log line of the process while it exists, as
// "category: message" (and still passes them on), so that a test can look
// for lines, or for what must not be there. One class for every test: test
// programs link many tests' files together.
class LogCapture
{
public:
    LogCapture()
    {
        clear();
        m_previous = qInstallMessageHandler(&LogCapture::collect);
        // A capture inside another passes lines on to what the outer one does.
        if (m_previous != &LogCapture::collect) {
            std::lock_guard guard(mutex());
            previous() = m_previous;
        }
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList all()
    {
        std::lock_guard guard(mutex());
        return store();
    }
    static QStringList lines() { return all(); }
    static qsizetype count(const QString &fragment) { return all().filter(fragment).size(); }
    static bool contains(const QString &fragment) { return count(fragment) > 0; }
    static void clear()
    {
        std::lock_guard guard(mutex());
        store().clear();
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler next = nullptr;
        {
            std::lock_guard guard(mutex());
            store().append(QString::fromLatin1(context.category ? context.category : "") +
                           QStringLiteral(": ") + message);
            next = previous();
        }
        if (next)
            next(type, context, message);
    }
    static std::mutex &mutex()
    {
        static std::mutex shared;
        return shared;
    }
    static QStringList &store()
    {
        static QStringList lines;
        return lines;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }

    QtMessageHandler m_previous = nullptr;
};
