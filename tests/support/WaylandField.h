#pragma once

#include <QProcess>
#include <QString>
#include <optional>

// A GTK text view of another process on the Wayland compositor named by
// WAYLAND_DISPLAY (support/wayland-field.py): a native Wayland client
// that a paste through the session's ways must reach.
class WaylandField
{
public:
    WaylandField() = default;
    ~WaylandField();
    WaylandField(const WaylandField &) = delete;
    WaylandField &operator=(const WaylandField &) = delete;

    // Starts it with `initial` in it and waits until it is mapped.
    bool start(const QString &initial = {});
    QString text();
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
    void readReports();

    QProcess m_process;
    QByteArray m_pending;
    bool m_ready = false;
    bool m_focused = false;
    QString m_text;
    std::optional<QString> m_clipboard;
};

// The session's clipboard as another program sees it (wl-clipboard).
namespace WaylandClipboard {

// The data of `type`; empty when there is none.
QByteArray paste(const QString &type = QStringLiteral("text/plain;charset=utf-8"));
QStringList types();
// Puts `data` on the clipboard as another program; true when it did.
bool copy(const QByteArray &data, const QString &type = QStringLiteral("text/plain;charset=utf-8"));

} // namespace WaylandClipboard
