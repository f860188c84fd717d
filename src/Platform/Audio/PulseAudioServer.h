#pragma once

#include "Audio/AudioServer.h"

#include <map>
#include <mutex>

struct pa_threaded_mainloop;
struct pa_context;

// One PulseAudio context on a threaded main loop, kept connected: a call made
// after the connection dropped connects again.
class PulseAudioServer final : public AudioServer
{
public:
    PulseAudioServer();
    ~PulseAudioServer() override;
    PulseAudioServer(const PulseAudioServer &) = delete;
    PulseAudioServer &operator=(const PulseAudioServer &) = delete;

    // The process-wide connection to the running server.
    static std::shared_ptr<AudioServer> shared();

    std::vector<AudioSourceInfo> sources() override;
    std::optional<QString> defaultSourceName() override;
    std::optional<QString> defaultSinkName() override;
    std::vector<QString> sinkNames() override;
    std::optional<bool> sinkMuted(const QString &sink) override;
    bool setSinkMuted(const QString &sink, bool muted) override;
    int addChangeListener(std::function<void(Change)> listener) override;
    void removeChangeListener(int token) override;
    std::optional<QString> monitorSourceName(const QString &sink) override;
    std::shared_ptr<CoreAudioProcesses> processes() override { return m_processes; }
    std::unique_ptr<AudioRecordStream> openRecordStream(const QString &source,
                                                        AudioRecordStream::Callbacks) override;

    // Used by the server's callbacks (main-loop lock held).
    void notify(Change change);
    void refreshStream(uint32_t facility, uint32_t index);
    void refreshSource(uint32_t index);
    void refreshDefaultOutput();
    pa_threaded_mainloop *mainloop() const { return m_mainloop; }

private:
    // Both need the main-loop lock held.
    bool ensureConnectedLocked();
    void disconnectLocked();
    void listStreamsLocked();
    std::vector<AudioSourceInfo> allSourcesLocked();

    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    std::mutex m_listenersMutex;
    std::map<int, std::function<void(Change)>> m_listeners;
    int m_nextToken = 1;
    std::shared_ptr<CoreAudioProcesses> m_processes;
};
