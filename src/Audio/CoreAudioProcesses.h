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
    static constexpr uint32_t noSource = 0xffffffffu;

    // One stream of a client program.
    struct Process
    {
        uint32_t index = 0;
        // -1 when the client did not say.
        int pid = -1;
        bool corked = false;
        QString applicationName;
        QString binary;
        // The sandbox's application id (Flatpak, through the portal), when
        // the server names one.
        QString appID;
        // Record streams: the index of the source they record.
        uint32_t source = noSource;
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
    // The record streams that run on a real input: not corked and not on a
    // monitor of an output, in server order. Ours included.
    std::vector<Process> usingInput() const;

    // Written by the server layer.
    void setSinkInput(const Process &process);
    void removeSinkInput(uint32_t index);
    void setSourceOutput(const Process &process);
    void removeSourceOutput(uint32_t index);
    void setDefaultOutput(const OutputRoute &route);
    // What the server says of one source: whether it is an output's monitor.
    void setSource(uint32_t index, bool isMonitor);
    void removeSource(uint32_t index);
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
    std::set<uint32_t> m_monitorSources;
};
