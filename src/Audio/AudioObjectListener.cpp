/*
 * Filters the server's change events down to one property and carries them from the server's
 * thread to the receiver's thread as queued calls.
 */
#include "Audio/AudioObjectListener.h"

#include <QCoreApplication>
#include <QPointer>

AudioObjectListener::AudioObjectListener(std::shared_ptr<AudioServer> server,
                                         AudioServer::Change property,
                                         std::function<void()> handler)
    : m_server(std::move(server))
    , m_receiver(std::make_unique<QObject>())
{
    // Queued calls run in the thread the receiver lives in, so this move decides where the handler
    // runs. Without an application object it stays in the constructing thread.
    if (QCoreApplication::instance())
        m_receiver->moveToThread(QCoreApplication::instance()->thread());
    QPointer<QObject> receiver = m_receiver.get();
    m_token =
        m_server->addChangeListener([receiver, property, handler](AudioServer::Change change) {
            if (change != property || !receiver)
                return;
            QMetaObject::invokeMethod(receiver, handler, Qt::QueuedConnection);
        });
}

AudioObjectListener::~AudioObjectListener()
{
    m_server->removeChangeListener(m_token);
}
