#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

// The field windows of tests/support: a GTK 3 entry or text view
// (atspi-field.py) and a Qt line edit, each above a second field, in a
// process of their own.
enum class Toolkit { gtk, qt };

// One field window of another process, driven by its line protocol.
class FieldWindow
{
public:
    enum class Bus { on, off };

    // `Bus::off` keeps a GTK field off the accessibility bus, as on a
    // desktop with accessibility switched off.
    FieldWindow(Toolkit toolkit, const QString &kind, const QString &initial = {},
                Bus bus = Bus::on)
        : m_toolkit(toolkit)
    {
        const QStringList arguments{kind, QString::fromLatin1(initial.toUtf8().toBase64())};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (bus == Bus::off)
            environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        if (toolkit == Toolkit::gtk)
            m_process.start(QStringLiteral("/usr/bin/python3"),
                            QStringList{QStringLiteral(VELMORA_ATSPI_FIELD)} + arguments);
        else
            m_process.start(QStringLiteral(VELMORA_QT_FIELD), arguments);
    }
    ~FieldWindow()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    std::optional<qint64> waitReady()
    {
        const std::optional<QString> line = waitFor(QStringLiteral("READY "));
        if (!line)
            return std::nullopt;
        return line->mid(6).toLongLong();
    }
    // The X11 window (GTK only), once ready.
    std::optional<quint64> window() const { return m_window; }
    // Whether the first field had the keyboard at its last report (GTK only).
    bool hasFocus()
    {
        drain();
        return m_focused;
    }
    // Character offsets for GTK, UTF-16 units for Qt: each toolkit's own.
    void select(const QString &text, const QString &part)
    {
        const qsizetype at = text.indexOf(part);
        const qsizetype from = offset(text.left(at));
        send("select " + QByteArray::number(from) + ' ' + QByteArray::number(from + offset(part)));
    }
    void insert(const QString &text) { send("insert " + text.toUtf8().toBase64()); }
    void focus() { send("focus"); }
    // Opens a second window of the same process (GTK only); its X11 window.
    std::optional<quint64> openSecondWindow()
    {
        send("second");
        const std::optional<QString> line = waitFor(QStringLiteral("SECOND "));
        if (!line)
            return std::nullopt;
        return line->mid(7).toULongLong();
    }
    void focusOther() { send("other"); }
    QString text()
    {
        drain();
        return m_text;
    }

private:
    qsizetype offset(const QString &text) const
    {
        return m_toolkit == Toolkit::gtk ? text.toUcs4().size() : text.size();
    }
    void send(const QByteArray &command)
    {
        m_process.write(command + '\n');
        m_process.waitForBytesWritten(5000);
        waitFor(QStringLiteral("DONE"));
    }
    void drain()
    {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            // An empty field's line is "TEXT " trimmed.
            if (line == QStringLiteral("TEXT") || line.startsWith(QStringLiteral("TEXT ")))
                m_text = QString::fromUtf8(QByteArray::fromBase64(line.mid(5).toLatin1()));
            else if (line.startsWith(QStringLiteral("FOCUS ")))
                m_focused = line == QStringLiteral("FOCUS in");
            else if (line.startsWith(QStringLiteral("WINDOW ")))
                m_window = line.mid(7).toULongLong();
            else
                m_lines.append(line);
        }
    }
    std::optional<QString> waitFor(const QString &start)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            drain();
            for (qsizetype i = 0; i < m_lines.size(); ++i) {
                if (m_lines[i].startsWith(start))
                    return m_lines.takeAt(i);
            }
            m_process.waitForReadyRead(100);
            QCoreApplication::processEvents();
        }
        return std::nullopt;
    }

    Toolkit m_toolkit;
    QProcess m_process;
    QStringList m_lines;
    QString m_text;
    bool m_focused = false;
    std::optional<quint64> m_window;
};
