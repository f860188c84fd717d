#pragma once

#include <QProcess>
#include <QString>
#include <QtGlobal>
#include <optional>

// A text editor window of another process (a GTK text view) that takes
// the focus when it maps, so a paste has a real client to land in. Its
// text and its X11 window id are read from what it reports.
class TextWindow
{
public:
    TextWindow() = default;
    ~TextWindow();
    TextWindow(const TextWindow &) = delete;
    TextWindow &operator=(const TextWindow &) = delete;

    // Starts it and waits until it is mapped.
    bool start(const QString &title = QStringLiteral("Edytor"));
    std::optional<quint64> window() const { return m_window; }
    QString text();

private:
    void readReports();

    QProcess m_process;
    QByteArray m_pending;
    std::optional<quint64> m_window;
    QString m_text;
};
