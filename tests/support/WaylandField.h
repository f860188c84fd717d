#pragma once

#include "support/ReportingProcess.h"

#include <QString>
#include <optional>

// A GTK text view of another process on the Wayland compositor named by
// WAYLAND_DISPLAY (support/wayland-field.py): a native Wayland client
// that a paste through the session's ways must reach.
class WaylandField
{
public:
    WaylandField();
    WaylandField(const WaylandField &) = delete;
    WaylandField &operator=(const WaylandField &) = delete;

    // Whether the toolkit shows the field on the accessibility bus.
    enum class Bus { on, off };

    // Starts it with `initial` in it and waits until it is mapped.
    bool start(const QString &initial = {}, Bus bus = Bus::on);
    QString text();
    // Its process, once it is mapped.
    qint64 pid() const { return m_pid; }
    // Waits until the text is `expected`; false after `timeoutMs`.
    bool waitForText(const QString &expected, int timeoutMs = 5000);
    // Whether it has the keyboard, as its last report said.
    bool hasFocus();
    void select(int from, int to);
    void insert(const QString &text);
    // Puts `text` on the clipboard as the field's own program's copy.
    void copy(const QString &text);
    // What the field's program would paste now; empty when it could not
    // tell within a few seconds.
    QString clipboard();

private:
    void report(const QByteArray &line);

    bool m_ready = false;
    qint64 m_pid = 0;
    bool m_focused = false;
    QString m_text;
    std::optional<QString> m_clipboard;
    // Last: its reports reach the members above until it goes.
    ReportingProcess m_process;
};

// The session's clipboard as another program sees it (wl-clipboard).
namespace WaylandClipboard {

// The data of `type`; empty when there is none.
QByteArray paste(const QString &type = QStringLiteral("text/plain;charset=utf-8"));
QStringList types();
// Puts `data` on the clipboard as another program; true when it did.
bool copy(const QByteArray &data, const QString &type = QStringLiteral("text/plain;charset=utf-8"));

} // namespace WaylandClipboard
