#pragma once

#include "support/ReportingProcess.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// A text editor window of another process (a GTK text view) that takes
// the focus when it maps, so a paste has a real client to land in. Its
// text and its X11 window id are read from what it reports.
class TextWindow
{
public:
    TextWindow();
    TextWindow(const TextWindow &) = delete;
    TextWindow &operator=(const TextWindow &) = delete;

    // Starts it and waits until it is mapped.
    bool start(const QString &title = QStringLiteral("Edytor"));
    std::optional<quint64> window() const { return m_window; }
    QString text();

private:
    void report(const QByteArray &line);

    std::optional<quint64> m_window;
    QString m_text;
    // Last: its reports reach the members above until it goes.
    ReportingProcess m_process;
};
