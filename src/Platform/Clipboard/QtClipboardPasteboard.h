#pragma once

#include "Output/Pasteboard.h"

#include <QObject>

class QClipboard;

// The X11 CLIPBOARD selection through QClipboard. X11 has no change count,
// so one is kept here: it moves on every change Qt reports and once per own
// write.
class QtClipboardPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    explicit QtClipboardPasteboard(QObject *parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    PasteboardSnapshot read() const override;
    void clear() override;
    bool write(const QList<PasteboardSnapshot::Item> &items) override;

private:
    void onChanged();

    QClipboard *m_clipboard;
    qint64 m_changeCount = 0;
    bool m_writing = false;
};
