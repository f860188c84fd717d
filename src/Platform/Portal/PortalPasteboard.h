#pragma once

#include "Output/Pasteboard.h"

#include <QObject>
#include <QStringList>
#include <memory>

class QDBusObjectPath;
class RemoteDesktopPortal;

// The session's clipboard through the Clipboard portal of a started
// RemoteDesktop session. Writing offers the types and hands their data over
// when a program pastes; reading asks the clipboard's owner for each type it
// offers. The change count moves on every owner change the portal reports
// and once per own write. While the session has no clipboard (not yet
// granted, refused, lost) every call goes to `fallback`, so a delivery that
// cannot be typed still leaves its text on a clipboard. Main thread; shares
// the session with the portal's typing.
class PortalPasteboard : public QObject, public Pasteboard
{
    Q_OBJECT
public:
    PortalPasteboard(std::shared_ptr<RemoteDesktopPortal> portal,
                     std::unique_ptr<Pasteboard> fallback = nullptr, QObject *parent = nullptr);

    bool isAvailable() const;
    // Both clipboards' counts only grow: their sum moves whenever either does.
    qint64 changeCount() const override;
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

    std::shared_ptr<RemoteDesktopPortal> m_portal;
    std::unique_ptr<Pasteboard> m_fallback;
    qint64 m_changeCount = 0;
    // Ours while we own the clipboard.
    PasteboardSnapshot::Item m_own;
    bool m_owner = false;
    // What the current owner offers, when it is another program.
    QStringList m_offered;
};
