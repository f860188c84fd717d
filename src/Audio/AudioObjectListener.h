#pragma once

#include "Audio/AudioServer.h"

#include <QObject>

#include <functional>
#include <memory>

// Keeps one watch on a sound-server property registered for exactly as long
// as the object lives; the handler runs on the main thread. A handler posted
// before the object went away is dropped.
class AudioObjectListener
{
public:
    AudioObjectListener(std::shared_ptr<AudioServer> server, AudioServer::Change property,
                        std::function<void()> handler);
    ~AudioObjectListener();
    AudioObjectListener(const AudioObjectListener &) = delete;
    AudioObjectListener &operator=(const AudioObjectListener &) = delete;

private:
    std::shared_ptr<AudioServer> m_server;
    std::unique_ptr<QObject> m_receiver;
    int m_token = 0;
};
