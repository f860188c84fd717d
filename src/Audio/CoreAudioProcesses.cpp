#include "Audio/CoreAudioProcesses.h"

CoreAudioProcesses::CoreAudioProcesses(int ownPid)
    : m_ownPid(ownPid)
{}

bool CoreAudioProcesses::anyOtherProcessPlaying() const
{
    std::lock_guard guard(m_lock);
    for (const auto &[index, process] : m_sinkInputs.live) {
        if (!process.corked && process.pid != m_ownPid)
            return true;
    }
    return false;
}

bool CoreAudioProcesses::isBuiltInSpeakers(const OutputRoute &route)
{
    const bool builtIn = route.formFactor == QLatin1String("internal") ||
                         route.formFactor == QLatin1String("speaker") ||
                         (route.formFactor.isEmpty() && route.bus == QLatin1String("pci"));
    if (!builtIn)
        return false;
    // A built-in card routes to headphones through a port of its own.
    const QString port = route.activePort.toLower();
    return !port.contains(QLatin1String("headphone")) && !port.contains(QLatin1String("headset")) &&
           !port.contains(QLatin1String("hdmi"));
}

bool CoreAudioProcesses::defaultOutputIsBuiltInSpeakers() const
{
    std::lock_guard guard(m_lock);
    return isBuiltInSpeakers(m_route);
}

std::vector<CoreAudioProcesses::Process> CoreAudioProcesses::sourceOutputs() const
{
    std::lock_guard guard(m_lock);
    std::vector<Process> result;
    for (const auto &[index, process] : m_sourceOutputs.live)
        result.push_back(process);
    return result;
}

std::vector<CoreAudioProcesses::Process> CoreAudioProcesses::usingInput() const
{
    std::lock_guard guard(m_lock);
    std::vector<Process> result;
    for (const auto &[index, process] : m_sourceOutputs.live) {
        if (!process.corked && !m_monitorSources.count(process.source))
            result.push_back(process);
    }
    return result;
}

std::vector<CoreAudioProcesses::Process> CoreAudioProcesses::sinkInputs() const
{
    std::lock_guard guard(m_lock);
    std::vector<Process> result;
    for (const auto &[index, process] : m_sinkInputs.live)
        result.push_back(process);
    return result;
}

void CoreAudioProcesses::set(Streams &streams, const Process &process)
{
    if (streams.gone.count(process.index))
        return;
    streams.live[process.index] = process;
}

void CoreAudioProcesses::remove(Streams &streams, uint32_t index)
{
    streams.live.erase(index);
    streams.gone.insert(index);
}

void CoreAudioProcesses::setSinkInput(const Process &process)
{
    std::lock_guard guard(m_lock);
    set(m_sinkInputs, process);
}

void CoreAudioProcesses::removeSinkInput(uint32_t index)
{
    std::lock_guard guard(m_lock);
    remove(m_sinkInputs, index);
}

void CoreAudioProcesses::setSourceOutput(const Process &process)
{
    std::lock_guard guard(m_lock);
    set(m_sourceOutputs, process);
}

void CoreAudioProcesses::removeSourceOutput(uint32_t index)
{
    std::lock_guard guard(m_lock);
    remove(m_sourceOutputs, index);
}

void CoreAudioProcesses::setDefaultOutput(const OutputRoute &route)
{
    std::lock_guard guard(m_lock);
    m_route = route;
}

void CoreAudioProcesses::setSource(uint32_t index, bool isMonitor)
{
    std::lock_guard guard(m_lock);
    if (isMonitor)
        m_monitorSources.insert(index);
    else
        m_monitorSources.erase(index);
}

void CoreAudioProcesses::removeSource(uint32_t index)
{
    std::lock_guard guard(m_lock);
    m_monitorSources.erase(index);
}

void CoreAudioProcesses::clearStreams()
{
    std::lock_guard guard(m_lock);
    m_sinkInputs = {};
    m_sourceOutputs = {};
    m_monitorSources.clear();
}
