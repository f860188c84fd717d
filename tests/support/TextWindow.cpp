/*
 * Starts the editor process and keeps the last window id and text it reported. report() fills
 * both, from the event loop that start() runs or from the read in text().
 */
#include "support/TextWindow.h"

#include "support/TestSupport.h"

TextWindow::TextWindow()
    : m_process([this](const QByteArray &line) { report(line); })
{}

bool TextWindow::start(const QString &title)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
    if (!m_process.start(QStringLiteral(VELMORA_TEXT_WINDOW), {title}, environment))
        return false;
    // A started process has no window yet; its WINDOW report arrives through this event loop.
    return TestSupport::waitUntil([this] { return m_window.has_value(); }, 20000);
}

QString TextWindow::text()
{
    m_process.readReports();
    return m_text;
}

void TextWindow::report(const QByteArray &line)
{
    // Other lines are ignored.
    if (line.startsWith("WINDOW "))
        m_window = line.mid(7).toULongLong();
    else if (line.startsWith("TEXT "))
        m_text = QString::fromUtf8(QByteArray::fromBase64(line.mid(5)));
}
