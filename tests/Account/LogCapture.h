#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// Collects every log line of the process while it exists (and still passes
// them on), so that a test can look for lines, or for what must not be there.
class LogCapture
{
public:
    LogCapture()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::collect);
        previous() = m_previous;
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    static QStringList all()
    {
        std::lock_guard lock(mutex());
        return lines();
    }
    static bool contains(const QString &text)
    {
        for (const QString &line : all()) {
            if (line.contains(text)) {
                return true;
            }
        }
        return false;
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            std::lock_guard lock(mutex());
            lines().append(QString::fromLatin1(context.category ? context.category : "") +
                           QStringLiteral(": ") + message);
        }
        if (previous()) {
            previous()(type, context, message);
        }
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler p = nullptr;
        return p;
    }

    QtMessageHandler m_previous = nullptr;
};
