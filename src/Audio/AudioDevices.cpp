/*
 * Keeps a snapshot of the inputs, the default input and the lid, and tells the owner when it
 * changes. Server events and the lid monitor lead to handleChange() and handleLid(), which drop
 * events that alter nothing, emit the property signals and then call onRouteChange. resolveInput()
 * combines the snapshot with the saved selection, read afresh each time, so its answer can change
 * without any device event.
 */
#include "Audio/AudioDevices.h"

#include "Audio/AudioLog.h"

#include <QPointer>

AudioDevices::AudioDevices(std::shared_ptr<AudioServer> server, SelectionStore selection,
                           LidMonitor::Options lid, QObject *parent)
    : QObject(parent)
    , m_server(std::move(server))
    , m_selection(std::move(selection))
{
    // Fills the snapshot before the listeners exist, so the first event is compared with real
    // state and not with empty members.
    refresh();
    QPointer<AudioDevices> self = this;
    m_listeners.push_back(
        std::make_unique<AudioObjectListener>(m_server, AudioServer::Change::Sources, [self] {
            if (self)
                self->handleChange("device list");
        }));
    m_listeners.push_back(
        std::make_unique<AudioObjectListener>(m_server, AudioServer::Change::DefaultSource, [self] {
            if (self)
                self->handleChange("default input");
        }));
    m_lidMonitor = std::make_unique<LidMonitor>(
        [self](bool closed) {
            if (self)
                self->handleLid(closed);
        },
        std::move(lid));
    // Takes the starting state directly, without a signal or a route change; handleLid() then
    // reacts to differences from it.
    m_lidClosed = m_lidMonitor->isClosed();
}

QList<AudioDevices::Input> AudioDevices::enumerateInputs(AudioServer &server)
{
    QList<Input> inputs;
    for (const AudioSourceInfo &source : server.sources()) {
        if (source.name.isEmpty() || source.channels < 1)
            continue;
        // The server index is part of the Input and of its equality, so a device that comes back
        // under a new index counts as a change even with the same name.
        inputs.append({source.index, source.name, source.productName,
                       source.description.isEmpty() ? source.name : source.description,
                       source.isBuiltIn});
    }
    return inputs;
}

void AudioDevices::refresh()
{
    setInputs(enumerateInputs(*m_server));
    setDefaultUID(m_server->defaultSourceName());
}

void AudioDevices::setInputs(QList<Input> inputs)
{
    if (inputs == m_inputs)
        return;
    m_inputs = std::move(inputs);
    Q_EMIT inputsChanged();
}

void AudioDevices::setDefaultUID(std::optional<QString> uid)
{
    if (uid == m_defaultUID)
        return;
    m_defaultUID = std::move(uid);
    Q_EMIT defaultUIDChanged();
}

void AudioDevices::routeChanged()
{
    if (onRouteChange)
        onRouteChange();
}

void AudioDevices::handleChange(const char *reason)
{
    // refresh() overwrites both members, hence the copies. One server update may arrive as a
    // device list event and a default input event: the first refresh takes in both parts, and the
    // second finds nothing new and stops here.
    const QList<Input> inputsBefore = m_inputs;
    const std::optional<QString> defaultBefore = m_defaultUID;
    refresh();
    if (m_inputs == inputsBefore && m_defaultUID == defaultBefore)
        return;
    qCInfo(Log::audio(), "Audio route changed (%s): %ld inputs, default %s", reason,
           long(m_inputs.size()), qUtf8Printable(m_defaultUID.value_or(QStringLiteral("none"))));
    routeChanged();
}

void AudioDevices::handleLid(bool closed)
{
    if (closed == m_lidClosed)
        return;
    m_lidClosed = closed;
    Q_EMIT lidClosedChanged();
    qCInfo(Log::audio(), "Lid %s", closed ? "closed" : "opened");
    routeChanged();
}

AudioInputSelection AudioDevices::selection() const
{
    return m_selection.read ? m_selection.read() : AudioInputSelection::systemDefault();
}

void AudioDevices::setSelection(const AudioInputSelection &selection)
{
    if (selection == this->selection())
        return;
    // The choice is written before the route callback, so a resolveInput() made from the callback
    // already sees it. Without a write function nothing is stored, yet the callback still runs.
    if (m_selection.write)
        m_selection.write(selection);
    routeChanged();
}

std::optional<AudioDevices::Input> AudioDevices::resolveInput() const
{
    return pick(selection(), m_inputs, m_defaultUID, m_lidClosed);
}

std::optional<AudioDevices::Input> AudioDevices::pick(const AudioInputSelection &selection,
                                                      const QList<Input> &inputs,
                                                      const std::optional<QString> &defaultUID,
                                                      bool lidClosed)
{
    // The lid filter comes before every rule, so even an explicitly chosen built-in microphone is
    // passed over while the lid is closed. If it is the sole input, the result is empty.
    QList<Input> candidates;
    for (const Input &input : inputs) {
        // A closed lid covers the built-in microphone.
        if (!lidClosed || !input.isBuiltIn)
            candidates.append(input);
    }
    const auto first = [&](auto predicate) -> std::optional<Input> {
        for (const Input &input : candidates) {
            if (predicate(input))
                return input;
        }
        return std::nullopt;
    };
    // The exact device wins over one of the same model, and both win over the default. With uid
    // "a" and model "M" saved, inputs "b" (model "M") and "c", and "c" as default, the uid matches
    // nothing and the model picks "b".
    if (const auto *device = selection.chosenDevice()) {
        if (auto byUID = first([&](const Input &i) { return i.uid == device->uid; }))
            return byUID;
        // An unknown model says nothing about which device this is.
        if (!device->modelUID.isEmpty()) {
            if (auto byModel =
                    first([&](const Input &i) { return i.modelUID == device->modelUID; }))
                return byModel;
        }
    }
    if (defaultUID) {
        if (auto byDefault = first([&](const Input &i) { return i.uid == *defaultUID; }))
            return byDefault;
    }
    // Can match with the lid open only, since the filter above removes built-in inputs otherwise;
    // the last resort is the first candidate in server order.
    if (auto builtIn = first([](const Input &i) { return i.isBuiltIn; }))
        return builtIn;
    return first([](const Input &) { return true; });
}
