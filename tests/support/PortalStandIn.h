#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

class QThread;
class PortalStandInServer;

// A stand-in for the desktop portal frontend on the test's session bus:
// the GlobalShortcuts, RemoteDesktop and Clipboard interfaces, answering
// with the wire messages of the real one (Request objects and their
// Response signals, session objects, file descriptors for the clipboard).
// Served from a thread of its own, so the client may block on it; every
// method is called from the test's thread.
class PortalStandIn
{
public:
    static constexpr char globalShortcuts[] = "org.freedesktop.portal.GlobalShortcuts";
    static constexpr char remoteDesktop[] = "org.freedesktop.portal.RemoteDesktop";
    static constexpr char clipboard[] = "org.freedesktop.portal.Clipboard";
    static constexpr char registry[] = "org.freedesktop.host.portal.Registry";

    struct Behaviour
    {
        QSet<QString> interfaces{QString::fromLatin1(globalShortcuts),
                                 QString::fromLatin1(remoteDesktop), QString::fromLatin1(clipboard),
                                 QString::fromLatin1(registry)};
        // The Response code of a request method (1: the user said no).
        QHash<QString, uint> responseCodes;
        // Members whose answer carries its results whatever its code (GNOME
        // 48 ends a bind it made with 2, the bound shortcuts beside it).
        QSet<QString> resultsWithAnyCode;
        // Start hands out restore-1, restore-2, ...
        uint devices = 1;
        bool clipboardEnabled = true;
    };
    struct Call
    {
        QString interface;
        QString member;
        QVariantList arguments;
    };

    PortalStandIn();
    explicit PortalStandIn(Behaviour behaviour);
    ~PortalStandIn();
    // False when the portal's name could not be had on the bus.
    bool isServing() const;

    QList<Call> calls() const;
    QList<Call> calls(const QString &member) const;
    // The handle of the last session the stand-in opened.
    QString lastSession() const;
    // The shortcuts of the last BindShortcuts: id to preferred trigger.
    QHash<QString, QString> boundTriggers() const;
    // Key events of NotifyKeyboardKeycode, in order: (evdev code, pressed).
    QList<std::pair<int, bool>> typedKeys() const;
    // The types of the last SetSelection.
    std::optional<QStringList> offeredTypes() const;

    // The desktop reporting a shortcut press or release.
    void sendShortcut(bool activated, const QString &session, const QString &id);
    // The desktop ending a session.
    void closeSession(const QString &session);
    // Another program taking the clipboard with these types and data.
    void takeSelection(const QString &session, const QHash<QString, QByteArray> &data);
    // A program pasting: asks the session's client for `mimeType`. The data
    // handed over comes later, in handedOver().
    void requestPaste(const QString &session, const QString &mimeType);
    std::optional<QByteArray> handedOver(const QString &mimeType) const;

private:
    std::unique_ptr<QThread> m_thread;
    PortalStandInServer *m_server = nullptr;
};
