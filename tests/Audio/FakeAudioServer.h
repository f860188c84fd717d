/*
 * Answers sound server queries from public fields that a test fills in. Changing a field tells
 * nobody: a test sets the state first and then calls notify(), which runs the registered listeners
 * before it returns. Recording is never possible, as openRecordStream() always throws.
 */
#pragma once

#include "Audio/AudioServer.h"

#include <QHash>

#include <map>
#include <mutex>

// A sound server held in memory, for the cases the real one cannot stage.
// Notifications are delivered synchronously from notify().
class FakeAudioServer final : public AudioServer
{
public:
    std::vector<AudioSourceInfo> sourceList;
    std::optional<QString> defaultSource;
    std::optional<QString> defaultSink;
    // Sink name -> muted; a sink absent here cannot be read.
    QHash<QString, bool> sinks;
    // Sinks whose mute cannot be changed.
    QStringList unsettable;
    // Thrown by openRecordStream() in place of its general error, to stage a particular failure.
    std::optional<AudioServerError> recordError;
    // Counts attempts, refused ones included, so a test can tell that no write was tried.
    int muteWrites = 0;

    std::vector<AudioSourceInfo> sources() override { return sourceList; }
    std::optional<QString> defaultSourceName() override { return defaultSource; }
    std::optional<QString> defaultSinkName() override { return defaultSink; }
    std::vector<QString> sinkNames() override
    {
        // QHash keeps no order, so neither does this list.
        const QStringList names = sinks.keys();
        return {names.begin(), names.end()};
    }
    std::optional<bool> sinkMuted(const QString &sink) override
    {
        // Unreadable is kept apart from unmuted: no value, not false.
        if (!sinks.contains(sink))
            return std::nullopt;
        return sinks.value(sink);
    }
    bool setSinkMuted(const QString &sink, bool muted) override
    {
        ++muteWrites;
        if (!sinks.contains(sink) || unsettable.contains(sink))
            return false;
        sinks[sink] = muted;
        return true;
    }
    int addChangeListener(std::function<void(Change)> listener) override
    {
        // Tokens count up from 1 and are not reused after removal, so an old token cannot remove a
        // newer listener.
        m_listeners.emplace(m_next, std::move(listener));
        return m_next++;
    }
    void removeChangeListener(int token) override { m_listeners.erase(token); }
    std::optional<QString> monitorSourceName(const QString &sink) override
    {
        return sinks.contains(sink) ? std::optional<QString>(sink + ".monitor") : std::nullopt;
    }
    std::shared_ptr<CoreAudioProcesses> processes() override { return m_processes; }
    std::unique_ptr<AudioRecordStream> openRecordStream(const QString &,
                                                        AudioRecordStream::Callbacks) override
    {
        if (recordError)
            throw *recordError;
        throw AudioServerError("the fake server does not record");
    }

    void notify(Change change)
    {
        // The map is sorted by token, so listeners run in the order they were added.
        for (const auto &[token, listener] : m_listeners)
            listener(change);
    }

private:
    std::map<int, std::function<void(Change)>> m_listeners;
    int m_next = 1;
    std::shared_ptr<CoreAudioProcesses> m_processes = std::make_shared<CoreAudioProcesses>(-1);
};
