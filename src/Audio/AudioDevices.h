#pragma once

#include "Audio/AudioInputSelection.h"
#include "Audio/AudioObjectListener.h"
#include "Audio/AudioServer.h"
#include "Audio/LidMonitor.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The input devices, the system's default input and the lid state, followed
// as they change; decides which device a take records from. Main thread only.
class AudioDevices : public QObject
{
    Q_OBJECT

public:
    struct Input
    {
        uint32_t id = 0;
        // The sound server's source name.
        QString uid;
        // The product or card name; empty when unknown.
        QString modelUID;
        QString name;
        bool isBuiltIn = false;
        bool operator==(const Input &) const = default;
    };

    // Where the saved choice lives (the "mic.selection" setting).
    struct SelectionStore
    {
        std::function<AudioInputSelection()> read;
        std::function<void(const AudioInputSelection &)> write;
    };

    AudioDevices(std::shared_ptr<AudioServer> server, SelectionStore selection,
                 LidMonitor::Options lid = {}, QObject *parent = nullptr);

    const QList<Input> &inputs() const { return m_inputs; }
    const std::optional<QString> &defaultUID() const { return m_defaultUID; }
    bool isLidClosed() const { return m_lidClosed; }

    // Called after a change that can alter the device a take would use.
    std::function<void()> onRouteChange;

    void refresh();
    AudioInputSelection selection() const;
    void setSelection(const AudioInputSelection &selection);
    std::optional<Input> resolveInput() const;

    // The choice rule of resolveInput().
    static std::optional<Input> pick(const AudioInputSelection &selection,
                                     const QList<Input> &inputs,
                                     const std::optional<QString> &defaultUID, bool lidClosed);
    static QList<Input> enumerateInputs(AudioServer &server);

Q_SIGNALS:
    void inputsChanged();
    void defaultUIDChanged();
    void lidClosedChanged();

private:
    void handleChange(const char *reason);
    void handleLid(bool closed);
    void setInputs(QList<Input> inputs);
    void setDefaultUID(std::optional<QString> uid);
    void routeChanged();

    std::shared_ptr<AudioServer> m_server;
    SelectionStore m_selection;
    QList<Input> m_inputs;
    std::optional<QString> m_defaultUID;
    bool m_lidClosed = false;
    std::vector<std::unique_ptr<AudioObjectListener>> m_listeners;
    std::unique_ptr<LidMonitor> m_lidMonitor;
};
