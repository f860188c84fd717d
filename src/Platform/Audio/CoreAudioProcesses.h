#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

// What the other programs do with sound right now, as the sound server last
// told it: their playback streams (sink inputs), their record streams (source
// outputs) and the route of the default output. The server layer keeps it
// current from its change events, so every query is a read of memory, cheap
// enough to be asked for every block of samples. Any thread.
class CoreAudioProcesses
{
public:
    // One stream of a client program.
    struct Process
    {
        uint32_t index = 0;
        // -1 when the client did not say.
        int pid = -1;
        bool corked = false;
        QString applicationName;
        QString binary;
        bool operator==(const Process &) const = default;
    };
    // The device behind the default output.
    struct OutputRoute
    {
        QString sink;
        // The server's device.form_factor, device.bus and active port name.
        QString formFactor;
        QString bus;
        QString activePort;
        bool operator==(const OutputRoute &) const = default;
    };

    explicit CoreAudioProcesses(int ownPid);

    // Some program other than this one has a playback stream that runs.
    bool anyOtherProcessPlaying() const;
    // The default output is the machine's own speakers, not headphones, a
    // headset, HDMI or a virtual sink.
    bool defaultOutputIsBuiltInSpeakers() const;
    // The record streams, in server order.
    std::vector<Process> sourceOutputs() const;
    std::vector<Process> sinkInputs() const;

    // Written by the server layer.
    void setSinkInput(const Process &process);
    void removeSinkInput(uint32_t index);
    void setSourceOutput(const Process &process);
    void removeSourceOutput(uint32_t index);
    void setDefaultOutput(const OutputRoute &route);
    // Forgets every stream (a new connection lists them again).
    void clearStreams();

    static bool isBuiltInSpeakers(const OutputRoute &route);

private:
    struct Streams
    {
        std::map<uint32_t, Process> live;
        // Indices already removed: a late answer about one is ignored.
        std::set<uint32_t> gone;
    };
    static void set(Streams &streams, const Process &process);
    static void remove(Streams &streams, uint32_t index);

    const int m_ownPid;
    mutable std::mutex m_lock;
    Streams m_sinkInputs;
    Streams m_sourceOutputs;
    OutputRoute m_route;
};
