#include "support/TextWindow.h"

#include "support/TestSupport.h"

#include <QProcessEnvironment>

TextWindow::~TextWindow()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel(); // it quits when its input closes
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

bool TextWindow::start(const QString &title)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readReports(); });
    m_process.start(QStringLiteral(VELMORA_TEXT_WINDOW), {title});
    if (!m_process.waitForStarted(10000))
        return false;
    return TestSupport::waitUntil([this] { return m_window.has_value(); }, 20000);
}

QString TextWindow::text()
{
    readReports();
    return m_text;
}

void TextWindow::readReports()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        if (line.startsWith("WINDOW "))
            m_window = line.mid(7).toULongLong();
        else if (line.startsWith("TEXT "))
            m_text = QString::fromUtf8(QByteArray::fromBase64(line.mid(5)));
    }
}
