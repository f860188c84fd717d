#include "Platform/Clipboard/QtClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSet>

QtClipboardPasteboard::QtClipboardPasteboard(QObject *parent)
    : QObject(parent)
    , m_clipboard(QGuiApplication::clipboard())
{
    connect(m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            onChanged();
    });
}

void QtClipboardPasteboard::onChanged()
{
    if (!m_writing)
        ++m_changeCount;
}

PasteboardSnapshot QtClipboardPasteboard::read() const
{
    PasteboardSnapshot snapshot;
    const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!mime)
        return snapshot;
    const QStringList formats = mime->formats();
    if (formats.isEmpty())
        return snapshot;
    PasteboardSnapshot::Item item;
    bool anyData = false;
    for (const QString &format : formats) {
        const QByteArray data = mime->data(format);
        anyData = anyData || !data.isEmpty();
        item.append({format, data});
    }
    // Another client that stops answering gives empty data for every type.
    snapshot.complete = anyData;
    snapshot.items.append(anyData ? item : PasteboardSnapshot::Item{});
    return snapshot;
}

void QtClipboardPasteboard::clear()
{
    QScopedValueRollback guard(m_writing, true);
    m_clipboard->clear(QClipboard::Clipboard);
    ++m_changeCount;
}

bool QtClipboardPasteboard::write(const QList<PasteboardSnapshot::Item> &items)
{
    auto mime = std::make_unique<QMimeData>();
    QSet<QString> seen;
    for (const auto &item : items) {
        for (const auto &entry : item) {
            if (seen.contains(entry.type))
                continue;
            seen.insert(entry.type);
            mime->setData(entry.type, entry.data);
        }
    }
    QScopedValueRollback guard(m_writing, true);
    const QMimeData *written = mime.get();
    m_clipboard->setMimeData(mime.release(), QClipboard::Clipboard);
    ++m_changeCount;
    // The X server turns a new owner away when this process's last known
    // time is older than the selection's last change; Qt still counts it as
    // owned. Asking for the data asks the server who owns it: only our own
    // data means the write took.
    return m_clipboard->mimeData(QClipboard::Clipboard) == written;
}
