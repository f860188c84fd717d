#pragma once

#include "Output/Pasteboard.h"

#include <QObject>
#include <QStringList>

class QDBusObjectPath;
class RemoteDesktopPortal;

// The session's clipboard through the Clipboard portal of a started
// RemoteDesktop session. Writing offers the types and hands their data over
// when a program pastes; reading asks the clipboard's owner for each type it
// offers. The change count moves on every owner change the portal reports
// and once per own write. Main thread; the portal outlives this object.
class PortalPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    explicit PortalPasteboard(RemoteDesktopPortal &portal, QObject *parent = nullptr);

    bool isAvailable() const;
    qint64 changeCount() const override { return m_changeCount; }
    // Blocks on the owner's answer, a second at most per type.
    PasteboardSnapshot read() const override;
    void clear() override;
    bool write(const QList<PasteboardSnapshot::Item> &items) override;

private Q_SLOTS:
    void onOwnerChanged(const QDBusObjectPath &session, const QVariantMap &options);
    void onTransfer(const QDBusObjectPath &session, const QString &mimeType, uint serial);

private:
    // Offers the types of `m_own`.
    bool offer();
    QByteArray readType(const QString &type) const;

    RemoteDesktopPortal &m_portal;
    qint64 m_changeCount = 0;
    // Ours while we own the clipboard.
    PasteboardSnapshot::Item m_own;
    bool m_owner = false;
    // What the current owner offers, when it is another program.
    QStringList m_offered;
};
